// What the current GL context offers beyond OpenGL 1.1, read once when the scene is built
// (Scene::Create) and asked by everything that needs more than 1.1: the version and GLSL
// version, the extension list, the answers the program's features turn on, and every entry
// point beyond 1.1 that the program calls, looked up for this context. A feature the table
// says is missing is refused; nothing else looks an entry point up or parses a version.
//
// Version thresholds (1.2, 2.0, 3.0, 3.3, GLSL 1.20 and 1.30) are desktop OpenGL's: an ES
// context ("OpenGL ES 2.0 (WebGL 1.0 ...)", the browser's) is numbered otherwise, so its
// version is kept but it is judged by its extension list alone.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#ifndef APIENTRY
#define APIENTRY
#endif

struct GlCapabilities {
    // The three strings the table is read from, as glGetString gives them; any may be null.
    struct Strings {
        const char* version = nullptr;      // GL_VERSION
        const char* glslVersion = nullptr;  // GL_SHADING_LANGUAGE_VERSION
        const char* extensions = nullptr;   // GL_EXTENSIONS
    };
    // The address of a named entry point in the current context, or null.
    using Lookup = std::function<void*(const char*)>;

    // The table of these strings, the entry points found through lookup (none when it is
    // empty). Needs no context.
    static GlCapabilities Parse(const Strings& strings, const Lookup& lookup);
    // The table of the current context (glGetString, platform::GlFunction). The GLSL version
    // is asked only of a context of OpenGL 2.0 or ES 2.0 and later, which knows the name.
    static GlCapabilities Current();

    // GL_VERSION's major and minor number as major * 100 + minor ("2.1 Mesa" 201, "4.5 ..."
    // 405); 0 when it has none. es: the string is an ES one, the number the one after
    // "OpenGL ES" ("OpenGL ES 3.0 (WebGL 2.0)" 300, "WebGL 1.0 (OpenGL ES 2.0 ...)" 200).
    int version = 0;
    bool es = false;
    // GL_SHADING_LANGUAGE_VERSION's number alike ("1.20" 120, "4.50" 450, "OpenGL ES GLSL
    // ES 1.00" 100 with glslEs); 0 when there is none.
    int glslVersion = 0;
    bool glslEs = false;
    // The versions as messages name them: a desktop string up to its first space, an ES one
    // from "OpenGL ES" to the end of its number; "none" for a missing string.
    std::string versionText = "none";
    std::string glslVersionText = "none";
    // GL_EXTENSIONS, empty when there is none.
    std::string extensions;

    // Whether name is one of the space-separated words of the extension list.
    bool HasExtension(const char* name) const;
    // Whether the context is desktop OpenGL of at least that version, or has GLSL of at least
    // that version (minor as GLSL writes it: 1.20 is (1, 20)).
    bool AtLeast(int major, int minor) const { return !es && version >= major * 100 + minor; }
    bool GlslAtLeast(int major, int minor) const {
        return !glslEs && glslVersion >= major * 100 + minor;
    }

    // What the context has, from the version and the extensions:
    // GL_CLAMP_TO_EDGE: OpenGL 1.2, GL_SGIS_texture_edge_clamp or GL_EXT_texture_edge_clamp.
    bool hasEdgeClamp = false;
    // Framebuffer objects: OpenGL 3.0 or GL_ARB_framebuffer_object with the core names
    // (suffix ""), else GL_EXT_framebuffer_object with the names ending in "EXT".
    bool hasFramebuffers = false;
    const char* framebufferSuffix = "";
    // A packed depth and stencil buffer for them: with the core names, or
    // GL_EXT_packed_depth_stencil.
    bool hasPackedDepthStencil = false;
    // GLSL 1.20 (on OpenGL 2.0 or later), which the cube maps' shaders are written in.
    bool hasGlsl120 = false;
    // Cube maps of depth compared by the texture unit: OpenGL 3.0 and GLSL 1.30.
    bool hasDepthCubeMaps = false;
    // One-channel float colour textures (GL_R32F): OpenGL 3.0, or GL_ARB_texture_float with
    // GL_ARB_texture_rg.
    bool hasFloatTextures = false;
    // GL timer queries: OpenGL 3.3 or GL_ARB_timer_query.
    bool hasTimerQuery = false;
    // One-channel 8-bit colour textures that a framebuffer can draw into (GL_R8: OpenGL 3.0
    // or GL_ARB_texture_rg) and that sample as grey (the swizzle R, R, R, 1: OpenGL 3.3,
    // GL_ARB_texture_swizzle or GL_EXT_texture_swizzle). Desktop OpenGL only.
    bool hasGreyTextures = false;

