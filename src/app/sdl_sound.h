// app::SdlSound: the mixed output on SDL's own audio device, mixed in SDL's audio callback
// under the device's lock. Without a device, or when it fails to open, it is silent and says
// nothing: sound is never a reason for the game not to run. A device that never answers (a
// sound server that hangs, a file nobody reads) leaves the game silent, never stuck: the device
// opens on a thread of its own, and closing it waits a bounded time before leaving it behind.
// Where no thread can be started, there is no sound.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/mixed_output.h"
#include "app/system.h"

namespace app {

class SdlSound : public MixedOutput {
 public:
  static constexpr int kRate = 48000;
  // 256 frames at 48 kHz: 5.3 ms a block. A sound waits up to a block for the next callback and
  // then behind the device's queue (two blocks with most drivers), so it leaves within about
  // 20 ms of its event, well inside the 30 ms that still feel simultaneous with the puck.
  static constexpr int kBlockFrames = 256;
  // How long closing waits for the device's thread before leaving it to the process's exit.
  static constexpr double kCloseSeconds = 0.5;
  // How long the backends' own complaints are kept off stderr while a device opens.
  static constexpr double kQuietSeconds = 0.5;

  // What SDL opened: the driver, the rate and the frames of one callback block.
  struct Device {
    std::string driver;
    int rate = 0;
    int blockFrames = 0;
  };

  enum class State { Closed, Opening, Open };

  // What the sound asks of the system, for tests to replace: opening the device, on the opening
  // thread (0: none), and starting a thread, which throws std::system_error where the system
  // refuses one (a limit on processes).
  struct System {
    std::function<std::uint32_t(void* callbackData, Device& opened)> openDevice;
    std::function<std::thread(std::function<void()>)> startThread;
  };
  // SDL's default device on threads of the standard library.
  static System DefaultSystem();
  // Opens SDL's default output device, SDL's audio started first, its callback reading
  // `callbackData`; 0 when there is none (and SDL's audio quit again).
  static std::uint32_t OpenDefaultDevice(void* callbackData, Device& opened);

  SdlSound() : SdlSound(DefaultSystem()) {}
  explicit SdlSound(System system) : MixedOutput(kRate), system_(std::move(system)) {}
  ~SdlSound() override;
  SdlSound(const SdlSound&) = delete;
  SdlSound& operator=(const SdlSound&) = delete;

  // Starts opening the default device and returns at once; Poll says how it went.
  void BeginOpen();
  // Open once the device has opened (sounds play from then on), Closed when it failed or there
  // is none, Opening while it has not answered. Cheap: the loop asks on every turn.
  State Poll();
  // Opens the default device and waits for it, up to `seconds`; false (and silence) otherwise.
  bool Open(double seconds = 5.0);
  bool IsOpen() const { return device_ != 0; }
  void Close();
  // Whether a device that did not answer is left behind in this process (Close): its thread may
  // be stuck for good, and with it whatever the driver's exit-time cleanup would wait on. A
  // device that answers after all is closed by its own thread, and counts no longer.
  static bool DeviceLeftBehind();
  // Meaningful while open.
  const Device& Opened() const { return opened_; }

 protected:
  bool Live() const override { return device_ != 0; }
  void Lock() override;
  void Unlock() override;

 private:
  struct Opening;
  static void Callback(void* opening, std::uint8_t* stream, int bytes);

  System system_;
  // Shared with the thread that opens the device, and the callback's link to this output.
  std::shared_ptr<Opening> opening_;
  std::thread opener_;
  std::uint32_t device_ = 0;
  Device opened_;
  // stderr kept off while the device opens, ended by Poll even if the open never returns.
  std::optional<QuietStderr> quiet_;
  double quietUntil_ = 0;
};

}  // namespace app
