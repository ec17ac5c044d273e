// The OpenGL 1.1 and GLU calls that Emscripten's legacy GL emulation lacks or rejects, mended
// for the browser build only: every source file of that build sees this header first (a
// forced include), so the rest of the code keeps its desktop calls. Function-like macros
// send each call to a replacement in GlShim.cpp, which reaches the emulation's own function,
// where there is one, as (name)(...).
//   - display lists: recorded by the shim for the calls the bitmap font puts in them
//     (glBegin, glTexCoord2f, glVertex2i, glEnd, glTranslatef) and replayed by glCallLists;
//   - gluBuild2DMipmaps: the picture scaled to power-of-two sides and every level made by
//     averaging 2 x 2 blocks;
//   - glMaterialf and GL_AMBIENT_AND_DIFFUSE: set as the emulation takes them, or left out;
//   - GL_CLAMP, which WebGL does not have, as GL_CLAMP_TO_EDGE; the sized and numeric
//     internal formats GL_RGB8 and 3 as GL_RGB; the perspective correction hint and
//     glShadeModel (WebGL always interpolates colours, as GL_SMOOTH does) left out;
//   - glPushAttrib / glPopAttrib for the polygon bit (face culling), glRectf as a quad;
//   - glReadPixels in GL_RGB, which WebGL reads only as GL_RGBA, converted;
//   - immediate mode: the emulation reads every vertex of a glBegin/glEnd block laid out as
//     the first one was sent, so the shim keeps the current colour, texture coordinate and
//     normal and sends colour, texture coordinate and position with every vertex; quads go
//     as triangles split as Mesa splits them (which decides the colour inside a lit quad);
//   - fixed-function lighting computed here, per vertex, as OpenGL 1.1 defines it (the
//     emulation treats every light as directional, from its position seen as a direction):
//     the lit colour is the vertex colour, and the emulation's own lighting is never on;
//   - glIsEnabled and glGetBooleanv for GL_TEXTURE_2D and the lighting, which WebGL cannot
//     answer (the state is the emulation's, or the shim's), answered from what was set;
//   - gluLookAt and gluPerspective, which the emulation gets wrong (the one leaves the matrix
//     as it was, the other replaces it), multiplied onto the current matrix as GLU does.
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
void VaronelReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                       GLenum type, void* pixels);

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

#endif
