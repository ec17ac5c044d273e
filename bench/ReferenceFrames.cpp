#include "bench/ReferenceFrames.h"

#include <GL/gl.h>

#include <algorithm>

#include "scene/techniques/room_textures/RoomTextures.h"
#include "scene/techniques/TechniqueTable.h"
#include "scene/CasterArrays.h"
#include "scene/CasterDrawing.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "scene/techniques/room_textures/ShadowPass.h"

namespace bench {

namespace {

// The shadow pass as first built: the second, depth-equal drawing of the casters darkens.
void FirstShadowPass(Scene& scene, const Quad& surface, GLuint texture,
                     const CasterDrawing& casters) {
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
        casters.Draw(scene);
        glBlendFunc(GL_ZERO, GL_SRC_COLOR);
        glDepthFunc(GL_EQUAL);
        casters.Draw(scene);
        glDepthFunc(GL_LEQUAL);
    }
    glDisable(GL_BLEND);
    CopyShadowSquare(*scene.roomTextures, texture, square);
}

// The frame around the given passes, the same casters drawn in the camera view too.
template <typename Passes>
void FrameWith(Scene& scene, const CasterDrawing& casters, Passes&& passes) {
    scene.BeginFrame();
    passes();
    scene.DrawCameraView(casters);
    scene.DrawOverlay();
}

void FirstPasses(Scene& scene, const CasterDrawing& casters) {
    for (const ShadowedSurface& shadowed : ShadowedSurfaces)
        FirstShadowPass(scene, roomSurfaces[shadowed.surface],
                        scene.roomTextures->textures[shadowed.shadowTexture], casters);
}

}  // namespace

void FrameWithoutShadows(Scene& scene) {
    scene.DrawFrame(*scene.casters, FramePasses::CameraViewOnly);
}

void FrameWithCasterArrays(Scene& scene, const CasterArrays& casters) {
    FrameWith(scene, casters, [&] { FirstPasses(scene, casters); });
}

void FrameWithFirstPass(Scene& scene) {
    const ImmediateCasters immediate;
    FrameWith(scene, immediate, [&] { FirstPasses(scene, immediate); });
}

void FrameExactOnce(Scene& scene, const CasterArrays& casters) {
    // No caster is skipped and every square is darkened whole, by the rectangle; the casters
    // come from arrays all the same, since immediate mode on llvmpipe does not draw an edge
    // texel quite the same way every time. Into the same kind of target as the program's
    // frame: the textures themselves where it draws them so, else the back buffer, copied.
    const UnculledCasters every(casters);
    const ShadowTextureTarget target = UsesFramebuffers(scene.roomTextures->target)
                                           ? ShadowTextureTarget::FramebufferWithSquare
                                           : ShadowTextureTarget::BackBufferOneAtATime;
    FrameWith(scene, every, [&] { scene.roomTextures->RenderAll(scene, every, target); });
}

}  // namespace bench
