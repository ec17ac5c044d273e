// The room textures' shadow passes: the four ways to the five textures (RoomTextures.h), one
// named function each, and the pass of one surface into its square that they all run.
#include "scene/techniques/room_textures/ShadowPass.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/Platform.h"
#include "scene/CasterDrawing.h"
#include "scene/gl/GlslProgram.h"
#include "scene/techniques/room_textures/RoomTextures.h"
#include "scene/SceneData.h"
#include "scene/SceneState.h"
#include "scene/techniques/room_textures/ShadowFramebuffers.h"
#include "timing/FrameTimer.h"

#ifndef GL_CONSTANT_COLOR
#define GL_CONSTANT_COLOR 0x8001  // OpenGL 1.4 (the imaging subset before it)
#endif

GLint ShadowWrapFor(const GlCapabilities& gl) {
    return gl.hasEdgeClamp ? GL_CLAMP_TO_EDGE : GL_CLAMP;
}

bool ShadowTraceRequested() {
    const char* value = std::getenv("VARONEL_TRACE");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

const char* ShadowTextureTargetName(ShadowTextureTarget target) {
    switch (target) {
    case ShadowTextureTarget::FramebufferWithStencil: return "framebuffer with stencil";
    case ShadowTextureTarget::FramebufferWithSquare: return "framebuffer with the square";
    case ShadowTextureTarget::BackBufferSideBySide: return "back buffer side by side";
    case ShadowTextureTarget::BackBufferOneAtATime: return "back buffer one surface at a time";
    }
    return "";
}

namespace {

void ReportTarget(const RoomTextures& room, const char* why = "") {
    if (room.trace)
        platform::NoticeF("shadow textures: %s%s", ShadowTextureTargetName(room.target), why);
}

}  // namespace

void ChooseShadowTextureTarget(RoomTextures& room, const GlCapabilities& gl) {
    room.framebuffers = new (std::nothrow) ShadowFramebuffers();
    if (room.framebuffers != nullptr && !room.framebuffers->Create(gl, room.textures)) {
        delete room.framebuffers;
        room.framebuffers = nullptr;
    }
    if (room.framebuffers == nullptr)
        room.target = ShadowTextureTarget::BackBufferSideBySide;
    else if (room.framebuffers->HasStencil())
        room.target = ShadowTextureTarget::FramebufferWithStencil;
    else
        room.target = ShadowTextureTarget::FramebufferWithSquare;
    ReportTarget(room);
}

namespace {

// The room's pixel in one pass: the base texel times the lit colour (the fixed-function
// vertex stage's, as the two passes light it) times the shadow texel at the same
// coordinates. The shadow texture's filter and wrap are its own, set by the passes.
const char* const OnePassFragmentShader = R"(#version 120
uniform sampler2D baseTexture;
uniform sampler2D shadowTexture;
void main() {
    vec4 base = texture2D(baseTexture, gl_TexCoord[0].st);
    vec3 shadow = texture2D(shadowTexture, gl_TexCoord[0].st).rgb;
    gl_FragColor = vec4(gl_Color.rgb * base.rgb * shadow, gl_Color.a * base.a);
}
)";

// Where the context can run it, with its samplers on units 0 and 1; otherwise (and where it
// does not compile, said under VARONEL_TRACE) the two passes stay.
void MakeOnePassProgram(RoomTextures& room, const GlCapabilities& gl) {
    if (!gl.hasGlsl120 || !gl.missingGlsl.empty() || !gl.missingActiveTexture.empty()) return;
    std::string error;
    const GLuint program = LinkGlslProgram(gl, "", OnePassFragmentShader, error);
    if (program == 0) {
        if (room.trace) std::fprintf(stderr, "room in one pass: %s\n", error.c_str());
        return;
    }
    gl.useProgram(program);
    gl.uniform1i(gl.getUniformLocation(program, "baseTexture"), 0);
    gl.uniform1i(gl.getUniformLocation(program, "shadowTexture"), 1);
    gl.useProgram(0);
    room.onePassProgram = program;
    room.glsl = &gl;
    room.onePass = true;
}

}  // namespace

