// The browser build's replacements for what the GL emulation lacks (GlShim.h). The
// emulation's own functions are reached as (name)(...), which the macros leave alone.
#include "platform/web/GlShim.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif
#ifndef GL_RGB8
#define GL_RGB8 0x8051
#endif

namespace {

// --- Display lists, for what the font records -----------------------------------------------

struct ListCall {
    enum Kind { Begin, End, TexCoord, Vertex, Translate } kind;
    GLenum mode = 0;
    GLfloat a = 0, b = 0, c = 0;
};

std::map<GLuint, std::vector<ListCall>> lists;
GLuint nextList = 1;
GLuint recording = 0;  // the list being recorded, 0 for none
GLuint listBase = 0;

void Replay(const std::vector<ListCall>& calls);

bool Record(const ListCall& call) {
    if (recording == 0) return false;
    lists[recording].push_back(call);
    return true;
}

// --- Mipmaps ----------------------------------------------------------------------------------

// The power of two nearest to n (ties upwards), at least 1.
GLsizei NearestPowerOfTwo(GLsizei n) {
    GLsizei lower = 1;
    while (lower * 2 <= n) lower *= 2;
    const GLsizei upper = lower * 2;
    return n - lower < upper - n ? lower : upper;
}

// Bilinear resampling of a 3-byte-per-pixel picture (rows of width * 3 bytes, no padding).
std::vector<std::uint8_t> Resample(const std::uint8_t* src, GLsizei w, GLsizei h, GLsizei W,
                                   GLsizei H) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(W) * H * 3);
    for (GLsizei y = 0; y < H; ++y) {
        const float fy = std::clamp((y + 0.5f) * h / H - 0.5f, 0.0f, static_cast<float>(h - 1));
        const GLsizei y0 = static_cast<GLsizei>(fy), y1 = std::min(y0 + 1, h - 1);
        const float ty = fy - y0;
        for (GLsizei x = 0; x < W; ++x) {
            const float fx =
                std::clamp((x + 0.5f) * w / W - 0.5f, 0.0f, static_cast<float>(w - 1));
            const GLsizei x0 = static_cast<GLsizei>(fx), x1 = std::min(x0 + 1, w - 1);
            const float tx = fx - x0;
            for (int c = 0; c < 3; ++c) {
                auto at = [&](GLsizei px, GLsizei py) {
                    return static_cast<float>(src[(static_cast<std::size_t>(py) * w + px) * 3 + c]);
                };
                const float top = at(x0, y0) * (1 - tx) + at(x1, y0) * tx;
                const float bottom = at(x0, y1) * (1 - tx) + at(x1, y1) * tx;
                out[(static_cast<std::size_t>(y) * W + x) * 3 + c] =
                    static_cast<std::uint8_t>(top * (1 - ty) + bottom * ty + 0.5f);
            }
        }
    }
    return out;
}

// --- Attributes -------------------------------------------------------------------------------

std::vector<GLboolean> cullStack;

// --- Lighting -----------------------------------------------------------------------------------

constexpr int LightCount = 8;

struct Rgba {
    GLfloat r = 0, g = 0, b = 0, a = 1;
};

Rgba FromArray(const GLfloat* v) { return {v[0], v[1], v[2], v[3]}; }

struct Light {
    bool on = false;
    Rgba ambient, diffuse, specular;
    GLfloat position[4] = {0, 0, 1, 0};  // in eye coordinates, as OpenGL keeps it
};

struct Material {
    Rgba ambient{0.2f, 0.2f, 0.2f, 1}, diffuse{0.8f, 0.8f, 0.8f, 1}, specular, emission;
    GLfloat shininess = 0;
};

struct Lighting {
    bool on = false;
    Light lights[LightCount];
    Rgba modelAmbient{0.2f, 0.2f, 0.2f, 1};
    Material front;
    // The modelview matrix and its normal matrix, taken at glBegin: they cannot change
    // before glEnd.
    GLfloat modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    GLfloat normalMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    Lighting() {
        lights[0].diffuse = {1, 1, 1, 1};
        lights[0].specular = {1, 1, 1, 1};
    }
};

Lighting lighting;

// --- Immediate mode -------------------------------------------------------------------------------
// The emulation packs each attribute call of a glBegin/glEnd block into one stream, in the
// order of the calls, and reads the stream as vertices laid out like the first one: every
// vertex has to send the same attributes in the same order. So the shim keeps the current
// colour, texture coordinate and normal itself and sends, with every vertex, its colour (lit
// or current), its texture coordinate and its position. Normals never reach the emulation:
// the lighting above is the only thing that uses them.

