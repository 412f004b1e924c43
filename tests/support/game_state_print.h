// Test failures name the game's state rather than dump its bytes.
#pragma once

#include <ostream>

#include "game/principale.h"

inline void PrintTo(GameState state, std::ostream* os) {
  static const char* const kNames[] = {"Aucun", "Menu", "Partie", "Perdu", "Gagne", "Aide"};
  const int i = static_cast<int>(state);
  if (i >= 0 && i < 6)
    *os << kNames[i];
  else
    *os << "GameState(" << i << ")";
}