std::unique_ptr<ShadowTechnique> RoomTextures::Make(SceneData& scene, std::string& whyNot) {
    std::unique_ptr<RoomTextures> room(new (std::nothrow) RoomTextures());
    if (room == nullptr) {
        whyNot = "no memory for them";
        return nullptr;
    }
    // Named now, given their images by the first frame's shadow passes.
    for (GLuint& name : room->textures) glGenTextures(1, &name);
    room->wrap = ShadowWrapFor(scene.gl);
    room->trace = ShadowTraceRequested();
    ChooseShadowTextureTarget(*room, scene.gl);
    MakeOnePassProgram(*room, scene.gl);
    return room;
}

RoomTextures::~RoomTextures() {
    if (onePassProgram != 0) glsl->deleteProgram(onePassProgram);
    delete framebuffers;
    for (GLuint& name : textures) {
        glDeleteTextures(1, &name);
        name = 0;
    }
}

bool LayOutShadowSquares(int side, int count, int width, int height, ShadowSquare* squares) {
    if (side < 1 || count < 1) return false;
    const int columns = width / side;
    if (columns < 1) return false;
    const int rows = (count + columns - 1) / columns;
    if (rows > height / side) return false;
    for (int i = 0; i < count; ++i) squares[i] = {(i % columns) * side, (i / columns) * side, side};
    return true;
}

bool LookFromLight(const SurfaceFrame& frame, Vec3 L, const LightOffset& offset,
                   ShadowFrustum& frustum) {
    if (!FitShadowFrustum(frame, offset, frustum)) return false;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(frustum.left, frustum.right, frustum.bottom, frustum.top, ShadowNear, ShadowFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const Vec3 centre = L + frame.forward;
    gluLookAt(L.x, L.y, L.z, centre.x, centre.y, centre.z, frame.up.x, frame.up.y, frame.up.z);
    return true;
}

namespace {

// Texturing on, the texture bound, with the shadow textures' filter and wrap.
void SetShadowTextureLook(const RoomTextures& room, GLuint texture) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, room.wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, room.wrap);
}

}  // namespace

namespace {

// The index of the shadow texture with this name, or -1.
int ShadowTextureIndex(const RoomTextures& room, GLuint texture) {
    for (int i = 0; i < RoomSurfaceCount; ++i)
        if (room.textures[i] == texture) return i;
    return -1;
}

// The texture's image has been replaced: nothing is known of it until its pass says
// (RecordDarkened), and the five textures no longer hold what a frame's inputs made.
void ForgetShadowTexture(RoomTextures& room, GLuint texture) {
    room.record.current = false;
    const int index = ShadowTextureIndex(room, texture);
    if (index >= 0) room.record.darkened[index] = {};
}

// The texels of the texture (side x side) that its pass may have darkened; every other
// texel is white.
void RecordDarkened(RoomTextures& room, GLuint texture, int side, const PixelRects& texels) {
    const int index = ShadowTextureIndex(room, texture);
    if (index >= 0) room.record.darkened[index] = {true, side, texels};
}

}  // namespace

void CopyShadowSquare(RoomTextures& room, GLuint texture, const ShadowSquare& square) {
    ForgetShadowTexture(room, texture);
    SetShadowTextureLook(room, texture);

    room.copyTimer.Restart();
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, square.x, square.y, square.side, square.side, 0);
    room.copyTime = static_cast<float>(room.copyTimer.Elapsed());
}

