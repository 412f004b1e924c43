// The sample bank, the voices it starts and mute.
#include "app/mixed_output.h"

#include <utility>

namespace app {

void MixedOutput::SetMuted(bool muted) {
  muted_ = muted;
  if (muted) StopAll();
}

void MixedOutput::StopAll() {
  if (!Live()) return;
  Lock();
  mixer_.FadeOutAll();
  Unlock();
}

platform::TSampleId MixedOutput::AddSample(std::vector<float> samples) {
  samples_.push_back(std::move(samples));
  return static_cast<platform::TSampleId>(samples_.size() - 1);
}

void MixedOutput::Play(platform::TSampleId sample, float pan, float gain) {
  const Layer layer{sample, gain};
  PlayTogether({&layer, 1}, pan);
}

void MixedOutput::PlayTogether(std::span<const Layer> layers, float pan) {
  if (!Live() || muted_) return;
  // Held for a voice's few words, never while mixing a block; one hold for all the layers, so
  // that a block cannot start between them.
  Lock();
  for (const Layer& layer : layers) {
    if (layer.sample < 0 || static_cast<std::size_t>(layer.sample) >= samples_.size()) continue;
    const std::vector<float>& samples = samples_[static_cast<std::size_t>(layer.sample)];
    const audio::StereoGain ears = audio::PanGain(pan + layer.spread);
    mixer_.Start(samples.data(), samples.size(), {ears.left * layer.gain, ears.right * layer.gain});
  }
  Unlock();
}

}  // namespace app
