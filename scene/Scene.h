// The scene record and its frame: the contents that every part reads (SceneData.h), the
// techniques, the overlay's state, and the operations of its lifecycle and its frame.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "scene/frame/ErrorMapState.h"
#include "scene/frame/FrameInput.h"
#include "scene/frame/ShadowShares.h"
#include "scene/overlay/HelpPicture.h"
#include "scene/overlay/StatusLine.h"
#include "scene/SceneData.h"
#include "scene/SceneState.h"
#include "scene/techniques/ShadowTechnique.h"
#include "scene/frame/View.h"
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

class RoomTextures;

// The scene: its contents (SceneData.h), the shadow techniques it has made, the help
// panel's kept picture, the frame-rate timer and figures; and the frame it draws.
struct Scene : SceneData {
    FrameTimer fpsTimer;
    float fps = 200;
    float fpsTimeSum = 0;
    float fpsFrameCount = 0;
    float fpsAverage = 0;
    char hudText[30] = {};
    // Seconds of frames since the scene was made: the sum of the time steps that the frames'
    // heads measured (UpdateFrameRate), so that the drawing reads no clock.
    double clock = 0;
    // The line under the statistics rows (Say).
    StatusLine status;
    // The pointer's capture as the last frame's head saw it (pointerCaptured, Globals.h).
    std::uint8_t pointerWasCaptured = 0;
    // The shadow techniques by their rows in the technique table (TechniqueTable.h), each
    // made the first time a frame or key V needs it (UseTechnique) and released with the
    // scene; null until then. The room textures are made by Create.
    std::vector<std::unique_ptr<ShadowTechnique>> techniques;
    RoomTextures* roomTextures = nullptr;  // techniques[RoomTexturesTechnique], once made
    // Seconds of the last copy into a shadow texture, as the last renders from the lights
    // reported it (ShadowReport); the statistics show it.
    float copyTime = 0;
    // The side of what they drew into (ShadowReport::side): the size rendered, which the
    // drawable may hold below the size chosen.
    int renderedSide = 0;
    // The help panel's text, kept as one picture once a frame has shown it (HelpPicture.h).
    HelpPicture helpPicture;
    // What the halves of the split view spend on their shadows (ShadowShares.h).
    ShadowShares shares;
    // The error map against the ray cast, from key Z until it ends (ErrorMapState.h).
    ErrorMapState errorMap;

    // Builds the scene; usable only when loadError is 0 afterwards. Needs a current context.
    void Create();
    // Releases everything it owns; also for a half-built scene.
    void Destroy();
    void InitGL();
    void Resize(int width, int height);
    // The camera view's projection: 45 degrees high, at the view's aspect (the first form:
    // the whole drawable's).
    void BeginPerspective();
    void BeginPerspective(const View& view);
    // The overlay: the configured screen's pixels one to one, from the view's top left corner
    // (the preview, the help panel's backdrop); and the font's 800 x 600 text space at the
    // scale the configured size gives it, its right and bottom edges here. The forms without
    // a view take the whole drawable.
    void BeginOverlay();
    void BeginOverlay(const View& view);
    double TextSpaceRight() const;
    double TextSpaceBottom() const;
    double TextSpaceRight(const View& view) const;
    double TextSpaceBottom(const View& view) const;

    // The program's frame: the scene's own casters, all parts.
    void DrawFrame();
    // One frame as the program draws it, with the casters and the parts given: the frame's
    // head (the time step, ReadFrameInput, ApplyInput), then DrawViews with WholeView alone
    // (Frame.cpp).
    void DrawFrame(const CasterDrawing& drawing, FramePasses passes,
                   FrameMarks* marks = nullptr);
    // The frame's head, the one place a frame reads the clock and the keys: the time step
    // (UpdateFrameRate), the input (ReadFrameInput) and what it changes (ApplyInput). Returns
    // the input, for the drawing.
    FrameInput BeginFrame();
    // What the input changes before anything is drawn: the controls, then the camera's
    // flight.
    void ApplyInput(const FrameInput& input);
    // The view the program draws: the whole drawable, the scene's camera, the chosen technique.
    View WholeView() const;
    // The views of the program's frame: WholeView, or with the split view on its two halves
    // (SplitView.h), the room textures left of the divider and the other technique right.
    std::vector<View> FrameViews() const;
    // The drawing of a frame, reading no key and no clock: the renders from the lights of each
    // technique the views show (or, with CameraViewOnly, the state they would leave), then
    // each view's camera view in order, in the frame that asked for an error map its pictures,
    // then the views' overlays (the halves of a split sharing one), and the screenshot the
    // input asks for. While the error map is up, its picture in place of renders and views.
    void DrawViews(const FrameInput& input, std::span<const View> views,
                   const CasterDrawing& drawing, FramePasses passes = FramePasses::All,
                   FrameMarks* marks = nullptr);
    // The technique, made if it is not yet; where it cannot be, the room textures, with the
    // reason on standard error (and the chosen one turned back to them).
    TechniqueId ReadyTechnique(TechniqueId technique);
    // The technique's renders from the lights, before the camera views; the seconds of their
    // last copy into a texture.
    float RenderShadows(TechniqueId technique, const CasterDrawing& drawing);
    // The renders of each technique the views show, once each; the first view's gives the
    // copy time. With timed, the halves of a split view are timed (shares).
    void RenderViewShadows(std::span<const View> views, const CasterDrawing& drawing, bool timed);
    // The cleared view under its camera, lights placed.
    void BeginCameraView(const View& view);
    void BeginCameraView() { BeginCameraView(WholeView()); }
    // BeginCameraView, then the casters, the room, its shadows and the light markers.
    void DrawCameraView(const View& view, const CasterDrawing& drawing);
    void DrawCameraView(const CasterDrawing& drawing) { DrawCameraView(WholeView(), drawing); }
    // The room with the technique's shadows (ShadowTechnique::DrawShadedRoom).
    void DrawShadedRoom(TechniqueId technique);
    // The preview, the statistics and the help, over the view.
    void DrawOverlay(const View& view, const FrameInput& input);
    void DrawOverlay() { DrawOverlay(WholeView(), FrameInput()); }
    // Over the halves of a split view, once: the overlay of the rectangle they share, with the
    // statistics of both, the divider and each half's label.
    void DrawSplitOverlay(std::span<const View> halves, const FrameInput& input);