namespace {

// The elimination's diagnostic lines, written only when tracing was asked for.
void ReportElimination(const Elimination& elimination) {
    for (int i = 0; i < elimination.exchangeCount; ++i)
        std::printf("\nRiadky %i a %i vymenene", elimination.exchanges[i].first + 1,
                    elimination.exchanges[i].second + 1);
    if (!elimination.solved) std::printf("\nSustava rovnic nema prave jedno riesenie.");
}

// Multiplies by the current colour every pixel of the rectangle (of a side x side viewport)
// whose depth is nearer than the cleared far value, and clears those depths again: one filled
// rectangle at exactly the far value (depth range 1..1), kept only where it lies behind what
// is there, writing its depth.
// The next light then finds the square's depth cleared without a clear of the buffer. The
// matrices, polygon mode and face culling are left as they were, so wireframe drawing still
// darkens whole pixels here; afterwards the depth test is GL_LEQUAL over 0..1 with writes on,
// and the blend function the darkening one.
void DarkenCoveredPixels(const PixelRect& rect, int side) {
    glPushAttrib(GL_POLYGON_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    glDepthFunc(GL_GREATER);
    glDepthRange(1, 1);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_CULL_FACE);
    const float scale = 2.0f / static_cast<float>(side);
    glRectf(rect.x0 * scale - 1, rect.y0 * scale - 1, rect.x1 * scale - 1, rect.y1 * scale - 1);
    glDepthRange(0, 1);
    glDepthFunc(GL_LEQUAL);

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

// How a light darkens what its casters cover, exactly once per covered pixel either way:
//   Square: the casters mark their coverage in the depth buffer, colour untouched, and one
//     rectangle at the far depth then multiplies every marked pixel by g and clears its depth
//     again (DarkenCoveredPixels). Needs only OpenGL 1.1.
//   Stencil: the casters darken as they are drawn, blended with the constant colour g, and
//     the stencil buffer lets only the first fragment of each pixel through: light k writes k
//     where it passes and passes only where the value is not k yet, so no clear is needed
//     between lights. No depth test. Needs a stencil buffer and glBlendColor (the scene's
//     framebuffers have both when they have a stencil buffer).
enum class Darkening { Square, Stencil };

// White, and with depth at the far value too unless it is known to be there already: every
// pass leaves its square's depth cleared (DarkenCoveredPixels), so only the first pass of a
// frame needs it.
void ClearShadowSquares(bool depth = true, bool stencil = false) {
    glClearColor(1, 1, 1, 0);
    GLbitfield buffers = GL_COLOR_BUFFER_BIT;
    if (depth) buffers |= GL_DEPTH_BUFFER_BIT;
    if (stencil) {
        glClearStencil(0);
        buffers |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(buffers);
}

// The passes of one surface into its square, whose colour must be cleared to white already,
// and its depth to the far value (Square) or its stencil to 0 (Stencil). Only integer offsets
// move the square, so its texels are those of the same square drawn in the corner. A light
// in front of the surface looks at it through its view volume: the drawing may leave out the
// casters wholly outside it, which would be clipped, and when it knows the bounding spheres
// of the others (Square) only the pixels that they reach are darkened. Returns the pixels of
// the square (relative to its corner) that any light may have darkened, none when no light
// darkened any: every other pixel keeps its white.
PixelRects DrawShadowSquare(const RoomTextures& room, const SceneData& scene, const Quad& surface, const float (*lights)[4],
                            int count, const ShadowSquare& square, const CasterDrawing& casters,
                            Darkening darkening, int stencilBase = 0) {
    const int n = std::clamp(count, 0, MaxLights);
    const SurfaceFrame frame = MakeSurfaceFrame(surface);
    glViewport(square.x, square.y, square.side, square.side);

    const float g = DarkeningFactor(n);
    glColor4f(g, g, g, 1);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    const bool stencil = darkening == Darkening::Stencil;
    if (stencil) {
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_STENCIL_TEST);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        room.framebuffers->BlendColor(g, g, g, 1);
        glBlendFunc(GL_ZERO, GL_CONSTANT_COLOR);
    }

    PixelRects darkened;
    for (int i = 0; i < n; ++i) {
        const Vec3 L = {lights[i][0], lights[i][1], lights[i][2]};
        const LightOffset offset = LightInSurfaceFrame(frame, L);
        if (room.trace) ReportElimination(offset.elimination);
        ShadowFrustum frustum;
        if (!LookFromLight(frame, L, offset, frustum)) continue;

        PixelRect covered = {0, 0, square.side, square.side};
        const ViewVolume view = MakeViewVolume(frame, L);
        const ViewVolume* seen = nullptr;
        DrawnCasters drawn;
        PixelRect footprints[CasterCount];
        int footprintCount = 0;
        if (offset.w < 0 && casters.Bounds(view, drawn)) {
            covered = {0, 0, 0, 0};
            for (int k = 0; k < drawn.count; ++k) {
                footprints[footprintCount] =
                    SphereFootprint(frame, L, frustum, square.side, drawn.spheres[k].centre,
                                    drawn.spheres[k].radius);
                covered = Union(covered, footprints[footprintCount++]);
            }
            if (covered.Empty()) continue;
            seen = &view;
        } else {
            footprints[footprintCount++] = covered;
        }
        for (int k = 0; k < footprintCount; ++k) darkened.Add(footprints[k]);
        if (stencil) {
            glStencilFunc(GL_NOTEQUAL, stencilBase + i + 1, 0xFF);
            casters.Draw(scene, seen);
        } else {
            glBlendFunc(GL_ZERO, GL_ONE);
            casters.Draw(scene, seen);
            glColor4f(g, g, g, 1);  // the casters' own layer colours do not darken
            DarkenCoveredPixels(covered, square.side);
        }
    }
    if (stencil) {
        glDisable(GL_STENCIL_TEST);
        glEnable(GL_DEPTH_TEST);
        glColor4f(g, g, g, 1);
        glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    }
    glDisable(GL_BLEND);
    return darkened;
}

// White, and the shared depth and stencil buffer whole to the far value and 0 when asked.
// Whole buffers, since llvmpipe clears those fastest: a part of one (under the scissor), or
// the stencil alone of a packed depth and stencil buffer, takes it several times longer.
void ClearForPasses(bool depthStencil) {
    glClearColor(1, 1, 1, 0);
    GLbitfield buffers = GL_COLOR_BUFFER_BIT;
    if (depthStencil) {
        glClearDepth(1);
        glClearStencil(0);
        buffers |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    glClear(buffers);
}

int PassSide(const SceneData& scene) {
    return ShadowPassSide(shadowTextureSize, scene.viewWidth, scene.viewHeight);
}

// --- The four ways to the textures ----------------------------------------------------------

// Back buffer, one surface at a time: Scene::RenderShadowTexture for each, in the lower left
// corner; only the first pass clears the depth, each leaving its square's depth cleared.
void RenderOneAtATime(RoomTextures& room, SceneData& scene, const CasterDrawing& casters) {
    bool first = true;
    for (const ShadowedSurface& shadowed : ShadowedSurfaces) {
        room.RenderOne(scene, roomSurfaces[shadowed.surface], lightPositions, lightCount,
                       room.textures[shadowed.shadowTexture], casters, first);
        first = false;
    }
}

// Back buffer, side by side: the five squares are all drawn first and copied after; each
// copy waits for the drawing before it, so this way only the first one waits. A frame whose
// squares do not fit the drawable at this size renders them one at a time instead.
void RenderSideBySide(RoomTextures& room, SceneData& scene, const CasterDrawing& casters) {
    ShadowSquare squares[RoomSurfaceCount];
    if (!LayOutShadowSquares(PassSide(scene), RoomSurfaceCount, scene.viewWidth,
                             scene.viewHeight, squares)) {
        RenderOneAtATime(room, scene, casters);
        return;
    }
    // llvmpipe clears a whole buffer fastest, a small part of it faster still.
    int width = 0, height = 0;
    for (const ShadowSquare& square : squares) {
        width = std::max(width, square.x + square.side);
        height = std::max(height, square.y + square.side);
    }
    const bool small = 2 * width * height <= scene.viewWidth * scene.viewHeight;
    if (small) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, width, height);
    }
    ClearShadowSquares();
    if (small) glDisable(GL_SCISSOR_TEST);
    PixelRects darkened[RoomSurfaceCount];
    for (int i = 0; i < RoomSurfaceCount; ++i)
        darkened[i] = DrawShadowSquare(room, scene, roomSurfaces[ShadowedSurfaces[i].surface],
                                       lightPositions, lightCount, squares[i], casters,
                                       Darkening::Square);
    for (int i = 0; i < RoomSurfaceCount; ++i) {
        const GLuint texture = room.textures[ShadowedSurfaces[i].shadowTexture];
        CopyShadowSquare(room, texture, squares[i]);
        RecordDarkened(room, texture, squares[i].side, darkened[i]);
    }
    const ShadowSquare& last = squares[RoomSurfaceCount - 1];
    glViewport(0, 0, last.side, last.side);
}

// Straight into the textures, each its own framebuffer's colour buffer (ShadowFramebuffers.h):
// the square is the whole framebuffer. On llvmpipe a texel now and then comes out otherwise
// here than in the back buffer (a handful in millions, at triangle edges): the same
// triangles, rasterised into a target of another size.
//
// Should the driver refuse a framebuffer after all (Scene::Create found it drawing into
// one), the scene gives its framebuffers up and renders into the back buffer from then on,
// this frame included.
//
// The shared depth and stencil buffer is cleared once a frame at most: with the square, each
// pass leaves the depth it marked at the far value again (DarkenCoveredPixels); with the
// stencil, each light of each surface writes a value of its own (RoomTextures.h), so what
// other passes left never stops a light, and the buffer is cleared once every
// StencilGenerations frames, before its values come round again.
void RenderInFramebuffers(RoomTextures& room, SceneData& scene, const CasterDrawing& casters,
                          Darkening darkening) {
    ShadowSquare square;
    square.side = PassSide(scene);
    const bool stencil = darkening == Darkening::Stencil;
    ShadowPassBuffers& buffers = room.passBuffers;
    bool clearDepthStencil = buffers.side != square.side || buffers.stencil != stencil;
    if (stencil && !clearDepthStencil) {
        buffers.generation = (buffers.generation + 1) % StencilGenerations;
        clearDepthStencil = buffers.generation == 0;
    } else if (!stencil) {
        clearDepthStencil = true;  // once, by the first surface
    }
    if (clearDepthStencil) buffers.generation = 0;
    buffers.side = 0;  // nothing known until the passes are through
    for (int j = 0; j < RoomSurfaceCount; ++j) {
        const ShadowedSurface& shadowed = ShadowedSurfaces[j];
        const GLuint texture = room.textures[shadowed.shadowTexture];
        ForgetShadowTexture(room, texture);
        if (!room.framebuffers->Bind(shadowed.shadowTexture, square.side)) {
            delete room.framebuffers;
            room.framebuffers = nullptr;
            room.target = ShadowTextureTarget::BackBufferSideBySide;
            ReportTarget(room, " (the driver refused a framebuffer)");
            RenderSideBySide(room, scene, casters);
            return;
        }
        glViewport(0, 0, square.side, square.side);
        ClearForPasses(clearDepthStencil);
        clearDepthStencil = false;
        const int base = stencil ? (buffers.generation * RoomSurfaceCount + j) * MaxLights : 0;
        const PixelRects darkened =
            DrawShadowSquare(room, scene, roomSurfaces[shadowed.surface], lightPositions,
                             lightCount, square, casters, darkening, base);
        SetShadowTextureLook(room, texture);
        RecordDarkened(room, texture, square.side, darkened);
    }
    buffers.side = square.side;
    buffers.stencil = stencil;
    room.framebuffers->Unbind();
    room.copyTime = 0;  // nothing is copied
}

// Framebuffers, each light's darkening the casters' own drawing under the stencil test.
void RenderInFramebuffersWithStencil(RoomTextures& room, SceneData& scene,
                                     const CasterDrawing& casters) {
    RenderInFramebuffers(room, scene, casters, Darkening::Stencil);
}

// Framebuffers, each light's darkening one square over the coverage in the depth buffer.
void RenderInFramebuffersWithSquare(RoomTextures& room, SceneData& scene,
                                    const CasterDrawing& casters) {
    RenderInFramebuffers(room, scene, casters, Darkening::Square);
}

}  // namespace

