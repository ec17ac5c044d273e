#include "bench/ReferenceFrames.h"

#include <GL/gl.h>

#include <algorithm>

#include "scene/CasterArrays.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "scene/ShadowPass.h"

namespace bench {

namespace {

// The scene's casters in immediate mode, its arrays set aside while this lives.
class ImmediateCasters {
public:
    explicit ImmediateCasters(Scene& scene) : scene_(scene), arrays_(scene.casterArrays) {
        scene.casterArrays = nullptr;
    }
    ~ImmediateCasters() { scene_.casterArrays = arrays_; }
    ImmediateCasters(const ImmediateCasters&) = delete;
    ImmediateCasters& operator=(const ImmediateCasters&) = delete;

private:
    Scene& scene_;
    CasterArrays* arrays_;
};

// The shadow pass as first built: the second, depth-equal drawing of the casters darkens.
void FirstShadowPass(Scene& scene, const Quad& surface, GLuint texture,
                     const CasterDrawing& drawCasters) {
    ShadowSquare square;
    square.side = ShadowPassSide(shadowTextureSize, scene.viewWidth, scene.viewHeight);
    const int n = std::clamp(lightCount, 0, MaxLights);
    const SurfaceFrame frame = MakeSurfaceFrame(surface);

    glViewport(0, 0, square.side, square.side);
    glClearColor(1, 1, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    const float g = DarkeningFactor(n);
    glColor4f(g, g, g, 1);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    for (int i = 0; i < n; ++i) {
        const Vec3 L = {lightPositions[i][0], lightPositions[i][1], lightPositions[i][2]};
        glClear(GL_DEPTH_BUFFER_BIT);
        const LightOffset offset = LightInSurfaceFrame(frame, L);
        ShadowFrustum frustum;
        if (!LookFromLight(frame, L, offset, frustum)) continue;
        glBlendFunc(GL_ZERO, GL_ONE);
        drawCasters();
        glBlendFunc(GL_ZERO, GL_SRC_COLOR);
        glDepthFunc(GL_EQUAL);
        drawCasters();
        glDepthFunc(GL_LEQUAL);
    }
    glDisable(GL_BLEND);
    CopyShadowSquare(scene, texture, square);
}

// The frame around the given passes, the casters drawn by drawCasters in the camera view too.
template <typename Passes>
void FrameWith(Scene& scene, const CasterDrawing& drawCasters, Passes&& passes) {
    scene.HandleControls();
    passes();
    scene.DrawCameraView(drawCasters);
    scene.DrawOverlay();
}

void FirstPasses(Scene& scene, const CasterDrawing& drawCasters) {
    for (const ShadowedSurface& shadowed : ShadowedSurfaces)
        FirstShadowPass(scene, roomSurfaces[shadowed.surface],
                        scene.shadowTextures[shadowed.shadowTexture], drawCasters);
}

}  // namespace

void FrameWithoutShadows(Scene& scene) {
    scene.DrawFrame([&scene] { scene.DrawShadowCasters(); }, FramePasses::CameraViewOnly);
}

void FrameWithCasterArrays(Scene& scene, const CasterArrays& casters) {
    const CasterDrawing arrays = [&scene, &casters] { casters.Draw(scene); };
    FrameWith(scene, arrays, [&] { FirstPasses(scene, arrays); });
}

void FrameWithFirstPass(Scene& scene) {
    const ImmediateCasters immediate(scene);
    const CasterDrawing casters = [&scene] { scene.DrawShadowCasters(); };
    FrameWith(scene, casters, [&] { FirstPasses(scene, casters); });
}

void FrameExactOnce(Scene& scene, const CasterArrays& casters) {
    // The scene's own arrays set aside, so no caster is skipped and every square is darkened
    // whole, by the rectangle; the casters come from arrays all the same, since immediate
    // mode on llvmpipe does not draw an edge texel quite the same way every time. Into the
    // same kind of target as the program's frame: the textures in place where it draws them
    // so, else the back buffer, copied.
    const ImmediateCasters plain(scene);
    const CasterDrawing arrays = [&scene, &casters] { casters.Draw(scene); };
    FrameWith(scene, arrays, [&] {
        const int side = ShadowPassSide(shadowTextureSize, scene.viewWidth, scene.viewHeight);
        if (scene.RenderShadowTexturesInPlace(side, arrays, false)) return;
        for (const ShadowedSurface& shadowed : ShadowedSurfaces)
            RenderShadowPass(scene, roomSurfaces[shadowed.surface], lightPositions, lightCount,
                             scene.shadowTextures[shadowed.shadowTexture], arrays);
    });
}

}  // namespace bench
