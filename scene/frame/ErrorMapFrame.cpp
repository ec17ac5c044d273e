// Key Z: the error map against the ray cast (ErrorMap.h), as the frames make and show it
// (ErrorMapState.h). The frame that asks reads its picture back and draws the same frame with
// every caster hidden; the cast of that frame's placements runs on two threads of its own (in
// the browser, which has none, a part per frame); the frames meanwhile show the picture kept
// as it was, with a line saying the map is being made and, after half a second, for how long;
// then the map, with each view's figure in the statistics rows, until anything changes.
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "scene/CasterDrawing.h"
#include "scene/Scene.h"
#include "scene/frame/ReadDrawable.h"
#include "scene/SceneState.h"
#include "scene/ShadowFrame.h"
#include "scene/techniques/room_textures/ShadowPass.h"
#include "scene/techniques/TechniqueTable.h"
#include "scene/truth/ErrorMap.h"
#include "scene/truth/ShadowTruth.h"
#include "state/Globals.h"

namespace {

// After this long the computing line says how long it has taken.
constexpr double ProgressAfter = 0.5;

}  // namespace

ErrorMapInputs Scene::WatchedByErrorMap() const {
    ErrorMapInputs inputs;
    std::memset(&inputs, 0, sizeof inputs);
    if (camera != nullptr) {
        const Vec3 frame[4] = {camera->position, camera->direction, camera->up, camera->right};
        for (int i = 0; i < 4; ++i) {
            inputs.camera[3 * i] = frame[i].x;
            inputs.camera[3 * i + 1] = frame[i].y;
            inputs.camera[3 * i + 2] = frame[i].z;
        }
    }
    std::copy(std::begin(objectPlacements), std::end(objectPlacements), inputs.placements);
    for (int i = 0; i < MaxLights; ++i)
        std::copy(lightPositions[i], lightPositions[i] + 4, inputs.lights[i]);
    inputs.lightCount = lightCount;
    inputs.textureSize = shadowTextureSize;
    inputs.technique = shadowTechnique;
    inputs.split = splitViewOn;
    inputs.divider = splitDivider;
    inputs.wireframe = wireframeOn;
    inputs.lighting = lightingOn;
    inputs.spin = spinEnabled;
    inputs.spinSpeedX = spinSpeedX;
    inputs.spinSpeedY = spinSpeedY;
    inputs.spinAngleX = spinAngleX;
    inputs.spinAngleY = spinAngleY;
    return inputs;
}

void Scene::ToggleErrorMap() {
    if (errorMap.Active()) {
        EndErrorMap();
        return;
    }
    if (viewWidth <= 0 || viewHeight <= 0) return;
    errorMap.phase = ErrorMapState::Phase::Asked;
    errorMap.width = viewWidth;
    errorMap.height = viewHeight;
}

void Scene::EndErrorMap() {
    // A cast still running finishes on its own thread and is let go.
    errorMap.cast.Abandon();
    errorMap.phase = ErrorMapState::Phase::Off;
    errorMap.partCount = 0;
    std::vector<unsigned char>().swap(errorMap.shot);
    std::vector<unsigned char>().swap(errorMap.empty);
}