void RoomTextures::RenderAll(SceneData& scene, const CasterDrawing& casters) {
    RenderAll(scene, casters, target);
}

void RoomTextures::RenderAll(SceneData& scene, const CasterDrawing& casters,
                             ShadowTextureTarget into) {
    record.current = false;
    switch (into) {
    case ShadowTextureTarget::FramebufferWithStencil:
        RenderInFramebuffersWithStencil(*this, scene, casters);
        return;
    case ShadowTextureTarget::FramebufferWithSquare:
        RenderInFramebuffersWithSquare(*this, scene, casters);
        return;
    case ShadowTextureTarget::BackBufferSideBySide: RenderSideBySide(*this, scene, casters); return;
    case ShadowTextureTarget::BackBufferOneAtATime: RenderOneAtATime(*this, scene, casters); return;
    }
}

void RoomTextures::RenderOne(SceneData& scene, const Quad& surface, const float (*lights)[4],
                             int count, GLuint texture) {
    RenderOne(scene, surface, lights, count, texture, *scene.casters);
}

void RoomTextures::RenderOne(SceneData& scene, const Quad& surface, const float (*lights)[4],
                             int count, GLuint texture, const CasterDrawing& casters,
                             bool clearDepth) {
    ShadowSquare square;
    square.side = PassSide(scene);
    glViewport(0, 0, square.side, square.side);
    ClearShadowSquares(clearDepth);
    const PixelRects darkened =
        DrawShadowSquare(*this, scene, surface, lights, count, square, casters, Darkening::Square);
    CopyShadowSquare(*this, texture, square);
    RecordDarkened(*this, texture, square.side, darkened);
}

