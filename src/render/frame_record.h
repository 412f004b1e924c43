// render::SceneDraw: one mesh or line draw of a scene as the renderer records it, with everything
// that decides its pixels, so that a frame can be compared with the last one; and SceneView, the
// camera, light and pixels of a whole scene.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "platform/context.h"
#include "platform/material.h"
#include "platform/mesh.h"
#include "render/damage.h"

namespace render {

struct SceneDraw {
  const platform::Mesh* mesh = nullptr;
  std::uint64_t meshStamp = 0;
  glm::mat4 model{1};
  const platform::TLightMaterialSource* material = nullptr;
  platform::TAlphaColor emissive = 0, ambient = 0, diffuse = 0, specular = 0;
  int shininess = 0;
  const platform::TBitmap* texture = nullptr;
  std::uint64_t textureStamp = 0;
  platform::TAlphaColor lineColor = 0;
  float opacity = 1;
  bool lines = false;
  bool translucent = false;  // blended over what lies behind: drawn last, farthest first
  float distance2 = 0;       // from the eye, for that order
  PixelRect footprint;       // the window pixels it may cover

  // Same pixels: same mesh contents, placement, material and colour.
  bool SameAs(const SceneDraw& other) const {
    return mesh == other.mesh && meshStamp == other.meshStamp && model == other.model &&
           material == other.material && emissive == other.emissive &&
           ambient == other.ambient && diffuse == other.diffuse && specular == other.specular &&
           shininess == other.shininess && texture == other.texture &&
           textureStamp == other.textureStamp && lineColor == other.lineColor &&
           opacity == other.opacity && lines == other.lines;
  }
};

// Everything about a scene as a whole that its pixels depend on.
struct SceneView {
  platform::SceneSetup setup;
  int x = 0, y = 0, width = 0, height = 0;  // the view's pixels in the window, GL rows
  bool operator==(const SceneView& o) const {
    const platform::SceneSetup& a = setup;
    const platform::SceneSetup& b = o.setup;
    return x == o.x && y == o.y && width == o.width && height == o.height &&
           a.clearColor == b.clearColor && a.view == b.view && a.projection == b.projection &&
           a.eye == b.eye && a.hasLight == b.hasLight && a.lightDirection == b.lightDirection &&
           a.lightColor == b.lightColor;
  }
};

}  // namespace render
