// The browser build's replacements for what the GL emulation lacks (GlShim.h states what they
// cover). The arithmetic lives in ShimLighting, ShimLists and ShimMipmaps, which need no GL
// context; this file holds the state that goes with the context and talks to the emulation,
// whose own functions are reached as (name)(...), which the macros leave alone.
#include "platform/web/GlShim.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "platform/web/ShimLighting.h"
#include "platform/web/ShimLists.h"
#include "platform/web/ShimMipmaps.h"

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif
#ifndef GL_RGB8
#define GL_RGB8 0x8051
#endif

namespace {

using glshim::Call;
using glshim::Rgba;

// --- What is left out --------------------------------------------------------------------------

// One line on standard error (the console's error) for each kind of call or state that the
// layer does not draw, the first time it comes; the call itself is then left out.
void Unsupported(const std::string& what) {
    static std::set<std::string> reported;
    if (reported.insert(what).second)
        std::fprintf(stderr, "Browser GL layer: not supported, left out: %s\n", what.c_str());
}

std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

// --- Immediate mode ------------------------------------------------------------------------------
// The emulation packs each attribute call of a glBegin/glEnd block into one stream, in the
// order of the calls, and reads the stream as vertices laid out like the first one: every
// vertex has to send the same attributes in the same order. So the layer keeps the current
// colour, texture coordinate and normal itself and sends, with every vertex, its colour (lit
// or current), its texture coordinate and its position. Normals never reach the emulation:
// the lighting is the only thing that uses them.

glshim::DisplayLists lists;
GLuint listBase = 0;
glshim::Lighting lighting;
bool lightingOn = false;
bool texture2D = false;  // GL_TEXTURE_2D, of texture unit 0, the only one the program uses

Rgba currentColor{1, 1, 1, 1};
GLfloat currentTexCoord[2] = {0, 0};
GLfloat currentNormal[3] = {0, 0, 1};
bool insideBegin = false;

// The modelview matrix and its normal matrix, taken at glBegin: they cannot change before
// glEnd.
GLfloat modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
glshim::NormalMatrix normalMatrix;

void ReadModelview(GLfloat* m) { glGetFloatv(GL_MODELVIEW_MATRIX, m); }

// GL_QUADS go to the emulation as triangles, each quad split along its 1-3 diagonal: where the
// colour differs between the corners (lighting), the split decides the colour inside the quad,
// and the desktop program is drawn by Mesa, which splits a quad that reaches beyond the view
// (the room's walls) so. (One wholly inside the view Mesa splits along 0-2.)
struct SentVertex {
    Rgba colour;
    GLfloat s, t, x, y, z;
};
bool splittingQuads = false;
SentVertex quad[4];
int quadVertices = 0;

// The emulation keeps a vertex colour as bytes, truncating c * 255; the colour sent here makes
// that the nearest byte instead.
GLfloat NearestByte(GLfloat c) {
    return (std::round(std::clamp(c, 0.0f, 1.0f) * 255) + 0.5f) / 255;
}

void Send(const SentVertex& v) {
    (glColor4f)(NearestByte(v.colour.r), NearestByte(v.colour.g), NearestByte(v.colour.b),
                NearestByte(v.colour.a));
    (glTexCoord2f)(v.s, v.t);
    (glVertex3f)(v.x, v.y, v.z);
}

// While the polygon mode is GL_LINE, a block of polygons goes to the emulation as GL_LINES:
// the edges of each triangle and quad as OpenGL outlines them (a quad's four sides, not its
// diagonal; every edge of a strip's or fan's triangles; a polygon's loop, at glEnd).
bool lineMode = false;  // glPolygonMode(GL_FRONT_AND_BACK, GL_LINE)
bool outlining = false;
GLenum outlinedMode = 0;
std::vector<SentVertex> outlined;

bool IsPolygonMode(GLenum mode) {
    switch (mode) {
    case GL_TRIANGLES:
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN:
    case GL_QUADS:
    case GL_QUAD_STRIP:
    case GL_POLYGON: return true;
    default: return false;
    }
}

void SendEdge(const SentVertex& a, const SentVertex& b) {
    Send(a);
    Send(b);
}

void SendOutline(std::initializer_list<std::size_t> corners) {
    const std::size_t* c = corners.begin();
    const std::size_t n = corners.size();
    for (std::size_t i = 0; i < n; ++i) SendEdge(outlined[c[i]], outlined[c[(i + 1) % n]]);
}

// The polygon that the vertex just taken completes, if any.
void OutlineVertex(const SentVertex& sent) {
    outlined.push_back(sent);
    const std::size_t n = outlined.size();
    switch (outlinedMode) {
    case GL_TRIANGLES:
        if (n % 3 == 0) SendOutline({n - 3, n - 2, n - 1});
        break;
    case GL_QUADS:
        if (n % 4 == 0) SendOutline({n - 4, n - 3, n - 2, n - 1});
        break;
    case GL_TRIANGLE_STRIP:
        if (n >= 3) SendOutline({n - 3, n - 2, n - 1});
        break;
    case GL_TRIANGLE_FAN:
        if (n >= 3) SendOutline({0, n - 2, n - 1});
        break;
    case GL_QUAD_STRIP:
        if (n >= 4 && n % 2 == 0) SendOutline({n - 4, n - 3, n - 1, n - 2});
        break;
    default: break;  // GL_POLYGON: at glEnd
    }
}

void EndOutline() {
    if (outlinedMode == GL_POLYGON && outlined.size() >= 3)
        for (std::size_t i = 0; i < outlined.size(); ++i)
            SendEdge(outlined[i], outlined[(i + 1) % outlined.size()]);
    outlined.clear();
    outlining = false;
}

void SendVertex(const GLfloat* v) {
    const SentVertex sent{
        lightingOn ? glshim::LitColour(lighting, modelview, normalMatrix, v, currentNormal)
                   : currentColor,
        currentTexCoord[0], currentTexCoord[1], v[0], v[1], v[2]};
    if (outlining) {
        OutlineVertex(sent);
        return;
    }
    if (!splittingQuads) {
        Send(sent);
        return;
    }
    quad[quadVertices++] = sent;
    if (quadVertices < 4) return;
    for (int corner : {0, 1, 3, 1, 2, 3}) Send(quad[corner]);
    quadVertices = 0;
}

// Runs one immediate-mode call, whether it comes from the program or from a display list.
void Execute(const Call& call) {
    const GLfloat* v = call.v;
    switch (call.kind) {
    case Call::Kind::Begin:
        if (insideBegin) {
            Unsupported("glBegin inside glBegin");
            return;
        }
        if (lightingOn) {
            ReadModelview(modelview);
            normalMatrix = glshim::NormalMatrixOf(modelview);
        }
        insideBegin = true;
        outlining = lineMode && IsPolygonMode(call.mode);
        outlinedMode = call.mode;
        outlined.clear();
        splittingQuads = !outlining && call.mode == GL_QUADS;
        quadVertices = 0;
        (glBegin)(outlining ? GL_LINES : splittingQuads ? GL_TRIANGLES : call.mode);
        return;
    case Call::Kind::End:
        if (!insideBegin) return;
        insideBegin = false;
        splittingQuads = false;  // an unfinished quad is left out, as OpenGL leaves it
        if (outlining) EndOutline();
        (glEnd)();
        return;
    case Call::Kind::Vertex:
        if (insideBegin) SendVertex(v);  // outside glBegin/glEnd a vertex draws nothing
        return;
    case Call::Kind::Normal: std::copy(v, v + 3, currentNormal); return;
    case Call::Kind::TexCoord: std::copy(v, v + 2, currentTexCoord); return;
    case Call::Kind::Color:
        // Between glBegin and glEnd the colour goes with the next vertex. Outside, it is also
        // the colour of unlit vertex arrays; while lighting is on it is kept until lighting
        // goes off.
        currentColor = {v[0], v[1], v[2], v[3]};
        if (!insideBegin && !lightingOn) (glColor4f)(v[0], v[1], v[2], v[3]);
        return;
    case Call::Kind::Translate: (glTranslatef)(v[0], v[1], v[2]); return;
    }
}

void Submit(const Call& call) {
    if (lists.Take(call)) Execute(call);
}

// A call that a display list cannot hold: run when no list is being made, left out (and
// named) while one is.
bool OutsideList(const char* name) {
    if (!lists.recording()) return true;
    Unsupported(std::string(name) + " inside glNewList");
    return false;
}

// --- Capabilities --------------------------------------------------------------------------------

// What WebGL itself has, and GL_TEXTURE_2D, which the emulation keeps.
bool EmulationHas(GLenum cap) {
    switch (cap) {
    case GL_BLEND:
    case GL_CULL_FACE:
    case GL_DEPTH_TEST:
    case GL_DITHER:
    case GL_POLYGON_OFFSET_FILL:
    case GL_SCISSOR_TEST:
    case GL_STENCIL_TEST:
    case GL_TEXTURE_2D: return true;
    default: return false;
    }
}

bool IsLight(GLenum cap) { return cap >= GL_LIGHT0 && cap < GL_LIGHT0 + glshim::LightCount; }

// GL_LIGHTING, the lights and GL_NORMALIZE stay with the layer; the emulation never lights
// anything.
void SetCapability(GLenum cap, bool on) {
    if (!OutsideList(on ? "glEnable" : "glDisable")) return;
    if (cap == GL_LIGHTING) {
        // The colour kept while lighting was on becomes the one vertex arrays see again.
        if (lightingOn && !on && !insideBegin)
            (glColor4f)(currentColor.r, currentColor.g, currentColor.b, currentColor.a);
        lightingOn = on;
    } else if (IsLight(cap)) {
        lighting.lights[cap - GL_LIGHT0].on = on;
    } else if (cap == GL_NORMALIZE) {
        lighting.normalize = on;
    } else if (EmulationHas(cap)) {
        if (cap == GL_TEXTURE_2D) texture2D = on;
        if (on)
            (glEnable)(cap);
        else
            (glDisable)(cap);
    } else if (on) {
        // Off is where every other capability starts and stays.
        Unsupported(cap == GL_COLOR_MATERIAL ? std::string("glEnable(GL_COLOR_MATERIAL)")
                                             : "glEnable(" + Hex(cap) + ")");
    }
}

// --- Attributes ----------------------------------------------------------------------------------
// The polygon bit: of its state WebGL has face culling, which face is culled and which winding
// is the front; the polygon mode is the layer's (the offset is not used).

struct PolygonState {
    GLboolean cull;
    GLint cullFace, frontFace;
    bool lineMode;
};
std::vector<PolygonState> polygonStack;

}  // namespace

