// The room textures' shadow passes (ShadowPass.cpp): for each room surface, the casters are
// rendered from every light through a frustum fitted to the surface into an S x S square,
// each light darkening what it shades exactly once, and the square becomes that surface's
// shadow texture. Where the square lies and how the light darkens it is the technique's
// target (ShadowTextureTarget.h), chosen once when the technique is made
// (ChooseShadowTextureTarget); RoomTextures::RenderAll calls the chosen way by name, and
// RoomTextures::RenderOne is the one-surface pass in the back buffer's corner. The casters
// come as a CasterDrawing: a light in front of the surface hands its view volume to the
// drawing, which may leave out what the light cannot see there. Every pass notes in the
// technique's record which texels it may have darkened, and RenderFromLights what the five
// were rendered from (and skips the passes while that has not changed).
//
// S is the chosen shadowTextureSize, or the largest power of two that fits the scene's
// drawable when the chosen size does not (ShadowPassSide): the square is never rendered or
// copied outside the drawable. The technique settles once, when it is made, how the textures
// are wrapped (ShadowWrapFor) and whether the elimination's lines are written
// (ShadowTraceRequested).
#pragma once

#include <GL/gl.h>

#include "math/Vec3.h"
#include "scene/ShadowFrame.h"

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F  // OpenGL 1.2; an OpenGL 1.1 gl.h does not name it
#endif

struct GlCapabilities;
class RoomTextures;

// GL_CLAMP_TO_EDGE when the context has it (hasEdgeClamp: OpenGL 1.2 or later, or the
// GL_SGIS_texture_edge_clamp or GL_EXT_texture_edge_clamp extension), else GL_CLAMP. Under
// GL_CLAMP the linear filter blends the black border colour into the outer half texel, a
// dark seam along every room edge.
GLint ShadowWrapFor(const GlCapabilities& gl);

// True when the environment variable VARONEL_TRACE is exactly "1".
bool ShadowTraceRequested();

// Makes the framebuffer objects where the context has them and a shadow texture can be drawn
// into them, and sets the target: a framebuffer target when it can (with the stencil when the
// framebuffers have one), else the back buffer side by side. Writes the choice as one line on
// standard error when the technique traces. Needs the textures named and the context current.
void ChooseShadowTextureTarget(RoomTextures& room, const GlCapabilities& gl);

// A surface's square in the back buffer or a framebuffer: its lower left corner and its side.
struct ShadowSquare {
    int x = 0;
    int y = 0;
    int side = 1;
};

// Places count squares of the given side in a drawable of width x height: in rows from the
// lower left corner, left to right. False when they do not all fit side by side; the passes
// then take turns in the lower left corner.
bool LayOutShadowSquares(int side, int count, int width, int height, ShadowSquare* squares);

// The projection and modelview of the light at L looking at the surface through the frustum
// fitted to it; false, with the matrices untouched, when the light casts nothing there.
bool LookFromLight(const SurfaceFrame& frame, Vec3 L, const LightOffset& offset,
                   ShadowFrustum& frustum);

// The back buffer's square into the texture, with the shadow textures' filter and wrap; the
// technique's copyTime says how long the copy took.
void CopyShadowSquare(RoomTextures& room, GLuint texture, const ShadowSquare& square);
