// The cube shadow maps (CubeMapShadows.h) as a technique: their maps rendered from the lights
// in place of the room textures' passes, and their one lit pass over the room, with hard
// edges or percentage-closer filtering.
#pragma once

#include <memory>
#include <string>

#include "scene/techniques/cube_maps/CubeMapShadows.h"
#include "scene/techniques/ShadowTechnique.h"

class CubeMapTechnique final : public ShadowTechnique {
public:
    explicit CubeMapTechnique(CubeMapShadows::Filter filter) : filter_(filter) {}

    // The maps made for the scene (CubeMapShadows::Create): null, with the reason, where the
    // context lacks what they need.
    static std::unique_ptr<ShadowTechnique> MakeHard(SceneData& scene, std::string& whyNot);
    static std::unique_ptr<ShadowTechnique> MakePcf(SceneData& scene, std::string& whyNot);

    // Every light's map at shadowTextureSize, every frame; nothing is copied.
    ShadowReport RenderFromLights(SceneData& scene, const CasterDrawing& casters) override;
    void DrawShadedRoom(SceneData& scene) override;
    void Forget() override { maps_.Forget(); }

    CubeMapShadows& Maps() { return maps_; }
    CubeMapShadows::Filter Filter() const { return filter_; }

private:
    CubeMapShadows::Filter filter_;
    CubeMapShadows maps_;
};
