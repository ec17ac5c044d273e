#include "scene/ShadowPass.h"

#include "scene/Scene.h"

void Scene::RenderShadowTexture(const Quad& surface, const float (*lights)[4], int count,
                                GLuint texture) {
    RenderShadowPass(copyTimer, surface, lights, count, texture, [this] { DrawShadowCasters(); });
}
