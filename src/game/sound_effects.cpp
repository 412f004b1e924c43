// The effects registered with an output, and the cushion's accent: the one effect made of two
// samples, mixed by how hard the puck hit.
#include "game/sound_effects.h"

#include "game/sound_synthesis.h"

TSoundEffects::TSoundEffects(platform::TSoundOutput& output) : output_(output) {
  const int rate = output.SampleRate();
  for (int i = 0; i < kSoundEffectCount; ++i)
    effects_[i] = output.AddSample(SynthesizeEffect(static_cast<TSoundEffect>(i), rate));
  cushionAccent_ = output.AddSample(SynthesizeCushionAccent(rate));
}

void TSoundEffects::Play(TSoundEffect effect, float pan, float strength) {
  const platform::TSampleId sample = effects_[static_cast<int>(effect)];
  if (effect != TSoundEffect::Cushion) {
    output_.Play(sample, pan, 1);
    return;
  }
  // Louder and brighter with speed: the knock from half to full level, the crack from none. The
  // crack starts first: the voices the two take in a busy mixer depend on the order.
  const platform::TSoundOutput::Layer layers[] = {{cushionAccent_, strength},
                                                  {sample, 0.5f + 0.5f * strength}};
  output_.PlayTogether(layers, pan);
}
