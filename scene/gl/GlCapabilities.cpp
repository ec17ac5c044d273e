/*
 * Turns the context's version and extension strings into feature flags and loads the GL functions
 * behind them. Current asks the live context for the strings and hands them to Parse, which itself
 * calls no GL and so also works on strings and a lookup made by hand. Parse reads the versions
 * first, derives the flags from them and the extension list, and then loads the functions, as some
 * flags decide which names are looked up. For each group of functions it keeps the first name that
 * was not found.
 */
#include "scene/gl/GlCapabilities.h"

#include <cstring>

#include "platform/Platform.h"

namespace {

constexpr GLenum ShadingLanguageVersion = 0x8B8C;  // OpenGL 2.0

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number "X.Y" at text (digits, a point, digits) as X * 100 + Y, moving text past it;
// 0, text unmoved, when there is none there.
int ReadNumber(const char*& text) {
    // Works on a copy, so that text stays put on failure. The minor part is added as a plain
    // number: "4.5" gives 405, "3.0" gives 300, and GLSL's "1.20" gives 120, while "1.2" would
    // give 102.
    const char* at = text;
    int major = 0, minor = 0;
    if (!IsDigit(*at)) return 0;
    while (IsDigit(*at)) major = major * 10 + (*at++ - '0');
    // At the end of the string the first test already fails, so nothing past the terminator is
    // read.
    if (*at++ != '.' || !IsDigit(*at)) return 0;
    while (IsDigit(*at)) minor = minor * 10 + (*at++ - '0');
    text = at;
    return major * 100 + minor;
}

// The defaults are the answer for a null string: number 0, not ES, and "none" as the text.
struct ParsedVersion {
    int number = 0;
    bool es = false;
    std::string text = "none";
};

// A desktop string begins with its number ("4.5 (Compatibility Profile) Mesa 22.3.6",
// "1.20"); an ES one names "OpenGL ES" and then its number, after what else it says there
// ("OpenGL ES 3.0", "OpenGL ES-CM 1.1", "OpenGL ES GLSL ES 1.00", and a browser's own
// "WebGL 1.0 (OpenGL ES 2.0 Chromium)"). Anything else has no number.
ParsedVersion ParseVersion(const char* text) {
    ParsedVersion parsed;
    if (text == nullptr) return parsed;
    const char* es = std::strstr(text, "OpenGL ES");
    // A leading digit marks a desktop string even if "OpenGL ES" appears later in it. "WebGL 1.0
    // (OpenGL ES 2.0 Chromium)" starts with a letter, so the search goes on behind "OpenGL ES" and
    // finds 2.0, number 200, not WebGL's own 1.0.
    if (es == nullptr || IsDigit(*text)) {
        const char* at = text;
        parsed.number = ReadNumber(at);
        parsed.text.assign(text, std::strcspn(text, " "));
        return parsed;
    }
    parsed.es = true;
    const char* at = es + std::strlen("OpenGL ES");
    while (*at != '\0' && !IsDigit(*at)) ++at;
    parsed.number = ReadNumber(at);
    // ReadNumber moves the position only on success. Without a number, the rest of the word is
    // taken into the text, so "OpenGL ES 3" is kept whole although its number is 0.
    if (parsed.number == 0) at += std::strcspn(at, " ");
    parsed.text.assign(es, at);
    return parsed;
}

// Loads one function, or leaves its pointer null. The calls of a group share one missing string,
// which keeps the first name not found; if it is still empty after the group has been loaded,
// every pointer in the group is set.
template <typename Pointer>
void Load(Pointer& pointer, const GlCapabilities::Lookup& lookup, const std::string& name,
          std::string& missing) {
    pointer = lookup ? reinterpret_cast<Pointer>(lookup(name.c_str())) : nullptr;
    if (pointer == nullptr && missing.empty()) missing = name;
}

}  // namespace

