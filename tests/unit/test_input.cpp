// Mouse routing through the form: which object gets presses, moves and releases, the shift
// state, pick rays in the receiver's frame, AutoCapture, and clicks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/platform_scene.h"

using namespace core;
using namespace platform;
using testing_support::PlatformScene;

namespace {

struct MouseEvent {
  std::string what;  // "paddle:down", "base:move", ...
  TShiftState shift;
  TMouseButton button;
  TVector3D rayPos, rayDir;
  TObject* capturedDuringHandler;
};

// The game-like scene with every pickable 3D object and the view logging what reaches it.
class InputTest : public testing::Test {
 protected:
  void SetUp() override {
    Hook(*scene.paddle, "paddle");
    Hook(*scene.cpuPaddle, "cpu");
    Hook(*scene.base, "base");
    Hook(*scene.rightCushion, "cushion");
    scene.view->OnClick = [this](TObject*) { Log("view:click"); };
  }

  void Hook(TControl3D& object, const std::string& name) {
    object.OnMouseDown = [this, name](TObject*, TMouseButton button, TShiftState shift, float,
                                      float, const TVector3D& pos, const TVector3D& dir) {
      events.push_back({name + ":down", shift, button, pos, dir, scene.form.Captured()});
    };
    object.OnMouseMove = [this, name](TObject*, TShiftState shift, float, float,
                                      const TVector3D& pos, const TVector3D& dir) {
      events.push_back(
          {name + ":move", shift, TMouseButton::mbLeft, pos, dir, scene.form.Captured()});
    };
    object.OnMouseUp = [this, name](TObject*, TMouseButton button, TShiftState shift, float, float,
                                    const TVector3D& pos, const TVector3D& dir) {
      events.push_back({name + ":up", shift, button, pos, dir, scene.form.Captured()});
    };
    object.OnClick = [this, name](TObject*) { Log(name + ":click"); };
  }
  void Log(const std::string& what) {
    events.push_back({what, 0, TMouseButton::mbLeft, {}, {}, nullptr});
  }

  std::vector<std::string> Received() const {
    std::vector<std::string> names;
    for (const auto& e : events) names.push_back(e.what);
    return names;
  }
  const MouseEvent& Last(const std::string& what) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->what == what) return *it;
    ADD_FAILURE() << "no " << what;
    return events.front();
  }

  void Press(float x, float y, TMouseButton b = TMouseButton::mbLeft, TShiftState keys = 0) {
    scene.form.MouseDown(b, keys, x, y);
  }
  void Move(float x, float y, TShiftState keys = 0) { scene.form.MouseMove(keys, x, y); }
  void Release(float x, float y, TMouseButton b = TMouseButton::mbLeft) {
    scene.form.MouseUp(b, 0, x, y);
  }

  PlatformScene scene;
  std::vector<MouseEvent> events;
};

using Names = std::vector<std::string>;

// Player's paddle centre, a point on the table in front of the computer's paddle, background.
constexpr float kPaddleX = 172.5f, kPaddleY = 419;
constexpr float kTableX = 172.5f, kTableY = 300;
constexpr float kCpuX = 172.5f, kCpuY = 118;
constexpr float kOutsideX = 10, kOutsideY = 60;