    // The keys' changes to the scene: spin, the current object, texture size, lights,
    // language, wireframe, lighting, the preview and the technique.
    void HandleControls(const FrameInput& input);
    // Key V: the next technique in the table. One the context cannot offer is skipped: one
    // line on standard error says why, and nothing changes.
    void CycleShadowTechnique();
    // Why the technique cannot be used here: one line on standard error, one under the
    // statistics.
    void SayNotAvailable(TechniqueId technique, const std::string& whyNot);
    // Key O: the split view on, when its right half's technique can run here (else, as V,
    // one line says why and nothing changes), or off again.
    void ToggleSplitView();
    // Comma and period: the divider moved that many twentieths of the width.
    void MoveDivider(int steps);

    // Key Z (ErrorMapFrame.cpp): the error map asked for, or ended.
    void ToggleErrorMap();
    void EndErrorMap();
    // What the map's pictures depend on (ErrorMapState.h).
    ErrorMapInputs WatchedByErrorMap() const;
    // At the frame's head: a part of the cast where no thread casts it, the line saying how
    // far it is, and once it is done the map.
    void StepErrorMap();
    // In the frame that asked for the map, after its camera views: the frame and the empty
    // frame read back, the picture kept and shown in place of the empty one, the cast
    // started. The views must fill the drawable (the split's halves do).
    void TakeErrorMapPictures(std::span<const View> views, const CasterDrawing& drawing);
    // The kept picture or the map over the drawable, in place of the camera views.
    void DrawErrorMapPicture();
    // The texture holds width x height of bottom-up RGB; false when the context's textures
    // are too small for it.
    bool KeepErrorMapPicture(const std::vector<unsigned char>& rgb);
    // The preview shows the room textures alone: under another technique, the line says so.
    void SayWhetherThePreviewShows(TechniqueId technique);
    // The technique, made now if it is not yet; false, with the reason, when the context
    // lacks what it needs (TechniqueEntry::make).
    bool UseTechnique(TechniqueId technique, std::string& whyNot);
    // The technique if it has been made, else null.
    ShadowTechnique* Technique(TechniqueId technique) const;
    void AddLight();
    void RemoveLight();

    // The room textures' preview (T), fitted to the view (the first form: the drawable).
    void DrawTexturePreview();
    void DrawTexturePreview(const View& view);

    // The time step: the time since the last call, the frame rate and its average.
    void UpdateFrameRate();
    // A line under the statistics rows for about two seconds, in the language of now; ASCII.
    void Say(const std::string& english, const std::string& slovak);
    // The three rows; the third names the view's technique (the first form: the chosen one),
    // or over the halves of a split view, each half's technique and what its shadows took.
    // While the error map shows, a fourth row gives its figures, and the line under the
    // statistics moves down a row.
    void DrawStatistics();
    void DrawStatistics(const View& view, std::span<const View> halves = {});
    // While H is held: the kept picture of the panel when there is one for the language and
    // the sizes of now, else the panel drawn in full, and the next frame keeps its picture.
    // The forms without a view take the whole drawable.
    void DrawHelp();
    void DrawHelp(const View& view);
    void DrawHelpInFull();  // the backdrop and every glyph
    void DrawKeptHelp(const View& view);  // the kept picture, and the credit row over it
    // The frame's step between the renders from the lights and the camera views, which
    // draws the glyph layer into the back buffer and keeps it when a frame asked for it, for
    // a view of this one's size.
    void KeepHelpPicture(const View& view);
    void KeepHelpPicture() { KeepHelpPicture(WholeView()); }
    HelpPicture::Key HelpKey(const View& view) const;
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
