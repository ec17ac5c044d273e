// The scene: owns the font, the camera, the five models, the caster drawing, the base and
// shadow textures with the framebuffers that render them, the timers and the frame-rate
// figures, and draws one whole frame.
#pragma once

#include <GL/gl.h>

#include <string>

#include "assets/BitmapFont.h"
#include "assets/FaceModel.h"
#include "camera/Camera.h"
#include "scene/GlCapabilities.h"
#include "scene/HelpPicture.h"
#include "scene/SceneState.h"
#include "scene/ShadowTechnique.h"
#include "scene/ShadowTextureRecord.h"
#include "timing/FrameTimer.h"

// Which parts of a frame run: all of them, or the camera view alone, which then shows the
// shadow textures that an earlier frame left (the benchmark's measure of what the passes cost).
// The two parts of a frame whose cost the benchmark mode reports apart: the technique's
// renders from the lights, and the camera view with the overlay.
enum class FramePart { Shadows, CameraView };

// Told as each part of a frame begins and ends (the benchmark mode's GL timers).
class FrameMarks {
public:
    virtual ~FrameMarks() = default;
    virtual void Begin(FramePart part) = 0;
    virtual void End(FramePart part) = 0;
};

enum class FramePasses { All, CameraViewOnly };

// OpenGL has eight lights; entries of the light table beyond the eighth cast shadows and show
// markers but light nothing.
constexpr int OpenGlLights = 8;

// The tetrahedron, the hexahedron, the octahedron and the icosahedron.
constexpr int PolyhedronCount = 4;

class CasterDrawing;
class CubeMapShadows;
class ShadowFramebuffers;

struct Scene {
    BitmapFont* font = nullptr;
    Camera* camera = nullptr;
    FaceModel* crossModel = nullptr;
    FaceModel* polyhedronModels[PolyhedronCount] = {};
    FrameTimer fpsTimer;
    FrameTimer copyTimer;
    GLuint shadowTextures[RoomSurfaceCount] = {};  // back, left, right, floor, ceiling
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
    // What the context offers beyond OpenGL 1.1 (GlCapabilities.h), read by Create.
    GlCapabilities gl;
    // Settled once per scene, that is per GL context, by Create (ShadowPass.h): the shadow
    // textures' wrap mode, and whether the shadow pass writes its diagnostic lines.
    GLint shadowWrap = GL_CLAMP;
    bool shadowTrace = false;
    // How the casters are drawn by the scene's own frames (DrawFrame(), DrawShadowCasters):
    // their vertex arrays, captured by Create once the models have loaded (CasterArrays.h).
    // Owned; null before Create, after Destroy, and in a scene whose files did not load.
    CasterDrawing* casters = nullptr;
    // Render-to-texture for the passes, made by Create when the context has framebuffer
    // objects that a shadow texture can be drawn into; null otherwise.
    ShadowFramebuffers* shadowFramebuffers = nullptr;
    // Where the room textures are rendered: chosen by Create from what the context offers
    // (ShadowTechnique.h). With VARONEL_TRACE=1 the target is named on standard error, once.
    // The technique itself is program-wide (shadowTechnique, SceneState.h).
    ShadowTextureTarget shadowTarget = ShadowTextureTarget::BackBufferSideBySide;
    // The cube shadow maps, made the first time a frame or key V needs them (UseCubeMaps) and
    // released with the scene. Owned; null until then.
    CubeMapShadows* cubeMaps = nullptr;
    // Where the last passes darkened the shadow textures, and what they were rendered from
    // (ShadowTextureRecord.h); reset by Create and ForgetShadowTextures.
    ShadowTextureRecord shadowRecord;
    // The help panel's text, kept as one picture once a frame has shown it (HelpPicture.h).
    HelpPicture helpPicture;

    // Builds the scene; usable only when loadError is 0 afterwards. Needs a current context.
    void Create();
    // Releases everything it owns; also for a half-built scene.
    void Destroy();
    void InitGL();
    void Resize(int width, int height);
    void BeginPerspective();
    // The overlay: the configured screen's pixels one to one, from the drawable's top left
    // corner (the preview, the help panel's backdrop); and the font's 800 x 600 text space at
    // the scale the configured size gives it, its right and bottom edges here.
    void BeginOverlay();
    double TextSpaceRight() const;
    double TextSpaceBottom() const;

