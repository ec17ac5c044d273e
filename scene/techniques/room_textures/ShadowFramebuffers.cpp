#include "scene/techniques/room_textures/ShadowFramebuffers.h"

namespace {

// OpenGL 3.0's names and values, which the ARB and EXT extensions share.
constexpr GLenum Framebuffer = 0x8D40;
constexpr GLenum Renderbuffer = 0x8D41;
constexpr GLenum ColorAttachment0 = 0x8CE0;
constexpr GLenum Red8 = 0x8229;                // GL_R8 (OpenGL 3.0)
constexpr GLenum Red = 0x1903;                 // GL_RED
constexpr GLenum TextureSwizzleRgba = 0x8E46;  // OpenGL 3.3
constexpr GLenum FramebufferComplete = 0x8CD5;
#ifdef __EMSCRIPTEN__
// WebGL 1 has no sized depth formats: its framebuffers take a 16-bit depth buffer or a
// packed depth and stencil one, attached at one point for both.
constexpr GLenum DepthStencil = 0x84F9;
constexpr GLenum DepthStencilAttachment = 0x821A;
#else
constexpr GLenum DepthAttachment = 0x8D00;
constexpr GLenum DepthComponent24 = 0x81A6;
constexpr GLenum Depth24Stencil8 = 0x88F0;
constexpr GLenum StencilAttachment = 0x8D20;
#endif

}  // namespace

bool ShadowFramebuffers::Create(const GlCapabilities& gl,
                                const GLuint (&textures)[RoomSurfaceCount]) {
    Destroy();
    if (!gl.hasFramebuffers || !gl.missingFramebuffers.empty()) return false;
    gl_ = gl;
    // A packed depth and stencil buffer comes with OpenGL 3.0 and the ARB extension, or with
    // GL_EXT_packed_depth_stencil; the blend colour with OpenGL 1.4.
#ifdef __EMSCRIPTEN__
    stencil_ = gl.blendColor != nullptr;
    if (!stencil_) return false;  // the stencil darkening is the only one WebGL can do here
#else
    stencil_ = gl.hasPackedDepthStencil && gl.blendColor != nullptr;
#endif
#ifndef __EMSCRIPTEN__
    grey_ = gl.hasGreyTextures;
#endif
    for (int i = 0; i < RoomSurfaceCount; ++i) textures_[i] = textures[i];
    gl_.genFramebuffers(RoomSurfaceCount, framebuffers_);
    gl_.genRenderbuffers(1, &depth_);
    if (framebuffers_[0] == 0 || depth_ == 0) {
        Destroy();
        return false;
    }

    // Whether the driver draws into such a framebuffer, so that the frames need not find out.
    GLint binding = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
    bool complete = Attach(0, 1);
#ifndef __EMSCRIPTEN__
    if (!complete && grey_) {
        // Once more in RGB, the texture given its image anew.
        grey_ = false;
        textureSides_[0] = 0;
        complete = Attach(0, 1);
    }
    if (!complete && stencil_) {
        // Once more with a depth buffer alone, attached anew.
        stencil_ = false;
        depthSide_ = 0;
        textureSides_[0] = 0;
        complete = Attach(0, 1);
    }
#endif
    gl_.bindFramebuffer(Framebuffer, 0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(binding));
    if (!complete) {
        Destroy();
        return false;
    }
    return true;
}

void ShadowFramebuffers::Destroy() {
    if (framebuffers_[0] != 0 && gl_.deleteFramebuffers != nullptr)
        gl_.deleteFramebuffers(RoomSurfaceCount, framebuffers_);
    if (depth_ != 0 && gl_.deleteRenderbuffers != nullptr) gl_.deleteRenderbuffers(1, &depth_);
    for (int i = 0; i < RoomSurfaceCount; ++i) {
        framebuffers_[i] = 0;
        textureSides_[i] = 0;
        completeKnown_[i] = false;
    }
    depth_ = 0;
    depthSide_ = 0;
    stencil_ = false;
    grey_ = false;
}

bool ShadowFramebuffers::Bind(int i, int side) {
    if (!Usable() || i < 0 || i >= RoomSurfaceCount) return false;
    if (Attach(i, side)) return true;
    gl_.bindFramebuffer(Framebuffer, 0);
    Destroy();
    return false;
}

bool ShadowFramebuffers::Attach(int i, int side) {
    if (depthSide_ != side) {
        gl_.bindRenderbuffer(Renderbuffer, depth_);
#ifdef __EMSCRIPTEN__
        gl_.renderbufferStorage(Renderbuffer, DepthStencil, side, side);
#else
        gl_.renderbufferStorage(Renderbuffer, stencil_ ? Depth24Stencil8 : DepthComponent24,
                                side, side);
#endif
        gl_.bindRenderbuffer(Renderbuffer, 0);
        depthSide_ = side;
        for (bool& known : completeKnown_) known = false;  // all five share it
    }
    gl_.bindFramebuffer(Framebuffer, framebuffers_[i]);
    if (textureSides_[i] != side) {
        // Side x side, level 0 only: one grey channel, or RGB as the copy would make it. The
        // swizzle stays with the texture should the copy make it RGB later: its texels are
        // grey, so the red channel stands for all three either way.
        glBindTexture(GL_TEXTURE_2D, textures_[i]);
        if (grey_) {
            glTexImage2D(GL_TEXTURE_2D, 0, Red8, side, side, 0, Red, GL_UNSIGNED_BYTE, nullptr);
            const GLint swizzle[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
            glTexParameteriv(GL_TEXTURE_2D, TextureSwizzleRgba, swizzle);
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, side, side, 0, GL_RGB, GL_UNSIGNED_BYTE,
                         nullptr);
        }
        gl_.framebufferTexture2D(Framebuffer, ColorAttachment0, GL_TEXTURE_2D, textures_[i], 0);
#ifdef __EMSCRIPTEN__
        gl_.framebufferRenderbuffer(Framebuffer, DepthStencilAttachment, Renderbuffer, depth_);
#else
        gl_.framebufferRenderbuffer(Framebuffer, DepthAttachment, Renderbuffer, depth_);
        gl_.framebufferRenderbuffer(Framebuffer, StencilAttachment, Renderbuffer,
                                    stencil_ ? depth_ : 0);
#endif
        textureSides_[i] = side;
        completeKnown_[i] = false;
    }
    // A framebuffer stays complete while its attachments stay as they are, and asking costs a
    // round trip to the GPU in a browser: asked once after each change.
    if (!completeKnown_[i])
        completeKnown_[i] = gl_.checkFramebufferStatus(Framebuffer) == FramebufferComplete;
    return completeKnown_[i];
}

void ShadowFramebuffers::Unbind() {
    if (gl_.bindFramebuffer != nullptr) gl_.bindFramebuffer(Framebuffer, 0);
}
