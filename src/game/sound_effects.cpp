// The effects registered with an output, their tails, and the cushion's accent: the one effect
// made of two samples mixed by how hard the puck hit.
#include "game/sound_effects.h"

#include <utility>

#include "game/sound_synthesis.h"

TSoundEffects::TSoundEffects(platform::TSoundOutput& output) : output_(output) {
  const int rate = output.SampleRate();
  for (int i = 0; i < kSoundEffectCount; ++i) {
    TEffectSamples made = SynthesizeEffect(static_cast<TSoundEffect>(i), rate);
    Registered& r = effects_[i];
    r.main = output.AddSample(std::move(made.main));
    if (made.tailLeft.empty()) continue;
    r.tailLeft = output.AddSample(std::move(made.tailLeft));
    r.tailRight = output.AddSample(std::move(made.tailRight));
  }
  cushionAccent_ = output.AddSample(SynthesizeCushionAccent(rate));
}

void TSoundEffects::Play(TSoundEffect effect, float pan, float strength) {
  const Registered& r = effects_[static_cast<int>(effect)];
  if (effect == TSoundEffect::Cushion) {
    // Louder and brighter with speed: the knock from half to full level, the crack from none.
    // The crack starts first: the voices the two take in a busy mixer depend on the order.
    const platform::TSoundOutput::Layer layers[] = {{cushionAccent_, strength},
                                                    {r.main, 0.5f + 0.5f * strength}};
    output_.PlayTogether(layers, pan);
    return;
  }
  if (r.tailLeft < 0) {
    output_.Play(r.main, pan, 1);
    return;
  }
  const platform::TSoundOutput::Layer layers[] = {
      {r.main, 1}, {r.tailLeft, 1, -kTailSpread}, {r.tailRight, 1, kTailSpread}};
  output_.PlayTogether(layers, pan);
}
