/*
 * Builds the cube-map technique with one of two filters, then passes each frame's work to its
 * CubeMapShadows, whose maps must be rendered before the room is drawn.
 */
#include "scene/techniques/cube_maps/CubeMapTechnique.h"

#include <new>

#include "scene/SceneState.h"

namespace {

std::unique_ptr<ShadowTechnique> Make(SceneData& scene, CubeMapShadows::Filter filter,
                                      std::string& whyNot) {
    // Allocation failure gives null here, not an exception, so it is reported through whyNot.
    std::unique_ptr<CubeMapTechnique> made(new (std::nothrow) CubeMapTechnique(filter));
    if (made == nullptr) {
        whyNot = "no memory for them";
        return nullptr;
    }
    if (!made->Maps().Create(scene, whyNot)) return nullptr;
    // True for Hard, false for Pcf3x3.
    made->Maps().CullFrontFaces(filter == CubeMapShadows::Filter::Hard);
    return made;
}

}  // namespace

std::unique_ptr<ShadowTechnique> CubeMapTechnique::MakeHard(SceneData& scene, std::string& whyNot) {
    return Make(scene, CubeMapShadows::Filter::Hard, whyNot);
}

std::unique_ptr<ShadowTechnique> CubeMapTechnique::MakePcf(SceneData& scene, std::string& whyNot) {
    return Make(scene, CubeMapShadows::Filter::Pcf3x3, whyNot);
}

ShadowReport CubeMapTechnique::RenderFromLights(SceneData&, const CasterDrawing&) {
    // Size and lights come from shared scene state, not the parameters, which stay unused.
    maps_.RenderMaps(shadowTextureSize, lightPositions, lightCount);
    return {0, maps_.RenderedSide()};
}

void CubeMapTechnique::DrawShadedRoom(SceneData& scene) { maps_.DrawRoom(scene, filter_); }
