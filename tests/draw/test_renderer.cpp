// The OpenGL back end driven directly: view placement, lighting, textures, translucency, lines,
// mesh updates, and the 2D canvas (shapes, text, display scale).
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "draw_support.h"
#include "platform/unit_meshes.h"

using namespace draw_testing;
using platform::SceneSetup;
using platform::TAlphaColor;
using platform::TLightMaterialSource;
using platform::TRectF;
using platform::TTextAlign;

namespace {

constexpr int kCx = kWindowW / 2;  // the hand camera looks at the origin through this pixel
constexpr int kCy = kWindowH / 2;

// A material that shows exactly one colour whatever the light.
std::unique_ptr<TLightMaterialSource> Glowing(TAlphaColor color) {
  auto m = std::make_unique<TLightMaterialSource>();
  m->Diffuse = 0xFF000000;
  m->Ambient = 0xFF000000;
  m->Specular = 0xFF000000;
  m->Emissive = color;
  return m;
}

glm::mat4 At(float x, float y, float z) { return glm::translate(glm::mat4(1), glm::vec3(x, y, z)); }

// Ink box of the pixels brighter than half in any channel, within a region.
struct Ink {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  bool Empty() const { return right < 0; }
  float CentreX() const { return (left + right + 1) * 0.5f; }
  float CentreY() const { return (top + bottom + 1) * 0.5f; }
};

Ink InkIn(const Image& image, int x0, int y0, int x1, int y1) {
  Ink ink;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const Rgb c = image.At(x, y);
      if (std::max({c.r, c.g, c.b}) > 128) {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x + 1);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y + 1);
      }
    }
  }
  if (!ink.Empty()) {
    ink.right -= 1;
    ink.bottom -= 1;
  }
  return ink;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The view's rectangle

TEST_F(DrawTest, SceneClearsAndDrawsOnlyInsideItsViewRectangle) {
  const Image image = Frame([](render::GlRenderer& r) {
    SceneSetup s = HandCamera();
    s.viewRect = {100, 300, 300, 500};
    s.clearColor = 0xFF0000FF;
    r.BeginScene(s);
    // A big square that would fill the whole window without the view's clipping.
    auto white = Glowing(0xFFFFFFFF);
    r.DrawMesh(platform::UnitCubeMesh(), glm::scale(glm::mat4(1), glm::vec3(3, 0.5f, 1)),
               white.get(), 1);
    r.EndScene();
  });
  EXPECT_TRUE(Near(image.At(105, 305), {0, 0, 255}, 0)) << "view's top-left corner";
  EXPECT_TRUE(Near(image.At(295, 495), {0, 0, 255}, 0)) << "view's bottom-right corner";
  EXPECT_TRUE(Near(image.At(200, 400), {255, 255, 255}, 1)) << "the cube at the view's centre";
  // Outside the view the frame keeps its black.
  EXPECT_TRUE(Near(image.At(50, 400), {0, 0, 0}, 0));
  EXPECT_TRUE(Near(image.At(200, 290), {0, 0, 0}, 0));
  EXPECT_TRUE(Near(image.At(200, 510), {0, 0, 0}, 0));
  EXPECT_TRUE(Near(image.At(310, 400), {0, 0, 0}, 0));
}

// ---------------------------------------------------------------------------------------------
// Lighting: a unit cube face square to the camera, probed at its centre.

namespace {

struct LightCase {
  const char* name;
  glm::vec3 lightTravel;
  TAlphaColor lightColor;
  TAlphaColor diffuse, ambient, emissive, specular;
  int shininess;
  Rgb expected;
  int tolerance;
  bool hasLight = true;
};

// Expected values worked out by hand: face normal (0, 0, -1), eye at (0, 0, -5).
// clang-format off
const LightCase kLightCases[] = {
    {"diffuse facing the light plus ambient", {0, 0, 1}, 0xFFFFFFFF, 0xFF808080, 0xFF202020, 0,
     0xFF000000, 30, {0xA0, 0xA0, 0xA0}, 2},
    // n.l = cos 60 = 0.5.
    {"diffuse at sixty degrees", {0, 0.8660254f, 0.5f}, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0,
     0xFF000000, 30, {128, 128, 128}, 2},
    // The light's colour tints the diffuse term only.
    {"coloured light", {0, 0, 1}, 0xFF00FF00, 0xFFFFFFFF, 0xFF202020, 0, 0xFF000000, 30,
     {0x20, 0xFF, 0x20}, 2},
    {"material colours per channel", {0, 0, 1}, 0xFFFFFFFF, 0xFF7FFFD4, 0xFF000000, 0,
     0xFF000000, 30, {0x7F, 0xFF, 0xD4}, 2},
    // Lit from behind the face: emissive + ambient, and no highlight although n.h > 0 there.
    {"lit from behind: no diffuse, no specular", {0, -0.98058f, -0.19612f}, 0xFFFFFFFF,
     0xFFFFFFFF, 0xFF202020, 0xFF400000, 0xFFFFFFFF, 1, {0x60, 0x20, 0x20}, 2},
    // Blinn-Phong with h halfway between light and eye: about 0.58 at the face centre
    // (mean of the two diagonal corners, 0.9628^10 and 0.9280^10). Phong's r.v would give 0.11.
    {"specular highlight from the half vector", {0, 0.6f, 0.8f}, 0xFFFFFFFF, 0xFF000000,
     0xFF000000, 0, 0xFFFFFFFF, 10, {148, 148, 148}, 8},
    // Without a light a surface shows its colours summed, whichever way it faces.
    {"no light: emissive, ambient and diffuse", {0, -1, 0}, 0xFFFFFFFF, 0xFF808080, 0xFF202020,
     0xFF400000, 0xFFFFFFFF, 1, {0xE0, 0xA0, 0xA0}, 2, false},
};
// clang-format on

}  // namespace

