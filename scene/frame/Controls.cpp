// The controls at the head of every frame: what the frame's input (FrameInput.h) changes in
// the program-wide scene state and the scene's view flags, and the light handlers that keep
// OpenGL's eight lights in step with the light table, from the set-up a new scene starts with
// on. One-shot keys act once per key-down, held keys in every frame.

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/Platform.h"
#include "platform/WinTypes.h"
#include "scene/frame/SplitView.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "scene/techniques/TechniqueTable.h"
#include "state/Globals.h"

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

void Scene::HandleControls(const FrameInput& input) {
    const float f = input.slow ? 2 * fps : fps;

    // First, so that the spin is held from this frame on: the map is of the picture shown.
    if (input.toggleErrorMap) ToggleErrorMap();

    if (input.switchLanguage) {
        englishText = OtherLanguage(englishText);
        Say("language: English", "jazyk: slovencina");
    }

    if (input.toggleSpin) Toggle(spinEnabled);

    if (spinEnabled == 1) {
        if (input.spinXDown) spinSpeedX -= 30 / f;
        if (input.spinXUp) spinSpeedX += 30 / f;
        if (input.spinYDown) spinSpeedY -= 30 / f;
        if (input.spinYUp) spinSpeedY += 30 / f;
        if (input.spinXDown && input.spinXUp) {
            spinSpeedX = 0;
            spinAngleX = 0;
        }
        if (input.spinYDown && input.spinYUp) spinSpeedY = 0;
        // The error map holds the spin: its pictures are of the objects where they stand.
        if (!errorMap.Active()) {
            AdvanceAngle(spinAngleX, spinSpeedX, fps);
            AdvanceAngle(spinAngleY, spinSpeedY, fps);
        }
    }

    if (input.toggleHidden) {
        float& visible = objectPlacements[currentObject].visible;
        visible = visible > 0.1f ? 0 : 1;
    }

    if (input.nextObject) currentObject = currentObject >= ObjectCount - 1 ? 0 : currentObject + 1;

    ObjectPlacement& object = objectPlacements[currentObject];
    const float step = 1 / f;
    if (input.moveRight) object.x += step;
    if (input.moveLeft) object.x -= step;
    if (input.moveUp) object.y += step;
    if (input.moveDown) object.y -= step;
    if (input.moveNear) object.z += step;
    if (input.moveFar) object.z -= step;

    if (input.toggleWireframe) Toggle(wireframeOn);
    glPolygonMode(GL_FRONT_AND_BACK, wireframeOn ? GL_LINE : GL_FILL);

    if (input.sizeExponent >= 0) shadowTextureSize = 1 << input.sizeExponent;

    if (input.addLight) AddLight();
    if (input.removeLight) RemoveLight();

    if (input.nextTechnique) CycleShadowTechnique();
    if (input.toggleSplit) ToggleSplitView();
    if (input.dividerSteps != 0) MoveDivider(input.dividerSteps);
    if (input.toggleLighting) Toggle(lightingOn);
    if (input.togglePreview) {
        Toggle(texturePreviewOn);
        if (texturePreviewOn == 1 && splitViewOn != 1) SayWhetherThePreviewShows(shadowTechnique);
    }
}

void Scene::CycleShadowTechnique() {
    const TechniqueId next = NextTechnique(shadowTechnique);
    std::string whyNot;
    if (!UseTechnique(next, whyNot)) {
        SayNotAvailable(next, whyNot);
        return;
    }
    shadowTechnique = next;
    // Under the split view the preview stays: its left half has the room textures.
    if (texturePreviewOn == 1 && splitViewOn != 1) SayWhetherThePreviewShows(next);
}

void Scene::SayNotAvailable(TechniqueId technique, const std::string& whyNot) {
    platform::NoticeF("%s are not available: %s", TechniqueLabel(technique, TextLanguage::English),
                      whyNot.c_str());
    Say(std::string(TechniqueLabel(technique, TextLanguage::English)) +
            " are not available here: " + whyNot,
        std::string(TechniqueLabel(technique, TextLanguage::Slovak)) +
            " tu nie su k dispozicii: " + whyNot);
}

void Scene::ToggleSplitView() {
    if (splitViewOn == 1) {
        splitViewOn = 0;
        return;
    }
    const TechniqueId right = SplitRightTechnique(shadowTechnique);
    std::string whyNot;
    if (!UseTechnique(right, whyNot)) {
        SayNotAvailable(right, whyNot);
        return;
    }
    splitViewOn = 1;
    shares.Restart();
}

void Scene::MoveDivider(int steps) {
    if (splitViewOn == 1) splitDivider = MovedDivider(splitDivider, steps);
}

void Scene::SayWhetherThePreviewShows(TechniqueId technique) {
    if (technique == RoomTexturesTechnique) return;
    Say(std::string(TechniqueLabel(technique, TextLanguage::English)) +
            ": no room textures to show",
        std::string(TechniqueLabel(technique, TextLanguage::Slovak)) +
            ": ziadne textury miestnosti na zobrazenie");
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