GLuint VaronelGenLists(GLsizei range) { return lists.Generate(range); }

void VaronelNewList(GLuint list, GLenum mode) {
    if (lists.recording()) {
        Unsupported("glNewList inside glNewList");
        return;
    }
    lists.Begin(list, mode == GL_COMPILE_AND_EXECUTE);
}

void VaronelEndList() { lists.End(); }

void VaronelCallLists(GLsizei n, GLenum type, const GLvoid* names) {
    if (!OutsideList("glCallLists")) return;
    if (type != GL_BYTE && type != GL_UNSIGNED_BYTE) {
        Unsupported("glCallLists with names other than GL_BYTE and GL_UNSIGNED_BYTE");
        return;
    }
    std::vector<int> offsets(static_cast<std::size_t>(std::max<GLsizei>(n, 0)));
    for (std::size_t i = 0; i < offsets.size(); ++i)
        offsets[i] = type == GL_BYTE ? static_cast<const GLbyte*>(names)[i]
                                     : static_cast<const GLubyte*>(names)[i];
    lists.Replay(listBase, offsets, Execute);
}

void VaronelCallList(GLuint list) {
    if (OutsideList("glCallList")) lists.Replay(list, {0}, Execute);
}

void VaronelListBase(GLuint base) {
    if (OutsideList("glListBase")) listBase = base;
}

