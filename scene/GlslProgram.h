// GLSL programs from shader text, through OpenGL 2.0's entry points looked up in the current
// context (platform::GlFunction): the cube shadow maps' and the benchmark's first cube maps'.
#pragma once

#include <GL/gl.h>

#include <string>

// Looks the entry points up for the current context; empty when all are there, else the name
// of the first one missing.
std::string LoadGlslFunctions();

// The two shaders compiled and linked (an empty vertex text: the fixed-function vertex
// stage feeds the fragment shader), or 0 with the first line of the compiler's or the
// linker's log in error ("vertex shader does not compile: ..."). Needs LoadGlslFunctions.
GLuint LinkGlslProgram(const std::string& vertex, const std::string& fragment,
                       std::string& error);
