// A sound output that keeps the samples registered with it and every play asked of it, in
// order, for the tests to read.
#pragma once

#include <utility>
#include <vector>

#include "platform/sound.h"

namespace testing_support {

class RecordingOutput : public platform::TSoundOutput {
 public:
  struct Played {
    platform::TSampleId sample;
    float pan, gain;
  };

  static constexpr int kDefaultRate = 48000;
  explicit RecordingOutput(int rate = kDefaultRate) : rate_(rate) {}

  int SampleRate() const override { return rate_; }
  platform::TSampleId AddSample(std::vector<float> s) override {
    samples.push_back(std::move(s));
    return static_cast<platform::TSampleId>(samples.size() - 1);
  }
  void Play(platform::TSampleId sample, float pan, float gain) override {
    played.push_back({sample, pan, gain});
  }
  void StopAll() override { ++stops; }

  std::vector<std::vector<float>> samples;  // by id
  std::vector<Played> played;
  int stops = 0;

 private:
  int rate_;
};

}  // namespace testing_support