void VaronelDeleteLists(GLuint list, GLsizei range) { lists.Delete(list, range); }

GLboolean VaronelIsList(GLuint list) { return lists.Exists(list) ? GL_TRUE : GL_FALSE; }

void VaronelBegin(GLenum mode) { Submit(Call::Begin(mode)); }
void VaronelEnd() { Submit(Call::End()); }

void VaronelVertex2i(GLint x, GLint y) {
    Submit(Call::Vertex(static_cast<GLfloat>(x), static_cast<GLfloat>(y), 0));
}
void VaronelVertex2f(GLfloat x, GLfloat y) { Submit(Call::Vertex(x, y, 0)); }
void VaronelVertex2fv(const GLfloat* v) { Submit(Call::Vertex(v[0], v[1], 0)); }
void VaronelVertex3f(GLfloat x, GLfloat y, GLfloat z) { Submit(Call::Vertex(x, y, z)); }
void VaronelVertex3fv(const GLfloat* v) { Submit(Call::Vertex(v[0], v[1], v[2])); }

void VaronelNormal3f(GLfloat x, GLfloat y, GLfloat z) { Submit(Call::Normal(x, y, z)); }
void VaronelNormal3fv(const GLfloat* n) { Submit(Call::Normal(n[0], n[1], n[2])); }

