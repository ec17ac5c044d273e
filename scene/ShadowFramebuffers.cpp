/*
 * Keeps one framebuffer per shadow texture and a single depth renderbuffer that they share,
 * calling OpenGL through function pointers looked up at run time. Create has to succeed first: it
 * loads the functions, generates the names and tries framebuffer 0 at one texel. Bind then goes
 * through Attach, which reallocates images only when the requested side differs from the sides
 * remembered in depthSide_ and textureSides_. A framebuffer name of 0 in the first slot marks the
 * object as unusable, and Destroy puts it back into that state after any failure.
 */
#include "scene/ShadowFramebuffers.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/Platform.h"

namespace {

// OpenGL 3.0's names and values, which the ARB and EXT extensions share.
constexpr GLenum Framebuffer = 0x8D40;
constexpr GLenum Renderbuffer = 0x8D41;
constexpr GLenum ColorAttachment0 = 0x8CE0;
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

template <typename Function>
bool Load(Function& function, const char* name, const char* suffix) {
    const std::string full = std::string(name) + suffix;
    // A lookup that fails leaves the pointer null, and Create's && chain then stops, so the
    // pointers after it keep their earlier values.
    function = reinterpret_cast<Function>(platform::GlFunction(full.c_str()));
    return function != nullptr;
}

}  // namespace

bool HasGlExtension(const char* extensions, const char* name) {
    if (extensions == nullptr) return false;
    const std::size_t length = std::strlen(name);
    // strstr also finds the name inside longer words, so a hit counts only when a space or an end
    // of the list bounds it on both sides. Looking for GL_EXT_a in "GL_EXT_ab GL_EXT_a" rejects
    // the first hit, because b follows it, and accepts the second. The name must not be empty,
    // since the search advances by its length.
    for (const char* at = extensions; (at = std::strstr(at, name)) != nullptr; at += length) {
        const bool starts = at == extensions || at[-1] == ' ';
        const bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends) return true;
    }
    return false;
}

bool ShadowFramebuffers::Offered(const GLubyte* version, const GLubyte* extensions,
                                 const char*& suffix) {
    int major = 0, minor = 0;
    // A string such as "2.1 Mesa" parses but falls through to the extension list, as does one that
    // does not start with a number.
    if (version != nullptr &&
        std::sscanf(reinterpret_cast<const char*>(version), "%d.%d", &major, &minor) == 2 &&
        major >= 3) {
        suffix = "";
        return true;
    }
    const char* list = extensions != nullptr ? reinterpret_cast<const char*>(extensions) : "";
    // Tested before the EXT extension because the ARB one uses the unsuffixed core names; a
    // context with both gets those.
    if (HasGlExtension(list, "GL_ARB_framebuffer_object")) {
        suffix = "";
        return true;
    }
    if (HasGlExtension(list, "GL_EXT_framebuffer_object")) {
        suffix = "EXT";
        return true;
    }
    return false;
}

bool ShadowFramebuffers::Create(const GLuint (&textures)[RoomSurfaceCount]) {
    // Runs before the loads below, while the old names still go with the function pointers that
    // made them.
    Destroy();
    const char* suffix = "";
    if (!Offered(glGetString(GL_VERSION), glGetString(GL_EXTENSIONS), suffix)) return false;
    const bool loaded = Load(genFramebuffers_, "glGenFramebuffers", suffix) &&
                        Load(deleteFramebuffers_, "glDeleteFramebuffers", suffix) &&
                        Load(bindFramebuffer_, "glBindFramebuffer", suffix) &&
                        Load(framebufferTexture2D_, "glFramebufferTexture2D", suffix) &&
                        Load(genRenderbuffers_, "glGenRenderbuffers", suffix) &&
                        Load(deleteRenderbuffers_, "glDeleteRenderbuffers", suffix) &&
                        Load(bindRenderbuffer_, "glBindRenderbuffer", suffix) &&
                        Load(renderbufferStorage_, "glRenderbufferStorage", suffix) &&
                        Load(framebufferRenderbuffer_, "glFramebufferRenderbuffer", suffix) &&
                        Load(checkFramebufferStatus_, "glCheckFramebufferStatus", suffix);
    if (!loaded) return false;
    // A packed depth and stencil buffer comes with OpenGL 3.0 and the ARB extension, or with
    // GL_EXT_packed_depth_stencil; the blend colour with OpenGL 1.4.
#ifdef __EMSCRIPTEN__
    stencil_ = Load(blendColor_, "glBlendColor", "");
    if (!stencil_) return false;  // the stencil darkening is the only one WebGL can do here
#else
    stencil_ = (std::strcmp(suffix, "") == 0 ||
                HasGlExtension(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)),
                        "GL_EXT_packed_depth_stencil")) &&
               Load(blendColor_, "glBlendColor", "");
