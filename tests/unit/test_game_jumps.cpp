// The game's jumps as its paints draw them: a paint between two clock steps draws what the last
// step moved part of the way from where it was (platform/motion.h), but what the game puts
// somewhere new at once (the board set upright, the puck on its serving corner, the puck shown
// again, the scene as loaded) is drawn where it now is, never swept there.
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "support/game_harness.h"

using namespace core;
using namespace platform;
using testing_support::GameHarness;

namespace {

// What a paint at the step itself draws (the moment that shows most of a sweep: all of the
// last step's way still to go).
struct Drawn {
  glm::vec3 boardX{0}, boardY{0};  // the table top's axes in the scene, unit length
  std::optional<glm::vec2> puck;   // the puck's centre on the board, when drawn
};

Drawn PaintAtTheStep(GameHarness& h) {
  TfPrincipale& f = h.F();
  h.Paint();  // the manual clock stands at the last step
  Drawn drawn;
  for (const auto& d : h.context.draws) {
    if (d.mesh == &f.base->ShapeMesh() && d.material == f.base->MaterialSource) {
      drawn.boardX = glm::normalize(glm::vec3(d.model[0]));
      drawn.boardY = glm::normalize(glm::vec3(d.model[1]));
    }
    if (d.mesh == &f.palet->ShapeMesh()) {
      const glm::vec4 onBoard = f.dmyPrincipal->InverseAbsoluteMatrix() * d.model[3];
      drawn.puck = glm::vec2(onBoard.x, onBoard.y);
    }
  }
  return drawn;
}

void StartMatch(GameHarness& h) {
  h.CountTicks();
  ASSERT_GT(h.StepsToNextTick(), 0);
  h.Steps(2);  // the menu has turned the board 6 degrees
  h.PressJouer();
  h.Steps(1);  // the first tick of play
}

// Steps until the point after a goal is served (its fade-in starts), at most two seconds.
void StepToTheNextServe(GameHarness& h) {
  for (int i = 0; i < 200 && !h.F().apparition->Running(); ++i) h.Steps(1);
  ASSERT_TRUE(h.F().apparition->Running());
}

// The puck just short of an end and heading out: the next tick scores.
// end = +1: past the player's end (a point for the computer); -1: past the computer's end.
void AboutToScore(TfPrincipale& f, float end) {
  f.dmyPalet->Position.SetPoint({5, 20.3f * end, 0});
  f.dmyPalet->Position.DefaultValue = {0, end, 0};
}

// The stored board turns 70 degrees back about the scene's X (quaternion w 0.819, x -0.574):
// upright, its X runs along the scene's and its Y climbs away from the camera.
const glm::vec3 kUprightX{1, 0, 0};
const glm::vec3 kUprightY{0, 0.34202f, -0.93969f};  // (0, cos 70, -sin 70)
// The two serving corners on the board.
const glm::vec2 kFarCorner{-6.5f, -17.5f}, kNearCorner{6.5f, 17.5f};

TEST(GameJumps, EachJumpIsDrawnWhereItEndsByThePaintAtItsStep) {
  struct Case {
    const char* name;
    std::function<void(GameHarness&)> bringAbout;  // ends with the step that makes the jump
    std::optional<glm::vec2> puck;                 // where it is drawn, or not drawn
  };
  const Case cases[] = {
      // Nothing moved before the first tick: its paint starts the menu's turn from the board as
      // the scene stores it.
      {"loading: the first tick turns the board from where it was loaded",
       [](GameHarness& h) {
         h.CountTicks();
         ASSERT_GT(h.StepsToNextTick(), 0);
       },
       std::nullopt},
      // The tick that starts play stands the board up out of the menu's turn and shows the puck
      // on the corner "Jouer" served it to; that same tick moves it on from there.
      {"play starts: the board upright, the puck shown on its corner", StartMatch, kFarCorner},
      {"the serve after a goal: the puck on its corner, not slid from the goal",
       [](GameHarness& h) {
         StartMatch(h);
         h.F().scoreCPU = 1;
         AboutToScore(h.F(), -1);  // 1 : 1, served from the near corner
         StepToTheNextServe(h);
       },
       kNearCorner},
      {"shown again: a second match shows the puck on its corner, not where the last one left it",
       [](GameHarness& h) {
         TfPrincipale& f = h.F();
         StartMatch(h);
         f.scoreCPU = 6;
         AboutToScore(f, 1);     // 7 : 0, lost; the cycle serves once more behind the message
         StepToTheNextServe(h);  // from the near corner (7 points), the puck hidden
         h.Steps(100);
         f.bordDroitClick(f.bordDroit);  // back to the menu
         h.Steps(5);
         h.PressJouer();  // 0 : 0, from the far corner
         h.Steps(1);
       },
       kFarCorner},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness h;
    c.bringAbout(h);
    if (testing::Test::HasFatalFailure()) return;
    const Drawn drawn = PaintAtTheStep(h);
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(drawn.boardX[axis], kUprightX[axis], 1e-4) << "board X, axis " << axis;
      EXPECT_NEAR(drawn.boardY[axis], kUprightY[axis], 1e-4) << "board Y, axis " << axis;
    }
    ASSERT_EQ(drawn.puck.has_value(), c.puck.has_value());
    if (!c.puck) continue;
    EXPECT_NEAR(drawn.puck->x, c.puck->x, 1e-4);
    EXPECT_NEAR(drawn.puck->y, c.puck->y, 1e-4);
  }
}

}  // namespace