    // The first entry point of each group that the context lacks, empty when it has all
    // (the framebuffer group when hasFramebuffers, the timer queries when hasTimerQuery;
    // else empty too). The groups: the GLSL programs, shaders and uniforms (OpenGL 2.0);
    // glActiveTexture (1.3); the vertex buffers (1.5); the framebuffer objects, by the
    // suffix; glBlendColor (1.4); the timer queries.
    std::string missingGlsl;
    std::string missingActiveTexture;
    std::string missingBuffers;
    std::string missingFramebuffers;
    std::string missingBlendColor;
    std::string missingTimerQuery;

    // The entry points, null where the context has none (and for a group its answer says
    // the context lacks).
    GLuint(APIENTRY* createShader)(GLenum) = nullptr;
    void(APIENTRY* shaderSource)(GLuint, GLsizei, const char* const*, const GLint*) = nullptr;
    void(APIENTRY* compileShader)(GLuint) = nullptr;
    void(APIENTRY* getShaderiv)(GLuint, GLenum, GLint*) = nullptr;
    void(APIENTRY* getShaderInfoLog)(GLuint, GLsizei, GLsizei*, char*) = nullptr;
    void(APIENTRY* deleteShader)(GLuint) = nullptr;
    GLuint(APIENTRY* createProgram)() = nullptr;
    void(APIENTRY* attachShader)(GLuint, GLuint) = nullptr;
    void(APIENTRY* linkProgram)(GLuint) = nullptr;
    void(APIENTRY* getProgramiv)(GLuint, GLenum, GLint*) = nullptr;
    void(APIENTRY* getProgramInfoLog)(GLuint, GLsizei, GLsizei*, char*) = nullptr;
    void(APIENTRY* deleteProgram)(GLuint) = nullptr;
    void(APIENTRY* useProgram)(GLuint) = nullptr;
    GLint(APIENTRY* getUniformLocation)(GLuint, const char*) = nullptr;
    void(APIENTRY* uniform1i)(GLint, GLint) = nullptr;
    void(APIENTRY* uniform1f)(GLint, GLfloat) = nullptr;
    void(APIENTRY* uniform1fv)(GLint, GLsizei, const GLfloat*) = nullptr;
    void(APIENTRY* uniform2fv)(GLint, GLsizei, const GLfloat*) = nullptr;
    void(APIENTRY* uniform3fv)(GLint, GLsizei, const GLfloat*) = nullptr;
    void(APIENTRY* uniformMatrix4fv)(GLint, GLsizei, GLboolean, const GLfloat*) = nullptr;

    void(APIENTRY* activeTexture)(GLenum) = nullptr;

    void(APIENTRY* genBuffers)(GLsizei, GLuint*) = nullptr;
    void(APIENTRY* deleteBuffers)(GLsizei, const GLuint*) = nullptr;
    void(APIENTRY* bindBuffer)(GLenum, GLuint) = nullptr;
    void(APIENTRY* bufferData)(GLenum, std::ptrdiff_t, const void*, GLenum) = nullptr;

    void(APIENTRY* genFramebuffers)(GLsizei, GLuint*) = nullptr;
    void(APIENTRY* deleteFramebuffers)(GLsizei, const GLuint*) = nullptr;
    void(APIENTRY* bindFramebuffer)(GLenum, GLuint) = nullptr;
    void(APIENTRY* framebufferTexture2D)(GLenum, GLenum, GLenum, GLuint, GLint) = nullptr;
    GLenum(APIENTRY* checkFramebufferStatus)(GLenum) = nullptr;
    void(APIENTRY* genRenderbuffers)(GLsizei, GLuint*) = nullptr;
    void(APIENTRY* deleteRenderbuffers)(GLsizei, const GLuint*) = nullptr;
    void(APIENTRY* bindRenderbuffer)(GLenum, GLuint) = nullptr;
    void(APIENTRY* renderbufferStorage)(GLenum, GLenum, GLsizei, GLsizei) = nullptr;
    void(APIENTRY* framebufferRenderbuffer)(GLenum, GLenum, GLenum, GLuint) = nullptr;

    void(APIENTRY* blendColor)(GLfloat, GLfloat, GLfloat, GLfloat) = nullptr;

    void(APIENTRY* genQueries)(GLsizei, GLuint*) = nullptr;
    void(APIENTRY* deleteQueries)(GLsizei, const GLuint*) = nullptr;
    void(APIENTRY* beginQuery)(GLenum, GLuint) = nullptr;
    void(APIENTRY* endQuery)(GLenum) = nullptr;
    void(APIENTRY* getQueryObjectui64v)(GLuint, GLenum, std::uint64_t*) = nullptr;
};
