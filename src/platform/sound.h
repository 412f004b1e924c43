// The game's sound effects and the output they go through. The game only says which effect
// happened, where across the screen and how hard; the program plugs in the real output, the
// tests a recording one. A form without an output is silent.
#pragma once

namespace platform {

enum class TSoundEffect {
  Cushion,       // the puck rebounds off a side cushion
  PlayerPaddle,  // the player's paddle sends the puck back
  CpuPaddle,     // the computer's paddle sends the puck back
  PlayerGoal,    // the player scores
  CpuGoal,       // the computer scores
  Serve,         // the puck fades in at its corner
  MatchWon,      // the player reaches 7
  MatchLost,     // the computer reaches 7
  Click,         // "Jouer" or "Aide"
};
inline constexpr int kSoundEffectCount = 9;

class TSoundOutput {
 public:
  virtual ~TSoundOutput() = default;
  // pan: -1 the left edge of the window .. +1 the right edge; strength: 0 .. 1, how hard the
  // puck hit (1 for effects that have no strength). Never blocks, never fails.
  virtual void Play(TSoundEffect effect, float pan, float strength) = 0;
};

}  // namespace platform
