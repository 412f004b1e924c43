// GLSL program building and the debug-only GL error check. A program that does not build is
// reported in one sentence: program, stage and the driver's log on a single line.
#include "render/shader.h"

#include <epoxy/gl.h>

#include <cctype>
#include <cstdio>
#include <vector>

namespace render {

const char* const kRectVertexShader = R"(#version 330 core
uniform vec4 uRect;  // left, bottom, right, top in clip space
void main() {
  vec2 corner = vec2((gl_VertexID & 1) != 0 ? uRect.z : uRect.x,
                     (gl_VertexID & 2) != 0 ? uRect.w : uRect.y);
  gl_Position = vec4(corner, 0.0, 1.0);
}
)";

namespace {

// The driver's log as the end of one sentence: drivers write a line per message, and the game
// reports a failure on one line of stderr.
std::string InfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram)
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  if (length <= 1) return "the driver gave no log.";
  std::vector<char> log(static_cast<std::size_t>(length));
  if (isProgram)
    glGetProgramInfoLog(object, length, nullptr, log.data());
  else
    glGetShaderInfoLog(object, length, nullptr, log.data());
  std::string text;
  const std::string raw(log.data());
  for (std::size_t start = 0; start < raw.size();) {
    std::size_t end = raw.find('\n', start);
    if (end == std::string::npos) end = raw.size();
    std::string line = raw.substr(start, end - start);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    if (!line.empty()) text += (text.empty() ? "" : "; ") + line;
    start = end + 1;
  }
  if (text.empty()) return "the driver gave no log.";
  if (text.back() != '.') text += '.';
  return text;
}

GLuint Compile(GLenum type, const char* what, const char* source, std::string* error) {
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    if (error) {
      *error = std::string("Could not compile the ") + what +
               (type == GL_VERTEX_SHADER ? " vertex" : " fragment") +
               " shader: " + InfoLog(shader, false);
    }
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

unsigned int BuildProgram(const char* what, const char* vertexSource, const char* fragmentSource,
                          std::string* error) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, what, vertexSource, error);
  if (!vs) return 0;
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, what, fragmentSource, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);  // flagged for deletion; freed with the program
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    if (error)
      *error = std::string("Could not link the ") + what + " shaders: " + InfoLog(program, true);
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

#ifndef NDEBUG
void CheckGlError(const char* step) {
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
    std::fprintf(stderr, "OpenGL error 0x%04x after %s\n", static_cast<unsigned>(e), step);
}
#endif

}  // namespace render