bool GlCapabilities::HasExtension(const char* name) const {
    const std::size_t length = std::strlen(name);
    // An empty name matches anywhere without moving the search on, so the loop below might never
    // end.
    if (length == 0) return false;
    const char* list = extensions.c_str();
    // A hit counts only as a whole word between spaces or the ends of the list:
    // "GL_ARB_texture_rg" is also found inside "GL_ARB_texture_rgb10_a2ui", where the next
    // character is a "b", and the search continues.
    for (const char* at = list; (at = std::strstr(at, name)) != nullptr; at += length) {
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends) return true;
    }
    return false;
}

GlCapabilities GlCapabilities::Parse(const Strings& strings, const Lookup& lookup) {
    GlCapabilities gl;
    const ParsedVersion version = ParseVersion(strings.version);
    gl.version = version.number;
    gl.es = version.es;
    gl.versionText = version.text;
    const ParsedVersion glsl = ParseVersion(strings.glslVersion);
    gl.glslVersion = glsl.number;
    gl.glslEs = glsl.es;
    gl.glslVersionText = glsl.text;
    // A string must not be assigned from a null pointer, so without a list the member keeps its
    // initial value.
    if (strings.extensions != nullptr) gl.extensions = strings.extensions;

    gl.hasEdgeClamp = gl.AtLeast(1, 2) || gl.HasExtension("GL_SGIS_texture_edge_clamp") ||
                      gl.HasExtension("GL_EXT_texture_edge_clamp");
    // The core and ARB functions have the same names without a suffix, and they are preferred. The
    // EXT extension is tried only when neither is there, as its functions end in "EXT".
    if (gl.AtLeast(3, 0) || gl.HasExtension("GL_ARB_framebuffer_object")) {
        gl.hasFramebuffers = true;
        gl.framebufferSuffix = "";
    } else if (gl.HasExtension("GL_EXT_framebuffer_object")) {
        gl.hasFramebuffers = true;
        gl.framebufferSuffix = "EXT";
    }
    // An empty suffix stands for the core or ARB framebuffers, which include the packed format;
    // with the EXT ones it is an extension of its own.
    gl.hasPackedDepthStencil =
        gl.hasFramebuffers && (std::strcmp(gl.framebufferSuffix, "") == 0 ||
                               gl.HasExtension("GL_EXT_packed_depth_stencil"));
    gl.hasGlsl120 = gl.AtLeast(2, 0) && gl.GlslAtLeast(1, 20);
    gl.hasDepthCubeMaps = gl.AtLeast(3, 0) && gl.GlslAtLeast(1, 30);
    // Below 3.0 both extensions are needed: one brings the float formats, the other the one- and
    // two-channel ones.
    gl.hasFloatTextures = gl.AtLeast(3, 0) || (gl.HasExtension("GL_ARB_texture_float") &&
                                               gl.HasExtension("GL_ARB_texture_rg"));
    gl.hasTimerQuery = gl.AtLeast(3, 3) || gl.HasExtension("GL_ARB_timer_query");
    // Needs red textures and the swizzle together, each from the core or an extension. On 3.1, for
    // example, the red formats are in the core but the swizzle must come from an extension.
    gl.hasGreyTextures =
        !gl.es && (gl.AtLeast(3, 0) || gl.HasExtension("GL_ARB_texture_rg")) &&
        (gl.AtLeast(3, 3) || gl.HasExtension("GL_ARB_texture_swizzle") ||
         gl.HasExtension("GL_EXT_texture_swizzle"));

    std::string& glslMissing = gl.missingGlsl;
    Load(gl.createShader, lookup, "glCreateShader", glslMissing);
    Load(gl.shaderSource, lookup, "glShaderSource", glslMissing);
    Load(gl.compileShader, lookup, "glCompileShader", glslMissing);
    Load(gl.getShaderiv, lookup, "glGetShaderiv", glslMissing);
    Load(gl.getShaderInfoLog, lookup, "glGetShaderInfoLog", glslMissing);
    Load(gl.deleteShader, lookup, "glDeleteShader", glslMissing);
    Load(gl.createProgram, lookup, "glCreateProgram", glslMissing);
    Load(gl.attachShader, lookup, "glAttachShader", glslMissing);
    Load(gl.linkProgram, lookup, "glLinkProgram", glslMissing);
    Load(gl.getProgramiv, lookup, "glGetProgramiv", glslMissing);
    Load(gl.getProgramInfoLog, lookup, "glGetProgramInfoLog", glslMissing);
    Load(gl.deleteProgram, lookup, "glDeleteProgram", glslMissing);
    Load(gl.useProgram, lookup, "glUseProgram", glslMissing);
    Load(gl.getUniformLocation, lookup, "glGetUniformLocation", glslMissing);
    Load(gl.uniform1i, lookup, "glUniform1i", glslMissing);
    Load(gl.uniform1f, lookup, "glUniform1f", glslMissing);
    Load(gl.uniform1fv, lookup, "glUniform1fv", glslMissing);
    Load(gl.uniform2fv, lookup, "glUniform2fv", glslMissing);
    Load(gl.uniform3fv, lookup, "glUniform3fv", glslMissing);
    Load(gl.uniformMatrix4fv, lookup, "glUniformMatrix4fv", glslMissing);

    Load(gl.activeTexture, lookup, "glActiveTexture", gl.missingActiveTexture);

    Load(gl.genBuffers, lookup, "glGenBuffers", gl.missingBuffers);
    Load(gl.deleteBuffers, lookup, "glDeleteBuffers", gl.missingBuffers);
    Load(gl.bindBuffer, lookup, "glBindBuffer", gl.missingBuffers);
    Load(gl.bufferData, lookup, "glBufferData", gl.missingBuffers);

    // Without framebuffers nothing is looked up here, and missingFramebuffers gets no name. An
    // empty missing string therefore proves the functions usable only together with
    // hasFramebuffers.
    if (gl.hasFramebuffers) {
        const std::string s = gl.framebufferSuffix;
        std::string& missing = gl.missingFramebuffers;
        Load(gl.genFramebuffers, lookup, "glGenFramebuffers" + s, missing);
        Load(gl.deleteFramebuffers, lookup, "glDeleteFramebuffers" + s, missing);
        Load(gl.bindFramebuffer, lookup, "glBindFramebuffer" + s, missing);
        Load(gl.framebufferTexture2D, lookup, "glFramebufferTexture2D" + s, missing);
        Load(gl.checkFramebufferStatus, lookup, "glCheckFramebufferStatus" + s, missing);
        Load(gl.genRenderbuffers, lookup, "glGenRenderbuffers" + s, missing);
        Load(gl.deleteRenderbuffers, lookup, "glDeleteRenderbuffers" + s, missing);
        Load(gl.bindRenderbuffer, lookup, "glBindRenderbuffer" + s, missing);
        Load(gl.renderbufferStorage, lookup, "glRenderbufferStorage" + s, missing);
        Load(gl.framebufferRenderbuffer, lookup, "glFramebufferRenderbuffer" + s, missing);
    }

    Load(gl.blendColor, lookup, "glBlendColor", gl.missingBlendColor);

    // The flag comes from the version or extension list, the pointers from the lookup, and either
    // can fail alone. ShadowShares::Begin therefore tests both hasTimerQuery and missingTimerQuery
    // before it uses a query.
    if (gl.hasTimerQuery) {
        std::string& missing = gl.missingTimerQuery;
        Load(gl.genQueries, lookup, "glGenQueries", missing);
        Load(gl.deleteQueries, lookup, "glDeleteQueries", missing);
        Load(gl.beginQuery, lookup, "glBeginQuery", missing);
        Load(gl.endQuery, lookup, "glEndQuery", missing);
        Load(gl.getQueryObjectui64v, lookup, "glGetQueryObjectui64v", missing);
    }
    return gl;
}

// Needs a current context, since glGetString answers for the one current on the calling thread.
GlCapabilities GlCapabilities::Current() {
    Strings strings;
    strings.version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    strings.extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // An older context would only record an error for the name it does not know.
    const ParsedVersion version = ParseVersion(strings.version);
    if (version.number >= 200)
        strings.glslVersion = reinterpret_cast<const char*>(glGetString(ShadingLanguageVersion));
    return Parse(strings, [](const char* name) { return platform::GlFunction(name); });
}