void VaronelTexCoord2f(GLfloat s, GLfloat t) { Submit(Call::TexCoord(s, t)); }
void VaronelTexCoord2fv(const GLfloat* st) { Submit(Call::TexCoord(st[0], st[1])); }

void VaronelColor3f(GLfloat r, GLfloat g, GLfloat b) { Submit(Call::Color(r, g, b, 1)); }
void VaronelColor3fv(const GLfloat* c) { Submit(Call::Color(c[0], c[1], c[2], 1)); }
void VaronelColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { Submit(Call::Color(r, g, b, a)); }
void VaronelColor4fv(const GLfloat* c) { Submit(Call::Color(c[0], c[1], c[2], c[3])); }
void VaronelColor3ub(GLubyte r, GLubyte g, GLubyte b) {
    Submit(Call::Color(r / 255.0f, g / 255.0f, b / 255.0f, 1));
}
void VaronelColor4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a) {
    Submit(Call::Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f));
}

void VaronelTranslatef(GLfloat x, GLfloat y, GLfloat z) { Submit(Call::Translate(x, y, z)); }

void VaronelRectf(GLfloat x0, GLfloat y0, GLfloat x1, GLfloat y1) {
    Submit(Call::Begin(GL_QUADS));
    Submit(Call::Vertex(x0, y0, 0));
    Submit(Call::Vertex(x1, y0, 0));
    Submit(Call::Vertex(x1, y1, 0));
    Submit(Call::Vertex(x0, y1, 0));
    Submit(Call::End());
}

// Vertex arrays go to the emulation as they are while lighting is off and polygons are filled.
// Lit, or polygons outlined, they are read here and drawn as immediate mode, so that the layer
// lights or outlines them: positions of 2 or 3 floats, normals of 3, texture coordinates of 2
// (a colour array counts for nothing under lighting, and is not read when outlining).
namespace {

struct ClientArray {
    bool on = false;
    GLint size = 0;
    GLenum type = GL_FLOAT;
    GLsizei stride = 0;
    const GLvoid* pointer = nullptr;

