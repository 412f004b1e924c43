// Random-input soak of the real game form, headless: a seeded stream of mouse presses, moves,
// releases, clicks, keys, bar values, resizes, clock steps and paints, with the game's
// invariants checked after every event. Build it with the sanitizers to catch memory faults.
//
//   soak [--events N] [--seed S]     (the seed of every run is printed, so a failure replays)
// Any other argument, or a value that is not wholly a number in range, exits 2 with usage.
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "game/principale.h"
#include "platform/random.h"
#include "support/manual_clock.h"
#include "support/recording_context.h"

using namespace core;
using namespace platform;

namespace {

struct Soak {
  std::uint64_t seed;
  std::mt19937_64 rng;
  long eventIndex = 0;
  const char* lastEvent = "";

  explicit Soak(std::uint64_t s) : seed(s), rng(s) {}

  double Uniform(double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
  }
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  bool Chance(double p) { return Uniform(0, 1) < p; }

  [[noreturn]] void Fail(const char* what, double value = NAN) {
    std::fprintf(stderr,
                 "soak: invariant broken after event %ld (%s): %s (value %g)\n"
                 "soak: replay with: soak --seed %llu --events %ld\n",
                 eventIndex, lastEvent, what, value, static_cast<unsigned long long>(seed),
                 eventIndex + 1);
    std::exit(1);
  }
};

// Every animation of the tree either runs and is in the clock's running set, or neither.
int CheckAnimations(Soak& soak, const AnimationClock& clock, const TObject& object,
                    int& temporaries) {
  int running = 0;
  for (const TObject* child : object.Children()) {
    if (auto* animation = dynamic_cast<const TFloatAnimation*>(child)) {
      const bool inSet = clock.IsRunning(animation);
      if (animation->Running() != inSet)
        soak.Fail("an animation's running flag and the clock disagree");
      if (animation->Running()) ++running;
      if (animation->FreeOnFinish) ++temporaries;
    }
    running += CheckAnimations(soak, clock, *child, temporaries);
  }
  return running;
}

void CheckInvariants(Soak& soak, TfPrincipale& form) {
  const int state = static_cast<int>(form.jeu);
  if (state < 1 || state > 5) soak.Fail("jeu outside 1..5", state);
  if (form.scoreJoueur < 0 || form.scoreJoueur > 7)
    soak.Fail("scoreJoueur outside 0..7", form.scoreJoueur);
  if (form.scoreCPU < 0 || form.scoreCPU > 7) soak.Fail("scoreCPU outside 0..7", form.scoreCPU);
  if (form.scoreJoueur == 7 && form.scoreCPU == 7) soak.Fail("both scores at 7");

  const TPoint3D player = form.raquetteJoueur->Position.Point();
  if (!(player.X >= -6.25f && player.X <= 6.25f))
    soak.Fail("player's paddle X outside the field", player.X);
  if (player.Y != 19 || player.Z != 0.5f) soak.Fail("player's paddle left its line", player.Y);
  auto* cpu = static_cast<const TControl3D*>(form.CPUAI->Parent());
  const TPoint3D computer = cpu->Position.Point();
  // Its glide may end one rounding step past the bound it aimed at (start + span x 1).
  if (!(std::fabs(computer.X) <= 6.25f + 1e-5f))
    soak.Fail("computer's paddle X outside the field", computer.X);
  if (computer.Y != -18 || computer.Z != 0.5f)
    soak.Fail("computer's paddle left its line", computer.Y);

  int temporaries = 0;
  const AnimationClock& clock = form.Clock();
  const int running = CheckAnimations(soak, clock, form, temporaries);
  if (static_cast<std::size_t>(running) != clock.RunningCount())
    soak.Fail("the running set holds animations outside the scene", running);
  // Glides back free themselves: the running one, and finished ones only until the next step.
  const auto pending = static_cast<int>(clock.PendingReleases());
  if (temporaries > 1 + pending) soak.Fail("temporary animations pile up", temporaries);
}

// The whole of text as a decimal number of at least lowest: a typo must not run as 0.
template <typename Number>
bool ParseWhole(const char* text, Number lowest, Number& out) {
  const char* end = text + std::strlen(text);
  Number value{};
  const auto [stop, error] = std::from_chars(text, end, value);
  if (error != std::errc{} || stop != end || end == text || value < lowest) return false;
  out = value;
  return true;
}

int BadArgument(std::string_view option, const char* value) {
  if (option != "--events" && option != "--seed") {
    std::fprintf(stderr, "soak: unknown option '%.*s'.\n", static_cast<int>(option.size()),
                 option.data());
  } else if (!value) {
    std::fprintf(stderr, "soak: %.*s needs a value.\n", static_cast<int>(option.size()),
                 option.data());
  } else {
    std::fprintf(stderr, "soak: %.*s wants a whole number%s, not '%s'.\n",
                 static_cast<int>(option.size()), option.data(),
                 option == "--events" ? " of at least 1" : "", value);
  }
  std::fprintf(stderr, "usage: soak [--events N] [--seed S]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  long events = 100000;
  std::uint64_t seed =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int i = 1; i < argc; i += 2) {
    const std::string_view option = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    bool ok = false;
    if (option == "--events")
      ok = value && ParseWhole(value, 1L, events);
    else if (option == "--seed")
      ok = value && ParseWhole(value, std::uint64_t{0}, seed);
    if (!ok) return BadArgument(option, value);
  }
  std::printf("soak: seed %llu, %ld events\n", static_cast<unsigned long long>(seed), events);
  std::fflush(stdout);

  Soak soak(seed);
  RandSeed(seed ^ 0x9e3779b97f4a7c15ULL);
  const long objectsBefore = TObject::LiveCount();
  long steps = 0, paints = 0, matches = 0;
  long inState[6] = {0, 0, 0, 0, 0, 0};  // events that ended in each game state
  {
    testing_support::ManualClock clock;
    testing_support::RecordingContext context;
    TfPrincipale form;
    clock.Drive(form.Clock());
    long objectsAtStart = TObject::LiveCount();

    bool leftDown = false;
    for (soak.eventIndex = 0; soak.eventIndex < events; ++soak.eventIndex) {
      const float w = form.ClientWidth(), h = form.ClientHeight();
      const float x = static_cast<float>(soak.Uniform(-20, w + 20));
      const float y = static_cast<float>(soak.Uniform(-20, h + 20));
      const int kind = soak.Pick(100);
      if (kind < 30) {
        soak.lastEvent = "clock step";
        // Mostly regular steps; sometimes none elapsed, sometimes a stall.
        const double dt = soak.Chance(0.05)   ? 0.0
                          : soak.Chance(0.05) ? soak.Uniform(0.02, 0.6)
                                              : 0.010;
        clock.Step(dt);
        ++steps;
        if (form.Clock().PendingReleases() != 0 && dt > 0)
          soak.Fail("a finished temporary outlived the clock step", 0);
      } else if (kind < 42) {
        soak.lastEvent = "paint";
        context.Clear();
        form.Paint(context, context);
        ++paints;
      } else if (kind < 54) {
        soak.lastEvent = "mouse move";
        form.MouseMove(0, x, y);
      } else if (kind < 62) {
        soak.lastEvent = "mouse press";
        const TMouseButton button = soak.Chance(0.8)   ? TMouseButton::mbLeft
                                    : soak.Chance(0.5) ? TMouseButton::mbRight
                                                       : TMouseButton::mbMiddle;
        // Aim at the paddle often, so that drags really happen.
        if (soak.Chance(0.4)) {
          const TPoint3D at =
              form.dmyPrincipal->LocalToAbsolute3D(form.raquetteJoueur->Position.Point());
          const TPointF p = form.affichage3D->ProjectToView(glm::vec3(at.X, at.Y, at.Z));
          form.MouseDown(button, 0, p.X, p.Y);
        } else {
          form.MouseDown(button, 0, x, y);
        }
        if (button == TMouseButton::mbLeft) leftDown = true;
      } else if (kind < 72) {
        soak.lastEvent = "mouse release";
        form.MouseUp(leftDown || soak.Chance(0.7) ? TMouseButton::mbLeft : TMouseButton::mbRight, 0,
                     x, y);
        leftDown = false;
      } else if (kind < 80) {
        // "Jouer" and "Aide" at any moment (during fades, points, help and end states), but
        // seldom enough that matches run to their end; otherwise a click anywhere.
        const int which = soak.Pick(24);
        const float cx = which == 0 ? 51.0f : which == 1 ? 290.0f : x;
        const float cy = which <= 1 ? h - 20 : y;
        soak.lastEvent = which == 0 ? "click on Jouer" : which == 1 ? "click on Aide" : "click";
        form.MouseDown(TMouseButton::mbLeft, 0, cx, cy);
        form.MouseUp(TMouseButton::mbLeft, 0, cx, cy);
        if (which == 0) ++matches;
      } else if (kind < 86) {
        soak.lastEvent = "key";
        static const TKey keys[] = {TKey::Left, TKey::Right, TKey::Up,    TKey::Down,  TKey::Home,
                                    TKey::End,  TKey::Tab,   TKey::Enter, TKey::Space, TKey::Other};
        if (soak.Chance(0.3)) form.SetFocused(form.tbDifficulte);
        form.KeyDown(keys[soak.Pick(10)]);
      } else if (kind < 93) {
        soak.lastEvent = "bar value";
        const int which = soak.Pick(4);
        form.tbDifficulte->SetValue(which == 0   ? 0.0f
                                    : which == 1 ? 4.0f
                                    : which == 2 ? static_cast<float>(soak.Uniform(0, 4))
                                                 : static_cast<float>(soak.Uniform(-2, 6)));
      } else if (kind < 97) {
        soak.lastEvent = "resize";
        const int which = soak.Pick(4);
        if (which == 0)
          form.SetClientSize(1, 1);
        else if (which == 1)
          form.SetClientSize(3840, 2160);
        else if (which == 2)
          form.SetClientSize(345, 540);
        else
          form.SetClientSize(static_cast<float>(soak.Uniform(0, 2000)),
                             static_cast<float>(soak.Uniform(0, 2000)));
      } else {
        soak.lastEvent = "run a while";
        const int count = soak.Chance(0.3) ? 400 : 20;
        for (int i = 0; i < count; ++i) {
          clock.Step();
          context.Clear();
          form.Paint(context, context);
          CheckInvariants(soak, form);
        }
        steps += count;
        paints += count;
      }
      CheckInvariants(soak, form);
      ++inState[static_cast<int>(form.jeu)];
      // A steady scene: only the glide back may come and go.
      const long pending = static_cast<long>(form.Clock().PendingReleases());
      if (TObject::LiveCount() > objectsAtStart + 1 + pending)
        soak.Fail("objects pile up", static_cast<double>(TObject::LiveCount()));
    }
  }
  if (TObject::LiveCount() != objectsBefore) {
    std::fprintf(stderr, "soak: %ld objects outlived the form (seed %llu)\n",
                 TObject::LiveCount() - objectsBefore, static_cast<unsigned long long>(seed));
    return 1;
  }
  std::printf(
      "soak: ok: %ld events, %ld clock steps, %ld paints, %ld presses of Jouer; "
      "events per state menu %ld, play %ld, lost %ld, won %ld, help %ld\n",
      events, steps, paints, matches, inState[1], inState[2], inState[3], inState[4], inState[5]);
  return 0;
}