Rgba currentColor{1, 1, 1, 1};
GLfloat currentTexCoord[2] = {0, 0};
GLfloat currentNormal[3] = {0, 0, 1};
bool insideBegin = false;

// GL_QUADS go to the emulation as triangles, each quad split along its 1-3 diagonal, as Mesa
// splits it: where the colour differs between the corners (lighting), the split decides the
// colour inside the quad, and the desktop program is drawn by Mesa.
struct SentVertex {
    Rgba colour;
    GLfloat s, t, x, y, z;
};
bool splittingQuads = false;
SentVertex quad[4];
int quadVertices = 0;

// The emulation keeps a vertex colour as bytes, truncating c * 255; the colour sent here makes
// that the nearest byte instead.
GLfloat NearestByte(GLfloat c) { return (std::round(std::clamp(c, 0.0f, 1.0f) * 255) + 0.5f) / 255; }

void Send(const SentVertex& v) {
    (glColor4f)(NearestByte(v.colour.r), NearestByte(v.colour.g), NearestByte(v.colour.b),
                NearestByte(v.colour.a));
    (glTexCoord2f)(v.s, v.t);
    (glVertex3f)(v.x, v.y, v.z);
}
bool texture2D = false;  // GL_TEXTURE_2D, of texture unit 0, the only one the program uses

void ReadModelview(GLfloat* m) { glGetFloatv(GL_MODELVIEW_MATRIX, m); }

// The inverse transpose of the upper 3 x 3 of a column-major 4 x 4 matrix, row-major; the
// identity for a singular one.
void NormalMatrix(const GLfloat* m, GLfloat* out) {
    const double a = m[0], b = m[4], c = m[8];  // first row
    const double d = m[1], e = m[5], f = m[9];
    const double g = m[2], h = m[6], i = m[10];
    const double A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const double det = a * A + b * B + c * C;
    if (det == 0) {
        const GLfloat identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::memcpy(out, identity, sizeof identity);
        return;
    }
    // (M^-1)^T is the cofactor matrix over the determinant.
    const double cof[9] = {A, B, C,
                           -(b * i - c * h), a * i - c * g, -(a * h - b * g),
                           b * f - c * e, -(a * f - c * d), a * e - b * d};
    for (int k = 0; k < 9; ++k) out[k] = static_cast<GLfloat>(cof[k] / det);
}

void Normalize3(GLfloat* v) {
    const GLfloat length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > 0)
        for (int k = 0; k < 3; ++k) v[k] /= length;
}

GLfloat Clamp01(GLfloat x) { return std::clamp(x, 0.0f, 1.0f); }

// The colour OpenGL 1.1 gives a vertex: emission, the scene's ambient and, for each light on,
// ambient, diffuse and specular, with a viewer at infinity, one-sided, no attenuation or spot
// (the defaults, which the program keeps), normals as sent (no GL_NORMALIZE).
Rgba LitColour(const GLfloat* object, const GLfloat* normal) {
    const GLfloat* m = lighting.modelview;
    GLfloat eye[3];
    for (int r = 0; r < 3; ++r)
        eye[r] = m[r] * object[0] + m[4 + r] * object[1] + m[8 + r] * object[2] + m[12 + r];
    const GLfloat eyeW = m[3] * object[0] + m[7] * object[1] + m[11] * object[2] + m[15];
    if (eyeW != 0 && eyeW != 1)
        for (GLfloat& v : eye) v /= eyeW;
    const GLfloat* nm = lighting.normalMatrix;
    GLfloat n[3];
    for (int r = 0; r < 3; ++r)
        n[r] = nm[3 * r] * normal[0] + nm[3 * r + 1] * normal[1] + nm[3 * r + 2] * normal[2];

    const Material& mat = lighting.front;
    GLfloat sum[3] = {mat.emission.r + lighting.modelAmbient.r * mat.ambient.r,
                      mat.emission.g + lighting.modelAmbient.g * mat.ambient.g,
                      mat.emission.b + lighting.modelAmbient.b * mat.ambient.b};
    for (const Light& light : lighting.lights) {
        if (!light.on) continue;
        GLfloat d[3];
        if (light.position[3] != 0) {
            for (int k = 0; k < 3; ++k) d[k] = light.position[k] / light.position[3] - eye[k];
        } else {
            for (int k = 0; k < 3; ++k) d[k] = light.position[k];
        }
        Normalize3(d);
        const GLfloat diffuse = std::max(n[0] * d[0] + n[1] * d[1] + n[2] * d[2], 0.0f);
        GLfloat specular = 0;
        if (diffuse > 0) {
            GLfloat h[3] = {d[0], d[1], d[2] + 1};
            Normalize3(h);
            const GLfloat nh = std::max(n[0] * h[0] + n[1] * h[1] + n[2] * h[2], 0.0f);
            specular = mat.shininess == 0 ? 1 : std::pow(nh, mat.shininess);
        }
        sum[0] += light.ambient.r * mat.ambient.r + diffuse * light.diffuse.r * mat.diffuse.r +
                  specular * light.specular.r * mat.specular.r;
        sum[1] += light.ambient.g * mat.ambient.g + diffuse * light.diffuse.g * mat.diffuse.g +
                  specular * light.specular.g * mat.specular.g;
        sum[2] += light.ambient.b * mat.ambient.b + diffuse * light.diffuse.b * mat.diffuse.b +
                  specular * light.specular.b * mat.specular.b;
    }
    return {Clamp01(sum[0]), Clamp01(sum[1]), Clamp01(sum[2]), Clamp01(mat.diffuse.a)};
}

