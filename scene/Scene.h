// The scene: owns the font, the camera, the five models, the base and shadow textures, the
// timers and the frame-rate figures, and draws one whole frame.
#pragma once

#include <GL/gl.h>

#include <functional>

#include "assets/BitmapFont.h"
#include "assets/FaceModel.h"
#include "camera/Camera.h"
#include "timing/FrameTimer.h"

// How a frame draws the seven casters: twice per light in each of the five shadow passes, and
// once in the camera view. The program draws the scene's own (DrawShadowCasters); the frame
// benchmark hands in a replay of the same vertices from arrays.
using CasterDrawing = std::function<void()>;

// Which parts of a frame run: all of them, or the camera view alone, which then shows the
// shadow textures that an earlier frame left (the benchmark's measure of what the passes cost).
enum class FramePasses { All, CameraViewOnly };

// OpenGL has eight lights; entries of the light table beyond the eighth cast shadows and show
// markers but light nothing.
constexpr int OpenGlLights = 8;

class CasterArrays;
class ShadowFramebuffers;
struct ViewVolume;

struct Scene {
    BitmapFont* font = nullptr;
    Camera* camera = nullptr;
    FaceModel* crossModel = nullptr;
    FaceModel* polyhedronModels[4] = {};
    FrameTimer fpsTimer;
    FrameTimer copyTimer;
    GLuint shadowTextures[5] = {};  // back, left, right, floor, ceiling
    GLuint floorTexture = 0;
    GLuint wallTexture = 0;
    GLuint ceilingTexture = 0;
    GLuint earthTexture = 0;
    GLuint lightTexture = 0;
    float fps = 200;
    float fpsTimeSum = 0;
    float fpsFrameCount = 0;
    float fpsAverage = 0;
    char hudText[30] = {};
    unsigned char lightingOn = 1;
    unsigned char wireframeOn = 0;
    unsigned char texturePreviewOn = 0;
    int viewWidth = 0;   // the drawable, as the last Resize gave it
    int viewHeight = 0;
    // Settled once per scene, that is per GL context, by Create (ShadowPass.h): the shadow
    // textures' wrap mode, and whether the shadow pass writes its diagnostic lines.
    GLint shadowWrap = GL_CLAMP;
    bool shadowTrace = false;
    // The casters' geometry in vertex arrays, captured by Create once the models have
    // loaded and drawn by DrawShadowCasters; null until then, and the casters are generated
    // and sent in immediate mode.
    CasterArrays* casterArrays = nullptr;
    // While a shadow pass draws the casters: what its light sees of the surface, so that
    // casters wholly outside it are skipped (CasterArrays::Draw). Null otherwise.
    const ViewVolume* shadowView = nullptr;
    // Render-to-texture for the passes, made by Create when the context has framebuffer
    // objects; null otherwise, and the passes draw into the back buffer and copy.
    ShadowFramebuffers* shadowFramebuffers = nullptr;

    // Builds the scene; usable only when loadError is 0 afterwards. Needs a current context.
    void Create();
    // Releases everything it owns; also for a half-built scene.
    void Destroy();
    void InitGL();
    void Resize(int width, int height);
    void BeginPerspective();
    void BeginOverlay();

    // The program's frame: the scene's own casters, all parts.
    void DrawFrame();
    // The controls, the parts below in this order, and the screenshot key (Frame.cpp).
    void DrawFrame(const CasterDrawing& drawCasters, FramePasses passes);
    void RenderShadowTextures(const CasterDrawing& drawCasters);  // the five passes
    bool RenderShadowTexturesInPlace(int side, const CasterDrawing& drawCasters,
                                     bool stencilAllowed = true);
    void SkipShadowPasses();  // in their place: the GL state they would leave behind
    void BeginCameraView();   // the cleared screen under the camera's view, lights placed
    // BeginCameraView, then the casters, the room, its shadows and the light markers.
    void DrawCameraView(const CasterDrawing& drawCasters);
    void DrawOverlay();  // the preview, the statistics and the help

    void HandleControls();
    void AddLight();
    void RemoveLight();

    void RenderShadowTexture(const Quad& surface, const float (*lights)[4], int count,
                             GLuint texture);
    void DrawShadowCasters();
    void DrawRoom();
    void DrawRoomShadows();
    void DrawLightMarkers();
    void DrawTexturePreview();

    void UpdateFrameRate();
    void DrawStatistics();
    void DrawHelp();
    void SaveScreenshot();
};

void SetOrthoProjection(int width, int height);
// OpenGL's lights as a new scene sets them up for count lights: the first m (count limited to
// 1 to 8) enabled, all eight with the diffuse colour 1/m so that the lights in use add up to
// white, and GL_LIGHT0 at (10, 0, 0) until the first frame places it. Lights m and above are
// left as they are.
void SetUpOpenGlLights(int count);
// Four significant digits, fixed for decimal exponents -1 to 3, else d.ddde+NNN.
// Writes at most FormatNumberSize characters, the zero byte included ("-1.234e-308");
// infinities and NaN come out as "inf", "-inf" and "nan".
constexpr int FormatNumberSize = 12;
void FormatNumber(double value, char* buffer);
