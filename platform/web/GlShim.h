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
//     internal formats GL_RGB8 and 3 as GL_RGB; the perspective correction hint left out;
//   - glPushAttrib / glPopAttrib for the polygon bit (face culling), glRectf as a quad;
//   - glReadPixels in GL_RGB, which WebGL reads only as GL_RGBA, converted;
//   - the current normal sent again with every vertex between glBegin and glEnd, since the
//     emulation keeps it for the first vertex only;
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
void VaronelPushAttrib(GLbitfield mask);
void VaronelPopAttrib();
void VaronelRectf(GLfloat x0, GLfloat y0, GLfloat x1, GLfloat y1);
void VaronelLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centreX,
                    GLdouble centreY, GLdouble centreZ, GLdouble upX, GLdouble upY,
                    GLdouble upZ);
void VaronelPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar);
void VaronelNormal3f(GLfloat x, GLfloat y, GLfloat z);
void VaronelVertex3f(GLfloat x, GLfloat y, GLfloat z);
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
#define glTranslatef(x, y, z) VaronelTranslatef(x, y, z)
#define gluBuild2DMipmaps(target, internalFormat, width, height, format, type, data) \
    VaronelBuild2DMipmaps(target, internalFormat, width, height, format, type, data)
#define glMaterialf(face, name, value) VaronelMaterialf(face, name, value)
#define glMaterialfv(face, name, values) VaronelMaterialfv(face, name, values)
#define glTexParameteri(target, name, value) VaronelTexParameteri(target, name, value)
#define glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels) \
    VaronelTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels)
#define glHint(target, mode) VaronelHint(target, mode)
#define glPushAttrib(mask) VaronelPushAttrib(mask)
#define glPopAttrib() VaronelPopAttrib()
#define glRectf(x0, y0, x1, y1) VaronelRectf(x0, y0, x1, y1)
#define gluLookAt(ex, ey, ez, cx, cy, cz, ux, uy, uz) \
    VaronelLookAt(ex, ey, ez, cx, cy, cz, ux, uy, uz)
#define gluPerspective(fovy, aspect, zNear, zFar) VaronelPerspective(fovy, aspect, zNear, zFar)
#define glNormal3f(x, y, z) VaronelNormal3f(x, y, z)
#define glVertex3f(x, y, z) VaronelVertex3f(x, y, z)
#define glReadPixels(x, y, width, height, format, type, pixels) \
    VaronelReadPixels(x, y, width, height, format, type, pixels)

#endif
