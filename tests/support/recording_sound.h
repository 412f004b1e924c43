// A sound output that keeps what the game asked for, in order, for the tests to read.
#pragma once

#include <vector>

#include "platform/sound.h"

namespace testing_support {

class RecordingSound : public platform::TSoundOutput {
 public:
  struct Played {
    platform::TSoundEffect effect;
    float pan, strength;
  };
  void Play(platform::TSoundEffect effect, float pan, float strength) override {
    played.push_back({effect, pan, strength});
  }
  std::vector<Played> played;
};

}  // namespace testing_support