namespace {

// What the frame's five passes would be rendered from now.
ShadowPassInputs CurrentPassInputs(const RoomTextures& room, const SceneData& scene,
                                   const CasterDrawing& drawing) {
    ShadowPassInputs inputs;
    std::memset(&inputs, 0, sizeof inputs);
    inputs.drawing = &drawing;
    inputs.target = room.target;
    inputs.side = PassSide(scene);
    inputs.viewWidth = scene.viewWidth;
    inputs.viewHeight = scene.viewHeight;
    inputs.lights = std::clamp(lightCount, 0, MaxLights);
    // Without lights the passes leave every texel white, whatever the casters do.
    if (inputs.lights == 0) return inputs;
    inputs.wireframe = scene.wireframeOn;
    for (int i = 0; i < inputs.lights; ++i)
        for (int c = 0; c < 4; ++c) inputs.lightPositions[i][c] = lightPositions[i][c];
    for (int i = 0; i < ObjectCount; ++i) inputs.placements[i] = objectPlacements[i];
    inputs.spinAngleX = spinAngleX;
    inputs.spinAngleY = spinAngleY;
    return inputs;
}

}  // namespace

ShadowReport RoomTextures::RenderFromLights(SceneData& scene, const CasterDrawing& casters) {
    const ShadowPassInputs inputs = CurrentPassInputs(*this, scene, casters);
    // A traced scene writes the elimination's lines every frame, so it renders every frame.
    if (record.current && !trace && record.inputs == inputs) {
        SkipShadowRenders();
        return {copyTime, inputs.side};
    }
    RenderAll(scene, casters, target);
    // The target may have changed under the passes (a refused framebuffer): that frame's
    // textures are what the new target renders, so the next frame renders again.
    record.inputs = inputs;
    record.current = inputs.target == target;
    return {copyTime, inputs.side};
}

