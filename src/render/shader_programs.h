// render::ShaderPrograms: the GLSL programs the painter draws with and their uniforms' places:
// lit meshes, unlit lines, the 2D batch and the copy of a cached 2D image.
#pragma once

#include <string>

namespace render {

struct MeshProgram {
  unsigned int id = 0;
  int model = -1, viewProj = -1, normalMatrix = -1, eye = -1, toLight = -1, lightColor = -1,
      lit = -1, emissive = -1, ambient = -1, diffuse = -1, specular = -1, shininess = -1,
      textured = -1, opacity = -1;
};

struct LineProgram {
  unsigned int id = 0;
  int mvp = -1, color = -1;
};

struct CanvasProgram {
  unsigned int id = 0;
  int windowSize = -1, scale = -1;
};

struct ImageCopyProgram {
  unsigned int id = 0;
  int rect = -1, offset = -1;
};

class ShaderPrograms {
 public:
  ShaderPrograms() = default;
  // Deletes the programs: destroy while the context is still current.
  ~ShaderPrograms() { Release(); }
  ShaderPrograms(const ShaderPrograms&) = delete;
  ShaderPrograms& operator=(const ShaderPrograms&) = delete;

  // Compiles and links every program, samplers bound to texture unit 0. Needs a current 3.3
  // core context; false and *error (one sentence, with the driver's log) when a program the
  // frames need fails, with nothing left behind. The image copy may be missing (id 0).
  bool Build(std::string* error);
  void Release();

  MeshProgram mesh;
  LineProgram line;
  CanvasProgram canvas;
  ImageCopyProgram imageCopy;
};

}  // namespace render
