// The browser build's replacements for what the GL emulation lacks (GlShim.h states what they
// cover). The state machine is the Layer (ShimLayer.h), over a sink that talks to the
// emulation (ShimContextSink.h); the arithmetic of the calls the layer only passes on is in
// ShimMipmaps. None of them needs this file: the desktop tests run them all. What is left here
// is the one Layer of the page's one context, the calls that reach it, and the texture, hint,
// matrix and read-back calls, mended on their way to the emulation, whose own functions are
// reached as (name)(...), which the macros leave alone.
#include "platform/web/GlShim.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/web/ShimContextSink.h"
#include "platform/web/ShimLayer.h"
#include "platform/web/ShimMipmaps.h"
#include "platform/web/WebGlDirect.h"

#ifndef GL_CLAMP_TO_EDGE
// This name came with OpenGL 1.2, so a 1.1 header may lack it; VaronelTexParameteri needs it.
#define GL_CLAMP_TO_EDGE 0x812F
#endif
#ifndef GL_RGB8
#define GL_RGB8 0x8051
#endif

namespace {

// The emulation as the layer's sink, the context given back to it (from a direct WebGL pass,
// WebGlDirect.h) before each of its draws.
class EmulationSink final : public glshim::Sink {
public:
    // This and DrawArrays are where the class hands the context back; a further sink call that
    // draws would need the same closing line first.
    void Draw(unsigned mode, const std::vector<glshim::SentVertex>& vertices) override {
        varonel_webgl_close();
        context_.Draw(mode, vertices);
    }
    void DrawArrays(unsigned mode, int first, int count) override {
        varonel_webgl_close();
        context_.DrawArrays(mode, first, count);
    }
    void Colour(const glshim::Rgba& colour) override { context_.Colour(colour); }
    void Translate(float x, float y, float z) override { context_.Translate(x, y, z); }
    void Capability(unsigned cap, bool on) override { context_.Capability(cap, on); }
    void ClientState(unsigned array, bool on) override { context_.ClientState(array, on); }
    void Pointer(unsigned array, int size, unsigned type, int stride,
                 const void* pointer) override {
        context_.Pointer(array, size, type, stride, pointer);
    }
    glshim::CullState Cull() override { return context_.Cull(); }
    void SetCull(const glshim::CullState& state) override { context_.SetCull(state); }
    void Modelview(float matrix[16]) override { context_.Modelview(matrix); }
    void Projection(float matrix[16]) override { context_.Projection(matrix); }
    void LeftOut(const std::string& what) override { context_.LeftOut(what); }

private:
    glshim::ContextSink context_{true};
};

// The layer is built from this object, and objects in one file are constructed in the order they
// are declared, so the sink has to stay above the layer.
EmulationSink emulation;
glshim::Layer layer(emulation);

}  // namespace

GLuint VaronelGenLists(GLsizei range) { return layer.GenLists(range); }
void VaronelNewList(GLuint list, GLenum mode) { layer.NewList(list, mode); }
void VaronelEndList() { layer.EndList(); }
void VaronelCallLists(GLsizei n, GLenum type, const GLvoid* names) {
    layer.CallLists(n, type, names);
}
void VaronelCallList(GLuint list) { layer.CallList(list); }
void VaronelListBase(GLuint base) { layer.ListBase(base); }
void VaronelDeleteLists(GLuint list, GLsizei range) { layer.DeleteLists(list, range); }
GLboolean VaronelIsList(GLuint list) { return layer.IsList(list) ? GL_TRUE : GL_FALSE; }

void VaronelBegin(GLenum mode) { layer.Begin(mode); }
void VaronelEnd() { layer.End(); }

// The two-coordinate forms lie at z = 0, as OpenGL defines them, so the layer needs only one kind
// of vertex.
void VaronelVertex2i(GLint x, GLint y) {
    layer.Vertex(static_cast<GLfloat>(x), static_cast<GLfloat>(y), 0);
}
void VaronelVertex2f(GLfloat x, GLfloat y) { layer.Vertex(x, y, 0); }
void VaronelVertex2fv(const GLfloat* v) { layer.Vertex(v[0], v[1], 0); }
void VaronelVertex3f(GLfloat x, GLfloat y, GLfloat z) { layer.Vertex(x, y, z); }
void VaronelVertex3fv(const GLfloat* v) { layer.Vertex(v[0], v[1], v[2]); }

