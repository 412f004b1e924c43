// GLSL program building and the debug-only GL error check.
#include "render/shader.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <vector>

namespace render {

namespace {

std::string InfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram)
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  if (length <= 1) return "no log";
  std::vector<char> log(static_cast<std::size_t>(length));
  if (isProgram)
    glGetProgramInfoLog(object, length, nullptr, log.data());
  else
    glGetShaderInfoLog(object, length, nullptr, log.data());
  std::string text(log.data());
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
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
    if (error) *error = std::string("Could not link the ") + what + " shaders: " + InfoLog(program, true);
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
