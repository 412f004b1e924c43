// Compiling and linking GLSL programs, with the driver's log on failure.
#pragma once

#include <string>

namespace render {

// Links a program from vertex and fragment sources; 0 and *error (one sentence on one line,
// naming `what`, the stage and giving the driver's log) on failure. Needs a current context.
unsigned int BuildProgram(const char* what, const char* vertexSource, const char* fragmentSource,
                          std::string* error);

// The vertex stage of a program that fills a rectangle: four vertices with no attributes, drawn
// as a triangle strip, placed by `uniform vec4 uRect` (left, bottom, right, top in clip space).
extern const char* const kRectVertexShader;

// Reports any pending GL error on stderr, naming the step; compiled only into debug builds.
#ifndef NDEBUG
void CheckGlError(const char* step);
#define RENDER_CHECK_GL(step) ::render::CheckGlError(step)
#else
#define RENDER_CHECK_GL(step) ((void)0)
#endif

}  // namespace render
