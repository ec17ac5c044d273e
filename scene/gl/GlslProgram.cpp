/*
 * Compiles up to two shader stages, links them and turns a failure into 0 with a one-line message.
 * LinkGlslProgram sends each stage through CompileShader and stops at the first that fails, with
 * error already filled by it. The failure paths delete the shaders and program made so far, so the
 * caller is left owning only a program that linked.
 */
#include "scene/gl/GlslProgram.h"

#include "scene/gl/GlCapabilities.h"

namespace {

constexpr GLenum FragmentShader = 0x8B30;
constexpr GLenum VertexShader = 0x8B31;
constexpr GLenum CompileStatus = 0x8B81;
constexpr GLenum LinkStatus = 0x8B82;

std::string FirstLine(const char* log) {
    const std::string text(log);
    const std::size_t end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

GLuint CompileShader(const GlCapabilities& gl, GLenum type, const std::string& source,
                     std::string& error) {
    const GLuint shader = gl.createShader(type);
    const char* text = source.c_str();
    gl.shaderSource(shader, 1, &text, nullptr);
    gl.compileShader(shader);
    // Starts as failure, so a status query that GL rejects and leaves unwritten counts as not
    // compiled.
    GLint ok = GL_FALSE;
    gl.getShaderiv(shader, CompileStatus, &ok);
    if (ok == GL_TRUE) return shader;
    // Zeroed, so that FirstLine gets an empty string if no log is written.
    char log[1024] = {};
    gl.getShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string(type == VertexShader ? "vertex" : "fragment") +
            " shader does not compile: " + FirstLine(log);
    gl.deleteShader(shader);
    return 0;
}

}  // namespace

GLuint LinkGlslProgram(const GlCapabilities& gl, const std::string& vertex,
                       const std::string& fragment, std::string& error) {
    GLuint vs = 0;
    if (!vertex.empty()) {
        vs = CompileShader(gl, VertexShader, vertex, error);
        if (vs == 0) return 0;
    }
    const GLuint fs = CompileShader(gl, FragmentShader, fragment, error);
    if (fs == 0) {
        // Not attached to a program yet, so nothing else would free it.
        if (vs != 0) gl.deleteShader(vs);
        return 0;
    }
    const GLuint program = gl.createProgram();
    if (vs != 0) gl.attachShader(program, vs);
    gl.attachShader(program, fs);
    gl.linkProgram(program);
    if (vs != 0) gl.deleteShader(vs);  // freed with the program
    gl.deleteShader(fs);
    GLint ok = GL_FALSE;
    gl.getProgramiv(program, LinkStatus, &ok);
    if (ok == GL_TRUE) return program;
    char log[1024] = {};
    gl.getProgramInfoLog(program, sizeof log, nullptr, log);
    error = "shaders do not link: " + FirstLine(log);
    gl.deleteProgram(program);
    return 0;
}
