// The frame sequence, the backbone that orders every drawing step. At the head, the time
// step and the input (FrameInput.h), then: the controls and the camera's flight, which change
// the scene's state; the renders from the lights of every technique the views show (for the
// room textures, the five shadow passes); each view's camera picture with the shaded room,
// then the overlays (the preview, the statistics, the help), one for each view and one shared
// by the halves of the split view (SplitView.h); and the screenshot. While the error map is up
// (ErrorMapFrame.cpp) its kept picture stands for the renders and the camera pictures. The
// program, the GL tests and the frame benchmark all run it; they differ in the input, the
// views, the caster drawing they hand in and whether the renders run.
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "scene/CasterDrawing.h"
#include "scene/frame/FrameInput.h"
#include "scene/frame/SplitView.h"
#include "scene/techniques/room_textures/RoomTextures.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "scene/techniques/TechniqueTable.h"
#include "state/Globals.h"

View Scene::WholeView() const { return {0, 0, viewWidth, viewHeight, camera, shadowTechnique}; }

std::vector<View> Scene::FrameViews() const {
    const View whole = WholeView();
    if (splitViewOn != 1) return {whole};
    View left, right;
    SplitHalves(whole, splitDivider, SplitRightTechnique(shadowTechnique), left, right);
    return {left, right};
}

void Scene::DrawViews(const FrameInput& input, std::span<const View> views,
                      const CasterDrawing& drawing, FramePasses passes, FrameMarks* marks) {
    shares.Collect(clock);
    // While the error map is up, its kept picture stands for the camera views: nothing has
    // moved since it was taken, so the renders would make what they made then.
    const bool kept = errorMap.ShowsPicture();
    if (marks) marks->Begin(FramePart::Shadows);
    if (passes == FramePasses::All && !kept)
        RenderViewShadows(views, drawing, marks == nullptr);
    else
        SkipShadowRenders();
    if (marks) marks->End(FramePart::Shadows);
    if (!views.empty()) KeepHelpPicture(views.front());
    // A technique that could not be made has left its view to the room textures.
    std::vector<View> shown(views.begin(), views.end());
    for (View& view : shown)
        if (passes == FramePasses::All && Technique(view.technique) == nullptr)
            view.technique = RoomTexturesTechnique;
    if (marks) marks->Begin(FramePart::CameraView);
    if (kept) {
        DrawErrorMapPicture();
    } else {
        for (const View& view : shown) DrawCameraView(view, drawing);
        if (errorMap.phase == ErrorMapState::Phase::Asked) TakeErrorMapPictures(shown, drawing);
    }
    // Views of their own rectangle each have their overlay; the halves of a split share one.
    std::vector<View> halves;
    for (const View& view : shown) {
        if (view.Clipped())
            halves.push_back(view);
        else
            DrawOverlay(view, input);
    }
    if (!halves.empty()) DrawSplitOverlay(halves, input);
    if (marks) marks->End(FramePart::CameraView);

    // The back buffer now holds the finished frame, text included, not yet swapped.
    if (input.screenshot) SaveScreenshot();
}

void Scene::RenderViewShadows(std::span<const View> views, const CasterDrawing& drawing,
                              bool timed) {
    std::vector<TechniqueId> rendered;
    for (const View& view : views) {
        const TechniqueId technique = ReadyTechnique(view.technique);
        if (std::find(rendered.begin(), rendered.end(), technique) != rendered.end()) continue;
        // The halves of a split in their order: the left one's technique, then the right's.
        const int slot = timed && view.Clipped() ? static_cast<int>(rendered.size()) : -1;
        if (slot >= 0) shares.Begin(gl, slot);
        const ShadowReport report = Technique(technique)->RenderFromLights(*this, drawing);
        if (slot >= 0) shares.End(slot);
        // The first view's technique gives the copy time and the side rendered.
        if (rendered.empty()) {
            copyTime = report.copySeconds;
            renderedSide = report.side;
        }
        rendered.push_back(technique);
    }
}

// A new scene (F1) makes the chosen technique again on its first frame; should that fail,
// the room textures take over, with the reason on standard error.
TechniqueId Scene::ReadyTechnique(TechniqueId technique) {
    std::string whyNot;
    if (UseTechnique(technique, whyNot)) return technique;
    platform::NoticeF("%s: %s; back to the shadow textures",
                      TechniqueLabel(technique, TextLanguage::English), whyNot.c_str());
    if (technique == shadowTechnique) shadowTechnique = RoomTexturesTechnique;
    return RoomTexturesTechnique;
}

