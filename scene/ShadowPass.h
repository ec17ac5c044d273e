// The shadow texture of one room surface: the casters are rendered from every light through
// a frustum fitted to the surface, into the lower left S x S square of the back buffer, each
// light darkening what it shades exactly once; the square is then copied into the texture.
// The pass takes the drawing of the casters as an argument, as the frame does (Scene.h): the
// program's frame hands in the scene's immediate-mode casters, the frame benchmark's a replay
// of the same vertices from arrays.
//
// S is the chosen shadowTextureSize, or the largest power of two that fits the scene's
// drawable when the chosen size does not: the square is never rendered or copied outside
// the drawable. The scene settles once, when it is created, how the textures are wrapped
// (ShadowWrapFor) and whether the elimination's lines are written (ShadowTraceRequested).
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdio>

#include "math/Vec3.h"
#include "scene/CasterArrays.h"
#include "scene/Scene.h"
#include "scene/ShadowFramebuffers.h"
#include "scene/SceneState.h"
#include "scene/ShadowFrame.h"
#include "timing/FrameTimer.h"

#ifndef GL_CONSTANT_COLOR
#define GL_CONSTANT_COLOR 0x8001  // OpenGL 1.4 (the imaging subset before it)
#endif

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F  // OpenGL 1.2; an OpenGL 1.1 gl.h does not name it
#endif

// GL_CLAMP_TO_EDGE when the context has it (OpenGL 1.2 or later, or the
// GL_SGIS_texture_edge_clamp or GL_EXT_texture_edge_clamp extension), else GL_CLAMP. Under
// GL_CLAMP the linear filter blends the black border colour into the outer half texel, a
// dark seam along every room edge. Takes glGetString's GL_VERSION and GL_EXTENSIONS; either
// may be null.
GLint ShadowWrapFor(const GLubyte* version, const GLubyte* extensions);

// True when the environment variable VARONEL_TRACE is exactly "1".
bool ShadowTraceRequested();

