// Plays the real game window without a display: a hand-driven clock, a recording paint after
// every clock step, mouse events at view coordinates and a seeded random generator.
#pragma once

#include <memory>

#include "game/principale.h"
#include "platform/random.h"
#include "support/game_probes.h"
#include "support/game_state_print.h"
#include "support/manual_clock.h"
#include "support/recording_context.h"

namespace testing_support {

class GameHarness {
 public:
  // The form's clock goes on manual time before its first step; the main loop, started while
  // the form was made, counts that step from the manual present.
  explicit GameHarness(std::uint64_t seed = 1) {
    platform::RandSeed(seed);
    form = std::make_unique<TfPrincipale>();
    clock.Drive(form->Clock());
  }

  ManualClock clock;
  RecordingContext context;
  std::unique_ptr<TfPrincipale> form;

  TfPrincipale& F() { return *form; }

  platform::TControl3D* CpuPaddle() const { return testing_support::CpuPaddle(*form); }

  void Paint() {
    context.Clear();
    form->Paint(context, context);
  }

  // Clock steps of 10 ms, each followed by a paint as the window system would do.
  void Steps(int count) {
    for (int i = 0; i < count; ++i) {
      clock.Step();
      Paint();
    }
  }
  void RunFor(double seconds) { Steps(static_cast<int>(seconds / 0.010 + 0.5)); }

  // Steps until the main loop's handler has run once more (or maxSteps pass). Returns the number
  // of steps taken, or -1 if no tick came.
  int StepsToNextTick(int maxSteps = 500) {
    const int before = ticks_;
    for (int i = 1; i <= maxSteps; ++i) {
      Steps(1);
      if (ticks_ != before) return i;
    }
    return -1;
  }
  // Counts main-loop ticks by wrapping the form's handler (the form's own effect is kept).
  void CountTicks() {
    auto original = form->aniBouclePrincipale->OnProcess;
    form->aniBouclePrincipale->OnProcess = [this, original](platform::TObject* s) {
      ++ticks_;
      original(s);
    };
  }
  int Ticks() const { return ticks_; }

  // Mouse at view coordinates (the view fills the window).
  void Press(float x, float y, core::TMouseButton b = core::TMouseButton::mbLeft) {
    form->MouseDown(b, 0, x, y);
  }
  void Move(float x, float y) { form->MouseMove(0, x, y); }
  void Release(float x, float y, core::TMouseButton b = core::TMouseButton::mbLeft) {
    form->MouseUp(b, 0, x, y);
  }
  void Click(float x, float y) {
    Press(x, y);
    Release(x, y);
  }
  void Click(platform::TPointF p) { Click(p.X, p.Y); }

  // Centres of the buttons within the panel at the bottom of the window.
  void PressJouer() { Click(5 + 46, 500 + 5 + 15); }
  void PressAide() { Click(244 + 46.5f, 500 + 5 + 15); }

  platform::TPointF OnScreen(platform::TPoint3D boardPoint) const {
    return testing_support::OnScreen(*form, boardPoint);
  }
  platform::TPointF PlayerPaddleOnScreen() const {
    return OnScreen(form->raquetteJoueur->Position.Point());
  }

  // Presses on the player's paddle and drags the pointer to where board X = x is seen on the
  // paddle's line, keeping the button down.
  void GrabPaddle() {
    const platform::TPointF at = PlayerPaddleOnScreen();
    Press(at.X, at.Y);
  }
  void DragPointerToBoardX(float x) {
    const platform::TPoint3D p = form->raquetteJoueur->Position.Point();
    const platform::TPointF at = OnScreen({x, p.Y, p.Z});
    Move(at.X, at.Y);
  }

 private:
  int ticks_ = 0;
};

}  // namespace testing_support