void VaronelNormal3f(GLfloat x, GLfloat y, GLfloat z) { layer.Normal(x, y, z); }
void VaronelNormal3fv(const GLfloat* n) { layer.Normal(n[0], n[1], n[2]); }

void VaronelTexCoord2f(GLfloat s, GLfloat t) { layer.TexCoord(s, t); }
void VaronelTexCoord2fv(const GLfloat* st) { layer.TexCoord(st[0], st[1]); }

// A colour given without alpha sets alpha to 1 instead of keeping the last one: after glColor4f
// with alpha 0.5, a glColor3f makes drawing opaque again.
void VaronelColor3f(GLfloat r, GLfloat g, GLfloat b) { layer.Colour(r, g, b, 1); }
void VaronelColor3fv(const GLfloat* c) { layer.Colour(c[0], c[1], c[2], 1); }
void VaronelColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { layer.Colour(r, g, b, a); }
void VaronelColor4fv(const GLfloat* c) { layer.Colour(c[0], c[1], c[2], c[3]); }
// Dividing by 255, not 256, makes the full byte exactly 1.0; 128 becomes about 0.502.
void VaronelColor3ub(GLubyte r, GLubyte g, GLubyte b) {
    layer.Colour(r / 255.0f, g / 255.0f, b / 255.0f, 1);
}
void VaronelColor4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a) {
    layer.Colour(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

void VaronelTranslatef(GLfloat x, GLfloat y, GLfloat z) { layer.Translate(x, y, z); }
void VaronelRectf(GLfloat x0, GLfloat y0, GLfloat x1, GLfloat y1) { layer.Rect(x0, y0, x1, y1); }

void VaronelEnable(GLenum cap) { layer.Enable(cap); }
void VaronelDisable(GLenum cap) { layer.Disable(cap); }

// The layer's return value says whether it answers for this capability at all, and the state
// itself comes back in the second argument. The parentheses in the fallback matter: without them
// the macro would turn the call into this same function, which would then call itself without end.
GLboolean VaronelIsEnabled(GLenum cap) {
    bool on = false;
    if (layer.IsEnabled(cap, on)) return on ? GL_TRUE : GL_FALSE;
    return (glIsEnabled)(cap);
}

void VaronelGetBooleanv(GLenum name, GLboolean* value) {
    bool on = false;
    if (layer.IsEnabled(name, on)) {
        *value = on ? GL_TRUE : GL_FALSE;
        return;
    }
    (glGetBooleanv)(name, value);
}

void VaronelLightfv(GLenum light, GLenum name, const GLfloat* values) {
    layer.Light(light, name, values);
}
// The single value is padded to four so that the layer can take scalar and vector parameters
// through one method without reading past the end: a cutoff of 45 goes in as {45, 0, 0, 0}.
void VaronelLightf(GLenum light, GLenum name, GLfloat value) {
    const GLfloat values[4] = {value, 0, 0, 0};
    layer.Light(light, name, values);
}
void VaronelLightModelfv(GLenum name, const GLfloat* values) { layer.LightModel(name, values); }
void VaronelLightModelf(GLenum name, GLfloat value) {
    const GLfloat values[4] = {value, 0, 0, 0};
    layer.LightModel(name, values);
}
// The integer form goes through the float one, so a flag of 1 reaches the layer as 1.0.
void VaronelLightModeli(GLenum name, GLint value) {
    VaronelLightModelf(name, static_cast<GLfloat>(value));
}
void VaronelMaterialfv(GLenum face, GLenum name, const GLfloat* values) {
    layer.Material(face, name, values);
}
void VaronelMaterialf(GLenum face, GLenum name, GLfloat value) {
    const GLfloat values[4] = {value, 0, 0, 0};
    layer.Material(face, name, values);
}

void VaronelPolygonMode(GLenum face, GLenum mode) { layer.PolygonMode(face, mode); }
void VaronelShadeModel(GLenum mode) { layer.ShadeModel(mode); }
void VaronelPushAttrib(GLbitfield mask) { layer.PushAttrib(mask); }
void VaronelPopAttrib() { layer.PopAttrib(); }

void VaronelEnableClientState(GLenum array) { layer.ClientState(array, true); }
void VaronelDisableClientState(GLenum array) { layer.ClientState(array, false); }
void VaronelVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    layer.VertexPointer(size, type, stride, pointer);
}
void VaronelNormalPointer(GLenum type, GLsizei stride, const GLvoid* pointer) {
    layer.NormalPointer(type, stride, pointer);
}
void VaronelTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    layer.TexCoordPointer(size, type, stride, pointer);
}
void VaronelDrawArrays(GLenum mode, GLint first, GLsizei count) {
    layer.DrawArrays(mode, first, count);
}

