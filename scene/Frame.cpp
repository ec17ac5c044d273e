// The frame sequence, the backbone that orders every drawing step: the controls, the shadow
// technique's renders from the lights (for the room textures, the five shadow passes), the
// camera view, the overlay with the statistics and the help, and the screenshot. The program,
// the GL tests and the frame benchmark all run it; they differ only in the caster drawing they
// hand in and whether the passes run.
#include <GL/gl.h>

#include <cstdio>
#include <string>

#include "scene/CasterDrawing.h"
#include "scene/RoomTextures.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "scene/TechniqueTable.h"
#include "state/Globals.h"
#include "state/KeyInput.h"

void Scene::DrawFrame() { DrawFrame(*casters, FramePasses::All); }

void Scene::DrawFrame(const CasterDrawing& drawing, FramePasses passes, FrameMarks* marks) {
    HandleControls();
    if (marks) marks->Begin(FramePart::Shadows);
    if (passes == FramePasses::All)
        RenderShadows(drawing);
    else
        SkipShadowRenders();
    if (marks) marks->End(FramePart::Shadows);
    KeepHelpPicture();
    if (marks) marks->Begin(FramePart::CameraView);
    DrawCameraView(drawing);
    DrawOverlay();
    if (marks) marks->End(FramePart::CameraView);

    // The back buffer now holds the finished frame, text included, not yet swapped.
    if (TakeKey('F')) SaveScreenshot();
}

// The chosen technique's renders (ShadowTechnique.h). A new scene (F1) makes a technique
// again on its first frame; should that fail, the room textures take over, with the reason on
// standard error.
void Scene::RenderShadows(const CasterDrawing& drawing) {
    std::string whyNot;
    if (!UseTechnique(shadowTechnique, whyNot)) {
        std::fprintf(stderr, "%s: %s; back to the shadow textures\n",
                     TechniqueLabel(shadowTechnique, TextLanguage::English), whyNot.c_str());
        shadowTechnique = RoomTexturesTechnique;
    }
    copyTime = Technique(shadowTechnique)->RenderFromLights(*this, drawing).copySeconds;
}

// What the renders leave behind and the camera view builds on, for a frame without them.
void SkipShadowRenders() {
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glDepthFunc(GL_LEQUAL);
    glMatrixMode(GL_MODELVIEW);
}

// The cleared screen under the camera's view, lights placed. The passes and the end of the
// previous frame both leave the modelview matrix current.
void Scene::BeginCameraView() {
    glViewport(0, 0, viewWidth, viewHeight);
    glColor4f(1, 1, 1, 1);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();

    BeginPerspective();
    camera->Update(fps, 0);

    // Under the camera view, so that OpenGL keeps the positions fixed in the room.
    glLightfv(GL_LIGHT0, GL_POSITION, lightPositions[0]);
    for (int i = 1; i < OpenGlLights; ++i)
        if (lightCount > i) glLightfv(GL_LIGHT0 + i, GL_POSITION, lightPositions[i]);
}

// The casters stay in wireframe when it is on, the room and the markers are filled. The room
// is lit when lighting is on; the shadow multiplication and the markers are not.
void Scene::DrawCameraView(const CasterDrawing& drawing) {
    BeginCameraView();

    if (TakeKey('L')) Toggle(lightingOn);
    if (lightingOn == 1) glEnable(GL_LIGHTING);

    drawing.Draw(*this);
    if (wireframeOn == 1) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    DrawShadedRoom();
    DrawLightMarkers();
}

void Scene::DrawShadedRoom() {
    // A frame without the renders (FramePasses::CameraViewOnly) on a scene that has not made
    // the chosen technique yet has only the textures to show.
    ShadowTechnique* technique = Technique(shadowTechnique);
    if (technique == nullptr) technique = roomTextures;
    technique->DrawShadedRoom(*this);
}

void Scene::DrawOverlay() {
    BeginOverlay();
    if (TakeKey('T')) Toggle(texturePreviewOn);
    if (texturePreviewOn == 1) DrawTexturePreview();

    // The text space keeps the scale the configured size gives it, from the top left corner.
    font->Begin(TextSpaceRight(), TextSpaceBottom());
    UpdateFrameRate();
    DrawStatistics();
    if (KeyDown('H')) DrawHelp();
    font->End();
}
