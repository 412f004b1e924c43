// Which sound effect: the one word the game, the synthesis and the playing share, kept apart so
// that the playing includes the synthesis and nothing includes back.
#pragma once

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
