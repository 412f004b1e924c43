// The sound effects, made from oscillators, noise and envelopes: mono samples in -1 .. 1 at
// the rate asked for, starting and ending at zero so that they never click. Deterministic; the
// whole set takes a few milliseconds, so the game makes it at start-up.
#pragma once

#include <vector>

#include "game/sound_effect_kind.h"

// One effect's samples. The cues and jingles ring on in a short reverberant tail, made twice
// with different echoes: its two sides play a little left and right of the main sound, which
// gives them some width. The other effects are dry and their tail sides empty.
struct TEffectSamples {
  std::vector<float> main;
  std::vector<float> tailLeft, tailRight;
};

TEffectSamples SynthesizeEffect(TSoundEffect effect, int sampleRate);

// The bright crack laid over the cushion's knock, louder the harder the puck hits: a fast puck
// sounds brighter as well as louder.
std::vector<float> SynthesizeCushionAccent(int sampleRate);
