// Scene objects: parents and ownership, frames, rotation angles, opacity, repaint requests,
// Clone and property paths.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "platform/shapes.h"
#include "support/expect_point.h"
#include "support/platform_scene.h"
#include "support/recording_context.h"

using namespace core;
using namespace platform;
using testing_support::ExpectPoint;
using testing_support::PlatformScene;
using testing_support::QuatXYZW;
using testing_support::RecordingContext;

namespace {

// Where a point of `object`'s local frame lies in the scene: a probe child placed there.
TPoint3D SceneOf(TControl3D& object, TPoint3D local) {
  // The probe goes on the heap because a parent deletes its children. Deleting it before returning
  // takes it out of the object's child list again, so the helper leaves the object as it was and
  // can be called any number of times, as AxisOf does twice.
  auto* probe = new TDummy;
  probe->SetParent(&object);
  probe->Position.SetPoint(local);
  const TPoint3D scene = probe->GetAbsolutePosition().ToPoint3D();
  delete probe;
  return scene;
}

// Where a unit axis of `object`'s frame points in its parent's frame (object at the origin).
TPoint3D AxisOf(TControl3D& object, TPoint3D axis) {
  // Subtracting the mapped origin cancels the position and any shift from a rotation centre,
  // leaving turn and scale. The result therefore has unit length only at scale 1: a cylinder
  // scaled by 0.7 gives an axis 0.7 long.
  return SceneOf(object, axis) - SceneOf(object, {0, 0, 0});
}

// Adds one to the caller's counter as it is destroyed, so a test can count deletions it cannot
// observe directly. It holds a reference, so the counter must outlive every instance, including
// those a parent deletes at the end of the test.
class CountedDummy : public TDummy {
 public:
  explicit CountedDummy(int& destroyed) : destroyed_(destroyed) {}
  ~CountedDummy() override { ++destroyed_; }

