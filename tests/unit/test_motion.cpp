// What paints draw between clock steps: objects moved by the last step are drawn part of the way
// from where they were, at the paint's own moment; jumps and moves between steps are not.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/motion.h"
#include "support/manual_clock.h"
#include "support/platform_scene.h"
#include "support/recording_context.h"

using namespace core;
using namespace platform;
using testing_support::ManualClock;
using testing_support::PlatformScene;
using testing_support::RecordingContext;

namespace {

glm::quat TurnZ(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1)); }

float AngleZ(const glm::quat& q) {
  const glm::vec3 x = q * glm::vec3(1, 0, 0);
  return glm::degrees(std::atan2(x.y, x.x));
}

TEST(Interpolation, PoseBetweenTwoStates) {
  Pose a, b;
  a.position = {0, 0, 0};
  b.position = {10, -4, 2};
  a.opacity = 0;
  b.opacity = 1;
  a.orientation = TurnZ(359);
  b.orientation = TurnZ(1);
  struct Case {
    float alpha;
    glm::vec3 position;
    float opacity;
    float angle;  // about Z, in (-180, 180]
  };
  const Case cases[] = {
      {0, {0, 0, 0}, 0, -1},
      {0.5f, {5, -2, 1}, 0.5f, 0},  // across 360 by the short way, not back round through 180
      {0.25f, {2.5f, -1, 0.5f}, 0.25f, -0.5f},
      {1, {10, -4, 2}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "alpha " << c.alpha);
    const Pose p = Interpolate(a, b, c.alpha);
    EXPECT_NEAR(p.position.x, c.position.x, 1e-5);
    EXPECT_NEAR(p.position.y, c.position.y, 1e-5);
    EXPECT_NEAR(p.position.z, c.position.z, 1e-5);
    EXPECT_NEAR(p.opacity, c.opacity, 1e-6);
    EXPECT_NEAR(AngleZ(p.orientation), c.angle, 1e-3);
  }
  // The ends are the poses themselves, bit for bit: a picture at rest does not change.
  EXPECT_EQ(Interpolate(a, b, 1), b);
  EXPECT_EQ(Interpolate(a, b, 0), a);
}

// A scene with a clock driven by hand; the puck (whose disc is what gets drawn) glides along the
// board's X by 1 unit per 10 ms step, and the disc fades in by 0.1 per step.
class PaintedMotion : public testing::Test {
 protected:
  void SetUp() override {
    clock.Drive(scene.form.Clock());
    glide = Animate(*scene.puck, "Position.X", 0, 100, 1);
    fade = Animate(*scene.disc, "Opacity", 0, 1, 0.1f);
    clock.Steps(3);  // the puck at 3, the disc at 0.3
  }

  TFloatAnimation* Animate(TObject& parent, const char* property, float from, float to,
                           float duration) {
    auto* animation = PlatformScene::Own<TFloatAnimation>(parent);
    animation->SetPropertyName(property);
    animation->StartValue = from;
    animation->StopValue = to;
    animation->Duration = duration;
    animation->Start();
    return animation;
  }

  struct Drawn {
    float x = -1;  // along the board
    float opacity = -1;
  };
  // The disc as a paint `sinceStep` seconds after the last step draws it.
  Drawn Paint(double sinceStep) {
    clock.Pass(sinceStep);
    context.Clear();
    scene.form.Paint(context, context);
    clock.Pass(-sinceStep);
    for (const auto& d : context.draws) {
      if (d.mesh != &scene.disc->ShapeMesh()) continue;
      const glm::vec4 onBoard = scene.board->InverseAbsoluteMatrix() * d.model[3];
      return {onBoard.x, d.opacity};
    }
    ADD_FAILURE() << "the disc was not drawn";
    return {};
  }

  ManualClock clock;
  PlatformScene scene;
  RecordingContext context;
  TFloatAnimation* glide = nullptr;
  TFloatAnimation* fade = nullptr;
};

TEST_F(PaintedMotion, APaintDrawsTheLastStepPartOfTheWay) {
  const struct {
    double sinceStep;
    float x, opacity;
  } cases[] = {
      {0, 2, 0.2f},          // at the step itself: where it was before it
      {0.005, 2.5f, 0.25f},  // half way to the next
      {0.010, 3, 0.3f},      // a whole step on: where the step left it
      {0.025, 3, 0.3f},      // a late paint goes no further
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sinceStep << " s after the step");
    const Drawn d = Paint(c.sinceStep);
    EXPECT_NEAR(d.x, c.x, 1e-4);
    EXPECT_NEAR(d.opacity, c.opacity, 1e-5);
  }
  // The state itself is where the step left it, whatever was drawn.
  EXPECT_FLOAT_EQ(scene.puck->Position.X(), 3);
}

TEST_F(PaintedMotion, JumpsAndMovesBetweenStepsAreDrawnWhereTheyEnd) {
  // A jump marked inside the step.
  glide->OnProcess = [&](TObject*) {
    scene.puck->Position.SetX(40);
    scene.puck->SkipInterpolation();
  };
  clock.Step();
  EXPECT_NEAR(Paint(0.005).x, 40, 1e-4);

  // A move between steps (the pointer's) is drawn at once, wherever the last step left it.
  glide->OnProcess = nullptr;
  clock.Step();
  scene.puck->Position.SetX(60);
  EXPECT_NEAR(Paint(0.005).x, 60, 1e-4);

  // An object the last step did not move is drawn where it is.
  glide->Stop();
  fade->Stop();
  clock.Step();
  scene.puck->Position.SetX(70);
  clock.Steps(2);
  EXPECT_NEAR(Paint(0.005).x, 70, 1e-4);
}

TEST_F(PaintedMotion, AnOrientationLoadedAfterAStepIsAJumpDrawnWhereItEnds) {
  // The glide moved the puck in the last step; loading a stored orientation now must not make
  // the paints sweep the whole pose from before that step.
  scene.puck->LoadOrientation(TurnZ(90));
  EXPECT_NEAR(Paint(0.005).x, 3, 1e-4);
}

TEST_F(PaintedMotion, AnObjectShownAgainIsNotSweptFromWhereItWasHidden) {
  scene.puck->SetVisible(false);
  clock.Step();
  // The puck's own glide stands still while it is hidden; the disc's fade goes on.
  fade->OnProcess = [&](TObject*) {
    scene.puck->Position.SetX(20);
    scene.puck->SetVisible(true);
  };
  clock.Step();
  EXPECT_NEAR(Paint(0.005).x, 20, 1e-4);
}

}  // namespace