float Length3(const TVector3D& v) { return std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Who gets what

TEST_F(InputTest, PressReachesThePickedObjectOrTheView) {
  struct Case {
    const char* name;
    float x, y;
    Names expected;
  };
  const Case cases[] = {
      {"paddle", kPaddleX, kPaddleY, {"paddle:down", "paddle:up", "paddle:click"}},
      {"table", kTableX, kTableY, {"base:down", "base:up", "base:click"}},
      // HitTest off: the computer's paddle never hears of it; the table behind does.
      {"computer's paddle", kCpuX, kCpuY, {"base:down", "base:up", "base:click"}},
      {"background", kOutsideX, kOutsideY, {"view:click"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    Press(c.x, c.y);
    Release(c.x, c.y);
    EXPECT_EQ(Received(), c.expected);
  }
}

TEST_F(InputTest, ClickNeedsPressAndReleaseOfTheLeftButtonOnTheSameObject) {
  struct Case {
    const char* name;
    float pressX, pressY, releaseX, releaseY;
    TMouseButton button;
    Names expected;
  };
  // clang-format off
  const Case cases[] = {
      {"table to background", kTableX, kTableY, kOutsideX, kOutsideY, TMouseButton::mbLeft,
       {"base:down"}},
      {"paddle to table", kPaddleX, kPaddleY, kTableX, kTableY, TMouseButton::mbLeft,
       {"paddle:down", "base:up"}},
      {"table to table elsewhere", kTableX, kTableY, kTableX + 40, kTableY + 20,
       TMouseButton::mbLeft, {"base:down", "base:up", "base:click"}},
      {"right button on the table", kTableX, kTableY, kTableX, kTableY, TMouseButton::mbRight,
       {"base:down", "base:up"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events.clear();
    Press(c.pressX, c.pressY, c.button);
    Release(c.releaseX, c.releaseY, c.button);
    EXPECT_EQ(Received(), c.expected);
  }
}

TEST_F(InputTest, ShiftHoldsLeftWhileTheLeftButtonIsDown) {
  scene.paddle->AutoCapture = true;
  Move(kPaddleX, kPaddleY);
  EXPECT_EQ(Last("paddle:move").shift & ssLeft, 0u);
  Press(kPaddleX, kPaddleY, TMouseButton::mbLeft, ssShift);
  EXPECT_EQ(Last("paddle:down").shift, ssLeft | ssShift);
  EXPECT_EQ(Last("paddle:down").button, TMouseButton::mbLeft);
  Move(kPaddleX + 5, kPaddleY);
  EXPECT_NE(Last("paddle:move").shift & ssLeft, 0u);
  Move(kOutsideX, kOutsideY);
  EXPECT_NE(Last("paddle:move").shift & ssLeft, 0u);
  Release(kOutsideX, kOutsideY);
  EXPECT_EQ(Last("paddle:up").shift & ssLeft, 0u);
  events.clear();
  Move(kPaddleX, kPaddleY);
  EXPECT_EQ(Last("paddle:move").shift & ssLeft, 0u);

  Press(kPaddleX, kPaddleY, TMouseButton::mbRight);
  EXPECT_EQ(Last("paddle:down").shift & ssLeft, 0u);
  EXPECT_NE(Last("paddle:down").shift & ssRight, 0u);
  EXPECT_EQ(Last("paddle:down").button, TMouseButton::mbRight);
  Release(kPaddleX, kPaddleY, TMouseButton::mbRight);
}

// ---------------------------------------------------------------------------------------------
// Capture

TEST_F(InputTest, AutoCaptureKeepsTheDragOnTheObject) {
  scene.paddle->AutoCapture = true;
  Press(kPaddleX, kPaddleY);
  // The handler runs first, then the object takes the capture.
  EXPECT_EQ(Last("paddle:down").capturedDuringHandler, nullptr);
  EXPECT_EQ(scene.form.Captured(), scene.paddle);

  Move(kTableX, kTableY);
  Move(kOutsideX, kOutsideY);
  Move(kCpuX, kCpuY);
  Release(kOutsideX, kOutsideY);
  EXPECT_EQ(Received(),
            (Names{"paddle:down", "paddle:move", "paddle:move", "paddle:move", "paddle:up"}));
  // The release ended the capture before the handler heard of it.
  EXPECT_EQ(Last("paddle:up").capturedDuringHandler, nullptr);
  EXPECT_EQ(scene.form.Captured(), nullptr);

  events.clear();
  Move(kTableX, kTableY);
  EXPECT_EQ(Received(), Names{"base:move"});
}

TEST_F(InputTest, WithoutCaptureMovesGoToWhateverIsUnderThePointer) {
  Press(kPaddleX, kPaddleY);
  Move(kPaddleX + 3, kPaddleY);
  Move(kTableX, kTableY);
  Move(kOutsideX, kOutsideY);
  Release(kTableX, kTableY);
  EXPECT_EQ(Received(), (Names{"paddle:down", "paddle:move", "base:move", "base:up"}));
  EXPECT_NE(Last("base:move").shift & ssLeft, 0u);
}

TEST_F(InputTest, ReleaseOutsideACapturingObjectIsNoClick) {
  scene.paddle->AutoCapture = true;
  Press(kPaddleX, kPaddleY);
  Release(kTableX, kTableY);
  EXPECT_EQ(Received(), (Names{"paddle:down", "paddle:up"}));
  events.clear();
  Press(kPaddleX, kPaddleY);
  Move(kOutsideX, kOutsideY);
  Release(kPaddleX, kPaddleY);
  EXPECT_EQ(Received(), (Names{"paddle:down", "paddle:move", "paddle:up", "paddle:click"}));
}

// ---------------------------------------------------------------------------------------------
// Rays

TEST_F(InputTest, RaysAreInTheReceiversFrame) {
  // The eye in board units is (0, 41.92, -29.82); the paddle's frame is the board's moved to
  // (0, 19, 0.5), the table top's moved to (0, 0, 2).
  Press(kPaddleX, kPaddleY);
  const MouseEvent& down = Last("paddle:down");
  EXPECT_EQ(down.rayPos.W, 1);
  EXPECT_EQ(down.rayDir.W, 0);
  EXPECT_NEAR(down.rayPos.X, 0, 0.01f);
  EXPECT_NEAR(down.rayPos.Y, 22.92f, 0.02f);
  EXPECT_NEAR(down.rayPos.Z, -30.32f, 0.02f);
  // Through the paddle's centre: straight back towards the origin of its frame.
  EXPECT_NEAR(Length3(down.rayDir), 1, 1e-5f);
  EXPECT_NEAR(down.rayDir.X, 0, 0.01f);
  EXPECT_NEAR(down.rayDir.Y, -22.92f / 38.008f, 0.01f);
  EXPECT_NEAR(down.rayDir.Z, 30.32f / 38.008f, 0.01f);
  Release(kPaddleX, kPaddleY);

  Move(kTableX, kTableY);
  const MouseEvent& move = Last("base:move");
  EXPECT_NEAR(move.rayPos.Y, 41.92f, 0.02f);
  EXPECT_NEAR(move.rayPos.Z, -31.82f, 0.02f);
  EXPECT_NEAR(Length3(move.rayDir), 1, 1e-5f);
  EXPECT_EQ(move.rayPos.W, 1);
  EXPECT_EQ(move.rayDir.W, 0);
}

TEST_F(InputTest, RayDirectionFollowsThePointerAcrossTheBoard) {
  // Board +X is to the viewer's right: a pointer right of the paddle gives a ray leaning +X.
  scene.paddle->AutoCapture = true;
  Press(kPaddleX, kPaddleY);
  struct Case {
    float x;
    int sign;
  };
  for (const Case c : {Case{300, +1}, Case{kOutsideX, -1}, Case{kPaddleX, 0}}) {
    SCOPED_TRACE(c.x);
    Move(c.x, kPaddleY);
    const MouseEvent& m = Last("paddle:move");
    EXPECT_NEAR(Length3(m.rayDir), 1, 1e-5f);
    if (c.sign == 0) {
      EXPECT_NEAR(m.rayDir.X, 0, 0.01f);
    } else {
      EXPECT_GT(m.rayDir.X * c.sign, 0.05f);
    }
    // The eye does not move with the pointer.
    EXPECT_NEAR(m.rayPos.Y, 22.92f, 0.02f);
  }
  Release(kPaddleX, kPaddleY);
}

TEST_F(InputTest, RaysFollowTheReceiversCurrentFrame) {
  // Spin the board a quarter turn during a drag: the eye, in the spun board's frame, is the
  // spin-0 point (0, 41.92, -29.82) turned back by 90 degrees: (41.92, 0, -29.82).
  scene.paddle->AutoCapture = true;
  Press(kPaddleX, kPaddleY);
  scene.board->RotationAngle.SetZ(90);
  Move(kPaddleX, kPaddleY);
  const MouseEvent& m = Last("paddle:move");
  EXPECT_NEAR(m.rayPos.X, 41.92f, 0.02f);
  EXPECT_NEAR(m.rayPos.Y, -19, 0.02f);
  EXPECT_NEAR(m.rayPos.Z, -30.32f, 0.02f);
  EXPECT_NEAR(Length3(m.rayDir), 1, 1e-5f);

  scene.paddle->Position.SetX(2);
  Move(kPaddleX, kPaddleY);
  EXPECT_NEAR(Last("paddle:move").rayPos.X, 39.92f, 0.02f);
  Release(kPaddleX, kPaddleY);
}

// ---------------------------------------------------------------------------------------------
// 2D controls first

TEST_F(InputTest, ControlsTakeTheMouseBeforeThe3DScene) {
  // A wall of a cube right in front of the camera covers the whole view.
  auto* wall = new TCube;
  wall->SetParent(scene.view);
  wall->SetSize(200, 200, 1);
  Hook(*wall, "wall");
  int played = 0;
  scene.playAction->OnExecute = [&](TObject*) { ++played; };

  Press(51, 520);  // on "Jouer", in the panel
  Release(51, 520);
  EXPECT_EQ(played, 1);
  EXPECT_TRUE(events.empty());

  Press(kTableX, kTableY);  // above the panel: the wall
  Release(kTableX, kTableY);
  EXPECT_EQ(Received(), (Names{"wall:down", "wall:up", "wall:click"}));
  EXPECT_EQ(played, 1);
}