 private:
  int& destroyed_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Parents and ownership

TEST(Parenting, NewParentRemovesFromOldAndAppendsLast) {
  // The parents live on the stack and the children on the heap: each parent's destructor deletes
  // the children it still has, so the test deletes nothing itself.
  TDummy a, b;
  auto* first = new TDummy;
  auto* moved = new TDummy;
  auto* last = new TDummy;
  for (TDummy* d : {first, moved, last}) d->SetParent(&a);
  auto* resident = new TDummy;
  resident->SetParent(&b);

  struct Case {
    const char* how;
    // A plain function pointer is enough, since lambdas without captures convert to it.
    void (*move)(TDummy& into, TDummy* child);
  };
  const Case cases[] = {
      {"SetParent", [](TDummy& into, TDummy* child) { child->SetParent(&into); }},
      {"AddObject", [](TDummy& into, TDummy* child) { into.AddObject(child); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // In the first pass the child leaves from between its siblings, in the second from the end,
    // because the move back appended it. Both removals must keep the order of the others.
    c.move(b, moved);
    EXPECT_EQ(moved->Parent(), &b);
    EXPECT_EQ(a.Children(), (std::vector<TObject*>{first, last}));
    EXPECT_EQ(b.Children(), (std::vector<TObject*>{resident, moved}));
    moved->SetParent(&a);  // back for the next case, now last of a
    EXPECT_EQ(a.Children(), (std::vector<TObject*>{first, last, moved}));
    EXPECT_EQ(b.Children(), (std::vector<TObject*>{resident}));
  }
}

// The middle child is the one that shows a fault: a setter that removed and appended again would
// give first, last, middle, while doing the same to the last child would leave the list looking
// unchanged.
TEST(Parenting, SameParentAgainChangesNothing) {
  TDummy parent;
  auto* first = new TDummy;
  auto* middle = new TDummy;
  auto* last = new TDummy;
  for (TDummy* d : {first, middle, last}) d->SetParent(&parent);
  middle->SetParent(&parent);
  parent.AddObject(middle);
  EXPECT_EQ(parent.Children(), (std::vector<TObject*>{first, middle, last}));
}

// A move keeps the local position and not the place in the scene. The child stays at local (1, 0,
// 0): under a that is 10 + 1 = 11 on X, under b it is scaled to 2 and lifted by b's 5 on Y.
TEST(Parenting, ChildIsPlacedInItsNewParentsFrame) {
  TDummy a, b;
  a.Position.SetPoint({10, 0, 0});
  b.Position.SetPoint({0, 5, 0});
  b.Scale.SetPoint({2, 2, 2});
  auto* child = new TDummy;
  child->SetParent(&a);
  child->Position.SetPoint({1, 0, 0});
  ExpectPoint(child->GetAbsolutePosition().ToPoint3D(), {11, 0, 0}, 1e-5f);
  b.AddObject(child);
  ExpectPoint(child->GetAbsolutePosition().ToPoint3D(), {2, 5, 0}, 1e-5f);
  // Faded with the new parent, not the old one.
  a.SetOpacity(0.25f);
  // The three possible outcomes differ: 0.5 comes from b alone, 0.25 would come from the old
  // parent and 0.125 from both.
  b.SetOpacity(0.5f);
  EXPECT_FLOAT_EQ(child->AbsoluteOpacity(), 0.5f);
}

TEST(Ownership, ChildrenAreDestroyedWithTheirParent) {
  int destroyed = 0;
  auto* root = new CountedDummy(destroyed);
  auto* child = new CountedDummy(destroyed);
  auto* grandchild = new CountedDummy(destroyed);
  auto* movedAway = new CountedDummy(destroyed);
  // Declared after the counter, so it is destroyed first, and the child it adopted still has a
  // live counter to add to.
  TDummy keeper;
  child->SetParent(root);
  grandchild->SetParent(child);
  movedAway->SetParent(root);
  movedAway->SetParent(&keeper);

  delete root;
  EXPECT_EQ(destroyed, 3);  // root, child, grandchild; not the one that moved away
  EXPECT_EQ(keeper.Children().size(), 1u);
}

// Deleting a child directly must also remove it from the parent's list. Otherwise the parent's
// destructor would delete the same pointer a second time.
TEST(Ownership, DestroyedChildLeavesItsParent) {
  TDummy parent;
  auto* a = new TDummy;
  auto* b = new TDummy;
  a->SetParent(&parent);
  b->SetParent(&parent);
  delete a;
  EXPECT_EQ(parent.Children(), (std::vector<TObject*>{b}));
}

// ---------------------------------------------------------------------------------------------
// Frames

TEST(Frames, ScaleThenTurnThenMove) {
  // A point (1, 0, 0) of the child: scaled by 2 -> (2, 0, 0), turned 90 degrees about Z ->
  // (0, 2, 0), moved by (5, 0, 0) -> (5, 2, 0). Any other order lands elsewhere.
  TDummy object;
  // The unequal scales expose a wrong order: turning before scaling would send (1, 0, 0) to (0, 1,
  // 0), then (0, 3, 0), and end at (5, 3, 0). In the right order (0, 1, 0) becomes (0, 3, 0), then
  // (-3, 0, 0), then (2, 0, 0).
  object.Scale.SetPoint({2, 3, 4});
  object.RotationAngle.SetZ(90);
  object.Position.SetPoint({5, 0, 0});
  ExpectPoint(SceneOf(object, {1, 0, 0}), {5, 2, 0}, 1e-5f);
  ExpectPoint(SceneOf(object, {0, 1, 0}), {2, 0, 0}, 1e-5f);
  ExpectPoint(SceneOf(object, {0, 0, 1}), {5, 0, 4}, 1e-5f);
}

TEST(Frames, TurnIsAboutTheRotationCentre) {
  TDummy object;
  object.RotationCenter.SetPoint({1, 0, 0});
  object.RotationAngle.SetZ(90);
  // Origin turned about (1, 0, 0): (1, 0, 0) + Rz90 (-1, 0, 0) = (1, -1, 0).
  ExpectPoint(SceneOf(object, {0, 0, 0}), {1, -1, 0}, 1e-5f);
  // The centre itself is the one point in the turning plane that must not move.
  ExpectPoint(SceneOf(object, {1, 0, 0}), {1, 0, 0}, 1e-5f);
}

// Width, height and depth shape the object's own mesh but must not stretch its children. If they
// were part of the frame, the child at (1, 1, 1) would land at (10, 20, 30). The tolerance of 0
// demands an exact match.
TEST(Frames, SizeIsNotPartOfTheFrame) {
  TCube parent;
  parent.SetSize(10, 20, 30);
  auto* child = new TDummy;
  child->SetParent(&parent);
  child->Position.SetPoint({1, 1, 1});
  ExpectPoint(child->GetAbsolutePosition().ToPoint3D(), {1, 1, 1}, 0);
}

// The board sits at (0, 0, 6) with scale 0.5 and X turned to 290 degrees. Its Y axis is therefore
// 0.5 * (cos 290, sin 290) = (0.1710, -0.4698) in the scene's Y and Z, and its Z axis is 0.5 *
// (-sin 290, cos 290) = (0.4698, 0.1710).
TEST(Frames, BoardUnitVectorsInTheSceneFrame) {
  PlatformScene scene;
  const TVector3D origin = scene.board->GetAbsolutePosition();
  EXPECT_NEAR(origin.X, 0, 1e-5f);
  EXPECT_NEAR(origin.Y, 0, 1e-5f);
  EXPECT_NEAR(origin.Z, 6, 1e-5f);
  // W is 1 because this is a point: translations apply to it, as they would not with W at 0.
  EXPECT_EQ(origin.W, 1);

  struct Case {
    TPoint3D boardAxis, sceneVector;
  };
  const Case cases[] = {
      {{1, 0, 0}, {0.5f, 0, 0}},
      {{0, 1, 0}, {0, 0.1710f, -0.4698f}},
      {{0, 0, 1}, {0, 0.4698f, 0.1710f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.boardAxis.X << c.boardAxis.Y << c.boardAxis.Z);
    // The forward check subtracts the board's origin to get a vector; the check back adds it
    // again, since AbsoluteToLocal3D takes points. Going back divides by the scale of 0.5, which
    // doubles the rounding of the four-decimal table values, hence the wider tolerance.
    ExpectPoint(SceneOf(*scene.board, c.boardAxis) - TPoint3D{0, 0, 6}, c.sceneVector, 1e-4f);
    // And back: the scene point maps to the board point.
    ExpectPoint(scene.board->AbsoluteToLocal3D(TPoint3D{0, 0, 6} + c.sceneVector), c.boardAxis,
                1e-3f);
  }
}

// Each setter is followed directly by a query with no paint in between, so a matrix or inverse
// kept from the previous query would give the old answer.
TEST(Frames, AbsoluteToLocalReflectsEveryChangeAtOnce) {
  PlatformScene scene;
  TDummy& board = *scene.board;
  const TPoint3D p{0.5f, 0, 6};  // board (1, 0, 0)
  ExpectPoint(board.AbsoluteToLocal3D(p), {1, 0, 0}, 1e-4f);

  // Spin a quarter turn about board Z: board +Y now lies where +X was before.
  board.RotationAngle.SetZ(90);
  // The scene point stays put while the frame turns under it. The turn carries board +X to where
  // +Y was, so a point on the old +X axis now has the coordinates (0, -1, 0).
  ExpectPoint(board.AbsoluteToLocal3D(p), {0, -1, 0}, 1e-4f);
  board.RotationAngle.SetZ(0);
  ExpectPoint(board.AbsoluteToLocal3D(p), {1, 0, 0}, 1e-4f);

  // The query point moves up with the board, so its local coordinates stay (1, 0, 0). Halving the
  // scale to 0.25 then doubles them: 0.5 / 0.25 = 2.
  board.Position.SetZ(7);
  ExpectPoint(board.AbsoluteToLocal3D({0.5f, 0, 7}), {1, 0, 0}, 1e-4f);
  board.Scale.SetPoint({0.25f, 0.25f, 0.25f});
  ExpectPoint(board.AbsoluteToLocal3D({0.5f, 0, 7}), {2, 0, 0}, 1e-4f);

  // A child's frame follows its parent's change too.
  scene.puck->Position.SetPoint({4, 0, 0});
  // The puck's own values are not touched after this: 4 * 0.25 = 1 on the scene's X, and moving
  // the board by -1 brings it to 0. The parent's change has to reach the child's frame.
  ExpectPoint(scene.puck->GetAbsolutePosition().ToPoint3D(), {1, 0, 7}, 1e-4f);
  ExpectPoint(scene.puck->AbsoluteToLocal3D({1, 0, 7}), {0, 0, 0}, 1e-4f);
  board.Position.SetX(-1);
  ExpectPoint(scene.puck->GetAbsolutePosition().ToPoint3D(), {0, 0, 7}, 1e-4f);
}

TEST(Frames, PuckInBoardFrameEqualsItsPosition) {
  PlatformScene scene;
  // Position is already expressed in the parent's frame, so going out to the scene and back
  // through the board's inverse must return the same numbers, whatever the board's tilt and scale.
  scene.puck->Position.SetPoint({-6.5f, 17.25f, 0});
  const TPoint3D inBoard =
      scene.board->AbsoluteToLocal3D(scene.puck->GetAbsolutePosition().ToPoint3D());
  ExpectPoint(inBoard, {-6.5f, 17.25f, 0}, 1e-4f);
}

// ---------------------------------------------------------------------------------------------
// Rotation angles

TEST(RotationAngles, RightHandRule) {
  struct Case {
    const char* name;
    // A pointer to the setter lets one loop body exercise all three axes.
    void (TRotationAngle3D::*set)(float);
    TPoint3D from, to;
  };
  const Case cases[] = {
      {"X carries +Y to +Z", &TRotationAngle3D::SetX, {0, 1, 0}, {0, 0, 1}},
      {"Y carries +Z to +X", &TRotationAngle3D::SetY, {0, 0, 1}, {1, 0, 0}},
      {"Z carries +X to +Y", &TRotationAngle3D::SetZ, {1, 0, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDummy object;
    (object.RotationAngle.*c.set)(90);
    ExpectPoint(AxisOf(object, c.from), c.to, 1e-5f);
  }
}

TEST(RotationAngles, TurnsAccumulateAboutTheObjectsOwnAxes) {
  // X 90 then Y 90: the Y turn applies first to a point, so +Z -> +X -> +X.
  // Y 90 then X 90: +Z -> -Y -> -Y. Fixed Euler angles would give the same for both orders.
  struct Case {
    const char* name;
    bool xFirst;
    TPoint3D plusZ;
  };
  const Case cases[] = {{"X then Y", true, {1, 0, 0}}, {"Y then X", false, {0, -1, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDummy object;
    // Both branches set X and Y to 90, so the angles alone cannot tell the two results apart. The
    // orientation has to be built up turn by turn, in the order the setters are called.
    if (c.xFirst) {
      object.RotationAngle.SetX(90);
      object.RotationAngle.SetY(90);
    } else {
      object.RotationAngle.SetY(90);
      object.RotationAngle.SetX(90);
    }
    ExpectPoint(AxisOf(object, {0, 0, 1}), c.plusZ, 1e-5f);
  }
}

TEST(RotationAngles, WrapAndTurnTable) {
  // Successive settings of RotationAngle.Z on one unturned object: what it reads after each,
  // and where its +X axis points (total turn so far).
  struct Step {
    // The amount turned is the new value minus the last value turned to, taken mod 360. What the
    // property reads is a separate matter: after a turn it is wrapped into 0 to 360.
    float set;
    float reads;
    float totalTurnDegrees;
  };
  // clang-format off
  const Step steps[] = {
      {358, 358, 358},
      {360, 0, 360},   // 2 more
      {2, 2, 362},     // 2 more again
      {-90, 270, 630}, // (-90 - 2) mod 360 = 268 more
      {270, 270, 630}, // no turn: 270 - (-90) = 360 = 0 mod 360
      {725, 5, 725},   // (725 - (-90)) mod 360 = 95 more
  };
  // clang-format on
  TDummy object;
  // The object is shared by all steps on purpose, since each step's turn depends on the one
  // before. Reordering or removing a row changes the totals of those after it.
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "set " << s.set);
    object.RotationAngle.SetZ(s.set);
    EXPECT_NEAR(object.RotationAngle.Z(), s.reads, 1e-3f);
    // Totals above 360 need no reduction here, because sine and cosine repeat: 630 gives the same
    // direction as 270.
    const float a = s.totalTurnDegrees * 3.14159265358979f / 180;
    ExpectPoint(AxisOf(object, {1, 0, 0}), {std::cos(a), std::sin(a), 0}, 1e-4f);
  }
}

// The wrap happens only as part of a turn. Here 360 is set on an unturned object, the difference
// is 0 mod 360 and the value stays 360, whereas in the table above 360 follows 358, turns 2
// degrees and reads 0.
TEST(RotationAngles, ZeroTurnKeepsTheValueAsSet) {
  TDummy object;
  object.RotationAngle.SetZ(360);  // 360 - 0 = 0 mod 360: no turn at all
  EXPECT_FLOAT_EQ(object.RotationAngle.Z(), 360);
  ExpectPoint(AxisOf(object, {1, 0, 0}), {1, 0, 0}, 1e-6f);
  object.RotationAngle.SetZ(2);  // turns 2 from the last value turned to (0)
  EXPECT_FLOAT_EQ(object.RotationAngle.Z(), 2);
  const float a = 2 * 3.14159265358979f / 180;
  ExpectPoint(AxisOf(object, {1, 0, 0}), {std::cos(a), std::sin(a), 0}, 1e-5f);
}

TEST(RotationAngles, SettingZeroAfterManySmallTurnsUndoesThem) {
  // The menu turns the board by +2 per tick; at 346 a reset to 0 turns 14 more, back to the
  // start. With X also turned, the all-zero identity reset cannot be what undoes it.
  TDummy object;
  object.RotationAngle.SetX(90);
  // 173 steps of 2 make 346. Each step reads the property back before adding, the way a timer
  // handler would.
  for (int i = 0; i < 173; ++i) object.RotationAngle.SetZ(object.RotationAngle.Z() + 2);
  EXPECT_NEAR(object.RotationAngle.Z(), 346, 1e-3f);
  object.RotationAngle.SetZ(0);
  EXPECT_FLOAT_EQ(object.RotationAngle.Z(), 0);
  // Only the X turn of 90 may remain: +X is back on itself and +Y still points to +Z. A reset of
  // the whole orientation would have put +Y back on +Y.
  ExpectPoint(AxisOf(object, {1, 0, 0}), {1, 0, 0}, 1e-4f);
  ExpectPoint(AxisOf(object, {0, 1, 0}), {0, 0, 1}, 1e-4f);
}

TEST(RotationAngles, LongSpinStaysWithinRange) {
  TDummy object;
  // Each pass starts from the wrapped value read back, so the range must hold at every step and
  // not just at the end. The asserts stop at the first value outside it.
  for (int i = 0; i < 5000; ++i) {
    object.RotationAngle.SetZ(object.RotationAngle.Z() + 2);
    ASSERT_GE(object.RotationAngle.Z(), 0);
    ASSERT_LT(object.RotationAngle.Z(), 360);
  }
  // 10000 degrees = 27 turns + 280.
  EXPECT_NEAR(object.RotationAngle.Z(), 280, 1e-2f);
  // The tolerance is wider than in the shorter tests because rounding adds up over 5000 turns.
  const float a = 280 * 3.14159265358979f / 180;
  ExpectPoint(AxisOf(object, {1, 0, 0}), {std::cos(a), std::sin(a), 0}, 1e-3f);
}

TEST(RotationAngles, AllZeroAnglesResetOrientationOnRebuild) {
  TDummy object;
  // The three angles are zero while the quaternion holds a quarter turn about X. Loading them does
  // not settle the conflict; the rebuild does, and zero angles win there, so +Y ends on +Y and not
  // on +Z.
  object.RotationAngle.LoadAngles({0, 0, 0});
  object.LoadOrientation(QuatXYZW(0.707106781f, 0, 0, 0.707106781f));  // 90 about X
  object.Position.SetX(1);  // rebuilds the transform with every angle at 0
  ExpectPoint(AxisOf(object, {0, 1, 0}), {0, 1, 0}, 1e-5f);
}

TEST(RotationAngles, StoredQuaternionWinsOverStoredAngles) {
  // The light's stored angles disagree with its quaternion; the quaternion is what counts,
  // also after a rebuild of the transform.
  struct Case {
    const char* name;
    bool anglesFirst;
  };
  for (const Case& c :
       {Case{"angles then quaternion", true}, Case{"quaternion then angles", false}}) {
    SCOPED_TRACE(c.name);
    PlatformScene scene;
    TLight& light = *scene.light;
    const glm::quat q =
        QuatXYZW(0.382493883371353f, 0.0271270200610161f, 0.00812540110200644f, -0.92352420091629f);
    if (c.anglesFirst) {
      light.RotationAngle.LoadAngles({0.5159f, 347.4771f, 356.8279f});
      light.LoadOrientation(q);
    } else {
      light.LoadOrientation(q);
      light.RotationAngle.LoadAngles({0.5159f, 347.4771f, 356.8279f});
    }
    // Moving the light forces the rebuild. Its angles are not all zero, so the reset to identity
    // does not apply and the loaded quaternion has to survive.
    light.Position.SetPoint({1.7349f, -5.6615f, -5.0f});
    // The expected direction is the quaternion applied to +Z. For its Z part: 1 - 2 * (0.3825^2 +
    // 0.0271^2) = 1 - 2 * 0.1470 = 0.7059.
    const glm::vec3 d = light.SceneDirection();
    EXPECT_NEAR(d.x, -0.0439f, 1e-3f);
    EXPECT_NEAR(d.y, 0.7069f, 1e-3f);
    EXPECT_NEAR(d.z, 0.7059f, 1e-3f);
    // In the board frame (spin 0): into the table, towards the computer's end.
    const TPoint3D origin{0, 0, 6};
    // AbsoluteToLocal3D maps points, so a direction is mapped as the difference of two points,
    // which cancels the board's position. Normalizing removes the factor of 2 that the board's
    // scale of 0.5 brings in.
    const TPoint3D inBoard = (scene.board->AbsoluteToLocal3D(origin + TPoint3D{d.x, d.y, d.z}) -
                              scene.board->AbsoluteToLocal3D(origin))
                                 .Normalize();
    ExpectPoint(inBoard, {-0.0439f, -0.4216f, 0.9057f}, 1e-3f);
  }
}

TEST(RotationAngles, StoredAnglesContinueFromTheStoredValue) {
  // The board is stored at X 290; setting X to 290 again is no turn, 300 is a 10 degree turn.
  PlatformScene scene;
  TDummy& board = *scene.board;
  board.RotationAngle.SetX(290);
  ExpectPoint(SceneOf(board, {0, 1, 0}) - TPoint3D{0, 0, 6}, {0, 0.1710f, -0.4698f}, 1e-4f);
  // Only the 10 degrees from 290 to 300 are turned. If loading the stored angle had not also set
  // the value that turns count from, the board would turn by the full 300 and end at 590, which is
  // 230.
  board.RotationAngle.SetX(300);
  const float a = 300 * 3.14159265358979f / 180;
  ExpectPoint(SceneOf(board, {0, 1, 0}) - TPoint3D{0, 0, 6},
              {0, 0.5f * std::cos(a), 0.5f * std::sin(a)}, 1e-4f);
}

// ---------------------------------------------------------------------------------------------
// Opacity

TEST(Opacity, ClampedWhenSet) {
  struct Case {
    float set, stored;
  };
  const Case cases[] = {{1.5f, 1},
                        {-0.2f, 0},
                        {0.5f, 0.5f},
                        {0, 0},
                        {1, 1},
                        {std::numeric_limits<float>::infinity(), 1},
                        {std::numeric_limits<float>::quiet_NaN(), 0.3f}};  // ignored
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    TDummy object;
    // Starting from 0.3, which no clamped result equals, shows the difference between a value that
    // is ignored and one that is clamped to either end.
    object.SetOpacity(0.3f);
    object.SetOpacity(c.set);
    EXPECT_FLOAT_EQ(object.Opacity(), c.stored);
  }
}

// The disc hangs from the puck and the puck from the board, so the drawn opacity is the product
// along that chain: 1 * 0.5 * 0.5 = 0.25. Each object's own Opacity stays as it was set.
TEST(Opacity, DrawnOpacityIsInheritedFrom3DParentsOnly) {
  PlatformScene scene;
  scene.puck->SetOpacity(0.5f);
  EXPECT_FLOAT_EQ(scene.disc->Opacity(), 1);
  EXPECT_FLOAT_EQ(scene.disc->AbsoluteOpacity(), 0.5f);
  scene.board->SetOpacity(0.5f);
  EXPECT_FLOAT_EQ(scene.disc->AbsoluteOpacity(), 0.25f);
  // The view is a 2D control: its opacity is not multiplied into the 3D objects.
  scene.view->SetOpacity(0.5f);
  EXPECT_FLOAT_EQ(scene.board->AbsoluteOpacity(), 0.5f);
}

// ---------------------------------------------------------------------------------------------
// Repaint requests

TEST(RepaintRequests, PositionSettersAskForAPaintDefaultValueDoesNot) {
  struct Case {
    const char* name;
    void (*change)(TControl3D& o);
    bool repaints;
  };
  // clang-format off
  const Case cases[] = {
      {"Position.X", [](TControl3D& o) { o.Position.SetX(1); }, true},
      {"Position.Y", [](TControl3D& o) { o.Position.SetY(1); }, true},
      {"Position.Z", [](TControl3D& o) { o.Position.SetZ(1); }, true},
      {"Position.Point", [](TControl3D& o) { o.Position.SetPoint({1, 2, 3}); }, true},
      {"Scale", [](TControl3D& o) { o.Scale.SetX(2); }, true},
      {"RotationAngle", [](TControl3D& o) { o.RotationAngle.SetZ(10); }, true},
      {"Opacity", [](TControl3D& o) { o.SetOpacity(0.5f); }, true},
      {"Visible", [](TControl3D& o) { o.SetVisible(false); }, true},
      {"DefaultValue", [](TControl3D& o) { o.Position.DefaultValue = {45, 90, 0}; }, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlatformScene scene;
    RecordingContext context;
    const TVector3D before = scene.puck->GetAbsolutePosition();
    // A form that has yet to be painted may already want a paint. Painting once clears that
    // request, so whatever NeedsPaint says afterwards comes from the change under test.
    scene.form.Paint(context, context);
    ASSERT_FALSE(scene.form.NeedsPaint());
    c.change(*scene.puck);
    EXPECT_EQ(scene.form.NeedsPaint(), c.repaints);
    // A setting that asks for no paint must not alter the picture either, so the position is
    // compared exactly, with no tolerance.
    if (!c.repaints) {
      const TVector3D after = scene.puck->GetAbsolutePosition();
      EXPECT_EQ(after.X, before.X);
      EXPECT_EQ(after.Y, before.Y);
      EXPECT_EQ(after.Z, before.Z);
      EXPECT_EQ(scene.puck->Position.Point(), (TPoint3D{0, 0, 0}));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Clone

TEST(Clone, CopiesStoredSettingsButNoHandlersNameOrParent) {
  PlatformScene scene;
  TRoundCube& source = *scene.paddle;
  source.Name = "raquetteJoueur";
  source.Cursor = TCursor::crHandPoint;
  // The handlers count their calls, so the test also shows that cloning does not fire any of the
  // source's events.
  int handlerCalls = 0;
  source.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, float, float, const TVector3D&,
                           const TVector3D&) { ++handlerCalls; };
  source.OnMouseMove = [&](TObject*, TShiftState, float, float, const TVector3D&,
                           const TVector3D&) { ++handlerCalls; };
  source.OnMouseUp = source.OnMouseDown;
  source.OnRender = [&](TObject*, TContext3D&) { ++handlerCalls; };
  source.OnClick = [&](TObject*) { ++handlerCalls; };

  // The copy has no parent, so nobody but the caller owns it until it is given one.
  std::unique_ptr<TControl3D> owned(source.Clone());
  // Clone returns the base type; the cast checks that the copy is really of the source's class and
  // not a plain control.
  auto* copy = dynamic_cast<TRoundCube*>(owned.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, &source);

  EXPECT_EQ(copy->Position.Point(), (TPoint3D{0, 19, 0.5f}));
  EXPECT_FLOAT_EQ(copy->Width(), 3.5f);
  EXPECT_FLOAT_EQ(copy->Height(), 1.5f);
  EXPECT_FLOAT_EQ(copy->Depth(), 1);
  EXPECT_EQ(copy->Cursor, TCursor::crHandPoint);
  EXPECT_EQ(copy->MaterialSource, scene.paddleMaterial);  // the same material object
  EXPECT_TRUE(copy->Visible());
  EXPECT_FLOAT_EQ(copy->Opacity(), 1);
  EXPECT_TRUE(copy->HitTest);
  EXPECT_FALSE(copy->AutoCapture);

  EXPECT_TRUE(copy->Name.empty());
  EXPECT_EQ(copy->Parent(), nullptr);
  EXPECT_FALSE(copy->OnMouseDown);
  EXPECT_FALSE(copy->OnMouseMove);
  EXPECT_FALSE(copy->OnMouseUp);
  EXPECT_FALSE(copy->OnRender);
  EXPECT_FALSE(copy->OnClick);
  EXPECT_EQ(handlerCalls, 0);

  // Complete on return: its frame is built from the copied position.
  ExpectPoint(copy->GetAbsolutePosition().ToPoint3D(), {0, 19, 0.5f}, 1e-6f);
  // In the board, like the original, once given the board as parent.
  owned.release()->SetParent(scene.board);
  // The unique_ptr has let go of the copy, so the board alone deletes it now. Had both kept it, it
  // would be deleted twice.
  copy->Position.SetY(-18);
  EXPECT_EQ(scene.board->Children().back(), copy);
  // Built from the board's unit vectors: Y is -3.078 + 0.2349 = -2.8431 and Z is 6 + 8.4564 +
  // 0.0855 = 14.5419.
  const TPoint3D expected = TPoint3D{0, 0, 6} + TPoint3D{0, -18 * 0.1710f + 0.5f * 0.4698f,
                                                         18 * 0.4698f + 0.5f * 0.1710f};
  ExpectPoint(copy->GetAbsolutePosition().ToPoint3D(), expected, 1e-3f);
}

// Changes are made on each side in turn and checked on the other, because shared state could leak
// in either direction.
TEST(Clone, CopyAndSourceAreIndependent) {
  TRoundCube source;
  source.Position.SetPoint({0, 19, 0.5f});
  source.SetSize(3.5f, 1.5f, 1);
  std::unique_ptr<TControl3D> copy(source.Clone());

  copy->Position.SetY(-18);
  copy->HitTest = false;
  copy->SetOpacity(0.5f);
  EXPECT_EQ(source.Position.Point(), (TPoint3D{0, 19, 0.5f}));
  EXPECT_TRUE(source.HitTest);
  EXPECT_FLOAT_EQ(source.Opacity(), 1);

  source.Position.SetX(4);
  source.AutoCapture = true;
  source.SetWidth(7);
  EXPECT_EQ(copy->Position.Point(), (TPoint3D{0, -18, 0.5f}));
  EXPECT_FALSE(copy->AutoCapture);
  EXPECT_FLOAT_EQ(copy->Width(), 3.5f);
  ExpectPoint(copy->GetAbsolutePosition().ToPoint3D(), {0, -18, 0.5f}, 1e-6f);
}

TEST(Clone, CarriesNonDefaultSettingsOrientationAndChildren) {
  TCylinder source;
  source.Scale.SetPoint({0.7f, 0.7f, 0.7f});
  source.RotationAngle.SetX(90);
  source.SetSize(2, 0.5f, 2);
  source.SubdivisionsAxes = 32;
  source.SetOpacity(0.4f);
  source.SetVisible(false);
  source.HitTest = false;
  auto* child = new TCube;
  // The source owns this child and the copy must own another: if both listed the same object, each
  // would delete it.
  child->SetParent(&source);
  child->Position.SetX(3);

  std::unique_ptr<TControl3D> owned(source.Clone());
  auto* copy = dynamic_cast<TCylinder*>(owned.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->SubdivisionsAxes, 32);
  EXPECT_EQ(copy->Scale.Point(), (TPoint3D{0.7f, 0.7f, 0.7f}));
  EXPECT_FLOAT_EQ(copy->Opacity(), 0.4f);
  EXPECT_FALSE(copy->Visible());
  EXPECT_FALSE(copy->HitTest);
  EXPECT_FLOAT_EQ(copy->RotationAngle.X(), 90);
  // The quarter turn about X carries +Y to +Z and the scale shortens it to 0.7. The size of 2 by
  // 0.5 by 2 plays no part.
  ExpectPoint(AxisOf(*copy, {0, 1, 0}), {0, 0, 0.7f}, 1e-5f);
  // Setting the angle it already holds is no turn for the copy either.
  copy->RotationAngle.SetX(90);
  ExpectPoint(AxisOf(*copy, {0, 1, 0}), {0, 0, 0.7f}, 1e-5f);

  ASSERT_EQ(copy->Children().size(), 1u);
  auto* childCopy = dynamic_cast<TCube*>(copy->Children()[0]);
  ASSERT_NE(childCopy, nullptr);
  EXPECT_NE(childCopy, child);
  EXPECT_FLOAT_EQ(childCopy->Position.X(), 3);
  // Moving the original child afterwards shows that the two children share no position.
  child->Position.SetX(5);
  EXPECT_FLOAT_EQ(childCopy->Position.X(), 3);
}

// ---------------------------------------------------------------------------------------------
// Property paths

TEST(PropertyPaths, ResolveCaseInsensitivelyToTheNamedFloat) {
  struct Case {
    const char* path;
    // Reads the value through the object's own getter, so a path that resolved to the wrong
    // property would not go unnoticed.
    float (*read)(TControl3D& o);
  };
  const Case cases[] = {
      {"Opacity", [](TControl3D& o) { return o.Opacity(); }},
      {"OPACITY", [](TControl3D& o) { return o.Opacity(); }},
      {"Position.X", [](TControl3D& o) { return o.Position.X(); }},
      {"position.x", [](TControl3D& o) { return o.Position.X(); }},
      {"Position.Y", [](TControl3D& o) { return o.Position.Y(); }},
      {"Position.Z", [](TControl3D& o) { return o.Position.Z(); }},
      {"RotationCenter.Y", [](TControl3D& o) { return o.RotationCenter.Y(); }},
      {"rotationcenter.y", [](TControl3D& o) { return o.RotationCenter.Y(); }},
      {"Scale.Z", [](TControl3D& o) { return o.Scale.Z(); }},
      {"RotationAngle.Z", [](TControl3D& o) { return o.RotationAngle.Z(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A fresh object for each case keeps the 0.25 written by one spelling of a path from passing
    // the check of the next.
    TCube object;
    FloatPropertyRef ref = object.FindFloatProperty(c.path);
    ASSERT_TRUE(ref);
    // 0.25 lies within the range of opacity and of a wrapped angle, so each property should hand
    // it back unchanged.
    ref.Set(0.25f);
    EXPECT_FLOAT_EQ(c.read(object), 0.25f);
    EXPECT_FLOAT_EQ(ref.Get(), 0.25f);
  }
}

TEST(PropertyPaths, UnresolvablePathsGiveNothing) {
  // The list covers an empty path, cut-off names, a group without its component, an unknown
  // component, a path that goes on past a float, a missing group name, and properties that exist
  // but are not floats.
  for (const char* path : {"", "Opacit", "Position", "Position.", "Position.W", "Positio.X",
                           "Position.X.Y", ".X", "Visible", "Name"}) {
    SCOPED_TRACE(path);
    TCube object;
    EXPECT_FALSE(object.FindFloatProperty(path));
  }
}

TEST(PropertyPaths, ViewRotationCentreIsReachable) {
  PlatformScene scene;
  FloatPropertyRef ref = scene.view->FindFloatProperty("RotationCenter.Y");
  ASSERT_TRUE(ref);
  ref.Set(0.75f);
  // The view is a 2D control whose centre is read as a plain field, unlike the getters of the 3D
  // objects. The reference has to write through to that field.
  EXPECT_FLOAT_EQ(scene.view->RotationCenter.Y, 0.75f);
}