void SendVertex(const GLfloat* v) {
    const SentVertex sent{lighting.on ? LitColour(v, currentNormal) : currentColor,
                          currentTexCoord[0], currentTexCoord[1], v[0], v[1], v[2]};
    if (!splittingQuads) {
        Send(sent);
        return;
    }
    quad[quadVertices++] = sent;
    if (quadVertices < 4) return;
    for (int corner : {0, 1, 3, 1, 2, 3}) Send(quad[corner]);
    quadVertices = 0;
}

void SendVertex(GLfloat x, GLfloat y, GLfloat z) {
    const GLfloat v[3] = {x, y, z};
    SendVertex(v);
}

}  // namespace

GLuint VaronelGenLists(GLsizei range) {
    if (range <= 0) return 0;
    const GLuint first = nextList;
    nextList += static_cast<GLuint>(range);
    return first;
}

void VaronelNewList(GLuint list, GLenum) {
    recording = list;
    lists[list].clear();
}

void VaronelEndList() { recording = 0; }

void VaronelCallLists(GLsizei n, GLenum type, const GLvoid* names) {
    for (GLsizei i = 0; i < n; ++i) {
        GLint offset = 0;
        if (type == GL_BYTE)
            offset = static_cast<const GLbyte*>(names)[i];
        else if (type == GL_UNSIGNED_BYTE)
            offset = static_cast<const GLubyte*>(names)[i];
        else
            return;
        const auto found = lists.find(static_cast<GLuint>(static_cast<GLint>(listBase) + offset));
        if (found != lists.end()) Replay(found->second);
    }
}

void VaronelListBase(GLuint base) { listBase = base; }

void VaronelDeleteLists(GLuint list, GLsizei range) {
    for (GLsizei i = 0; i < range; ++i) lists.erase(list + static_cast<GLuint>(i));
}

void VaronelBegin(GLenum mode) {
    if (Record({ListCall::Begin, mode})) return;
    if (lighting.on) {
        ReadModelview(lighting.modelview);
        NormalMatrix(lighting.modelview, lighting.normalMatrix);
    }
    insideBegin = true;
    splittingQuads = mode == GL_QUADS;
    quadVertices = 0;
    (glBegin)(splittingQuads ? GL_TRIANGLES : mode);
}

void VaronelEnd() {
    if (Record({ListCall::End})) return;
    insideBegin = false;
    splittingQuads = false;  // an unfinished quad is left out, as OpenGL leaves it
    (glEnd)();
}

void VaronelTexCoord2f(GLfloat s, GLfloat t) {
    if (Record({ListCall::TexCoord, 0, s, t})) return;
    currentTexCoord[0] = s;
    currentTexCoord[1] = t;
}

void VaronelVertex2i(GLint x, GLint y) {
    if (Record({ListCall::Vertex, 0, static_cast<GLfloat>(x), static_cast<GLfloat>(y)})) return;
    SendVertex(static_cast<GLfloat>(x), static_cast<GLfloat>(y), 0);
}

void VaronelVertex2f(GLfloat x, GLfloat y) { SendVertex(x, y, 0); }

void VaronelTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    if (!Record({ListCall::Translate, 0, x, y, z})) (glTranslatef)(x, y, z);
}