bool Scene::KeepErrorMapPicture(const std::vector<unsigned char>& rgb) {
    const int width = errorMap.width, height = errorMap.height;
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    int textureWidth = 1, textureHeight = 1;
    while (textureWidth < width) textureWidth *= 2;
    while (textureHeight < height) textureHeight *= 2;
    if (textureWidth > largest || textureHeight > largest) return false;
    // The picture in the lower left corner of a power-of-two texture, the rest black.
    std::vector<unsigned char> texels(static_cast<std::size_t>(textureWidth) * textureHeight * 3, 0);
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        std::memcpy(&texels[static_cast<std::size_t>(y) * textureWidth * 3], &rgb[y * row], row);
    if (errorMap.texture == 0) glGenTextures(1, &errorMap.texture);
    glBindTexture(GL_TEXTURE_2D, errorMap.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, textureWidth, textureHeight, 0, GL_RGB,
                 GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    errorMap.textureWidth = textureWidth;
    errorMap.textureHeight = textureHeight;
    return true;
}

// Texel for pixel, nearest, with the texture as it is: the picture as it was read.
void Scene::DrawErrorMapPicture() {
    if (errorMap.texture == 0) return;
    const int width = errorMap.width, height = errorMap.height;
    glViewport(0, 0, viewWidth, viewHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, viewWidth, 0, viewHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (lightingOn == 1) glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(1, 1, 1, 1);
    glBindTexture(GL_TEXTURE_2D, errorMap.texture);
    const GLfloat s = static_cast<GLfloat>(width) / errorMap.textureWidth;
    const GLfloat t = static_cast<GLfloat>(height) / errorMap.textureHeight;
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2i(0, 0);
    glTexCoord2f(s, 0);
    glVertex2i(width, 0);
    glTexCoord2f(s, t);
    glVertex2i(width, height);
    glTexCoord2f(0, t);
    glVertex2i(0, height);
    glEnd();
    glEnable(GL_DEPTH_TEST);
}

void Scene::TakeErrorMapPictures(std::span<const View> views, const CasterDrawing& drawing) {
    const int width = errorMap.width, height = errorMap.height;
    // One truth serves views that all have the drawable's projection and camera.
    bool whole = width == viewWidth && height == viewHeight && !views.empty();
    for (const View& view : views)
        whole = whole && view.Fills(viewWidth, viewHeight) &&
                (view.camera == nullptr || view.camera == camera);
    if (!whole || casters == nullptr) {
        EndErrorMap();
        return;
    }
    errorMap.shot = ReadDrawableRgb(width, height);
    if (!KeepErrorMapPicture(errorMap.shot)) {
        EndErrorMap();
        Say("error map: the window is too large for it", "mapa chyb: okno je na nu prilis velke");
        return;
    }

    // The same frame with every caster hidden: hidden casters cast nothing, and the room's
    // lighting does not depend on them. Each technique renders again for it, whatever the
    // frame did, so that the empty frame is the technique's own.
    float shown[ObjectCount];
    for (int i = 0; i < ObjectCount; ++i) {
        shown[i] = objectPlacements[i].visible;
        objectPlacements[i].visible = 0;
    }
    const float keptCopyTime = copyTime;
    RenderViewShadows(views, drawing, false);
    for (View view : views) {
        if (Technique(view.technique) == nullptr) view.technique = RoomTexturesTechnique;
        DrawCameraView(view, drawing);
    }
    errorMap.empty = ReadDrawableRgb(width, height);
    for (int i = 0; i < ObjectCount; ++i) objectPlacements[i].visible = shown[i];
    copyTime = keptCopyTime;
    // The frame's own picture over the empty one.
    DrawErrorMapPicture();

    errorMap.partCount = 0;
    for (const View& view : views) {
        if (errorMap.partCount == ErrorMapState::MaxParts) break;
        ErrorMapState::Part& part = errorMap.parts[errorMap.partCount++];
        part.x0 = view.Clipped() ? view.clipX : 0;
        part.x1 = view.Clipped() ? view.clipX + view.clipWidth : width;
        part.technique = Technique(view.technique) != nullptr ? view.technique
                                                              : RoomTexturesTechnique;
        part.figure = ErrorFigure();
    }
    const int side = ShadowPassSide(shadowTextureSize, viewWidth, viewHeight);
    errorMap.cast.Start(ProgramTruthScene(*this), ProgramTruthView(width, height, side),
                        TruthCastOnThreads);
    errorMap.castStarted = clock;
    errorMap.phase = ErrorMapState::Phase::Casting;
    Say("error map: casting rays...", "mapa chyb: vrhanie lucov...");
}

void Scene::StepErrorMap() {
    if (errorMap.phase != ErrorMapState::Phase::Casting) return;
    // Without threads a part a frame, the line of the frame before on the screen meanwhile.
    if (!errorMap.cast.Done()) errorMap.cast.CastNextPart();
    if (!errorMap.cast.Done()) {
        const double seconds = clock - errorMap.castStarted;
        if (seconds < ProgressAfter) {
            Say("error map: casting rays...", "mapa chyb: vrhanie lucov...");
            return;
        }
        char figure[64];
        std::snprintf(figure, sizeof figure, "%.1f s, %d of %d parts", seconds,
                      errorMap.cast.PartsDone(), TruthCast::Parts);
        Say(std::string("error map: casting rays... ") + figure,
            std::string("mapa chyb: vrhanie lucov... ") + figure);
        return;
    }

    const ShadowTruth truth = errorMap.cast.Take();
    std::vector<unsigned char> map = errorMap.shot;
    for (int i = 0; i < errorMap.partCount; ++i) {
        ErrorMapState::Part& part = errorMap.parts[i];
        part.figure = TintErrorMap(truth, errorMap.shot.data(), errorMap.empty.data(), part.x0,
                                   part.x1, map.data());
    }
    if (!KeepErrorMapPicture(map)) {
        EndErrorMap();
        return;
    }
    std::vector<unsigned char>().swap(errorMap.shot);
    std::vector<unsigned char>().swap(errorMap.empty);
    errorMap.phase = ErrorMapState::Phase::Shown;
    Say("magenta: darker than the rays, green: lighter, blue: not compared",
        "fialova: tmavsie ako luce, zelena: svetlejsie, modra: neporovnane");
    if (ShadowTraceRequested()) {
        for (int i = 0; i < errorMap.partCount; ++i) {
            const ErrorMapState::Part& part = errorMap.parts[i];
            const TruthComparison& c = part.figure.comparison;
            platform::NoticeF("error map, %s, columns %d to %d: %ld of %ld compared pixels "
                              "differ (%.6f), %ld darker, %ld lighter, %ld not compared",
                              TechniqueAt(part.technique).name, part.x0, part.x1 - 1,
                              c.mismatched, c.compared, c.Error(), part.figure.darker,
                              part.figure.lighter, part.figure.notCompared);
        }
    }
}