// Query returns how many floats it wrote, and 0 means the name is not the layer's, so the context
// is asked instead. An answer must fit in four floats; larger ones, such as a matrix of 16, go
// straight into the caller's array through the fallback.
void VaronelGetFloatv(GLenum name, GLfloat* values) {
    float answer[4];
    const int count = layer.Query(name, answer);
    if (count == 0) {
        (glGetFloatv)(name, values);
        return;
    }
    std::copy(answer, answer + count, values);
}

void VaronelGetIntegerv(GLenum name, GLint* values) {
    float answer[4];
    // The layer's answers are names and a colour, which OpenGL gives as integers by its own
    // rule; the program asks only the names so.
    const int count = name == GL_POLYGON_MODE ? layer.Query(name, answer) : 0;
    if (count == 0) {
        (glGetIntegerv)(name, values);
        return;
    }
    // The names pass through float without loss, since a float holds whole numbers exactly up to
    // 2^24 and GL_FILL, for example, is 6914.
    for (int i = 0; i < count; ++i) values[i] = static_cast<GLint>(answer[i]);
}

void VaronelRedirectBlocks(glshim::BlockTarget* target) { layer.RedirectBlocks(target); }

// --- Passed on, mended ---------------------------------------------------------------------------

GLint VaronelBuild2DMipmaps(GLenum target, GLint, GLsizei width, GLsizei height, GLenum format,
                            GLenum type, const void* data) {
    // The checks run before any texture call, so a refused request leaves the bound texture as it
    // was and the caller learns the reason from the GLU error code.
    if (!layer.OutsideList("gluBuild2DMipmaps")) return GLU_INVALID_OPERATION;
    // Only three-byte pixels get past here, because the chain below reads its source as RGB bytes.
    // The caller's internal format is not looked at: the levels are stored as GL_RGB.
    if (format != GL_RGB || type != GL_UNSIGNED_BYTE) {
        layer.LeftOut("gluBuild2DMipmaps of pixels other than GL_RGB, GL_UNSIGNED_BYTE");
        return GLU_INVALID_ENUM;
    }
    if (width <= 0 || height <= 0 || !data) return GLU_INVALID_VALUE;
    // The starting value stands in if the query writes nothing. The query goes through
    // VaronelGetIntegerv, which hands this name on to the context.
    GLint largest = 2048;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // The levels are uploaded with an unpack alignment of 1 because their rows have no padding: a
    // level 2 pixels wide has rows of 6 bytes, which the default alignment of 4 would take as 8,
    // skewing the rows after the first.
    const std::vector<glshim::MipmapLevel> levels =
        glshim::MipmapChain(static_cast<const std::uint8_t*>(data), width, height, largest);
    (glPixelStorei)(GL_UNPACK_ALIGNMENT, 1);
    // The position in the chain is the GL level number, so the largest image has to come first, as
    // level 0.
    for (std::size_t index = 0; index < levels.size(); ++index) {
        const glshim::MipmapLevel& level = levels[index];
        (glTexImage2D)(target, static_cast<GLint>(index), GL_RGB, level.width, level.height, 0,
                       GL_RGB, GL_UNSIGNED_BYTE, level.rgb.data());
    }
    return 0;
}

void VaronelTexParameteri(GLenum target, GLenum name, GLint value) {
    if (!layer.OutsideList("glTexParameteri")) return;
    // WebGL has no GL_CLAMP. The parameter name is tested as well, so that only wrap modes are
    // changed and other parameters keep their value.
    if ((name == GL_TEXTURE_WRAP_S || name == GL_TEXTURE_WRAP_T) && value == GL_CLAMP)
        value = GL_CLAMP_TO_EDGE;
    (glTexParameteri)(target, name, value);
}

void VaronelTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                       GLsizei height, GLint border, GLenum format, GLenum type,
                       const void* pixels) {
    if (!layer.OutsideList("glTexImage2D")) return;
    // WebGL 1 wants the internal format to equal the pixel format, so the old component count 3
    // and the sized GL_RGB8 both become GL_RGB; other formats pass unchanged.
    if (internalFormat == 3 || internalFormat == GL_RGB8) internalFormat = GL_RGB;
    (glTexImage2D)(target, level, internalFormat, width, height, border, format, type, pixels);
}

