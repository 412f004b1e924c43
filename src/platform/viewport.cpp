// The 3D view: built-in camera, paint traversal, picking and pick rays.
#include "platform/viewport.h"

#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/shapes.h"

namespace platform {

namespace {

// Sets a fixed camera on the scene, turns view points into rays for picking and handlers, and
// paints the 3D scene followed by the children's own trees. Repaint marks the scene as changed; a
// paint, or the drawing-free pass that ClockWillStep starts, clears the mark and walks the
// children with PaintScene. Requests made inside an update block are remembered and raised again
// by ClockStepped once no block is open.
constexpr float kCameraDistance = 20.0f;
constexpr float kCameraElevation = 20.0f;  // degrees above the X-Z plane, on the -Y side

// Depth first in child order: a lit lamp nested in an earlier child wins over a later sibling.
// Null when none is found, and PaintViewport then leaves the setup's light fields at their
// defaults.
const TLight* FindLight(const TObject& object) {
  for (TObject* child : object.Children()) {
    auto* light = dynamic_cast<const TLight*>(child);
    if (light && light->Visible() && light->Enabled) return light;
    if (child->Frame3D()) {
      if (const TLight* inner = FindLight(*child)) return inner;
    }
  }
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Camera

glm::vec3 TViewport3D::CameraEye() {
  const float a = glm::radians(kCameraElevation);
  // With 20 units and 20 degrees this is about (0, -6.84, -18.79).
  return {0, -kCameraDistance * std::sin(a), -kCameraDistance * std::cos(a)};
}

glm::vec3 TViewport3D::CameraUp() {
  const float a = glm::radians(kCameraElevation);
  // At right angles to the line from the eye to the origin: for 20 degrees (0, -0.94, 0.34), whose
  // dot product with the eye is zero.
  return {0, -std::cos(a), std::sin(a)};
}

glm::mat4 TViewport3D::ViewMatrix() const {
  return glm::lookAt(CameraEye(), glm::vec3(0), CameraUp());
}

glm::mat4 TViewport3D::ProjectionMatrix() const {
  // A view squeezed to nothing still gets a sane camera.
  const float aspect = (Width() > 0 && Height() > 0) ? Width() / Height() : 1.0f;
  return glm::perspective(glm::radians(kFieldOfViewY), aspect, kNear, kFar);
}

TPointF TViewport3D::ProjectToView(glm::vec3 scenePoint) const {
  const glm::vec4 clip = ProjectionMatrix() * ViewMatrix() * glm::vec4(scenePoint, 1);
  const glm::vec3 ndc = glm::vec3(clip) / clip.w;
  // Device y grows upwards and view y downwards, hence 1 - y. The scene's origin lands in the
  // middle, (400, 300) in an 800 x 600 view.
  return {(ndc.x + 1) * 0.5f * Width(), (1 - ndc.y) * 0.5f * Height()};
}

Ray TViewport3D::ViewRay(float x, float y) const {
  // A view without size counts as 1 x 1, so the divisions below stay finite.
  const float w = Width() > 0 ? Width() : 1;
  const float h = Height() > 0 ? Height() : 1;
  const glm::mat4 inverse = glm::inverse(ProjectionMatrix() * ViewMatrix());
  // The inverse of ProjectToView's mapping: in an 800 x 600 view the point (200, 150) gives nx =
  // -0.5 and ny = 0.5.
  const float nx = 2 * x / w - 1;
  const float ny = 1 - 2 * y / h;
  glm::vec4 nearPoint = inverse * glm::vec4(nx, ny, -1, 1);
  glm::vec4 farPoint = inverse * glm::vec4(nx, ny, 1, 1);
  nearPoint /= nearPoint.w;
  farPoint /= farPoint.w;
  glm::vec3 direction = glm::vec3(farPoint) - glm::vec3(nearPoint);
  const float length = glm::length(direction);
  if (length > 0 && std::isfinite(length)) direction /= length;
  // The eye lies on the line through both unprojected points, so distances along the ray count
  // from the eye and not from the near plane.
  return {CameraEye(), direction};
}

// ---------------------------------------------------------------------------------------------
// Picking and rays

TControl3D* TViewport3D::ObjectAt(float x, float y, float* distance) const {
  const Ray ray = ViewRay(x, y);
  TControl3D* best = nullptr;
  float bestT = std::numeric_limits<float>::infinity();
  for (TObject* child : Children()) child->PickNearest(ray, best, bestT);
  // A miss reports -1, not the infinity the search started with.
  if (distance) *distance = best ? bestT : -1;
  return best;
}

void TViewport3D::RaysFor(const TControl3D& receiver, float x, float y, TVector3D& rayPos,
                          TVector3D& rayDir) const {
  const Ray ray = ViewRay(x, y);
  const glm::mat4& inverse = receiver.InverseAbsoluteMatrix();
  // W = 1 lets the receiver's translation act on the eye; the direction below has W = 0 and is
  // only turned and scaled.
  const glm::vec4 eye = inverse * glm::vec4(ray.origin, 1);
  glm::vec3 direction = glm::vec3(inverse * glm::vec4(ray.direction, 0));
  const float length = glm::length(direction);
  // A scaled receiver changes the length, so the direction is made a unit vector again in the
  // local frame.
  if (length > 0) direction /= length;
  rayPos = {eye.x, eye.y, eye.z, 1};
  rayDir = {direction.x, direction.y, direction.z, 0};
}

// ---------------------------------------------------------------------------------------------
// Update blocks and painting

void TViewport3D::BeginUpdate() { ++updateDepth_; }

void TViewport3D::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored, which keeps the depth from going
  // negative.
  if (updateDepth_ == 0) return;
  if (--updateDepth_ == 0) Realign();
}

void TViewport3D::Repaint() const {
  // Set before the block check, so a change inside an open block still gets its handlers run
  // before the next step.
  sceneChanged_ = true;
  if (updateDepth_ > 0) {
    repaintDropped_ = true;
    return;
  }
  TControl::Repaint();
}

TViewport3D::~TViewport3D() {
  if (AnimationClock* clock = TreeClock()) clock->RemoveStepListener(this);
}

void TViewport3D::ClockChanged(AnimationClock* previous) {
  TControl::ClockChanged(previous);
  // Leaving the old clock before joining the new one keeps the view registered with its present
  // clock alone.
  if (previous) previous->RemoveStepListener(this);
  if (AnimationClock* clock = TreeClock()) clock->AddStepListener(this);
}

void TViewport3D::ClockWillStep() {
  // A hidden view keeps its mark, so the handlers run before the first step after it is shown
  // again.
  if (sceneChanged_ && Visible()) RunRenderHandlers();
}

void TViewport3D::ClockStepped() {
  // While a block is still open the flag stays set, and a later step tries again.
  if (repaintDropped_ && updateDepth_ == 0) {
    repaintDropped_ = false;
    Repaint();
  }
}

namespace {

// The context of a paint that draws nothing.
class NoDrawing final : public TContext3D {
 public:
  void BeginScene(const SceneSetup&) override {}
  void DrawMesh(const core::Mesh&, const glm::mat4&, const TLightMaterialSource*, float) override {}
  void DrawLines(const core::Mesh&, const glm::mat4&, TAlphaColor, float) override {}
  void EndScene() override {}
};

}  // namespace

void TViewport3D::RunRenderHandlers() {
  // Cleared before the handlers run: a repaint requested by one of them sets it again and is seen
  // before the next step.
  sceneChanged_ = false;
  NoDrawing context;
  const PaintMoment state;
  const auto& children = Children();
  for (std::size_t i = 0; i < children.size(); ++i) children[i]->PaintScene(context, state);
}

void TViewport3D::PaintViewport(TContext3D& context, TCanvas& canvas) {
  const AnimationClock* clock = TreeClock();
  const PaintMoment moment =
      clock ? PaintMoment{clock->StepSerial(), clock->StepFraction()} : PaintMoment{};
  sceneChanged_ = false;
  SceneSetup setup;
  setup.viewRect = AbsoluteRect();
  setup.clearColor = Color;
  setup.view = ViewMatrix();
  setup.projection = ProjectionMatrix();
  setup.eye = CameraEye();
  if (const TLight* light = FindLight(*this)) {
    setup.hasLight = true;
    setup.lightDirection = light->SceneDirection();
    setup.lightColor = light->Color;
  }
  context.BeginScene(setup);
  // Index loops: an OnRender handler may not add objects, but it may touch anything else.
  const auto& children = Children();
  for (std::size_t i = 0; i < children.size(); ++i) children[i]->PaintScene(context, moment);
  context.EndScene();
  for (std::size_t i = 0; i < children.size(); ++i) children[i]->PaintTree(context, canvas);
}

void TViewport3D::PaintTree(TContext3D& context, TCanvas& canvas) {
  if (Visible()) PaintViewport(context, canvas);
}

FloatPropertyRef TViewport3D::FindFloatProperty(std::string_view path) {
  return TControl::FindFloatProperty(path);
}

}  // namespace platform
