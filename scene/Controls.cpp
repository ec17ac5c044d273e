// The controls at the head of every frame: the key handling that changes the program-wide
// scene state, and the light handlers that keep OpenGL's eight lights in step with the light
// table, from the set-up a new scene starts with on. The keys are KeyTable entries; one-shot
// keys are cleared here after they act, held keys act in every frame.

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/WinTypes.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "scene/TechniqueTable.h"
#include "state/Globals.h"
#include "state/KeyInput.h"

namespace {

// Kept within one turn either way, so that a long spin in either direction never reaches
// magnitudes where a frame's step is lost to rounding.
void AdvanceAngle(float& angle, float speed, float fps) {
    angle += speed / fps;
    if (angle > 360) angle -= 360;
    if (angle < 0) angle += 360;
}

// All eight OpenGL lights share one diffuse colour, so that the lights in use add up to white.
void SetDiffuseForLightCount(int count) {
    const float share = 1.0f / count;
    const GLfloat diffuse[4] = {share, share, share, 1};
    for (int i = 0; i < OpenGlLights; ++i) glLightfv(GL_LIGHT0 + i, GL_DIFFUSE, diffuse);
}

}  // namespace

void Scene::HandleControls() {
    const float f = KeyDown(VK_SHIFT) ? 2 * fps : fps;

    if (KeyDown(VK_CONTROL) && TakeKey('L')) englishText = OtherLanguage(englishText);

    if (TakeKey('C')) Toggle(spinEnabled);

    if (spinEnabled == 1) {
        if (KeyDown('Y')) spinSpeedX -= 30 / f;
        if (KeyDown('B')) spinSpeedX += 30 / f;
        if (KeyDown('G')) spinSpeedY -= 30 / f;
        if (KeyDown('J')) spinSpeedY += 30 / f;
        if (KeyDown('Y') && KeyDown('B')) {
            spinSpeedX = 0;
            spinAngleX = 0;
        }
        if (KeyDown('G') && KeyDown('J')) spinSpeedY = 0;
        AdvanceAngle(spinAngleX, spinSpeedX, fps);
        AdvanceAngle(spinAngleY, spinSpeedY, fps);
    }

    if (TakeKey('K')) {
        float& visible = objectPlacements[currentObject].visible;
        visible = visible > 0.1f ? 0 : 1;
    }

    if (TakeKey(VK_SPACE)) currentObject = currentObject >= ObjectCount - 1 ? 0 : currentObject + 1;

    ObjectPlacement& object = objectPlacements[currentObject];
    const float step = 1 / f;
    if (KeyDown('D')) object.x += step;
    if (KeyDown('A')) object.x -= step;
    if (KeyDown('W')) object.y += step;
    if (KeyDown('S')) object.y -= step;
    if (KeyDown('X')) object.z += step;
    if (KeyDown('E')) object.z -= step;

    if (TakeKey('P')) Toggle(wireframeOn);
    glPolygonMode(GL_FRONT_AND_BACK, wireframeOn ? GL_LINE : GL_FILL);

    // Keys 1 to 9 give 2^1 to 2^9, and 0 gives 2^0 only when no other digit is down.
    for (int i = 1; i <= 10; ++i) {
        const int digit = i % 10;
        if (KeyDown('0' + digit)) {
            shadowTextureSize = 1 << digit;
            break;
        }
    }

    if (TakeKey(VK_ADD)) AddLight();
    if (TakeKey(VK_SUBTRACT)) RemoveLight();

    if (TakeKey('V')) CycleShadowTechnique();
}

void Scene::CycleShadowTechnique() {
    const TechniqueId next = NextTechnique(shadowTechnique);
    std::string whyNot;
    if (!UseTechnique(next, whyNot)) {
        std::fprintf(stderr, "%s are not available: %s\n",
                     TechniqueLabel(next, TextLanguage::English), whyNot.c_str());
        return;
    }
    shadowTechnique = next;
}

void SetUpOpenGlLights(int count) {
    const int m = std::clamp(count, 1, OpenGlLights);
    SetDiffuseForLightCount(m);
    const GLfloat position[4] = {10, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    for (int i = 0; i < m; ++i) glEnable(GL_LIGHT0 + i);
}

// Entries beyond the eighth cast shadows and show markers but do not light: OpenGL has eight
// lights. GL_LIGHT0 is never switched off, so the scene stays lit even with no light left.
void Scene::AddLight() {
    if (lightCount < MaxLights) {
        lightCount += 1;
        float* entry = lightPositions[lightCount - 1];
        entry[0] = camera->position.x;
        entry[1] = camera->position.y;
        entry[2] = camera->position.z;
    }
    if (lightCount <= OpenGlLights) SetDiffuseForLightCount(lightCount);
    if (lightCount >= 2 && lightCount <= OpenGlLights) glEnable(GL_LIGHT0 + lightCount - 1);
}

void Scene::RemoveLight() {
    if (lightCount >= 2 && lightCount <= OpenGlLights) glDisable(GL_LIGHT0 + lightCount - 1);
    if (lightCount > 0) lightCount -= 1;
    if (lightCount >= 1 && lightCount < OpenGlLights) SetDiffuseForLightCount(lightCount);
}
