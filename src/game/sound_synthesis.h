// The sound effects, made from oscillators, noise and envelopes: mono samples in -1 .. 1 at
// the rate asked for, starting and ending at zero so that they never click. Deterministic; the
// whole set takes a few milliseconds, so the game makes it at start-up.
#pragma once

#include <vector>

#include "game/sound_effects.h"

std::vector<float> SynthesizeEffect(TSoundEffect effect, int sampleRate);

// The bright crack laid over the cushion's knock, louder the harder the puck hits: a fast puck
// sounds brighter as well as louder.
std::vector<float> SynthesizeCushionAccent(int sampleRate);
