/*
 * Passes the layer's finished vertices and state changes on to the GL context, and reads back the
 * culling state and matrices the layer asks for. The GL names are in parentheses so that the
 * macros of GlShim.h do not match them; otherwise a call would go back into the layer that is
 * making it. Culling and matrices are asked of the context each time, with no copy kept here.
 */
#include "platform/web/ShimContextSink.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace glshim {

namespace {

// (round(c * 255) + 0.5) / 255, which a truncation of c * 255 takes to round(c * 255).
float NearestByte(float c) { return (std::round(std::clamp(c, 0.0f, 1.0f) * 255) + 0.5f) / 255; }

}  // namespace

void ContextSink::Draw(unsigned mode, const std::vector<SentVertex>& vertices) {
    (glBegin)(mode);
    // Colour and texture coordinate come before the position, because glVertex3f completes the
    // vertex with the values current at that moment.
    for (const SentVertex& v : vertices) {
        const Rgba& c = v.colour;
        // For a context that cuts colours down to bytes: 0.5 is 127.5, which would be cut to 127,
        // but goes out as 128.5 / 255 and ends as 128.
        if (truncatedBytes_)
            (glColor4f)(NearestByte(c.r), NearestByte(c.g), NearestByte(c.b), NearestByte(c.a));
        else
            (glColor4f)(c.r, c.g, c.b, c.a);
        (glTexCoord2f)(v.s, v.t);
        (glVertex3f)(v.x, v.y, v.z);
    }
    (glEnd)();
}

void ContextSink::DrawArrays(unsigned mode, int first, int count) {
    (glDrawArrays)(mode, first, count);
}

void ContextSink::Colour(const Rgba& c) { (glColor4f)(c.r, c.g, c.b, c.a); }

void ContextSink::Translate(float x, float y, float z) { (glTranslatef)(x, y, z); }

void ContextSink::Capability(unsigned cap, bool on) {
    if (on)
        (glEnable)(cap);
    else
        (glDisable)(cap);
}

void ContextSink::ClientState(unsigned array, bool on) {
    if (on)
        (glEnableClientState)(array);
    else
        (glDisableClientState)(array);
}

void ContextSink::Pointer(unsigned array, int size, unsigned type, int stride,
                          const void* pointer) {
    switch (array) {
    case GL_VERTEX_ARRAY: (glVertexPointer)(size, type, stride, pointer); break;
    // Normals have three components by definition, so the size is not passed on.
    case GL_NORMAL_ARRAY: (glNormalPointer)(type, stride, pointer); break;
    case GL_TEXTURE_COORD_ARRAY: (glTexCoordPointer)(size, type, stride, pointer); break;
    default: break;
    }
}

CullState ContextSink::Cull() {
    CullState state;
    state.cull = (glIsEnabled)(GL_CULL_FACE) == GL_TRUE;
    // These are OpenGL's initial values, kept if a query writes nothing.
    GLint face = GL_BACK, front = GL_CCW;
    (glGetIntegerv)(GL_CULL_FACE_MODE, &face);
    (glGetIntegerv)(GL_FRONT_FACE, &front);
    state.cullFace = static_cast<unsigned>(face);
    state.frontFace = static_cast<unsigned>(front);
    return state;
}

// Sets the face and winding even when culling is off, so that a later enable finds them.
void ContextSink::SetCull(const CullState& state) {
    Capability(GL_CULL_FACE, state.cull);
    (glCullFace)(state.cullFace);
    (glFrontFace)(state.frontFace);
}

void ContextSink::Modelview(float matrix[16]) { (glGetFloatv)(GL_MODELVIEW_MATRIX, matrix); }

void ContextSink::Projection(float matrix[16]) { (glGetFloatv)(GL_PROJECTION_MATRIX, matrix); }

// Prints at each call; reporting something only once is up to the caller.
void ContextSink::LeftOut(const std::string& what) {
    std::fprintf(stderr, "Browser GL layer: not supported, left out: %s\n", what.c_str());
}

}  // namespace glshim