void VaronelHint(GLenum target, GLenum mode) {
    if (target == GL_PERSPECTIVE_CORRECTION_HINT) return;  // WebGL interpolates correctly
    (glHint)(target, mode);
}

// Builds the view from three perpendicular axes. With the eye at (0, 0, 5) looking at the origin
// and up (0, 1, 0), forward is (0, 0, -1), side (1, 0, 0) and up (0, 1, 0), so the rotation is the
// identity and the origin lands at z = -5. The eye and centre must differ, and up must not be
// parallel to the line between them, or the axes come out as zero.
void VaronelLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centreX,
                    GLdouble centreY, GLdouble centreZ, GLdouble upX, GLdouble upY,
                    GLdouble upZ) {
    double f[3] = {centreX - eyeX, centreY - eyeY, centreZ - eyeZ};
    auto normalize = [](double* v) {
        const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // A zero vector is left as it is, which avoids a division by zero.
        if (length > 0)
            for (int i = 0; i < 3; ++i) v[i] /= length;
    };
    normalize(f);
    double up[3] = {upX, upY, upZ};
    double side[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2],
                      f[0] * up[1] - f[1] * up[0]};
    normalize(side);
    // Up is worked out again so that it is at right angles to the view even when the caller's is
    // tilted. Side and forward are perpendicular unit vectors, so their product already has length
    // 1.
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
    // The rotation is multiplied on first and the translation second, so a vertex is moved by
    // minus the eye before it is turned; swapping the two would turn the world about its own
    // origin.
    glMultMatrixf(m);
    (glTranslatef)(static_cast<GLfloat>(-eyeX), static_cast<GLfloat>(-eyeY),
                   static_cast<GLfloat>(-eyeZ));
}

void VaronelPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    // The angle is in degrees, and dividing by 360 instead of 180 halves it on the way to radians:
    // 90 degrees gives tan(45°) = 1, so f = 1.
    const double f = 1 / std::tan(fovy * 3.14159265358979323846 / 360);
    // Negative when zFar is beyond zNear, and the two must differ. With 1 and 3 it is -2, which
    // makes the depth terms -2 and -3: z = -1 maps to -1/1 = -1 and z = -3 to 3/3 = 1, the ends of
    // the clip range.
    const double depth = zNear - zFar;
    const GLfloat m[16] = {static_cast<GLfloat>(f / aspect), 0, 0, 0,
                           0, static_cast<GLfloat>(f), 0, 0,
                           0, 0, static_cast<GLfloat>((zFar + zNear) / depth), -1,
                           0, 0, static_cast<GLfloat>(2 * zFar * zNear / depth), 0};
    glMultMatrixf(m);
}

void VaronelReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                       GLenum type, void* pixels) {
    // Other formats and empty sizes go on unchanged, so the context applies its own rules and
    // reports its own errors.
    if (format != GL_RGB || type != GL_UNSIGNED_BYTE || width <= 0 || height <= 0) {
        (glReadPixels)(x, y, width, height, format, type, pixels);
        return;
    }
    // The caller's packing decides the layout of the result, so it is read before the temporary
    // read changes it and put back straight after. The lower bound of 1 keeps the stride's
    // division from dividing by zero.
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    if (alignment < 1) alignment = 1;
    // Four bytes a pixel make each row a multiple of 4, so an alignment of 4 adds no padding and
    // the pixels can be indexed directly. The cast comes first so that the product is taken in
    // size_t, not int.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    (glPixelStorei)(GL_PACK_ALIGNMENT, 4);
    (glReadPixels)(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    (glPixelStorei)(GL_PACK_ALIGNMENT, alignment);
    // Rounds a row of RGB bytes up to the caller's alignment: 5 pixels are 15 bytes, and with an
    // alignment of 4 the rows start 16 apart.
    const std::size_t stride =
        (static_cast<std::size_t>(width) * 3 + alignment - 1) / alignment * alignment;
    auto* out = static_cast<std::uint8_t*>(pixels);
    // Copies three bytes of each four, dropping alpha. Padding bytes at the row ends are not
    // written and keep what the caller had there.
    for (GLsizei row = 0; row < height; ++row)
        for (GLsizei col = 0; col < width; ++col)
            std::memcpy(out + row * stride + col * 3,
                        &rgba[(static_cast<std::size_t>(row) * width + col) * 4], 3);
}
