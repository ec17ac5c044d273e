/*
 * Builds the cube-map shadow technique with either a hard or a 3x3 filter and passes a frame's two
 * steps on to its maps: the renders from the lights first, then the shaded room drawn with the
 * chosen filter.
 */
#include "scene/CubeMapTechnique.h"

#include <new>

#include "scene/SceneState.h"

namespace {

std::unique_ptr<ShadowTechnique> Make(Scene& scene, CubeMapShadows::Filter filter,
                                      std::string& whyNot) {
    std::unique_ptr<CubeMapTechnique> made(new (std::nothrow) CubeMapTechnique(filter));
    if (made == nullptr) {
        whyNot = "no memory for them";
        return nullptr;
    }
    // A failed Create returns null, and made deletes the half-built technique on the way out.
    if (!made->Maps().Create(scene, whyNot)) return nullptr;
    return made;
}

}  // namespace

std::unique_ptr<ShadowTechnique> CubeMapTechnique::MakeHard(Scene& scene, std::string& whyNot) {
    return Make(scene, CubeMapShadows::Filter::Hard, whyNot);
}

std::unique_ptr<ShadowTechnique> CubeMapTechnique::MakePcf(Scene& scene, std::string& whyNot) {
    return Make(scene, CubeMapShadows::Filter::Pcf3x3, whyNot);
}

// The caster drawing passed in is not used.
ShadowReport CubeMapTechnique::RenderFromLights(Scene&, const CasterDrawing&) {
    maps_.RenderMaps(shadowTextureSize, lightPositions, lightCount);
    return {0};
}

void CubeMapTechnique::DrawShadedRoom(Scene& scene) { maps_.DrawRoom(scene, filter_); }
