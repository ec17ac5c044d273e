// The browser GL layer: the OpenGL 1.1 and GLU calls that Emscripten's legacy GL emulation
// lacks or gets wrong, mended for the browser build only. Every source file of that build sees
// this header first (a forced include), so the rest of the code keeps its desktop calls.
// Function-like macros send each call named below to a replacement in GlShim.cpp, which
// reaches the emulation's own function, where there is one, as (name)(...).
//
// The calls that keep state or draw (immediate mode, display lists, vertex arrays, lighting,
// capabilities, the polygon mode and attributes) go to one glshim::Layer, a state machine with
// no GL context, whose header (ShimLayer.h) says what it takes and what it leaves out; it draws
// through the emulation's immediate mode (ShimContextSink.h). The layer lights every lit
// vertex itself, from immediate mode, display lists and vertex arrays alike, per vertex as
// OpenGL 1.1 defines it (ShimLighting.h); the emulation's own lighting (every light
// directional) is never on. The rest is mended on its way to the emulation:
//   - Textures: gluBuild2DMipmaps of GL_RGB bytes (scaled to power-of-two sides, levels by
//     2 x 2 averages, ShimMipmaps.h); GL_CLAMP as GL_CLAMP_TO_EDGE; internal formats 3 and
//     GL_RGB8 as GL_RGB.
//   - glReadPixels in GL_RGB, which WebGL reads only as GL_RGBA, converted.
//   - gluLookAt and gluPerspective, which the emulation gets wrong (the one leaves the matrix as
//     it was, the other replaces it), multiplied onto the current matrix as GLU does.
//   - The perspective correction hint left out (WebGL interpolates correctly).
//   - glGetFloatv(GL_CURRENT_COLOR) and glGetIntegerv(GL_POLYGON_MODE), which WebGL does not
//     know, answered by the layer.
// A pass of the page's own that draws with a shader (WebGlDirect.h) may take the layer's
// finished blocks itself (VaronelRedirectBlocks).
// Anything outside what the layer takes writes one line to standard error (the page's console
// error) the first time, naming what is left out, and is not run.
// The other forms of the immediate-mode calls (glVertex2d, glColor3d, glTexCoord3f, ...) do not
// compile in this build: the emulation would take them into a block laid out otherwise.
#pragma once

#if defined(__EMSCRIPTEN__) && defined(__cplusplus)

#include <GL/gl.h>
#include <GL/glu.h>

GLuint VaronelGenLists(GLsizei range);
void VaronelNewList(GLuint list, GLenum mode);
void VaronelEndList();
void VaronelCallLists(GLsizei n, GLenum type, const GLvoid* lists);
void VaronelListBase(GLuint base);
void VaronelDeleteLists(GLuint list, GLsizei range);
void VaronelBegin(GLenum mode);
void VaronelEnd();
void VaronelTexCoord2f(GLfloat s, GLfloat t);
void VaronelVertex2i(GLint x, GLint y);
void VaronelVertex2f(GLfloat x, GLfloat y);
void VaronelTranslatef(GLfloat x, GLfloat y, GLfloat z);
GLint VaronelBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height,
                            GLenum format, GLenum type, const void* data);
void VaronelMaterialf(GLenum face, GLenum name, GLfloat value);
void VaronelMaterialfv(GLenum face, GLenum name, const GLfloat* values);
void VaronelTexParameteri(GLenum target, GLenum name, GLint value);
void VaronelTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                       GLsizei height, GLint border, GLenum format, GLenum type,
                       const void* pixels);
void VaronelHint(GLenum target, GLenum mode);
void VaronelShadeModel(GLenum mode);
void VaronelPushAttrib(GLbitfield mask);
void VaronelPopAttrib();
void VaronelRectf(GLfloat x0, GLfloat y0, GLfloat x1, GLfloat y1);
void VaronelLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centreX,
                    GLdouble centreY, GLdouble centreZ, GLdouble upX, GLdouble upY,
                    GLdouble upZ);
void VaronelPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar);
void VaronelNormal3f(GLfloat x, GLfloat y, GLfloat z);
void VaronelNormal3fv(const GLfloat* n);
void VaronelVertex3f(GLfloat x, GLfloat y, GLfloat z);
void VaronelVertex3fv(const GLfloat* v);
void VaronelEnable(GLenum cap);
void VaronelDisable(GLenum cap);
GLboolean VaronelIsEnabled(GLenum cap);
void VaronelGetBooleanv(GLenum name, GLboolean* value);
void VaronelLightfv(GLenum light, GLenum name, const GLfloat* values);
void VaronelLightModelfv(GLenum name, const GLfloat* values);
void VaronelColor3f(GLfloat r, GLfloat g, GLfloat b);
void VaronelColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void VaronelColor4fv(const GLfloat* c);
GLboolean VaronelIsList(GLuint list);
void VaronelCallList(GLuint list);
void VaronelVertex2fv(const GLfloat* v);
void VaronelTexCoord2fv(const GLfloat* st);
void VaronelColor3fv(const GLfloat* c);
void VaronelColor3ub(GLubyte r, GLubyte g, GLubyte b);
void VaronelColor4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a);
void VaronelLightf(GLenum light, GLenum name, GLfloat value);
void VaronelLightModelf(GLenum name, GLfloat value);
void VaronelLightModeli(GLenum name, GLint value);
void VaronelPolygonMode(GLenum face, GLenum mode);
void VaronelEnableClientState(GLenum array);
void VaronelDisableClientState(GLenum array);
void VaronelVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer);
void VaronelNormalPointer(GLenum type, GLsizei stride, const GLvoid* pointer);
void VaronelTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer);
void VaronelDrawArrays(GLenum mode, GLint first, GLsizei count);
void VaronelReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                       GLenum type, void* pixels);
void VaronelGetFloatv(GLenum name, GLfloat* values);
void VaronelGetIntegerv(GLenum name, GLint* values);

namespace glshim {
class BlockTarget;
}
// While a target is given, the blocks the layer finishes go to it instead of the emulation
// (glshim::Layer::RedirectBlocks); null gives them back.
void VaronelRedirectBlocks(glshim::BlockTarget* target);

#define glGenLists(range) VaronelGenLists(range)
#define glNewList(list, mode) VaronelNewList(list, mode)
#define glEndList() VaronelEndList()
#define glCallLists(n, type, lists) VaronelCallLists(n, type, lists)
#define glListBase(base) VaronelListBase(base)
#define glDeleteLists(list, range) VaronelDeleteLists(list, range)
#define glBegin(mode) VaronelBegin(mode)
#define glEnd() VaronelEnd()
#define glTexCoord2f(s, t) VaronelTexCoord2f(s, t)
#define glVertex2i(x, y) VaronelVertex2i(x, y)
#define glVertex2f(x, y) VaronelVertex2f(x, y)
#define glTranslatef(x, y, z) VaronelTranslatef(x, y, z)
#define gluBuild2DMipmaps(target, internalFormat, width, height, format, type, data) \
    VaronelBuild2DMipmaps(target, internalFormat, width, height, format, type, data)
#define glMaterialf(face, name, value) VaronelMaterialf(face, name, value)
#define glMaterialfv(face, name, values) VaronelMaterialfv(face, name, values)
#define glTexParameteri(target, name, value) VaronelTexParameteri(target, name, value)
#define glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels) \
    VaronelTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels)
#define glHint(target, mode) VaronelHint(target, mode)
#define glShadeModel(mode) VaronelShadeModel(mode)
#define glPushAttrib(mask) VaronelPushAttrib(mask)
#define glPopAttrib() VaronelPopAttrib()
#define glRectf(x0, y0, x1, y1) VaronelRectf(x0, y0, x1, y1)
#define gluLookAt(ex, ey, ez, cx, cy, cz, ux, uy, uz) \
    VaronelLookAt(ex, ey, ez, cx, cy, cz, ux, uy, uz)
#define gluPerspective(fovy, aspect, zNear, zFar) VaronelPerspective(fovy, aspect, zNear, zFar)
#define glNormal3f(x, y, z) VaronelNormal3f(x, y, z)
#define glNormal3fv(n) VaronelNormal3fv(n)
#define glVertex3f(x, y, z) VaronelVertex3f(x, y, z)
#define glVertex3fv(v) VaronelVertex3fv(v)
#define glEnable(cap) VaronelEnable(cap)
#define glDisable(cap) VaronelDisable(cap)
#define glIsEnabled(cap) VaronelIsEnabled(cap)
#define glGetBooleanv(name, value) VaronelGetBooleanv(name, value)
#define glLightfv(light, name, values) VaronelLightfv(light, name, values)
#define glLightModelfv(name, values) VaronelLightModelfv(name, values)
#define glColor3f(r, g, b) VaronelColor3f(r, g, b)
#define glColor4f(r, g, b, a) VaronelColor4f(r, g, b, a)
#define glColor4fv(c) VaronelColor4fv(c)
#define glReadPixels(x, y, width, height, format, type, pixels) \
    VaronelReadPixels(x, y, width, height, format, type, pixels)
