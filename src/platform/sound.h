// Where a form's sounds go: an output that keeps mono samples registered with it and plays them
// with a pan and a gain. What the samples are and when they play is the user's business; the
// program plugs in the real output, the tests a recording one. A form without one is silent.
#pragma once

#include <span>
#include <vector>

namespace platform {

// A sample registered with one output; meaningless to any other.
using TSampleId = int;

class TSoundOutput {
 public:
  virtual ~TSoundOutput() = default;

  // Frames per second of the samples it plays: register samples made at this rate.
  virtual int SampleRate() const = 0;
  // Keeps `samples` (mono, -1 .. 1) for as long as the output lives and returns their id.
  virtual TSampleId AddSample(std::vector<float> samples) = 0;
  // pan: -1 the left edge of the window .. +1 the right edge; gain: the sample's own level times
  // 0 .. 1. An id the output never gave plays nothing. Never blocks, never fails, never
  // allocates, so it may be called from a clock step.
  virtual void Play(TSampleId sample, float pan, float gain) = 0;
  // Samples layered into one sound: they start on the same frame, never a block apart. A
  // layer's spread moves it from the sound's pan (the two sides of a wide tail).
  struct Layer {
    TSampleId sample;
    float gain;
    float spread = 0;
  };
  virtual void PlayTogether(std::span<const Layer> layers, float pan) {
    for (const Layer& layer : layers) Play(layer.sample, pan + layer.spread, layer.gain);
  }
  // Silences everything playing now.
  virtual void StopAll() = 0;
};

}  // namespace platform
