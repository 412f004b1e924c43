// The game's sound effects and how each one plays. The game says which effect happened, where
// across the window and how hard; TSoundEffects turns that into samples played on the output it
// registered them with.
#pragma once

#include <array>

#include "game/sound_effect_kind.h"
#include "platform/sound.h"

class TSoundEffects {
 public:
  // How far either side of an effect's pan the two sides of its tail play.
  static constexpr float kTailSpread = 0.35f;

  // Synthesizes every effect at the output's rate and registers them with it. The output must
  // outlive this object.
  explicit TSoundEffects(platform::TSoundOutput& output);

  // pan: -1 the left edge of the window .. +1 the right edge; strength: 0 .. 1, how hard the
  // puck hit (only the cushion's knock uses it). Allocates nothing.
  void Play(TSoundEffect effect, float pan, float strength);

 private:
  struct Registered {
    platform::TSampleId main = -1, tailLeft = -1, tailRight = -1;  // -1: no tail
  };
  platform::TSoundOutput& output_;
  std::array<Registered, kSoundEffectCount> effects_{};
  platform::TSampleId cushionAccent_ = -1;
};