    // The floats of element i.
    const GLfloat* At(GLint i) const {
        const std::size_t step = stride != 0 ? static_cast<std::size_t>(stride)
                                             : static_cast<std::size_t>(size) * sizeof(GLfloat);
        return reinterpret_cast<const GLfloat*>(static_cast<const std::uint8_t*>(pointer) +
                                                step * static_cast<std::size_t>(i));
    }
};
ClientArray vertexArray, normalArray, texCoordArray;

ClientArray* ArrayOf(GLenum array) {
    switch (array) {
    case GL_VERTEX_ARRAY: return &vertexArray;
    case GL_NORMAL_ARRAY: return &normalArray;
    case GL_TEXTURE_COORD_ARRAY: return &texCoordArray;
    default: return nullptr;
    }
}

void DrawArraysThroughLayer(GLenum mode, GLint first, GLsizei count) {
    if (!vertexArray.on) return;
    if (vertexArray.type != GL_FLOAT || (vertexArray.size != 2 && vertexArray.size != 3) ||
        (normalArray.on && normalArray.type != GL_FLOAT) ||
        (texCoordArray.on && (texCoordArray.type != GL_FLOAT || texCoordArray.size != 2))) {
        Unsupported("lit or outlined vertex arrays other than float positions, normals and "
                    "texture coordinate pairs");
        return;
    }
    Execute(Call::Begin(mode));
    for (GLint i = first; i < first + count; ++i) {
        if (normalArray.on) {
            const GLfloat* n = normalArray.At(i);
            Execute(Call::Normal(n[0], n[1], n[2]));
        }
        if (texCoordArray.on) {
            const GLfloat* t = texCoordArray.At(i);
            Execute(Call::TexCoord(t[0], t[1]));
        }
        const GLfloat* v = vertexArray.At(i);
        Execute(Call::Vertex(v[0], v[1], vertexArray.size == 3 ? v[2] : 0));
    }
    Execute(Call::End());
}

void SetClientState(GLenum array, bool on) {
    if (ClientArray* a = ArrayOf(array)) a->on = on;
    if (on)
        (glEnableClientState)(array);
    else
        (glDisableClientState)(array);
}

}  // namespace

void VaronelEnableClientState(GLenum array) { SetClientState(array, true); }
void VaronelDisableClientState(GLenum array) { SetClientState(array, false); }

void VaronelVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    vertexArray = {vertexArray.on, size, type, stride, pointer};
    (glVertexPointer)(size, type, stride, pointer);
}

void VaronelNormalPointer(GLenum type, GLsizei stride, const GLvoid* pointer) {
    normalArray = {normalArray.on, 3, type, stride, pointer};
    (glNormalPointer)(type, stride, pointer);
}

void VaronelTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    texCoordArray = {texCoordArray.on, size, type, stride, pointer};
    (glTexCoordPointer)(size, type, stride, pointer);
}

void VaronelDrawArrays(GLenum mode, GLint first, GLsizei count) {
    if (!OutsideList("glDrawArrays") || count <= 0) return;
    // Outlines are drawn by the layer. Lit arrays are passed on as they are, unlit: the layer's
    // lighting of them is not yet what the desktop shows (the objects came out dark), so the
    // objects keep their textures' own colours in the browser, as they always had.
    if (lineMode && IsPolygonMode(mode))
        DrawArraysThroughLayer(mode, first, count);
    else
        (glDrawArrays)(mode, first, count);
}

GLint VaronelBuild2DMipmaps(GLenum target, GLint, GLsizei width, GLsizei height, GLenum format,
                            GLenum type, const void* data) {
    if (!OutsideList("gluBuild2DMipmaps")) return GLU_INVALID_OPERATION;
    if (format != GL_RGB || type != GL_UNSIGNED_BYTE) {
        Unsupported("gluBuild2DMipmaps of pixels other than GL_RGB, GL_UNSIGNED_BYTE");
        return GLU_INVALID_ENUM;
    }
    if (width <= 0 || height <= 0 || !data) return GLU_INVALID_VALUE;
    GLint largest = 2048;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    const std::vector<glshim::MipmapLevel> levels =
        glshim::MipmapChain(static_cast<const std::uint8_t*>(data), width, height, largest);
    (glPixelStorei)(GL_UNPACK_ALIGNMENT, 1);
    for (std::size_t index = 0; index < levels.size(); ++index) {
        const glshim::MipmapLevel& level = levels[index];
        (glTexImage2D)(target, static_cast<GLint>(index), GL_RGB, level.width, level.height, 0,
                       GL_RGB, GL_UNSIGNED_BYTE, level.rgb.data());
    }
    return 0;
}

void VaronelTexParameteri(GLenum target, GLenum name, GLint value) {
    if (!OutsideList("glTexParameteri")) return;
    if ((name == GL_TEXTURE_WRAP_S || name == GL_TEXTURE_WRAP_T) && value == GL_CLAMP)
        value = GL_CLAMP_TO_EDGE;
    (glTexParameteri)(target, name, value);
}

void VaronelTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                       GLsizei height, GLint border, GLenum format, GLenum type,
                       const void* pixels) {
    if (!OutsideList("glTexImage2D")) return;
    if (internalFormat == 3 || internalFormat == GL_RGB8) internalFormat = GL_RGB;
    (glTexImage2D)(target, level, internalFormat, width, height, border, format, type, pixels);
}

void VaronelHint(GLenum target, GLenum mode) {
    if (target == GL_PERSPECTIVE_CORRECTION_HINT) return;  // WebGL interpolates correctly
    (glHint)(target, mode);
}

// WebGL always interpolates colours, as GL_SMOOTH does.
void VaronelShadeModel(GLenum mode) {
    if (mode != GL_SMOOTH) Unsupported("glShadeModel(GL_FLAT)");
}

// WebGL fills every polygon; the layer outlines them itself (Execute) while the mode is
// GL_LINE. The mode is one for both faces.
void VaronelPolygonMode(GLenum face, GLenum mode) {
    if (!OutsideList("glPolygonMode")) return;
    if (face != GL_FRONT_AND_BACK) {
        Unsupported("glPolygonMode of one face");
        return;
    }
    if (mode != GL_FILL && mode != GL_LINE) {
        Unsupported("glPolygonMode other than GL_FILL and GL_LINE");
        return;
    }
    lineMode = mode == GL_LINE;
}

void VaronelPushAttrib(GLbitfield mask) {
    if (!OutsideList("glPushAttrib")) return;
    if (mask != GL_POLYGON_BIT) Unsupported("glPushAttrib of bits other than GL_POLYGON_BIT");
    PolygonState state{(glIsEnabled)(GL_CULL_FACE), GL_BACK, GL_CCW, lineMode};
    glGetIntegerv(GL_CULL_FACE_MODE, &state.cullFace);
    glGetIntegerv(GL_FRONT_FACE, &state.frontFace);
    polygonStack.push_back(state);
}

void VaronelPopAttrib() {
    if (!OutsideList("glPopAttrib") || polygonStack.empty()) return;
    const PolygonState state = polygonStack.back();
    polygonStack.pop_back();
    if (state.cull)
        (glEnable)(GL_CULL_FACE);
    else
        (glDisable)(GL_CULL_FACE);
    glCullFace(static_cast<GLenum>(state.cullFace));
    glFrontFace(static_cast<GLenum>(state.frontFace));
    lineMode = state.lineMode;
}

void VaronelLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centreX,
                    GLdouble centreY, GLdouble centreZ, GLdouble upX, GLdouble upY,
                    GLdouble upZ) {
    double f[3] = {centreX - eyeX, centreY - eyeY, centreZ - eyeZ};
    auto normalize = [](double* v) {
        const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (length > 0)
            for (int i = 0; i < 3; ++i) v[i] /= length;
    };
    normalize(f);
    double up[3] = {upX, upY, upZ};
    double side[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2],
                      f[0] * up[1] - f[1] * up[0]};
    normalize(side);
    const double u[3] = {side[1] * f[2] - side[2] * f[1], side[2] * f[0] - side[0] * f[2],
                         side[0] * f[1] - side[1] * f[0]};
    // Column-major: the rows of the rotation are side, up and -forward.
    const GLfloat m[16] = {static_cast<GLfloat>(side[0]), static_cast<GLfloat>(u[0]),
                           static_cast<GLfloat>(-f[0]),   0,
                           static_cast<GLfloat>(side[1]), static_cast<GLfloat>(u[1]),
                           static_cast<GLfloat>(-f[1]),   0,
                           static_cast<GLfloat>(side[2]), static_cast<GLfloat>(u[2]),
                           static_cast<GLfloat>(-f[2]),   0,
                           0,                             0,
                           0,                             1};
    glMultMatrixf(m);
    (glTranslatef)(static_cast<GLfloat>(-eyeX), static_cast<GLfloat>(-eyeY),
                   static_cast<GLfloat>(-eyeZ));
}

void VaronelPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    const double f = 1 / std::tan(fovy * 3.14159265358979323846 / 360);
    const double depth = zNear - zFar;
    const GLfloat m[16] = {static_cast<GLfloat>(f / aspect), 0, 0, 0,
                           0, static_cast<GLfloat>(f), 0, 0,
                           0, 0, static_cast<GLfloat>((zFar + zNear) / depth), -1,
                           0, 0, static_cast<GLfloat>(2 * zFar * zNear / depth), 0};
    glMultMatrixf(m);
}

void VaronelEnable(GLenum cap) { SetCapability(cap, true); }
void VaronelDisable(GLenum cap) { SetCapability(cap, false); }

GLboolean VaronelIsEnabled(GLenum cap) {
    if (cap == GL_LIGHTING) return lightingOn ? GL_TRUE : GL_FALSE;
    if (IsLight(cap)) return lighting.lights[cap - GL_LIGHT0].on ? GL_TRUE : GL_FALSE;
    if (cap == GL_NORMALIZE) return lighting.normalize ? GL_TRUE : GL_FALSE;
    if (cap == GL_TEXTURE_2D) return texture2D ? GL_TRUE : GL_FALSE;
    return (glIsEnabled)(cap);
}

void VaronelGetBooleanv(GLenum name, GLboolean* value) {
    if (name == GL_TEXTURE_2D || name == GL_LIGHTING || name == GL_NORMALIZE || IsLight(name)) {
        *value = VaronelIsEnabled(name);
        return;
    }
    (glGetBooleanv)(name, value);
}

void VaronelLightfv(GLenum light, GLenum name, const GLfloat* values) {
    if (!OutsideList("glLightfv")) return;
    GLfloat m[16];
    if (name == GL_POSITION) ReadModelview(m);
    if (const char* left = glshim::SetLight(lighting, light, name, values, m)) Unsupported(left);
}

void VaronelLightf(GLenum light, GLenum name, GLfloat value) {
    const GLfloat values[4] = {value, 0, 0, 0};
    VaronelLightfv(light, name, values);
}

void VaronelLightModelfv(GLenum name, const GLfloat* values) {
    if (!OutsideList("glLightModelfv")) return;
    if (const char* left = glshim::SetLightModel(lighting, name, values)) Unsupported(left);
}

void VaronelLightModelf(GLenum name, GLfloat value) {
    const GLfloat values[4] = {value, 0, 0, 0};
    VaronelLightModelfv(name, values);
}

void VaronelLightModeli(GLenum name, GLint value) {
    VaronelLightModelf(name, static_cast<GLfloat>(value));
}

void VaronelMaterialfv(GLenum face, GLenum name, const GLfloat* values) {
    if (!OutsideList("glMaterialfv")) return;
    if (const char* left = glshim::SetMaterial(lighting, face, name, values)) Unsupported(left);
}

void VaronelMaterialf(GLenum face, GLenum name, GLfloat value) {
    const GLfloat values[4] = {value, 0, 0, 0};
    VaronelMaterialfv(face, name, values);
}

void VaronelReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                       GLenum type, void* pixels) {
    if (format != GL_RGB || type != GL_UNSIGNED_BYTE || width <= 0 || height <= 0) {
        (glReadPixels)(x, y, width, height, format, type, pixels);
        return;
    }
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    if (alignment < 1) alignment = 1;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    (glPixelStorei)(GL_PACK_ALIGNMENT, 4);
    (glReadPixels)(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    (glPixelStorei)(GL_PACK_ALIGNMENT, alignment);
    const std::size_t stride =
        (static_cast<std::size_t>(width) * 3 + alignment - 1) / alignment * alignment;
    auto* out = static_cast<std::uint8_t*>(pixels);
    for (GLsizei row = 0; row < height; ++row)
        for (GLsizei col = 0; col < width; ++col)
            std::memcpy(out + row * stride + col * 3,
                        &rgba[(static_cast<std::size_t>(row) * width + col) * 4], 3);
}