#endif
    // Only the names are copied; the textures stay the caller's and must outlive their use here.
    for (int i = 0; i < RoomSurfaceCount; ++i) textures_[i] = textures[i];
    genFramebuffers_(RoomSurfaceCount, framebuffers_);
    genRenderbuffers_(1, &depth_);
    if (framebuffers_[0] == 0 || depth_ == 0) {
        Destroy();
        return false;
    }

    // Whether the driver draws into such a framebuffer, so that the frames need not find out.
    GLint binding = 0;
    // Attach binds texture 0 to size it, so the caller's binding is saved here and put back after
    // the trial.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
    bool complete = Attach(0, 1);
#ifndef __EMSCRIPTEN__
    if (!complete && stencil_) {
        // Once more with a depth buffer alone, attached anew.
        stencil_ = false;
        // With both sides still at 1 the second Attach would skip its allocation and attachment
        // and test the same packed buffer again; 0 matches no real side.
        depthSide_ = 0;
        textureSides_[0] = 0;
        complete = Attach(0, 1);
    }
#endif
    bindFramebuffer_(Framebuffer, 0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(binding));
    if (!complete) {
        Destroy();
        return false;
    }
    return true;
}

void ShadowFramebuffers::Destroy() {
    if (framebuffers_[0] != 0 && deleteFramebuffers_ != nullptr)
        deleteFramebuffers_(RoomSurfaceCount, framebuffers_);
    if (depth_ != 0 && deleteRenderbuffers_ != nullptr) deleteRenderbuffers_(1, &depth_);
    // Zeroed names make a second Destroy harmless, and zeroed sides make a later Create allocate
    // and attach anew.
    for (int i = 0; i < RoomSurfaceCount; ++i) {
        framebuffers_[i] = 0;
        textureSides_[i] = 0;
    }
    depth_ = 0;
    depthSide_ = 0;
    stencil_ = false;
}

bool ShadowFramebuffers::Bind(int i, int side) {
    if (!Usable() || i < 0 || i >= RoomSurfaceCount) return false;
    if (Attach(i, side)) return true;
    bindFramebuffer_(Framebuffer, 0);
    Destroy();
    return false;
}

bool ShadowFramebuffers::Attach(int i, int side) {
    // The depth storage is shared, so it is reallocated once per change of side: going from 256 to
    // 512, the first Bind resizes it and the other four find it ready. A framebuffer not yet bound
    // at the new side still has its old colour image until its own Bind.
    if (depthSide_ != side) {
        bindRenderbuffer_(Renderbuffer, depth_);
#ifdef __EMSCRIPTEN__
        renderbufferStorage_(Renderbuffer, DepthStencil, side, side);
#else
        renderbufferStorage_(Renderbuffer, stencil_ ? Depth24Stencil8 : DepthComponent24, side,
                             side);
#endif
        bindRenderbuffer_(Renderbuffer, 0);
        depthSide_ = side;
    }
    bindFramebuffer_(Framebuffer, framebuffers_[i]);
    // Attachments stay with the framebuffer object, so an unchanged side needs only the bind
    // above. When this does run, texture i is left bound to GL_TEXTURE_2D.
    if (textureSides_[i] != side) {
        // The image the copy would make: RGB, side x side, level 0 only.
        glBindTexture(GL_TEXTURE_2D, textures_[i]);
        // The null pointer allocates the image without filling it, so its texels are undefined
        // until the pass clears them.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, side, side, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        framebufferTexture2D_(Framebuffer, ColorAttachment0, GL_TEXTURE_2D, textures_[i], 0);
#ifdef __EMSCRIPTEN__
        framebufferRenderbuffer_(Framebuffer, DepthStencilAttachment, Renderbuffer, depth_);
#else
        framebufferRenderbuffer_(Framebuffer, DepthAttachment, Renderbuffer, depth_);
        // Renderbuffer 0 detaches the stencil, which removes the packed buffer left there by a
        // failed first trial.
        framebufferRenderbuffer_(Framebuffer, StencilAttachment, Renderbuffer,
                                 stencil_ ? depth_ : 0);
#endif
        textureSides_[i] = side;
    }
    return checkFramebufferStatus_(Framebuffer) == FramebufferComplete;
}

void ShadowFramebuffers::Unbind() {
    // The pointer is null until Create has loaded it, so calling this earlier does nothing.
    if (bindFramebuffer_ != nullptr) bindFramebuffer_(Framebuffer, 0);
}