TEST_F(DrawTest, LightingTable) {
  for (const LightCase& c : kLightCases) {
    SCOPED_TRACE(c.name);
    TLightMaterialSource material;
    material.Diffuse = c.diffuse;
    material.Ambient = c.ambient;
    material.Emissive = c.emissive;
    material.Specular = c.specular;
    material.Shininess = c.shininess;
    const Image image = Frame([&](render::GlRenderer& r) {
      SceneSetup s = HandCamera();
      s.lightDirection = glm::normalize(c.lightTravel);
      s.lightColor = c.lightColor;
      s.hasLight = c.hasLight;
      r.BeginScene(s);
      r.DrawMesh(platform::UnitCubeMesh(), glm::mat4(1), &material, 1);
      r.EndScene();
    });
    EXPECT_TRUE(Near(image.At(kCx, kCy), c.expected, c.tolerance));
  }
}

TEST_F(DrawTest, NoMaterialDrawsPlainWhiteLit) {
  const Image image = Frame([](render::GlRenderer& r) {
    r.BeginScene(HandCamera());
    r.DrawMesh(platform::UnitCubeMesh(), glm::mat4(1), nullptr, 1);
    r.EndScene();
  });
  const Rgb c = image.At(kCx, kCy);
  EXPECT_GT(c.r, 200);
  EXPECT_EQ(c.r, c.g);
  EXPECT_EQ(c.g, c.b);
}

// A box squashed after it was turned has faces whose normals are not the stretched ones: the
// light must follow the inverse transpose. Camera and light both sit on the true normal of one
// face, so that face is fully lit; stretched normals would light it at about half.
TEST_F(DrawTest, NonUniformScaleKeepsNormalsPerpendicular) {
  const glm::mat4 model = glm::scale(glm::mat4(1), glm::vec3(1, 4, 1)) *
                          glm::rotate(glm::mat4(1), glm::radians(45.0f), glm::vec3(0, 0, 1));
  // The +X face's true normal is (0.7071, 0.7071 / 4, 0) normalised; its centre is model*(0.5,0,0).
  const glm::vec3 normal = glm::normalize(glm::vec3(0.70710678f, 0.70710678f / 4, 0));
  const glm::vec3 faceCentre(0.35355339f, 1.41421356f, 0);
  TLightMaterialSource white;
  white.Ambient = 0xFF000000;
  white.Specular = 0xFF000000;
  const Image image = Frame([&](render::GlRenderer& r) {
    SceneSetup s = HandCamera();
    s.eye = faceCentre + 5.0f * normal;
    s.view = glm::lookAt(s.eye, faceCentre, glm::vec3(0, 0, 1));
    s.lightDirection = -normal;
    r.BeginScene(s);
    r.DrawMesh(platform::UnitCubeMesh(), model, &white, 1);
    r.EndScene();
  });
  EXPECT_TRUE(Near(image.At(kCx, kCy), {255, 255, 255}, 3));
}

// ---------------------------------------------------------------------------------------------
// Textures

namespace {

std::shared_ptr<core::TBitmap> SolidBitmap(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  auto bitmap = std::make_shared<core::TBitmap>();
  bitmap->width = 4;
  bitmap->height = 4;
  for (int i = 0; i < 16; ++i) bitmap->rgba.insert(bitmap->rgba.end(), {r, g, b, 255});
  return bitmap;
}

std::unique_ptr<TLightMaterialSource> FullyLit(TAlphaColor diffuse,
                                               std::shared_ptr<const core::TBitmap> texture) {
  auto m = std::make_unique<TLightMaterialSource>();
  m->Diffuse = diffuse;
  m->Ambient = 0xFF000000;
  m->Specular = 0xFF000000;
  m->Texture = std::move(texture);
  return m;
}

}  // namespace

