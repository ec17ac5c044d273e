// The frame sequence, the backbone that orders every drawing step: the controls, the five
// shadow passes, the camera view, the overlay with the statistics and the help, and the
// screenshot. The program, the GL tests and the frame benchmark all run it; they differ only in
// how the casters are drawn and whether the passes run.
#include <GL/gl.h>

#include <algorithm>
#include <iterator>

#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "scene/ShadowFramebuffers.h"
#include "scene/ShadowPass.h"
#include "state/Globals.h"
#include "state/KeyInput.h"

void Scene::DrawFrame() {
    DrawFrame([this] { DrawShadowCasters(); }, FramePasses::All);
}

void Scene::DrawFrame(const CasterDrawing& drawCasters, FramePasses passes) {
    HandleControls();
    if (passes == FramePasses::All)
        RenderShadowTextures(drawCasters);
    else
        SkipShadowPasses();
    DrawCameraView(drawCasters);
    DrawOverlay();

    // The back buffer now holds the finished frame, text included, not yet swapped.
    if (TakeKey('F')) SaveScreenshot();
}

// When the five squares fit the drawable side by side, they are all drawn first and copied
// after: each copy waits for the drawing before it, so this way only the first one waits.
// Otherwise the surfaces take turns in the lower left corner.
void Scene::RenderShadowTextures(const CasterDrawing& drawCasters) {
    constexpr int count = static_cast<int>(std::size(ShadowedSurfaces));
    ShadowSquare squares[count];
    const int side = ShadowPassSide(shadowTextureSize, viewWidth, viewHeight);
    if (RenderShadowTexturesInPlace(side, drawCasters)) return;
    if (!LayOutShadowSquares(side, count, viewWidth, viewHeight, squares)) {
        bool first = true;
        for (const ShadowedSurface& shadowed : ShadowedSurfaces) {
            RenderShadowPass(*this, roomSurfaces[shadowed.surface], lightPositions, lightCount,
                             shadowTextures[shadowed.shadowTexture], drawCasters, first);
            first = false;
        }
        return;
    }
    // llvmpipe clears a whole buffer fastest, a small part of it faster still.
    int width = 0, height = 0;
    for (const ShadowSquare& square : squares) {
        width = std::max(width, square.x + square.side);
        height = std::max(height, square.y + square.side);
    }
    const bool small = 2 * width * height <= viewWidth * viewHeight;
    if (small) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, width, height);
    }
    ClearShadowSquares();
    if (small) glDisable(GL_SCISSOR_TEST);
    for (int i = 0; i < count; ++i)
        DrawShadowSquare(*this, roomSurfaces[ShadowedSurfaces[i].surface], lightPositions,
                         lightCount, squares[i], drawCasters);
    for (int i = 0; i < count; ++i)
        CopyShadowSquare(*this, shadowTextures[ShadowedSurfaces[i].shadowTexture], squares[i]);
    glViewport(0, 0, squares[count - 1].side, squares[count - 1].side);
}

// Straight into the textures, each its own framebuffer's colour buffer (ShadowFramebuffers.h):
// the square is the whole framebuffer. False, with nothing drawn, without framebuffers, or
// when the driver refuses one (from then on the passes copy). On llvmpipe a texel now and
// then comes out otherwise here than in the back buffer (a handful in millions, at triangle
// edges): the same triangles, rasterised into a target of another size.
bool Scene::RenderShadowTexturesInPlace(int side, const CasterDrawing& drawCasters,
                                        bool stencilAllowed) {
    if (shadowFramebuffers == nullptr || !shadowFramebuffers->Usable()) return false;
    ShadowSquare square;
    square.side = side;
    for (const ShadowedSurface& shadowed : ShadowedSurfaces) {
        const GLuint texture = shadowTextures[shadowed.shadowTexture];
        if (!shadowFramebuffers->Bind(shadowed.shadowTexture, side)) return false;
        glViewport(0, 0, side, side);
        const bool stencil = stencilAllowed && shadowFramebuffers->HasStencil();
        ClearShadowSquares(!stencil, stencil);
        DrawShadowSquare(*this, roomSurfaces[shadowed.surface], lightPositions, lightCount,
                         square, drawCasters, stencil ? Darkening::Stencil : Darkening::Quad);
        SetShadowTextureLook(*this, texture);
    }
    shadowFramebuffers->Unbind();
    copyTime = 0;  // nothing is copied
    return true;
}

// What the passes leave behind and the camera view builds on, for a frame without them.
void Scene::SkipShadowPasses() {
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glDepthFunc(GL_LEQUAL);
    glMatrixMode(GL_MODELVIEW);
}

// The cleared screen under the camera's view, lights placed. The passes and the end of the
// previous frame both leave the modelview matrix current.
void Scene::BeginCameraView() {
    glViewport(0, 0, screenWidth, screenHeight);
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
void Scene::DrawCameraView(const CasterDrawing& drawCasters) {
    BeginCameraView();

    if (TakeKey('L')) Toggle(lightingOn);
    if (lightingOn == 1) glEnable(GL_LIGHTING);

    drawCasters();
    if (wireframeOn == 1) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    DrawRoom();
    DrawRoomShadows();
    DrawLightMarkers();
}

void Scene::DrawOverlay() {
    BeginOverlay();
    if (TakeKey('T')) Toggle(texturePreviewOn);
    if (texturePreviewOn == 1) DrawTexturePreview();

    font->Begin();
    UpdateFrameRate();
    DrawStatistics();
    if (KeyDown('H')) DrawHelp();
    font->End();
}
