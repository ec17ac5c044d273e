/*
 * Turns shader text into linked programs through one file-wide table of OpenGL function pointers.
 * LoadGlslFunctions fills that table and has to run first, because LinkGlslProgram and its helper
 * CompileShader call straight through it. A failure comes back as the name 0 with one line of text
 * in error, after the shader or program that failed has been deleted.
 */
#include "scene/GlslProgram.h"

#include "platform/Platform.h"

#ifndef APIENTRY
#define APIENTRY
#endif

namespace {

constexpr GLenum FragmentShader = 0x8B30;
constexpr GLenum VertexShader = 0x8B31;
constexpr GLenum CompileStatus = 0x8B81;
constexpr GLenum LinkStatus = 0x8B82;

struct GlslFunctions {
    GLuint(APIENTRY* createShader)(GLenum);
    void(APIENTRY* shaderSource)(GLuint, GLsizei, const char* const*, const GLint*);
    void(APIENTRY* compileShader)(GLuint);
    void(APIENTRY* getShaderiv)(GLuint, GLenum, GLint*);
    void(APIENTRY* getShaderInfoLog)(GLuint, GLsizei, GLsizei*, char*);
    void(APIENTRY* deleteShader)(GLuint);
    GLuint(APIENTRY* createProgram)();
    void(APIENTRY* attachShader)(GLuint, GLuint);
    void(APIENTRY* linkProgram)(GLuint);
    void(APIENTRY* getProgramiv)(GLuint, GLenum, GLint*);
    void(APIENTRY* getProgramInfoLog)(GLuint, GLsizei, GLsizei*, char*);
    void(APIENTRY* deleteProgram)(GLuint);
};

// Every pointer is null until LoadGlslFunctions stores what the current context offers.
GlslFunctions gl{};

template <typename Pointer>
void Load(Pointer& pointer, const char* name, std::string& missing) {
    pointer = reinterpret_cast<Pointer>(platform::GlFunction(name));
    // Only the first name not found is kept; later lookups still run and fill their own pointers.
    if (pointer == nullptr && missing.empty()) missing = name;
}

std::string FirstLine(const char* log) {
    const std::string text(log);
    const std::size_t end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

GLuint CompileShader(GLenum type, const std::string& source, std::string& error) {
    const GLuint shader = gl.createShader(type);
    const char* text = source.c_str();
    // The null length array makes GL read the text up to its zero byte. GL copies it here, so
    // source need not outlive the call.
    gl.shaderSource(shader, 1, &text, nullptr);
    gl.compileShader(shader);
    GLint ok = GL_FALSE;
    gl.getShaderiv(shader, CompileStatus, &ok);
    if (ok == GL_TRUE) return shader;
    // Zeroed so that FirstLine gets a terminated string even if GL writes nothing; a longer log is
    // cut to 1023 characters.
    char log[1024] = {};
    gl.getShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string(type == VertexShader ? "vertex" : "fragment") +
            " shader does not compile: " + FirstLine(log);
    gl.deleteShader(shader);
    return 0;
}

}  // namespace

std::string LoadGlslFunctions() {
    std::string missing;
    Load(gl.createShader, "glCreateShader", missing);
    Load(gl.shaderSource, "glShaderSource", missing);
    Load(gl.compileShader, "glCompileShader", missing);
    Load(gl.getShaderiv, "glGetShaderiv", missing);
    Load(gl.getShaderInfoLog, "glGetShaderInfoLog", missing);
    Load(gl.deleteShader, "glDeleteShader", missing);
    Load(gl.createProgram, "glCreateProgram", missing);
    Load(gl.attachShader, "glAttachShader", missing);
    Load(gl.linkProgram, "glLinkProgram", missing);
    Load(gl.getProgramiv, "glGetProgramiv", missing);
    Load(gl.getProgramInfoLog, "glGetProgramInfoLog", missing);
    Load(gl.deleteProgram, "glDeleteProgram", missing);
    return missing;
}

GLuint LinkGlslProgram(const std::string& vertex, const std::string& fragment,
                       std::string& error) {
    GLuint vs = 0;
    if (!vertex.empty()) {
        vs = CompileShader(VertexShader, vertex, error);
        // CompileShader has already filled error and deleted its shader.
        if (vs == 0) return 0;
    }
    const GLuint fs = CompileShader(FragmentShader, fragment, error);
    if (fs == 0) {
        // Not attached to a program yet, so the vertex shader has to be deleted by hand here.
        if (vs != 0) gl.deleteShader(vs);
        return 0;
    }
    const GLuint program = gl.createProgram();
    if (vs != 0) gl.attachShader(program, vs);
    gl.attachShader(program, fs);
    gl.linkProgram(program);
    // While attached, a shader is only marked for deletion, so the link status and log can still
    // be read below.
    if (vs != 0) gl.deleteShader(vs);  // freed with the program
    gl.deleteShader(fs);
    GLint ok = GL_FALSE;
    gl.getProgramiv(program, LinkStatus, &ok);
    if (ok == GL_TRUE) return program;
    char log[1024] = {};
    gl.getProgramInfoLog(program, sizeof log, nullptr, log);
    error = "shaders do not link: " + FirstLine(log);
    // This also releases the shaders marked above.
    gl.deleteProgram(program);
    return 0;
}