// The elimination's diagnostic lines, written only when tracing was asked for.
inline void ReportElimination(const Elimination& elimination) {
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
inline void DarkenCoveredPixels(const PixelRect& rect, int side) {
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

// The projection and modelview of the light at L looking at the surface through the frustum
// fitted to it; false, with the matrices untouched, when the light casts nothing there.
inline bool LookFromLight(const SurfaceFrame& frame, Vec3 L, const LightOffset& offset,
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

// A surface's square in the back buffer: its lower left corner and its side.
struct ShadowSquare {
    int x = 0;
    int y = 0;
    int side = 1;
};

// Places count squares of the given side in a drawable of width x height: in rows from the
// lower left corner, left to right. False when they do not all fit side by side; the passes
// then take turns in the lower left corner.
inline bool LayOutShadowSquares(int side, int count, int width, int height,
                                ShadowSquare* squares) {
    if (side < 1 || count < 1) return false;
    const int columns = width / side;
    if (columns < 1) return false;
    const int rows = (count + columns - 1) / columns;
    if (rows > height / side) return false;
    for (int i = 0; i < count; ++i) squares[i] = {(i % columns) * side, (i / columns) * side, side};
    return true;
}

// How a light darkens what its casters cover, exactly once per covered pixel either way:
//   Quad: the casters mark their coverage in the depth buffer, colour untouched, and one
//     rectangle at the far depth then multiplies every marked pixel by g and clears its depth
//     again (DarkenCoveredPixels). Needs only OpenGL 1.1.
//   Stencil: the casters darken as they are drawn, blended with the constant colour g, and
//     the stencil buffer lets only the first fragment of each pixel through: light k writes k
//     where it passes and passes only where the value is not k yet, so no clear is needed
//     between lights. No depth test. Needs a stencil buffer and glBlendColor.
enum class Darkening { Quad, Stencil };

// The passes of one surface into its square, whose colour must be cleared to white already,
// and its depth to the far value (Quad) or its stencil to 0 (Stencil). Only integer offsets
// move the square, so its texels are those of the same square drawn in the corner. A light
// in front of the surface looks at it through its view volume: casters wholly outside it
// would be clipped, so they are not sent, and (Quad) only the pixels that the bounding spheres
// of the others reach are darkened.
template <typename DrawCasters>
void DrawShadowSquare(Scene& scene, const Quad& surface, const float (*lights)[4], int count,
                      const ShadowSquare& square, DrawCasters&& drawCasters,
                      Darkening darkening = Darkening::Quad) {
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
        scene.shadowFramebuffers->BlendColor(g, g, g, 1);
        glBlendFunc(GL_ZERO, GL_CONSTANT_COLOR);
    }

    for (int i = 0; i < n; ++i) {
        const Vec3 L = {lights[i][0], lights[i][1], lights[i][2]};
        const LightOffset offset = LightInSurfaceFrame(frame, L);
        if (scene.shadowTrace) ReportElimination(offset.elimination);
        ShadowFrustum frustum;
        if (!LookFromLight(frame, L, offset, frustum)) continue;

        PixelRect covered = {0, 0, square.side, square.side};
        const ViewVolume view = MakeViewVolume(frame, L);
        if (offset.w < 0 && scene.casterArrays != nullptr) {
            scene.shadowView = &view;
            covered = {0, 0, 0, 0};
            scene.casterArrays->ForEachDrawn(view, [&](Vec3 centre, float radius) {
                covered = Union(covered, SphereFootprint(frame, L, frustum, square.side,
                                                         centre, radius));
            });
            if (covered.Empty()) {
                scene.shadowView = nullptr;
                continue;
            }
        }
        if (stencil) {
            glStencilFunc(GL_NOTEQUAL, i + 1, 0xFF);
            drawCasters();
        } else {
            glBlendFunc(GL_ZERO, GL_ONE);
            drawCasters();
            glColor4f(g, g, g, 1);  // the casters' own layer colours do not darken
            DarkenCoveredPixels(covered, square.side);
        }
        scene.shadowView = nullptr;
    }
    if (stencil) {
        glDisable(GL_STENCIL_TEST);
        glEnable(GL_DEPTH_TEST);
        glColor4f(g, g, g, 1);
        glBlendFunc(GL_ZERO, GL_SRC_COLOR);
    }
    glDisable(GL_BLEND);
}

// Texturing on, the texture bound, with the shadow textures' filter and wrap.
inline void SetShadowTextureLook(const Scene& scene, GLuint texture) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, scene.shadowWrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, scene.shadowWrap);
}

// The square into the texture, with the shadow textures' filter and wrap.
inline void CopyShadowSquare(Scene& scene, GLuint texture, const ShadowSquare& square) {
    SetShadowTextureLook(scene, texture);

    scene.copyTimer.Restart();
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, square.x, square.y, square.side, square.side, 0);
    copyTime = static_cast<float>(scene.copyTimer.Elapsed());
}

// White, and with depth at the far value too unless it is known to be there already: every
// pass leaves its square's depth cleared (DarkenCoveredPixels), so only the first pass of a
// frame needs it.
inline void ClearShadowSquares(bool depth = true, bool stencil = false) {
    glClearColor(1, 1, 1, 0);
    GLbitfield buffers = GL_COLOR_BUFFER_BIT;
    if (depth) buffers |= GL_DEPTH_BUFFER_BIT;
    if (stencil) {
        glClearStencil(0);
        buffers |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(buffers);
}

// One surface alone, in the lower left corner: clear, passes, copy.
template <typename DrawCasters>
void RenderShadowPass(Scene& scene, const Quad& surface, const float (*lights)[4], int count,
                      GLuint texture, DrawCasters&& drawCasters, bool clearDepth = true) {
    ShadowSquare square;
    square.side = ShadowPassSide(shadowTextureSize, scene.viewWidth, scene.viewHeight);
    glViewport(0, 0, square.side, square.side);
    ClearShadowSquares(clearDepth);
    DrawShadowSquare(scene, surface, lights, count, square, drawCasters);
    CopyShadowSquare(scene, texture, square);
}
