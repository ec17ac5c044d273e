#include "bench/ReferenceFrames.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdio>

#include "app/Globals.h"
#include "bench/CasterArrays.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "scene/ShadowFrame.h"

namespace bench {

namespace {

constexpr int OpenGlLights = 8;

bool Down(int key) { return KeyTable[key] != 0; }

bool Take(int key) {
    if (!Down(key)) return false;
    KeyTable[key] = 0;
    return true;
}

template <typename Flag>
void Invert(Flag& flag) {
    flag = flag == 0 ? 1 : 0;
}

// The same diagnostic lines as the real pass, so that the reference pays for them too.
void ReportElimination(const Elimination& elimination) {
    for (int i = 0; i < elimination.exchangeCount; ++i)
        std::printf("\nRiadky %i a %i vymenene", elimination.exchanges[i].first + 1,
                    elimination.exchanges[i].second + 1);
    if (!elimination.solved) std::printf("\nSustava rovnic nema prave jedno riesenie.");
}

}  // namespace

void RenderShadowTextureWith(Scene& scene, const Quad& surface, const float (*lights)[4],
                             int count, unsigned texture, const CasterDraw& drawCasters) {
    const int S = shadowTextureSize;
    const int n = std::clamp(count, 0, MaxLights);
    const SurfaceFrame frame = MakeSurfaceFrame(surface);

    glViewport(0, 0, S, S);
    glClearColor(1, 1, 1, 0);
    glClear(GL_COLOR_BUFFER_BIT);

    const float g = DarkeningFactor(n);
    glColor4f(g, g, g, 1);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);

    for (int i = 0; i < n; ++i) {
        const Vec3 L = {lights[i][0], lights[i][1], lights[i][2]};
        glClear(GL_DEPTH_BUFFER_BIT);

        const LightOffset offset = LightInSurfaceFrame(frame, L);
        ReportElimination(offset.elimination);
        ShadowFrustum frustum;
        if (!FitShadowFrustum(frame, offset, frustum)) continue;

        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(frustum.left, frustum.right, frustum.bottom, frustum.top, ShadowNear,
                  ShadowFar);

        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const Vec3 centre = L + frame.forward;
        gluLookAt(L.x, L.y, L.z, centre.x, centre.y, centre.z, frame.up.x, frame.up.y,
                  frame.up.z);

        glBlendFunc(GL_ZERO, GL_ONE);
        drawCasters();
        glBlendFunc(GL_ZERO, GL_SRC_COLOR);
        glDepthFunc(GL_EQUAL);
        drawCasters();
        glDepthFunc(GL_LEQUAL);
    }

    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);

    scene.copyTimer.Restart();
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, S, S, 0);
    copyTime = static_cast<float>(scene.copyTimer.Elapsed());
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

    if (Take('L')) Invert(scene.lightingOn);
    if (scene.lightingOn == 1) glEnable(GL_LIGHTING);

    drawCasters();
    if (scene.wireframeOn == 1) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    scene.DrawRoom();
    scene.DrawRoomShadows();
    scene.DrawLightMarkers();

    scene.BeginOverlay();
    if (Take('T')) Invert(scene.texturePreviewOn);
    if (scene.texturePreviewOn == 1) scene.DrawTexturePreview();

    scene.font->Begin();
    scene.UpdateFrameRate();
    scene.DrawStatistics();
    if (Down('H')) scene.DrawHelp();
    scene.font->End();

    if (Down('F')) {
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