float Scene::RenderShadows(TechniqueId technique, const CasterDrawing& drawing) {
    return Technique(ReadyTechnique(technique))->RenderFromLights(*this, drawing).copySeconds;
}

// What the renders leave behind and the camera view builds on, for a frame without them.
void SkipShadowRenders() {
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glDepthFunc(GL_LEQUAL);
    glMatrixMode(GL_MODELVIEW);
}

// The cleared view under its camera, lights placed. The renders and the end of the previous
// frame both leave the modelview matrix current. A view that does not fill the drawable
// clears its own rectangle alone; a clipped one (a half of the split) clears its columns and
// leaves the scissor on them for its drawing (DrawCameraView ends it).
void Scene::BeginCameraView(const View& view) {
    glViewport(view.x, view.y, view.width, view.height);
    glColor4f(1, 1, 1, 1);
    glClearColor(0, 0, 0, 0);
    const bool part = view.Clipped() || !view.Fills(viewWidth, viewHeight);
    if (part) {
        glEnable(GL_SCISSOR_TEST);
        if (view.Clipped())
            glScissor(view.clipX, view.y, view.clipWidth, view.height);
        else
            glScissor(view.x, view.y, view.width, view.height);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (part && !view.Clipped()) glDisable(GL_SCISSOR_TEST);
    glLoadIdentity();

    BeginPerspective(view);
    (view.camera ? view.camera : camera)->ApplyView();

    // Under the camera view, so that OpenGL keeps the positions fixed in the room.
    glLightfv(GL_LIGHT0, GL_POSITION, lightPositions[0]);
    for (int i = 1; i < OpenGlLights; ++i)
        if (lightCount > i) glLightfv(GL_LIGHT0 + i, GL_POSITION, lightPositions[i]);
}

// The casters stay in wireframe when it is on, the room and the markers are filled. The room
// is lit when lighting is on; the shadow multiplication and the markers are not.
void Scene::DrawCameraView(const View& view, const CasterDrawing& drawing) {
    BeginCameraView(view);
    if (lightingOn == 1) glEnable(GL_LIGHTING);
    // The overlay of a view before this one left the polygons filled.
    if (wireframeOn == 1) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);

    drawing.Draw(*this);
    if (wireframeOn == 1) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    DrawShadedRoom(view.technique);
    DrawLightMarkers(view.camera ? *view.camera : *camera);
    if (view.Clipped()) glDisable(GL_SCISSOR_TEST);
}

void Scene::DrawShadedRoom(TechniqueId technique) {
    // A frame without the renders (FramePasses::CameraViewOnly) on a scene that has not made
    // the technique yet has only the textures to show.
    ShadowTechnique* shading = Technique(technique);
    if (shading == nullptr) shading = roomTextures;
    shading->DrawShadedRoom(*this);
}

void Scene::DrawOverlay(const View& view, const FrameInput& input) {
    BeginOverlay(view);
    // The preview is of the room textures: another technique's view has none to show (the
    // status line said so when T or V was pressed).
    if (texturePreviewOn == 1 && view.technique == RoomTexturesTechnique) DrawTexturePreview(view);

    // The text space keeps the scale the configured size gives it, from the top left corner.
    font->Begin(TextSpaceRight(view), TextSpaceBottom(view));
    DrawStatistics(view);
    if (input.help) DrawHelp(view);
    font->End();
}

void Scene::DrawSplitOverlay(std::span<const View> halves, const FrameInput& input) {
    // The rectangle the halves share, shown as one view of the left half's technique: the
    // preview is of the room textures, which the left half shows.
    View whole = halves.front();
    whole.clipX = whole.clipWidth = 0;
    whole.technique = RoomTexturesTechnique;
    BeginOverlay(whole);
    if (texturePreviewOn == 1) DrawTexturePreview(whole);

    // The divider: a thin light line whose last column is the left half's last, over the
    // whole height, in the overlay's pixels (from the view's top left corner).
    if (halves.size() >= 2) {
        const int divider = halves[1].clipX - whole.x;
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glColor3f(0.94f, 0.94f, 0.94f);
        glLoadIdentity();
        const int top = screenHeight, bottom = screenHeight - whole.height;
        glBegin(GL_QUADS);
        glVertex2i(divider - DividerPixels, bottom);
        glVertex2i(divider, bottom);
        glVertex2i(divider, top);
        glVertex2i(divider - DividerPixels, top);
        glEnd();
        glColor3f(1, 1, 1);
        glEnable(GL_TEXTURE_2D);
    }

    font->Begin(TextSpaceRight(whole), TextSpaceBottom(whole));
    DrawStatistics(whole, halves);
    if (input.help) DrawHelp(whole);
    font->End();
}