    // The program's frame: the scene's own casters, all parts.
    void DrawFrame();
    // The controls, the parts below in this order, and the screenshot key (Frame.cpp).
    void DrawFrame(const CasterDrawing& drawing, FramePasses passes,
                   FrameMarks* marks = nullptr);
    // The technique's renders from the lights, before the camera view: for the room
    // textures, the five passes into shadowTarget.
    void RenderShadows(const CasterDrawing& drawing);
    void SkipShadowPasses();  // in their place: the GL state they would leave behind
    void BeginCameraView();   // the cleared screen under the camera's view, lights placed
    // BeginCameraView, then the casters, the room, its shadows and the light markers.
    void DrawCameraView(const CasterDrawing& drawing);
    // The room with the technique's shadows: for the room textures, DrawRoom and then
    // DrawRoomShadows; for the cube maps, their one lit pass.
    void DrawShadedRoom();
    void DrawOverlay();  // the preview, the statistics and the help

    void HandleControls();
    // Key V: the next technique (NextShadowTechnique). A cube-map technique the context
    // cannot offer is skipped: one line on standard error says why, and nothing changes.
    void CycleShadowTechnique();
    // The cube maps, made now if they are not yet; false, with the reason, when the context
    // lacks what they need (CubeMapShadows::Create).
    bool UseCubeMaps(std::string& whyNot);
    void AddLight();
    void RemoveLight();

    // The five shadow textures, one pass per room surface, rendered the way the target says
    // (ShadowPass.cpp); the first form into the scene's own shadowTarget. A framebuffer
    // target needs shadowFramebuffers, and the stencil one its stencil buffer.
    void RenderShadowTextures(const CasterDrawing& drawing);
    void RenderShadowTextures(const CasterDrawing& drawing, ShadowTextureTarget target);
    // The frame's way to them (RenderShadows): RenderShadowTextures into shadowTarget, unless
    // the textures already hold what that would render from the same inputs
    // (ShadowTextureRecord.h), when the frame keeps them and SkipShadowPasses stands in.
    void UpdateShadowTextures(const CasterDrawing& drawing);
    // The shadow texture of one surface: the scene's casters (or the drawing's) rendered
    // from each of the first count lights into the lower left corner of the back buffer, each
    // light darkening what it shades once, and the square copied into the texture
    // (ShadowPass.cpp). The depth need not be cleared when the last pass left it so.
    void RenderShadowTexture(const Quad& surface, const float (*lights)[4], int count,
                             GLuint texture);
    void RenderShadowTexture(const Quad& surface, const float (*lights)[4], int count,
                             GLuint texture, const CasterDrawing& drawing,
                             bool clearDepth = true);
    // Nothing is known of the shadow textures from now on: the next frame renders them and
    // the room's shadows multiply every pixel. For whoever writes into them otherwise.
    void ForgetShadowTextures();
    void DrawShadowCasters();  // the scene's casters, with no view
    void DrawRoom();
    void DrawRoomShadows();
    void DrawLightMarkers();
    void DrawTexturePreview();

    void UpdateFrameRate();
    void DrawStatistics();
    // While H is held: the kept picture of the panel when there is one for the language and
    // the sizes of now, else the panel drawn in full, and the next frame keeps its picture.
    void DrawHelp();
    void DrawHelpInFull();  // the backdrop and every glyph
    void DrawKeptHelp();    // the kept picture, and the credit row in its tint over it
    // The frame's step between the renders from the lights and the camera view, which
    // draws the glyph layer into the back buffer and keeps it when a frame asked for it.
    void KeepHelpPicture();
    HelpPicture::Key HelpKey() const;
    void SaveScreenshot();
};

void SetOrthoProjection(int width, int height);
// One room surface as a textured quad, its texture covering it once: the room's drawing, its
// shadows' multiply and the cube maps' room pass send these same vertices, so that exactly the
// same pixels pass the depth test.
void DrawSurface(const Quad& surface);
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
