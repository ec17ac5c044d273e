/*
 * Picks the texture wrap mode and the trace switch from plain strings, and runs the shadow pass
 * template for one surface with the scene's own casters.
 */
#include "scene/ShadowPass.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "scene/Scene.h"
#include "scene/ShadowFramebuffers.h"

GLint ShadowWrapFor(const GLubyte* version, const GLubyte* extensions) {
    int major = 0, minor = 0;
    // Both numbers must parse. "1.1.0" gives 1 and 1 and goes on to the extension list, while
    // "2.0" passes on its major number alone.
    if (version != nullptr &&
        std::sscanf(reinterpret_cast<const char*>(version), "%d.%d", &major, &minor) == 2 &&
        (major > 1 || (major == 1 && minor >= 2)))
        return GL_CLAMP_TO_EDGE;
    if (extensions != nullptr) {
        const char* list = reinterpret_cast<const char*>(extensions);
        if (HasGlExtension(list, "GL_SGIS_texture_edge_clamp") ||
            HasGlExtension(list, "GL_EXT_texture_edge_clamp"))
            return GL_CLAMP_TO_EDGE;
    }
    return GL_CLAMP;
}

bool ShadowTraceRequested() {
    const char* value = std::getenv("VARONEL_TRACE");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

void Scene::RenderShadowTexture(const Quad& surface, const float (*lights)[4], int count,
                                GLuint texture) {
    // clearDepth keeps its default of true, so every call clears depth as well as colour before
    // drawing.
    RenderShadowPass(*this, surface, lights, count, texture, [this] { DrawShadowCasters(); });
}
