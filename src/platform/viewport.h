// TViewport3D: a 2D control that shows 3D children through its built-in camera, paints them
// (shape, then OnRender, then children), picks the nearest 3D object under a point and hands
// mouse events to 3D objects with pick rays in their own frames.
#pragma once

#include "platform/animation.h"
#include "platform/controls.h"
#include "platform/motion.h"
#include "platform/ray.h"

namespace platform {

class TViewport3D : public TControl, private StepListener {
 public:
  ~TViewport3D() override;

  TAlphaColor Color = TAlphaColors::Black;

  // Built-in camera: 20 units from the origin, raised 20 degrees on the -Y side, looking at
  // the origin; vertical field of view 45 degrees, near 1, far 1000.
  static constexpr float kFieldOfViewY = 45.0f;
  static constexpr float kNear = 1.0f;
  static constexpr float kFar = 1000.0f;
  static glm::vec3 CameraEye();
  static glm::vec3 CameraUp();
  glm::mat4 ViewMatrix() const;
  glm::mat4 ProjectionMatrix() const;  // aspect from the view's current size
  // Scene point -> view coordinates (window units from the view's top left).
  TPointF ProjectToView(glm::vec3 scenePoint) const;
  // Pick ray through a point of the view, in the scene frame (unit direction).
  Ray ViewRay(float x, float y) const;

  // Nearest visible 3D object with HitTest on under a view point, or nullptr.
  TControl3D* ObjectAt(float x, float y, float* distance = nullptr) const;
  TControl3D* Object3DAt(float x, float y) const override { return ObjectAt(x, y); }

  // Repaint requests are dropped while an update block is open; blocks nest. A request dropped
  // so is raised again after the next clock step, so a change made inside a block (a drag) is
  // still shown by the paint after that step.
  void BeginUpdate();
  void EndUpdate();
  bool IsUpdating() const { return updateDepth_ > 0; }
  void Repaint() const override;

  // Draws the 3D scene at the clock's present moment (motion.h), then the 2D children over it.
  void PaintViewport(TContext3D& context, TCanvas& canvas);
  // Before a clock step, a scene that changed since the last paint has its 3D objects'
  // OnRender handlers run as by a paint that draws nothing (and so draws the state itself): what
  // they test (a puck against a paddle) is tested at every step's state, however many steps come
  // between two paints.
  void RunRenderHandlers();
  void PaintTree(TContext3D& context, TCanvas& canvas) override;
  void Paint(TCanvas&) const override {}

  // Rays for a 3D receiver: eye as a point (W = 1) and unit direction (W = 0), both in the
  // receiver's local frame.
  void RaysFor(const TControl3D& receiver, float x, float y, TVector3D& rayPos,
               TVector3D& rayDir) const;

  FloatPropertyRef FindFloatProperty(std::string_view path) override;

 protected:
  TViewport3D* ViewportBelow() override { return this; }
  void RequestSceneRepaint() const override { Repaint(); }
  void ClockChanged(AnimationClock* previous) override;

 private:
  void ClockWillStep() override;
  void ClockStepped() override;

  int updateDepth_ = 0;
  mutable bool repaintDropped_ = false;
  mutable bool sceneChanged_ = false;  // since the OnRender handlers last ran
};

}  // namespace platform
