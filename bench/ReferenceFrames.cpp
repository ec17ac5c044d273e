#include "bench/ReferenceFrames.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdio>

#include "bench/CasterArrays.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "scene/ShadowPass.h"
#include "state/Globals.h"
#include "state/KeyInput.h"

namespace bench {

namespace {

constexpr int OpenGlLights = 8;

}  // namespace

void RenderShadowTextureWith(Scene& scene, const Quad& surface, const float (*lights)[4],
                             int count, unsigned texture, const CasterDraw& drawCasters) {
    RenderShadowPass(scene, surface, lights, count, texture, drawCasters);
}

void DrawCameraView(Scene& scene, const CasterDraw& drawCasters) {
    glViewport(0, 0, screenWidth, screenHeight);
    glColor4f(1, 1, 1, 1);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();

    scene.BeginPerspective();
    scene.camera->Update(scene.fps, 0);

    glLightfv(GL_LIGHT0, GL_POSITION, lightPositions[0]);
    for (int i = 1; i < OpenGlLights; ++i)
        if (lightCount > i) glLightfv(GL_LIGHT0 + i, GL_POSITION, lightPositions[i]);

    if (TakeKey('L')) Toggle(scene.lightingOn);
    if (scene.lightingOn == 1) glEnable(GL_LIGHTING);

    drawCasters();
    if (scene.wireframeOn == 1) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    scene.DrawRoom();
    scene.DrawRoomShadows();
    scene.DrawLightMarkers();

    scene.BeginOverlay();
    if (TakeKey('T')) Toggle(scene.texturePreviewOn);
    if (scene.texturePreviewOn == 1) scene.DrawTexturePreview();

    scene.font->Begin();
    scene.UpdateFrameRate();
    scene.DrawStatistics();
    if (KeyDown('H')) scene.DrawHelp();
    scene.font->End();

    if (KeyDown('F')) {
        scene.SaveScreenshot();
        KeyTable['F'] = 0;
    }
}

void FrameWithoutShadows(Scene& scene) {
    scene.HandleControls();
    // What the passes leave behind and the camera view builds on.
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glDepthFunc(GL_LEQUAL);
    glMatrixMode(GL_MODELVIEW);
    DrawCameraView(scene, [&scene] { scene.DrawShadowCasters(); });
}

void FrameWithCasterArrays(Scene& scene, const CasterArrays& casters) {
    scene.HandleControls();
    const CasterDraw draw = [&scene, &casters] { casters.Draw(scene); };
    const struct {
        int surface;
        int shadow;
    } passes[] = {{0, 0}, {2, 1}, {1, 2}, {3, 3}, {4, 4}};
    for (const auto& pass : passes)
        RenderShadowTextureWith(scene, roomSurfaces[pass.surface], lightPositions, lightCount,
                                scene.shadowTextures[pass.shadow], draw);
    DrawCameraView(scene, draw);
}

}  // namespace bench
