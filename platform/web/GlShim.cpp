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

void Replay(const std::vector<ListCall>& calls) {
    for (const ListCall& call : calls) {
        switch (call.kind) {
        case ListCall::Begin: (glBegin)(call.mode); break;
        case ListCall::End: (glEnd)(); break;
        case ListCall::TexCoord: (glTexCoord2f)(call.a, call.b); break;
        case ListCall::Vertex: (glVertex2i)(static_cast<GLint>(call.a), static_cast<GLint>(call.b)); break;
        case ListCall::Translate: (glTranslatef)(call.a, call.b, call.c); break;
        }
    }
}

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

GLfloat currentNormal[3] = {0, 0, 1};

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
    if (!Record({ListCall::Begin, mode})) (glBegin)(mode);
}
void VaronelEnd() {
    if (!Record({ListCall::End})) (glEnd)();
}
void VaronelTexCoord2f(GLfloat s, GLfloat t) {
    if (!Record({ListCall::TexCoord, 0, s, t})) (glTexCoord2f)(s, t);
}
void VaronelVertex2i(GLint x, GLint y) {
    if (!Record({ListCall::Vertex, 0, static_cast<GLfloat>(x), static_cast<GLfloat>(y)}))
        (glVertex2i)(x, y);
}
void VaronelTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    if (!Record({ListCall::Translate, 0, x, y, z})) (glTranslatef)(x, y, z);
}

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

// The emulation has no glMaterialf and no single call for ambient and diffuse together.
void VaronelMaterialf(GLenum face, GLenum name, GLfloat value) {
    (glMaterialfv)(face, name, &value);
}

void VaronelMaterialfv(GLenum face, GLenum name, const GLfloat* values) {
    if (name == GL_AMBIENT_AND_DIFFUSE) {
        (glMaterialfv)(face, GL_AMBIENT, values);
        (glMaterialfv)(face, GL_DIFFUSE, values);
        return;
    }
    (glMaterialfv)(face, name, values);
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
    (glBegin)(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    (glEnd)();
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
    (glNormal3f)(x, y, z);
}

void VaronelVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    (glNormal3f)(currentNormal[0], currentNormal[1], currentNormal[2]);
    (glVertex3f)(x, y, z);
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