TEST_F(DrawTest, TextureMultipliesTheLitColour) {
  struct Case {
    const char* name;
    TAlphaColor diffuse;
    Rgb texel;
    Rgb expected;
  } cases[] = {
      {"white material shows the texture", 0xFFFFFFFF, {0x80, 0x40, 0x20}, {0x80, 0x40, 0x20}},
      {"coral on grey stone", 0xFFFF7F50, {0x80, 0x80, 0x80}, {128, 64, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto material = FullyLit(c.diffuse, SolidBitmap(static_cast<std::uint8_t>(c.texel.r),
                                                          static_cast<std::uint8_t>(c.texel.g),
                                                          static_cast<std::uint8_t>(c.texel.b)));
    const Image image = Frame([&](render::GlRenderer& r) {
      r.BeginScene(HandCamera());
      r.DrawMesh(platform::UnitCubeMesh(), glm::mat4(1), material.get(), 1);
      r.EndScene();
    });
    EXPECT_TRUE(Near(image.At(kCx, kCy), c.expected, 2));
  }
}

// A plain mesh beside a textured one, drawn before or after it, keeps its own colour.
TEST_F(DrawTest, APlainMeshIgnoresTheTexturesAroundIt) {
  const auto plain = FullyLit(0xFF00FF00, nullptr);
  const auto stone = FullyLit(0xFFFFFFFF, SolidBitmap(0x80, 0x80, 0x80));
  const glm::mat4 beside = glm::translate(glm::mat4(1), glm::vec3(1.2f, 0, 0));
  for (bool plainFirst : {true, false}) {
    SCOPED_TRACE(plainFirst ? "plain first" : "textured first");
    const Image image = Frame([&](render::GlRenderer& r) {
      r.BeginScene(HandCamera());
      if (!plainFirst) r.DrawMesh(platform::UnitCubeMesh(), beside, stone.get(), 1);
      r.DrawMesh(platform::UnitCubeMesh(), glm::mat4(1), plain.get(), 1);
      if (plainFirst) r.DrawMesh(platform::UnitCubeMesh(), beside, stone.get(), 1);
      r.EndScene();
    });
    EXPECT_TRUE(Near(image.At(kCx, kCy), {0, 255, 0}, 2)) << image.At(kCx, kCy);
  }
}

// A 2 x 2 image of four colours: each quarter of the face shows one of them, so the face
// carries the whole image once.
TEST_F(DrawTest, EachCubeFaceCarriesTheWholeImage) {
  auto bitmap = std::make_shared<core::TBitmap>();
  bitmap->width = 2;
  bitmap->height = 2;
  bitmap->rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  const auto material = FullyLit(0xFFFFFFFF, bitmap);
  const Image image = Frame([&](render::GlRenderer& r) {
    r.BeginScene(HandCamera());
    r.DrawMesh(platform::UnitCubeMesh(), glm::mat4(1), material.get(), 1);
    r.EndScene();
  });
  // The face spans about 145 pixels; quarter centres lie 36 pixels off its centre.
  std::vector<Rgb> seen;
  for (int dy : {-36, 36}) {
    for (int dx : {-36, 36}) seen.push_back(image.At(kCx + dx, kCy + dy));
  }
  for (const Rgb& expected : {Rgb{255, 0, 0}, Rgb{0, 255, 0}, Rgb{0, 0, 255}, Rgb{255, 255, 255}}) {
    const bool found =
        std::any_of(seen.begin(), seen.end(), [&](const Rgb& c) { return Near(c, expected, 12); });
    EXPECT_TRUE(found) << "missing texel " << expected << "; quarters " << seen[0] << seen[1]
                       << seen[2] << seen[3];
  }
}

TEST_F(DrawTest, ChangedImageIsUploadedAgain) {
  auto bitmap = SolidBitmap(255, 0, 0);
  const auto material = FullyLit(0xFFFFFFFF, bitmap);
  auto draw = [&](render::GlRenderer& r) {
    r.BeginScene(HandCamera());
    r.DrawMesh(platform::UnitCubeMesh(), glm::mat4(1), material.get(), 1);
    r.EndScene();
  };
  EXPECT_TRUE(Near(Frame(draw).At(kCx, kCy), {255, 0, 0}, 2));
  for (std::size_t i = 0; i < bitmap->rgba.size(); i += 4) {
    bitmap->rgba[i] = 0;
    bitmap->rgba[i + 2] = 255;
  }
  bitmap->MarkChanged();
  EXPECT_TRUE(Near(Frame(draw).At(kCx, kCy), {0, 0, 255}, 2));
}

// ---------------------------------------------------------------------------------------------
// Opacity and order

TEST_F(DrawTest, TranslucentDrawsBlendOverOpaqueOnesWhateverTheOrder) {
  auto red = Glowing(0xFFFF0000);
  auto green = Glowing(0xFF00FF00);
  auto blue = Glowing(0xFF0000FF);
  auto overBright = Glowing(0xFFFFFFFF);
  overBright->Ambient = 0xFFFFFFFF;
  const core::Mesh& cube = platform::UnitCubeMesh();
  struct Case {
    const char* name;
    std::function<void(render::GlRenderer&)> draws;
    Rgb expected;
  } cases[] = {
      {"half green alone over the background",
       [&](render::GlRenderer& r) { r.DrawMesh(cube, glm::mat4(1), green.get(), 0.5f); },
       {0, 128, 0}},
      // The near translucent one comes first; it must still blend over the far opaque one.
      {"half green in front of opaque red, submitted first",
       [&](render::GlRenderer& r) {
         r.DrawMesh(cube, glm::mat4(1), green.get(), 0.5f);
         r.DrawMesh(cube, At(0, 0, 2), red.get(), 1);
       },
       {128, 128, 0}},
      // Two translucent layers, near first: drawn far to near, green over (blue over black).
      {"two translucent layers in depth order",
       [&](render::GlRenderer& r) {
         r.DrawMesh(cube, glm::mat4(1), green.get(), 0.5f);
         r.DrawMesh(cube, At(0, 0, 2), blue.get(), 0.5f);
       },
       {0, 128, 64}},
      // Fully faded: neither drawn nor hiding what is behind.
      {"opacity zero hides nothing",
       [&](render::GlRenderer& r) {
         r.DrawMesh(cube, glm::mat4(1), green.get(), 0);
         r.DrawMesh(cube, At(0, 0, 2), red.get(), 1);
       },
       {255, 0, 0}},
      // Colour sums past white are clamped before opacity applies, not after.
      {"over-bright colour is clamped before opacity",
       [&](render::GlRenderer& r) { r.DrawMesh(cube, glm::mat4(1), overBright.get(), 0.5f); },
       {128, 128, 128}},
      {"opaque in front hides what is behind",
       [&](render::GlRenderer& r) {
         r.DrawMesh(cube, At(0, 0, 2), red.get(), 1);
         r.DrawMesh(cube, glm::mat4(1), green.get(), 1);
       },
       {0, 255, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Image image = Frame([&](render::GlRenderer& r) {
      r.BeginScene(HandCamera());
      c.draws(r);
      r.EndScene();
    });
    EXPECT_TRUE(Near(image.At(kCx, kCy), c.expected, 3));
  }
}

TEST_F(DrawTest, LinesAreUnlitColourTimesOpacity) {
  core::Mesh line;
  line.primitive = core::Mesh::Primitive::Lines;
  line.vertices = {{{-1, 0, 0}, {0, 0, 0}, {0, 0}}, {{1, 0, 0}, {0, 0, 0}, {0, 0}}};
  line.indices = {0, 1};
  for (float opacity : {1.0f, 0.5f}) {
    SCOPED_TRACE(opacity);
    const Image image = Frame([&](render::GlRenderer& r) {
      SceneSetup s = HandCamera();
      s.lightColor = 0xFF000000;  // unlit: the light must not matter
      r.BeginScene(s);
      r.DrawLines(line, glm::mat4(1), 0xFFFFFF00, opacity);
      r.EndScene();
    });
    // A one-pixel line may straddle two rows under multisampling: add up the column.
    int red = 0, blue = 0;
    for (int y = kCy - 5; y <= kCy + 5; ++y) {
      red += image.At(kCx, y).r;
      blue += image.At(kCx, y).b;
    }
    EXPECT_NEAR(red, 255 * opacity, 20);
    EXPECT_EQ(blue, 0);
    EXPECT_TRUE(Near(image.At(kCx, kCy - 20), {0, 0, 0}, 0));
  }
}

TEST_F(DrawTest, ChangedMeshIsUploadedAgain) {
  // A square a unit wide, first left of the centre, then moved right and marked changed.
  core::Mesh square;
  auto place = [&](float x) {
    square.vertices.clear();
    for (glm::vec2 corner : {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(1, 1), glm::vec2(0, 1)})
      square.vertices.push_back({{x + corner.x, corner.y - 0.5f, 0}, {0, 0, -1}, corner});
    square.indices = {0, 1, 2, 0, 2, 3};
    square.MarkChanged();
  };
  auto white = Glowing(0xFFFFFFFF);
  auto draw = [&](render::GlRenderer& r) {
    r.BeginScene(HandCamera());
    r.DrawMesh(square, glm::mat4(1), white.get(), 1);
    r.EndScene();
  };
  place(-1.2f);
  Image image = Frame(draw);
  EXPECT_TRUE(Near(image.At(kCx - 40, kCy), {255, 255, 255}, 0));
  EXPECT_TRUE(Near(image.At(kCx + 40, kCy), {0, 0, 0}, 0));
  place(0.2f);
  image = Frame(draw);
  EXPECT_TRUE(Near(image.At(kCx - 40, kCy), {0, 0, 0}, 0));
  EXPECT_TRUE(Near(image.At(kCx + 40, kCy), {255, 255, 255}, 0));
}

// ---------------------------------------------------------------------------------------------
// Lifetimes of uploads

namespace {

// A square a unit wide with its left edge at x: 4 vertices and 6 indices wherever it lies.
core::Mesh Square(float x) {
  core::Mesh square;
  for (glm::vec2 corner : {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(1, 1), glm::vec2(0, 1)})
    square.vertices.push_back({{x + corner.x, corner.y - 0.5f, 0}, {0, 0, -1}, corner});
  square.indices = {0, 1, 2, 0, 2, 3};
  return square;
}

// Storage where one object is built, destroyed, and another built at the same address.
template <typename T>
struct Slot {
  alignas(T) unsigned char storage[sizeof(T)];
  T* Build(T value) { return new (storage) T(std::move(value)); }
};

// A material's texture pointing into a slot without owning it.
std::shared_ptr<const core::TBitmap> Unowned(const core::TBitmap* bitmap) {
  return std::shared_ptr<const core::TBitmap>(std::shared_ptr<void>(), bitmap);
}

}  // namespace

// A cache keyed by address must not take a new object for the dead one it replaces, even with
// the same sizes and contents built the same way.
TEST_F(DrawTest, NewObjectAtADeadObjectsAddressIsDrawnAfresh) {
  auto white = Glowing(0xFFFFFFFF);
  const glm::mat4 twice = glm::scale(glm::mat4(1), glm::vec3(2));
  struct Probe {
    int dx;
    Rgb expected;
  };
  struct Case {
    const char* name;
    std::function<void()> buildFirst, replace, destroy;
    std::function<void(render::GlRenderer&)> draw;
    std::vector<Probe> first, second;
  };
  Slot<core::Mesh> meshSlot;
  core::Mesh* mesh = nullptr;
  Slot<core::TBitmap> imageSlot;
  core::TBitmap* image = nullptr;
  auto material = FullyLit(0xFFFFFFFF, nullptr);
  auto solid = [](std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    core::TBitmap bitmap;
    bitmap.width = bitmap.height = 4;
    for (int i = 0; i < 16; ++i) bitmap.rgba.insert(bitmap.rgba.end(), {r, g, b, 255});
    return bitmap;
  };
  const Case cases[] = {
      {"mesh: a square moved from left to right",
       [&] { mesh = meshSlot.Build(Square(-1.2f)); },
       [&] {
         mesh->~Mesh();
         mesh = meshSlot.Build(Square(0.2f));
       },
       [&] { mesh->~Mesh(); },
       [&](render::GlRenderer& r) { r.DrawMesh(*mesh, glm::mat4(1), white.get(), 1); },
       {{-40, {255, 255, 255}}, {40, {0, 0, 0}}},
       {{-40, {0, 0, 0}}, {40, {255, 255, 255}}}},
      {"image: red, then blue of the same size",
       [&] {
         image = imageSlot.Build(solid(255, 0, 0));
         material->Texture = Unowned(image);
       },
       [&] {
         image->~TBitmap();
         image = imageSlot.Build(solid(0, 0, 255));
       },
       [&] {
         material->Texture = nullptr;
         image->~TBitmap();
       },
       [&](render::GlRenderer& r) {
         r.DrawMesh(platform::UnitCubeMesh(), twice, material.get(), 1);
       },
       {{0, {255, 0, 0}}},
       {{0, {0, 0, 255}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto frame = [&] {
      return Frame([&](render::GlRenderer& r) {
        r.BeginScene(HandCamera());
        c.draw(r);
        r.EndScene();
      });
    };
    c.buildFirst();
    Image picture = frame();
    for (const Probe& p : c.first)
      EXPECT_TRUE(Near(picture.At(kCx + p.dx, kCy), p.expected, 2)) << "first, at " << p.dx;
    c.replace();
    picture = frame();
    for (const Probe& p : c.second)
      EXPECT_TRUE(Near(picture.At(kCx + p.dx, kCy), p.expected, 2)) << "second, at " << p.dx;
    c.destroy();
  }
}

TEST_F(DrawTest, UploadsOfDeadObjectsAreFreed) {
  using Counts = render::GlRenderer::CachedObjects;
  render::GlRenderer& r = R();
  Frame([](render::GlRenderer&) {});  // frees whatever earlier tests left to free
  const Counts start = r.CachedObjectCounts();
  {
    auto left = std::make_unique<core::Mesh>(Square(-1.2f));
    auto right = std::make_unique<core::Mesh>(Square(0.2f));
    auto stone = SolidBitmap(128, 128, 128);
    const auto material = FullyLit(0xFFFFFFFF, stone);
    auto draw = [&](render::GlRenderer& g) {
      g.BeginScene(HandCamera());
      g.DrawMesh(*left, glm::mat4(1), material.get(), 1);
      if (right) g.DrawMesh(*right, glm::mat4(1), material.get(), 1);
      g.EndScene();
    };
    Frame(draw);
    // Two meshes of one vertex array and two buffers each, one texture.
    const Counts drawn{start.vertexArrays + 2, start.buffers + 4, start.textures + 1};
    EXPECT_EQ(r.CachedObjectCounts(), drawn);
    // Changed contents are uploaded into the same objects.
    left->vertices[0].position.x -= 0.1f;
    left->MarkChanged();
    stone->rgba[0] = 0;
    stone->MarkChanged();
    Frame(draw);
    EXPECT_EQ(r.CachedObjectCounts(), drawn);

    // One mesh dies while the rest stays in use.
    right.reset();
    Frame(draw);
    EXPECT_EQ(r.CachedObjectCounts(),
              (Counts{start.vertexArrays + 1, start.buffers + 2, start.textures + 1}));
  }
  // Everything died with the scope; the next frame frees it.
  Frame([](render::GlRenderer&) {});
  EXPECT_EQ(r.CachedObjectCounts(), start);
}

// A second renderer on the same context: drawing a mesh there hands the mesh over, and a
// renderer that goes first leaves nothing that would call it back.
TEST_F(DrawTest, OneRendererHoldsAnUploadAtATime) {
  using Counts = render::GlRenderer::CachedObjects;
  render::GlRenderer& shared = R();
  const core::Mesh square = Square(-0.5f);
  auto draw = [&](render::GlRenderer& g) {
    g.BeginFrame(kWindowW, kWindowH, kWindowW, kWindowH);
    g.BeginScene(HandCamera());
    g.DrawMesh(square, glm::mat4(1), nullptr, 1);
    g.EndScene();
    g.EndFrame();
  };
  draw(shared);
  const Counts sharedHolding = shared.CachedObjectCounts();
  {
    render::GlRenderer other;
    std::string error;
    ASSERT_TRUE(other.Init(&error)) << error;
    draw(other);
    EXPECT_EQ(other.CachedObjectCounts(), (Counts{1, 2, 0}));
    // The shared renderer let go of its copy; its next frame deletes it.
    Frame([](render::GlRenderer&) {});
    EXPECT_EQ(shared.CachedObjectCounts(),
              (Counts{sharedHolding.vertexArrays - 1, sharedHolding.buffers - 2,
                      sharedHolding.textures}));
  }
  ASSERT_EQ(square.ReleaseSink(), nullptr) << "the dead renderer is still attached";
  // Drawn again by the shared renderer, which takes it back.
  draw(shared);
  EXPECT_EQ(shared.CachedObjectCounts(), sharedHolding);
}

// ---------------------------------------------------------------------------------------------
// 2D canvas

TEST_F(DrawTest, ShapesCoverExactlyTheirRectangles) {
  const TRectF r{20, 30, 120, 80};
  struct Probe {
    int x, y;
    bool filled;
  };
  struct Case {
    const char* name;
    std::function<void(render::GlRenderer&)> draw;
    std::vector<Probe> probes;
  } cases[] = {
      {"rectangle: first and last rows and columns, nothing around",
       [&](render::GlRenderer& g) { g.FillRect(r, 0xFFFFFFFF); },
       {{20, 30, true},
        {119, 79, true},
        {70, 55, true},
        {19, 55, false},
        {120, 55, false},
        {70, 29, false},
        {70, 80, false}}},
      {"rounded rectangle: corners cut, sides straight",
       [&](render::GlRenderer& g) { g.FillRect(r, 0xFFFFFFFF, 15); },
       {{21, 31, false}, {118, 78, false}, {70, 31, true}, {21, 55, true}, {70, 55, true}}},
      {"stroke: a band inside the edge, hollow middle",
       [&](render::GlRenderer& g) { g.StrokeRect(r, 0xFFFFFFFF, 3); },
       {{21, 55, true},
        {118, 55, true},
        {70, 31, true},
        {70, 78, true},
        {70, 55, false},
        {26, 55, false},
        {17, 55, false}}},
      {"ellipse: centre and edge midpoints in, box corners out",
       [&](render::GlRenderer& g) { g.FillEllipse(r, 0xFFFFFFFF); },
       {{70, 55, true},
        {22, 55, true},
        {117, 55, true},
        {70, 32, true},
        {70, 77, true},
        {23, 33, false},
        {116, 77, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Image image = Frame(c.draw);
    for (const Probe& p : c.probes) {
      SCOPED_TRACE(testing::Message() << "at " << p.x << ", " << p.y);
      EXPECT_TRUE(Near(image.At(p.x, p.y), p.filled ? Rgb{255, 255, 255} : Rgb{0, 0, 0}, 10));
    }
  }
}

TEST_F(DrawTest, CanvasBlendsTranslucentColoursAndComesOverTheScene) {
  auto red = Glowing(0xFFFF0000);
  const Image image = Frame([&](render::GlRenderer& g) {
    g.BeginScene(HandCamera());
    g.DrawMesh(platform::UnitCubeMesh(), glm::mat4(1), red.get(), 1);
    g.EndScene();
    g.FillRect({kCx - 10.0f, kCy - 10.0f, kCx + 10.0f, kCy + 10.0f}, 0xFF00FF00);
    g.FillRect({kCx + 20.0f, kCy - 10.0f, kCx + 40.0f, kCy + 10.0f}, 0x800000FF);
  });
  EXPECT_TRUE(Near(image.At(kCx, kCy), {0, 255, 0}, 0)) << "2D over the 3D picture";
  EXPECT_TRUE(Near(image.At(kCx + 30, kCy), {127, 0, 128}, 2)) << "half blue over red";
  EXPECT_TRUE(Near(image.At(kCx - 30, kCy), {255, 0, 0}, 0)) << "scene elsewhere";
}

// At two pixels per window unit, the same window-unit rectangle covers twice the pixels.
TEST_F(DrawTest, DisplayScaleMapsWindowUnitsToPixels) {
  const Image image = FrameAt(kWindowW / 2.0f, kWindowH / 2.0f, [](render::GlRenderer& g) {
    g.FillRect({10, 10, 50, 30}, 0xFFFFFFFF);
  });
  EXPECT_FLOAT_EQ(R().Scale(), 2.0f);
  EXPECT_TRUE(Near(image.At(20, 20), {255, 255, 255}, 0));
  EXPECT_TRUE(Near(image.At(99, 59), {255, 255, 255}, 0));
  EXPECT_TRUE(Near(image.At(100, 40), {0, 0, 0}, 0));
  EXPECT_TRUE(Near(image.At(19, 40), {0, 0, 0}, 0));
  EXPECT_TRUE(Near(image.At(40, 60), {0, 0, 0}, 0));
}

// ---------------------------------------------------------------------------------------------
// Text

TEST_F(DrawTest, TextIsAlignedInItsRectangle) {
  const TRectF box{40, 100, 300, 200};
  const float size = 20;
  struct Case {
    TTextAlign horz, vert;
  } cases[] = {
      {TTextAlign::Leading, TTextAlign::Leading},   {TTextAlign::Center, TTextAlign::Center},
      {TTextAlign::Trailing, TTextAlign::Trailing}, {TTextAlign::Center, TTextAlign::Leading},
      {TTextAlign::Leading, TTextAlign::Trailing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "horz " << static_cast<int>(c.horz) << " vert " << static_cast<int>(c.vert));
    const Image image = Frame([&](render::GlRenderer& g) {
      g.DrawText("Jouer", box, size, 0xFFFFFFFF, c.horz, c.vert, false);
    });
    const Ink ink = InkIn(image, 0, 0, kWindowW, kWindowH);
    ASSERT_FALSE(ink.Empty()) << "no text drawn";
    // A glyph may lean a pixel past its pen position (negative side bearing).
    EXPECT_GE(ink.left, box.Left - 2);
    EXPECT_LE(ink.right, box.Right);
    EXPECT_GE(ink.top, box.Top);
    EXPECT_LE(ink.bottom, box.Bottom);
    // Ink sits a little inside the pen box (side bearings, ascender and descender room).
    switch (c.horz) {
      case TTextAlign::Leading:
        EXPECT_LE(ink.left, box.Left + 4);
        break;
      case TTextAlign::Center:
        EXPECT_NEAR(ink.CentreX(), (box.Left + box.Right) / 2, 3);
        break;
      case TTextAlign::Trailing:
        EXPECT_GE(ink.right, box.Right - 5);
        break;
    }
    switch (c.vert) {
      case TTextAlign::Leading:
        EXPECT_LE(ink.top, box.Top + size * 0.5f);
        break;
      case TTextAlign::Center:
        EXPECT_NEAR(ink.CentreY(), (box.Top + box.Bottom) / 2, size * 0.3f);
        break;
      case TTextAlign::Trailing:
        EXPECT_GE(ink.bottom, box.Bottom - size * 0.5f);
        break;
    }
    // Only the asked colour, no stray glyph elsewhere: the ink is a word, not a block.
    EXPECT_LT(ink.right - ink.left, 5 * size);
    EXPECT_LT(ink.bottom - ink.top, 1.5f * size);
  }
}

TEST_F(DrawTest, CentredLinesAreCentredOneByOne) {
  const TRectF box{20, 100, 320, 300};
  const Image image = Frame([&](render::GlRenderer& g) {
    g.DrawText("a\nune ligne bien plus longue", box, 18, 0xFFFFFFFF, TTextAlign::Center,
               TTextAlign::Leading, false);
  });
  const Ink all = InkIn(image, 0, 0, kWindowW, kWindowH);
  ASSERT_FALSE(all.Empty());
  // The first line is the lone "a": its ink lies above the middle of the whole block.
  const int middle = static_cast<int>(all.CentreY());
  const Ink first = InkIn(image, 0, all.top, kWindowW, middle);
  const Ink second = InkIn(image, 0, middle, kWindowW, all.bottom + 1);
  ASSERT_FALSE(first.Empty());
  ASSERT_FALSE(second.Empty());
  EXPECT_LT(first.right - first.left, 15);
  EXPECT_NEAR(first.CentreX(), 170, 3);
  EXPECT_NEAR(second.CentreX(), 170, 3);
}

TEST_F(DrawTest, WordWrapKeepsLinesWithinTheWidth) {
  const char* text = "Pour marquer des points il suffit de renvoyer la balle.";
  const TRectF narrow{20, 20, 140, 400};
  const Image image = Frame([&](render::GlRenderer& g) {
    g.DrawText(text, narrow, 14, 0xFFFFFFFF, TTextAlign::Leading, TTextAlign::Leading, true);
  });
  const Ink ink = InkIn(image, 0, 0, kWindowW, kWindowH);
  ASSERT_FALSE(ink.Empty());
  EXPECT_LE(ink.right, narrow.Right);
  EXPECT_GT(ink.bottom - ink.top, 3 * 14) << "expected several lines";

  const float oneLine = R().MeasureTextHeight(text, 1000, 14, true);
  const float wrapped = R().MeasureTextHeight(text, narrow.Width(), 14, true);
  const float unwrapped = R().MeasureTextHeight(text, narrow.Width(), 14, false);
  EXPECT_GT(oneLine, 14 * 0.9f);
  EXPECT_LT(oneLine, 14 * 2.0f);
  EXPECT_GT(wrapped, 3 * oneLine - 1);
  EXPECT_FLOAT_EQ(unwrapped, oneLine);
}

TEST_F(DrawTest, TextIsRasterisedAtDevicePixels) {
  auto inkHeight = [&](float windowW, float windowH) {
    const Image image = FrameAt(windowW, windowH, [](render::GlRenderer& g) {
      g.DrawText("Aide", {10, 10, 150, 60}, 16, 0xFFFFFFFF, TTextAlign::Leading,
                 TTextAlign::Leading, false);
    });
    const Ink ink = InkIn(image, 0, 0, kWindowW, kWindowH);
    return ink.Empty() ? 0 : ink.bottom - ink.top + 1;
  };
  const int single = inkHeight(kWindowW, kWindowH);
  const int twice = inkHeight(kWindowW / 2.0f, kWindowH / 2.0f);
  ASSERT_GT(single, 5);
  EXPECT_NEAR(twice, 2 * single, 2);
}

// ---------------------------------------------------------------------------------------------
// Repeated 2D

// The 2D drawn last in a frame may come from an image kept from the frame before: it must look
// as drawn directly, follow every change at once and never leave a stale picture behind.
TEST_F(DrawTest, Repeated2DLooksTheSameAndFollowsEveryChange) {
  auto red = Glowing(0xFFFF0000);
  auto frame = [&](TAlphaColor panel, const char* text) {
    return Frame([&](render::GlRenderer& g) {
      g.BeginScene(HandCamera());
      g.DrawMesh(platform::UnitCubeMesh(), glm::mat4(1), red.get(), 1);
      g.EndScene();
      g.FillRect({0, 500, 345, 540}, panel, 4);
      g.FillRect({kCx - 10.0f, kCy - 10.0f, kCx + 10.0f, kCy + 10.0f}, 0x800000FF);
      g.DrawText(text, {100, 505, 245, 535}, 14, 0xFFFFFFFF, TTextAlign::Center, TTextAlign::Center,
                 false);
    });
  };
  auto largestDifference = [](const Image& a, const Image& b) {
    int largest = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i)
      largest = std::max(largest, std::abs(a.rgba[i] - b.rgba[i]));
    return largest;
  };
  const Image first = frame(0xFF202830, "1 : 0");
  ASSERT_EQ(first.rgba.size(), static_cast<std::size_t>(kWindowW * kWindowH * 4));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(testing::Message() << "repeat " << i);
    EXPECT_LE(largestDifference(frame(0xFF202830, "1 : 0"), first), 1);
  }
  EXPECT_TRUE(Near(first.At(kCx, kCy), {127, 0, 128}, 2)) << "half blue over red";
  EXPECT_TRUE(Near(first.At(20, 520), {0x20, 0x28, 0x30}, 0)) << "panel";

  // A changed colour and a changed text show in the first frame that has them, and stay.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(testing::Message() << "changed " << i);
    const Image changed = frame(0xFF405060, "2 : 0");
    EXPECT_TRUE(Near(changed.At(20, 520), {0x40, 0x50, 0x60}, 0));
    EXPECT_GT(largestDifference(changed, first), 100);
  }
  EXPECT_LE(largestDifference(frame(0xFF202830, "1 : 0"), first), 1) << "back as it was";
  // Text alone changing is a change too.
  const Image otherText = frame(0xFF202830, "1 : 1");
  const Image otherTextAgain = frame(0xFF202830, "1 : 1");
  EXPECT_GT(largestDifference(otherText, first), 100);
  EXPECT_LE(largestDifference(otherTextAgain, otherText), 1);
}
