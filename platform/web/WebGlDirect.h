// The page's WebGL context reached directly, for the passes that need shaders, cube maps and
// framebuffers of their own (the cube shadow maps: their renders from the lights and their
// lit pass over the room). The browser build alone has it (WebGlDirect.js, linked with
// --js-library).
//
// Why not through the GL entry points the rest of the program uses: the program speaks
// OpenGL 1.1, which Emscripten's legacy GL emulation turns into WebGL, and that emulation
// owns the calls that matter here. It rewrites every shader source for GLSL ES 1.00 on its
// way in (a precision line put first, which a "#version 300 es" must be, and the GL 1.1 names
// replaced by its own), binds its own attribute to 0 at link time, takes glDrawArrays into its
// immediate-mode renderer, and keeps the program, the array buffer, the vertex attributes and
// the active texture unit it last set, skipping the calls when it believes them still set.
// Reaching WebGL past it for a few dozen calls a frame is simpler and cheaper than steering
// it: these functions call the context itself, on objects the emulation never sees. A direct
// pass starts with varonel_webgl_begin, which takes down what the emulation's last draw left
// set up; the context then stays the pass's until the emulation is about to draw again, when
// the GL layer's sink calls varonel_webgl_close, which binds again what the emulation takes
// to be bound. Passes that follow one another with no draw of the emulation's between (a
// shadow pass's lights) so set nothing up twice, and a program or attribute that is bound
// already is not bound again.
// Everything else of a pass (capabilities, the depth function, culling, the viewport,
// clearing, the matrices of the camera view) goes through the ordinary GL calls, which the
// emulation hands on to the context unchanged.
//
// Objects are numbers of this module's own, 0 for none; every function but the queries needs
// the context and, for drawing, to run after varonel_webgl_begin.
#pragma once

#ifdef __EMSCRIPTEN__

#include <string>

extern "C" {

// 2 for a WebGL 2 context, 1 for WebGL 1.
int varonel_webgl_version();
// An integer of the context (GL_MAX_CUBE_MAP_TEXTURE_SIZE, GL_MAX_TEXTURE_IMAGE_UNITS, ...).
int varonel_webgl_integer(int name);
// Whether fragment shaders have highp floats.
int varonel_webgl_high_fragment_floats();

// A program of the two sources with its attributes at 0 (position), 1 (colour) and
// 2 (texCoord); 0, with the first line of the log in log, when it does not build.
int varonel_webgl_program(const char* vertexSource, const char* fragmentSource, char* log,
                          int logSize);
int varonel_webgl_uniform(int program, const char* name);  // 0 where the program has none
void varonel_webgl_use(int program);
void varonel_webgl_uniform_int(int location, int value);
void varonel_webgl_uniform_floats(int location, int components, int count, const float* values);
void varonel_webgl_uniform_matrix(int location, const float* columnMajor);

// A cube map of size^2 texels a face, nearest texel, clamped: 16-bit depth compared with
// GL_LEQUAL by the texture unit (depth, WebGL 2), or RGBA bytes. 0 when refused.
int varonel_webgl_cube_map(int size, int depth);
int varonel_webgl_depth_buffer(int size);
// A framebuffer for one face: its depth (depthBuffer 0), or its colour with that depth
// buffer. 0, with the status, when incomplete.
int varonel_webgl_face_framebuffer(int cube, int face, int depthBuffer, int* status);
void varonel_webgl_bind_framebuffer(int framebuffer);  // 0: the canvas
void varonel_webgl_bind_cube_map(int unit, int cube);   // unit 0 active after
int varonel_webgl_buffer();
void varonel_webgl_buffer_data(int buffer, const void* data, int bytes);
void varonel_webgl_attribute(int index, int buffer, int floats, int strideBytes,
                             int offsetBytes);
void varonel_webgl_draw(unsigned mode, int first, int count);
void varonel_webgl_delete(int object);

void varonel_webgl_begin();
void varonel_webgl_close();

}  // extern "C"

namespace webgl {

// varonel_webgl_program with the log as a string.
inline int Program(const std::string& vertex, const std::string& fragment, std::string& error) {
    char log[512] = {};
    const int program =
        varonel_webgl_program(vertex.c_str(), fragment.c_str(), log, static_cast<int>(sizeof log));
    if (program == 0) error = log[0] != '\0' ? log : "the shaders do not build";
    return program;
}

// The start of a direct pass: the emulation's state set aside until its next draw.
class DirectPass {
public:
    DirectPass() { varonel_webgl_begin(); }
    DirectPass(const DirectPass&) = delete;
    DirectPass& operator=(const DirectPass&) = delete;
};

}  // namespace webgl

#endif
