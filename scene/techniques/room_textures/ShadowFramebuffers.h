// Render-to-texture for the shadow passes, where the context offers framebuffer objects
// (OpenGL 3.0, GL_ARB_framebuffer_object or GL_EXT_framebuffer_object): each shadow texture
// becomes the colour buffer of a framebuffer of its own, with one depth buffer shared by all
// five, so the passes draw straight into the textures. Nothing is copied and nothing waits for
// the drawing until the camera view samples them. Without framebuffer objects the passes draw
// into the back buffer and copy (OpenGL 1.1); both ways give the same texels. Which way the
// scene takes is settled when it is built (ChooseShadowTextureTarget, ShadowPass.h), from
// whether Create succeeds and HasStencil.
#pragma once

#include <GL/gl.h>

#include "scene/gl/GlCapabilities.h"
#include "scene/SceneState.h"

class ShadowFramebuffers {
public:
    ShadowFramebuffers() = default;
    ~ShadowFramebuffers() { Destroy(); }
    ShadowFramebuffers(const ShadowFramebuffers&) = delete;
    ShadowFramebuffers& operator=(const ShadowFramebuffers&) = delete;

    // From the current context's table (its hasFramebuffers, the entry points and
    // hasPackedDepthStencil), makes the framebuffers and tries the first one once (one texel,
    // the texture binding kept): with the packed depth and stencil buffer where the context
    // has one, else, or when the driver will not draw into that, with the depth buffer alone.
    // False, and nothing made, when the context has no framebuffer objects or the driver
    // draws into neither.
    bool Create(const GlCapabilities& gl, const GLuint (&textures)[RoomSurfaceCount]);
    // Deletes the framebuffers and the depth buffer (not the textures); needs the context.
    void Destroy();
    bool Usable() const { return framebuffers_[0] != 0; }
    // Whether the framebuffers have a stencil buffer (with the depth buffer, packed) and the
    // context a blend colour, for darkening with the casters' own drawing (DrawShadowSquare).
    bool HasStencil() const { return stencil_; }
    // Whether the textures are given one 8-bit channel that samples as grey (GL_R8 with the
    // swizzle R, R, R, 1) where the context has those, a quarter of the bytes of RGB to
    // clear, blend and sample, the same values; else RGB, as the copy makes them.
    bool Grey() const { return grey_; }
    // glBlendColor, which OpenGL 1.1 lacks; only when HasStencil().
    void BlendColor(float r, float g, float b, float a) const { gl_.blendColor(r, g, b, a); }

    // Gives texture i an empty side x side image when it has another size, and draws into it
    // from now on, the depth buffer resized to match. False when the driver will not draw
    // there after all (an incomplete framebuffer), with everything released (Usable() is
    // false from then on): the caller renders into the back buffer instead.
    bool Bind(int i, int side);
    // Back to drawing into the window.
    void Unbind();

private:
    // Bind's work: framebuffer i bound, its texture and the depth buffer side x side; whether
    // the framebuffer is complete.
    bool Attach(int i, int side);

    GlCapabilities gl_;  // the context's, as Create was given it
    bool stencil_ = false;
    bool grey_ = false;

    GLuint textures_[RoomSurfaceCount] = {};
    // Whether framebuffer i was found complete since its attachments last changed.
    bool completeKnown_[RoomSurfaceCount] = {};
    GLuint framebuffers_[RoomSurfaceCount] = {};
    GLuint depth_ = 0;
    int depthSide_ = 0;
    int textureSides_[RoomSurfaceCount] = {};
};