namespace {

void Replay(const std::vector<ListCall>& calls) {
    for (const ListCall& call : calls) {
        switch (call.kind) {
        case ListCall::Begin: VaronelBegin(call.mode); break;
        case ListCall::End: VaronelEnd(); break;
        case ListCall::TexCoord: VaronelTexCoord2f(call.a, call.b); break;
        case ListCall::Vertex: SendVertex(call.a, call.b, 0); break;
        case ListCall::Translate: (glTranslatef)(call.a, call.b, call.c); break;
        }
    }
}

}  // namespace

GLint VaronelBuild2DMipmaps(GLenum target, GLint, GLsizei width, GLsizei height, GLenum format,
                            GLenum type, const void* data) {
    if (format != GL_RGB || type != GL_UNSIGNED_BYTE || width <= 0 || height <= 0 || !data)
        return GLU_INVALID_ENUM;
    GLint largest = 2048;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    GLsizei w = std::min<GLsizei>(NearestPowerOfTwo(width), largest);
    GLsizei h = std::min<GLsizei>(NearestPowerOfTwo(height), largest);
    std::vector<std::uint8_t> level =
        Resample(static_cast<const std::uint8_t*>(data), width, height, w, h);
    (glPixelStorei)(GL_UNPACK_ALIGNMENT, 1);
    for (GLint index = 0;; ++index) {
        (glTexImage2D)(target, index, GL_RGB, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, level.data());
        if (w == 1 && h == 1) break;
        const GLsizei nw = std::max<GLsizei>(w / 2, 1), nh = std::max<GLsizei>(h / 2, 1);
        std::vector<std::uint8_t> next(static_cast<std::size_t>(nw) * nh * 3);
        for (GLsizei y = 0; y < nh; ++y)
            for (GLsizei x = 0; x < nw; ++x)
                for (int c = 0; c < 3; ++c) {
                    int sum = 0, count = 0;
                    for (GLsizei dy = 0; dy < 2; ++dy)
                        for (GLsizei dx = 0; dx < 2; ++dx) {
                            const GLsizei sx = std::min(2 * x + dx, w - 1);
                            const GLsizei sy = std::min(2 * y + dy, h - 1);
                            sum += level[(static_cast<std::size_t>(sy) * w + sx) * 3 + c];
                            ++count;
                        }
                    next[(static_cast<std::size_t>(y) * nw + x) * 3 + c] =
                        static_cast<std::uint8_t>((sum + count / 2) / count);
                }
        level.swap(next);
        w = nw;
        h = nh;
    }
    return 0;
}

void VaronelTexParameteri(GLenum target, GLenum name, GLint value) {
    if ((name == GL_TEXTURE_WRAP_S || name == GL_TEXTURE_WRAP_T) && value == GL_CLAMP)
        value = GL_CLAMP_TO_EDGE;
    (glTexParameteri)(target, name, value);
}

void VaronelTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                       GLsizei height, GLint border, GLenum format, GLenum type,
                       const void* pixels) {
    if (internalFormat == 3 || internalFormat == GL_RGB8) internalFormat = GL_RGB;
    (glTexImage2D)(target, level, internalFormat, width, height, border, format, type, pixels);
}

void VaronelHint(GLenum target, GLenum mode) {
    if (target == GL_PERSPECTIVE_CORRECTION_HINT) return;  // WebGL interpolates correctly
    (glHint)(target, mode);
}

void VaronelShadeModel(GLenum) {}

// Only the polygon bit is used: face culling is what WebGL has of it.
void VaronelPushAttrib(GLbitfield) { cullStack.push_back(glIsEnabled(GL_CULL_FACE)); }

void VaronelPopAttrib() {
    if (cullStack.empty()) return;
    if (cullStack.back())
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    cullStack.pop_back();
}

