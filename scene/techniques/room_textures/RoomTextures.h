// The program's own technique: five shadow textures, one per room surface. For each surface
// the casters are rendered from every light through a frustum fitted to the surface into an
// S x S square, each light darkening what it shades exactly once, and the square becomes the
// surface's texture (ShadowPass.cpp); the camera view multiplies it onto the room
// (DrawRoomShadows). A frame whose inputs are all as they were keeps the textures of the frame
// before (ShadowTextureRecord.h).
//
// Owns the texture names, the framebuffers that render them where the context has those, the
// record of what the passes left, and the copy timer. Needs the context it was made in for
// every call, its destruction included.
#pragma once

#include <GL/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "scene/SceneState.h"
#include "scene/techniques/ShadowTechnique.h"
#include "scene/techniques/room_textures/ShadowTextureRecord.h"
#include "scene/techniques/room_textures/ShadowTextureTarget.h"
#include "timing/FrameTimer.h"

class ShadowFramebuffers;
struct GlCapabilities;
struct SceneData;
struct Quad;

// What the framebuffer passes left in the depth and stencil buffer that the five share:
// side 0 when nothing is known of it (the buffer is cleared whole before the next passes).
struct ShadowPassBuffers {
    int side = 0;
    bool stencil = false;  // the stencil darkening's values are in it
    int generation = 0;    // whose stencil values the last passes wrote
};
// Stencil values a frame's passes write: 1 + (generation * 5 + surface) * MaxLights + light,
// all below 256.
constexpr int StencilGenerations = 255 / (RoomSurfaceCount * MaxLights);

class RoomTextures final : public ShadowTechnique {
public:
    RoomTextures() = default;
    ~RoomTextures() override;
    RoomTextures(const RoomTextures&) = delete;
    RoomTextures& operator=(const RoomTextures&) = delete;

    // Names the five textures (their images come with the first passes), settles the wrap
    // mode and the trace, and chooses the target: framebuffers where the context has them
    // and the driver draws into them, else the back buffer. With VARONEL_TRACE=1 the target
    // is named on standard error, once.
    static std::unique_ptr<ShadowTechnique> Make(SceneData& scene, std::string& whyNot);

    // The five passes, unless the textures already hold what they would render from the same
    // inputs: then the frame keeps them, and SkipShadowRenders stands in.
    ShadowReport RenderFromLights(SceneData& scene, const CasterDrawing& casters) override;
    // The room in one pass where the program for it was made and onePass holds
    // (DrawRoomInOnePass), else the room (Scene::DrawRoom), then its shadows
    // (DrawRoomShadows). Either way leaves blending on with (GL_ZERO, GL_SRC_COLOR) and
    // lighting off.
    void DrawShadedRoom(SceneData& scene) override;
    void Forget() override {
        record = ShadowTextureRecord();
        passBuffers = ShadowPassBuffers();
    }

    // The five passes, always, into the target given (a framebuffer target needs the
    // framebuffers, the stencil one their stencil buffer) or the chosen one.
    void RenderAll(SceneData& scene, const CasterDrawing& casters);
    void RenderAll(SceneData& scene, const CasterDrawing& casters, ShadowTextureTarget into);
    // The texture of one surface: the casters rendered from each of the first count lights
    // into the lower left corner of the back buffer, each light darkening what it shades once,
    // and the square copied into the texture. The depth need not be cleared when the last
    // pass left it so. The first form draws the scene's own casters.
    void RenderOne(SceneData& scene, const Quad& surface, const float (*lights)[4], int count,
                   GLuint texture);
    void RenderOne(SceneData& scene, const Quad& surface, const float (*lights)[4], int count,
                   GLuint texture, const CasterDrawing& casters, bool clearDepth = true);
    // The five textures read back, RGB, one after the other, each at the size it has (a
    // grey texture's one channel given three times), for tests and the benchmark.
    std::vector<unsigned char> ReadBack() const;
    // The room's surfaces again, each multiplied by its texture, in the camera view.
    void DrawRoomShadows() const;
    // The room and its shadows in one draw of each surface: its base texture (unit 0) times
    // the colour the fixed-function vertex stage lit, times its shadow texel (unit 1). The
    // two-pass picture rounds the lit, textured colour to the framebuffer's 8 bits before the
    // multiply; this one rounds once, so the two differ by at most one level.
    void DrawRoomInOnePass(const SceneData& scene) const;

    GLuint textures[RoomSurfaceCount] = {};  // back, left, right, floor, ceiling
    // Render-to-texture for the passes, made when the context has framebuffer objects that a
    // shadow texture can be drawn into; null otherwise.
    ShadowFramebuffers* framebuffers = nullptr;
    ShadowTextureTarget target = ShadowTextureTarget::BackBufferSideBySide;
    // Where the last passes darkened the textures, and what they were rendered from.
    ShadowTextureRecord record;
    ShadowPassBuffers passBuffers;
    // GL_CLAMP_TO_EDGE where the context has it, else GL_CLAMP (ShadowPass.h).
    GLint wrap = GL_CLAMP;
    // Whether the passes write the elimination's diagnostic lines (VARONEL_TRACE=1).
    bool trace = false;
    // The one-pass program, made where the context has GLSL 1.20 and glActiveTexture (0
    // elsewhere, and on a GL 1.1 context: two passes); with the table it came from, which
    // the scene keeps for as long as this technique.
    GLuint onePassProgram = 0;
    const GlCapabilities* glsl = nullptr;
    // Whether DrawShadedRoom uses it (the benchmark and the tests turn it off to compare).
    bool onePass = false;
    FrameTimer copyTimer;
    float copyTime = 0;  // seconds of the last copy into a texture
};
