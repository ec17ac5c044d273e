// GLSL programs from shader text, through OpenGL 2.0's entry points in the context's table
// (GlCapabilities.h): the cube shadow maps' and the benchmark's first cube maps'.
#pragma once

#include <GL/gl.h>

#include <string>

struct GlCapabilities;

// The two shaders compiled and linked (an empty vertex text: the fixed-function vertex
// stage feeds the fragment shader), or 0 with the first line of the compiler's or the
// linker's log in error ("vertex shader does not compile: ..."). Needs the table's GLSL
// entry points (an empty missingGlsl) and its context current.
GLuint LinkGlslProgram(const GlCapabilities& gl, const std::string& vertex,
                       const std::string& fragment, std::string& error);