std::vector<unsigned char> RoomTextures::ReadBack() const {
    constexpr GLint Red8 = 0x8229;  // GL_R8
    constexpr GLenum Red = 0x1903;  // GL_RED
    std::vector<unsigned char> rgb;
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (const GLuint texture : textures) {
        glBindTexture(GL_TEXTURE_2D, texture);
        GLint width = 0, height = 0, format = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        const std::size_t texels = static_cast<std::size_t>(std::max(width, 0)) *
                                   static_cast<std::size_t>(std::max(height, 0));
        const std::size_t start = rgb.size();
        rgb.resize(start + texels * 3);
        if (format != Red8) {
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data() + start);
            continue;
        }
        std::vector<unsigned char> red(texels);
        glGetTexImage(GL_TEXTURE_2D, 0, Red, GL_UNSIGNED_BYTE, red.data());
        for (std::size_t i = 0; i < texels; ++i)
            rgb[start + 3 * i] = rgb[start + 3 * i + 1] = rgb[start + 3 * i + 2] = red[i];
    }
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    return rgb;
}

void RoomTextures::DrawShadedRoom(SceneData& scene) {
    // Without texturing the base colour is not the texture's: the passes apart, as GL 1.1 has
    // them.
    if (onePass && onePassProgram != 0 && glIsEnabled(GL_TEXTURE_2D)) {
        DrawRoomInOnePass(scene);
        return;
    }
    scene.DrawRoom();
    DrawRoomShadows();
}