void VaronelRectf(GLfloat x0, GLfloat y0, GLfloat x1, GLfloat y1) {
    VaronelBegin(GL_QUADS);
    SendVertex(x0, y0, 0);
    SendVertex(x1, y0, 0);
    SendVertex(x1, y1, 0);
    SendVertex(x0, y1, 0);
    VaronelEnd();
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

void VaronelNormal3f(GLfloat x, GLfloat y, GLfloat z) {
    currentNormal[0] = x;
    currentNormal[1] = y;
    currentNormal[2] = z;
}

void VaronelNormal3fv(const GLfloat* n) { VaronelNormal3f(n[0], n[1], n[2]); }

void VaronelVertex3f(GLfloat x, GLfloat y, GLfloat z) { SendVertex(x, y, z); }

void VaronelVertex3fv(const GLfloat* v) { SendVertex(v); }

namespace {

// GL_LIGHTING and the lights stay with the shim; the emulation never lights anything.
void SetCapability(GLenum cap, bool on) {
    if (cap == GL_LIGHTING) {
        // The colour kept while lighting was on becomes the one vertex arrays see again.
        if (lighting.on && !on && !insideBegin)
            (glColor4f)(currentColor.r, currentColor.g, currentColor.b, currentColor.a);
        lighting.on = on;
        return;
    }
    if (cap >= GL_LIGHT0 && cap < GL_LIGHT0 + LightCount) {
        lighting.lights[cap - GL_LIGHT0].on = on;
        return;
    }
    if (cap == GL_TEXTURE_2D) texture2D = on;
    if (on)
        (glEnable)(cap);
    else
        (glDisable)(cap);
}

}  // namespace

void VaronelEnable(GLenum cap) { SetCapability(cap, true); }
void VaronelDisable(GLenum cap) { SetCapability(cap, false); }

GLboolean VaronelIsEnabled(GLenum cap) {
    if (cap == GL_LIGHTING) return lighting.on ? GL_TRUE : GL_FALSE;
    if (cap >= GL_LIGHT0 && cap < GL_LIGHT0 + LightCount)
        return lighting.lights[cap - GL_LIGHT0].on ? GL_TRUE : GL_FALSE;
    if (cap == GL_TEXTURE_2D) return texture2D ? GL_TRUE : GL_FALSE;
    return (glIsEnabled)(cap);
}

void VaronelGetBooleanv(GLenum name, GLboolean* value) {
    if (name == GL_TEXTURE_2D || name == GL_LIGHTING ||
        (name >= GL_LIGHT0 && name < GL_LIGHT0 + LightCount)) {
        *value = VaronelIsEnabled(name);
        return;
    }
    (glGetBooleanv)(name, value);
}

void VaronelLightfv(GLenum light, GLenum name, const GLfloat* values) {
    if (light < GL_LIGHT0 || light >= GL_LIGHT0 + LightCount) return;
    Light& l = lighting.lights[light - GL_LIGHT0];
    switch (name) {
    case GL_AMBIENT: l.ambient = FromArray(values); break;
    case GL_DIFFUSE: l.diffuse = FromArray(values); break;
    case GL_SPECULAR: l.specular = FromArray(values); break;
    case GL_POSITION: {
        GLfloat m[16];
        ReadModelview(m);
        for (int r = 0; r < 4; ++r)
            l.position[r] = m[r] * values[0] + m[4 + r] * values[1] + m[8 + r] * values[2] +
                            m[12 + r] * values[3];
        break;
    }
    default: break;  // attenuation and spot stay at their defaults
    }
}

void VaronelLightModelfv(GLenum name, const GLfloat* values) {
    if (name == GL_LIGHT_MODEL_AMBIENT) lighting.modelAmbient = FromArray(values);
}

// Only the front material counts: the model is one-sided.
void VaronelMaterialfv(GLenum face, GLenum name, const GLfloat* values) {
    if (face != GL_FRONT && face != GL_FRONT_AND_BACK) return;
    Material& m = lighting.front;
    switch (name) {
    case GL_AMBIENT: m.ambient = FromArray(values); break;
    case GL_DIFFUSE: m.diffuse = FromArray(values); break;
    case GL_AMBIENT_AND_DIFFUSE: m.ambient = m.diffuse = FromArray(values); break;
    case GL_SPECULAR: m.specular = FromArray(values); break;
    case GL_EMISSION: m.emission = FromArray(values); break;
    case GL_SHININESS: m.shininess = values[0]; break;
    default: break;
    }
}

void VaronelMaterialf(GLenum face, GLenum name, GLfloat value) {
    VaronelMaterialfv(face, name, &value);
}

// Between glBegin and glEnd the colour goes with the next vertex. Outside, it is also the
// colour of vertex arrays, which the program draws only unlit; while lighting is on it is
// kept until lighting goes off.
void VaronelColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    currentColor = {r, g, b, a};
    if (!insideBegin && !lighting.on) (glColor4f)(r, g, b, a);
}

void VaronelColor3f(GLfloat r, GLfloat g, GLfloat b) { VaronelColor4f(r, g, b, 1); }

void VaronelColor4fv(const GLfloat* c) { VaronelColor4f(c[0], c[1], c[2], c[3]); }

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