#define glGetFloatv(name, values) VaronelGetFloatv(name, values)
#define glGetIntegerv(name, values) VaronelGetIntegerv(name, values)

#define glIsList(list) VaronelIsList(list)
#define glCallList(list) VaronelCallList(list)
#define glVertex2fv(v) VaronelVertex2fv(v)
#define glTexCoord2fv(st) VaronelTexCoord2fv(st)
#define glColor3fv(c) VaronelColor3fv(c)
#define glColor3ub(r, g, b) VaronelColor3ub(r, g, b)
#define glColor4ub(r, g, b, a) VaronelColor4ub(r, g, b, a)
#define glLightf(light, name, value) VaronelLightf(light, name, value)
#define glLightModelf(name, value) VaronelLightModelf(name, value)
#define glLightModeli(name, value) VaronelLightModeli(name, value)
#define glPolygonMode(face, mode) VaronelPolygonMode(face, mode)
#define glEnableClientState(array) VaronelEnableClientState(array)
#define glDisableClientState(array) VaronelDisableClientState(array)
#define glVertexPointer(size, type, stride, pointer) \
    VaronelVertexPointer(size, type, stride, pointer)
#define glNormalPointer(type, stride, pointer) VaronelNormalPointer(type, stride, pointer)
#define glTexCoordPointer(size, type, stride, pointer) \
    VaronelTexCoordPointer(size, type, stride, pointer)
#define glDrawArrays(mode, first, count) VaronelDrawArrays(mode, first, count)

// The forms the layer does not take: a use names the one to take instead.
#define VARONEL_NOT_IN_BROWSER(instead) VaronelBrowserBuildTakes_##instead
#define glVertex2d(...) VARONEL_NOT_IN_BROWSER(glVertex2f)
#define glVertex2s(...) VARONEL_NOT_IN_BROWSER(glVertex2i)
#define glVertex2iv(...) VARONEL_NOT_IN_BROWSER(glVertex2i)
#define glVertex2dv(...) VARONEL_NOT_IN_BROWSER(glVertex2fv)
#define glVertex3d(...) VARONEL_NOT_IN_BROWSER(glVertex3f)
#define glVertex3i(...) VARONEL_NOT_IN_BROWSER(glVertex3f)
#define glVertex3s(...) VARONEL_NOT_IN_BROWSER(glVertex3f)
#define glVertex3dv(...) VARONEL_NOT_IN_BROWSER(glVertex3fv)
#define glVertex3iv(...) VARONEL_NOT_IN_BROWSER(glVertex3fv)
#define glVertex4f(...) VARONEL_NOT_IN_BROWSER(glVertex3f)
#define glVertex4fv(...) VARONEL_NOT_IN_BROWSER(glVertex3fv)
#define glNormal3d(...) VARONEL_NOT_IN_BROWSER(glNormal3f)
#define glNormal3i(...) VARONEL_NOT_IN_BROWSER(glNormal3f)
#define glNormal3b(...) VARONEL_NOT_IN_BROWSER(glNormal3f)
#define glNormal3dv(...) VARONEL_NOT_IN_BROWSER(glNormal3fv)
#define glColor3d(...) VARONEL_NOT_IN_BROWSER(glColor3f)
#define glColor4d(...) VARONEL_NOT_IN_BROWSER(glColor4f)
#define glColor3i(...) VARONEL_NOT_IN_BROWSER(glColor3f)
#define glColor4i(...) VARONEL_NOT_IN_BROWSER(glColor4f)
#define glColor3ubv(...) VARONEL_NOT_IN_BROWSER(glColor3ub)
#define glColor4ubv(...) VARONEL_NOT_IN_BROWSER(glColor4ub)
#define glColor3dv(...) VARONEL_NOT_IN_BROWSER(glColor3fv)
#define glColor4dv(...) VARONEL_NOT_IN_BROWSER(glColor4fv)
#define glTexCoord1f(...) VARONEL_NOT_IN_BROWSER(glTexCoord2f)
#define glTexCoord2d(...) VARONEL_NOT_IN_BROWSER(glTexCoord2f)
#define glTexCoord2i(...) VARONEL_NOT_IN_BROWSER(glTexCoord2f)
#define glTexCoord3f(...) VARONEL_NOT_IN_BROWSER(glTexCoord2f)
#define glTexCoord4f(...) VARONEL_NOT_IN_BROWSER(glTexCoord2f)
#define glTexCoord2dv(...) VARONEL_NOT_IN_BROWSER(glTexCoord2fv)
#define glRecti(...) VARONEL_NOT_IN_BROWSER(glRectf)
#define glRectd(...) VARONEL_NOT_IN_BROWSER(glRectf)

#endif
