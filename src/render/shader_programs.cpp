#include "render/shader_programs.h"

#include <epoxy/gl.h>

#include "render/shader.h"

namespace render {

namespace {

// Lighting happens per vertex in the scene frame; only the texture is looked up per pixel.
// Choices are selects, not branches: a software rasteriser compiles the branching form about a
// third slower, on the way to the first frame. pow(x, y) is exp2(y log2 x) spelt out, so a
// shininess of 0 gives 1 everywhere.
constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec3 uEye;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform int uLit;
uniform vec3 uEmissive;
uniform vec3 uAmbient;
uniform vec3 uDiffuse;
uniform vec3 uSpecular;
uniform float uShininess;
out vec3 vColor;
out vec2 vUv;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  gl_Position = uViewProj * world;
  vec3 n = normalize(uNormalMatrix * aNormal);
  float nl = dot(n, uToLight);
  vec3 h = normalize(uToLight + normalize(uEye - world.xyz));
  float nh = max(dot(n, h), 1e-30);
  float facing = nl > 0.0 ? 1.0 : 0.0;
  vec3 lit = uDiffuse * uLightColor * max(nl, 0.0) +
             facing * uSpecular * exp2(uShininess * log2(nh));
  vColor = clamp(uEmissive + uAmbient + (uLit != 0 ? lit : uDiffuse), 0.0, 1.0);
  vUv = aUv;
}
)";

// Every mesh samples: an untextured one weighs its sample by 0. Drawn with the texture the
// frame's textured meshes use, it shares their compiled shader on a software rasteriser instead
// of needing one of its own before the first frame.
constexpr const char* kMeshFragment = R"(#version 330 core
in vec3 vColor;
in vec2 vUv;
uniform float uTextured;
uniform sampler2D uTexture;
uniform float uOpacity;
out vec4 fragColor;
void main() {
  vec4 texel = mix(vec4(1.0), texture(uTexture, vUv), uTextured);
  fragColor = vec4(vColor, 1.0) * texel * uOpacity;
}
)";

constexpr const char* kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uMvp;
void main() { gl_Position = uMvp * vec4(aPosition, 1.0); }
)";

constexpr const char* kLineFragment = R"(#version 330 core
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

// Coverage of each 2D shape from its signed distance, in pixels, so edges are anti-aliased at
// any display scale. Glyphs take their coverage from the atlas.
constexpr const char* kCanvasVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec4 aShape;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec2 aUv;
layout(location = 5) in float aKind;
uniform vec2 uWindowSize;
out vec2 vLocal;
out vec4 vShape;
out vec4 vColor;
out vec2 vUv;
flat out int vKind;
void main() {
  gl_Position = vec4(aPosition.x / uWindowSize.x * 2.0 - 1.0,
                     1.0 - aPosition.y / uWindowSize.y * 2.0, 0.0, 1.0);
  vLocal = aLocal;
  vShape = aShape;
  vColor = aColor;
  vUv = aUv;
  vKind = int(aKind + 0.5);
}
)";

constexpr const char* kCanvasFragment = R"(#version 330 core
in vec2 vLocal;
in vec4 vShape;
in vec4 vColor;
in vec2 vUv;
flat in int vKind;
uniform sampler2D uAtlas;
uniform float uScale;
out vec4 fragColor;
float roundRect(vec2 p, vec2 halfSize, float radius) {
  radius = clamp(radius, 0.0, min(halfSize.x, halfSize.y));
  vec2 q = abs(p) - halfSize + radius;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
}
void main() {
  float coverage;
  if (vKind == 3) {
    coverage = texture(uAtlas, vUv).r;
  } else {
    float d;
    if (vKind == 2) {
      // Distance to the ellipse estimated from its implicit function and gradient.
      vec2 radii = max(vShape.xy, vec2(1e-4));
      float k = length(vLocal / radii);
      float g = length(vLocal / (radii * radii));
      d = k < 0.5 ? -1e4 : (k - 1.0) * k / g;
    } else {
      d = roundRect(vLocal, vShape.xy, vShape.z);
      if (vKind == 1) d = abs(d + vShape.w * 0.5) - vShape.w * 0.5;
    }
    coverage = clamp(0.5 - d * uScale, 0.0, 1.0);
  }
  fragColor = vColor * coverage;
}
)";

// Copies the cached 2D image texel for pixel (over kRectVertexShader): no filtering, so the
// copy is exact.
constexpr const char* kOverlayFragment = R"(#version 330 core
uniform sampler2D uImage;
uniform ivec2 uOffset;
out vec4 fragColor;
void main() { fragColor = texelFetch(uImage, ivec2(gl_FragCoord.xy) - uOffset, 0); }
)";

}  // namespace

bool ShaderPrograms::Build(std::string* error) {
  Release();
  mesh.id = BuildProgram("mesh", kMeshVertex, kMeshFragment, error);
  if (mesh.id) line.id = BuildProgram("line", kLineVertex, kLineFragment, error);
  if (line.id) canvas.id = BuildProgram("2D", kCanvasVertex, kCanvasFragment, error);
  if (!canvas.id) {
    Release();
    return false;
  }
  // Optional: without it the 2D is drawn directly every frame.
  std::string ignored;
  imageCopy.id = BuildProgram("2D image", kRectVertexShader, kOverlayFragment, &ignored);

  const GLuint p = mesh.id;
  mesh.model = glGetUniformLocation(p, "uModel");
  mesh.viewProj = glGetUniformLocation(p, "uViewProj");
  mesh.normalMatrix = glGetUniformLocation(p, "uNormalMatrix");
  mesh.eye = glGetUniformLocation(p, "uEye");
  mesh.toLight = glGetUniformLocation(p, "uToLight");
  mesh.lightColor = glGetUniformLocation(p, "uLightColor");
  mesh.lit = glGetUniformLocation(p, "uLit");
  mesh.emissive = glGetUniformLocation(p, "uEmissive");
  mesh.ambient = glGetUniformLocation(p, "uAmbient");
  mesh.diffuse = glGetUniformLocation(p, "uDiffuse");
  mesh.specular = glGetUniformLocation(p, "uSpecular");
  mesh.shininess = glGetUniformLocation(p, "uShininess");
  mesh.textured = glGetUniformLocation(p, "uTextured");
  mesh.opacity = glGetUniformLocation(p, "uOpacity");
  line.mvp = glGetUniformLocation(line.id, "uMvp");
  line.color = glGetUniformLocation(line.id, "uColor");
  canvas.windowSize = glGetUniformLocation(canvas.id, "uWindowSize");
  canvas.scale = glGetUniformLocation(canvas.id, "uScale");
  imageCopy.rect = glGetUniformLocation(imageCopy.id, "uRect");
  imageCopy.offset = glGetUniformLocation(imageCopy.id, "uOffset");
  const auto bindSampler = [](GLuint program, const char* name) {
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, name), 0);
  };
  if (imageCopy.id) bindSampler(imageCopy.id, "uImage");
  bindSampler(mesh.id, "uTexture");
  bindSampler(canvas.id, "uAtlas");
  glUseProgram(0);
  RENDER_CHECK_GL("shader programs");
  return true;
}

void ShaderPrograms::Release() {
  for (unsigned int* id : {&mesh.id, &line.id, &canvas.id, &imageCopy.id}) {
    if (*id) glDeleteProgram(*id);
    *id = 0;
  }
}

}  // namespace render
