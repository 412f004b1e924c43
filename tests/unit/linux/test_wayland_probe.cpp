// The game's own query of a Wayland compositor, against a socket that answers as a test server
// scripts it: a whole answer is read as libwayland reads it, anything else ends in "no answer"
// at the deadline or before, never in a wait without end.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "app/linux/wayland_probe.h"

namespace {

// --- Wayland's wire format, written by hand: 32-bit words, a header of object and size|opcode ---

void Word(std::vector<std::uint8_t>& out, std::uint32_t word) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&word);
  out.insert(out.end(), bytes, bytes + 4);
}

void Message(std::vector<std::uint8_t>& out, std::uint32_t object, std::uint16_t opcode,
             const std::vector<std::uint8_t>& arguments) {
  Word(out, object);
  Word(out, static_cast<std::uint32_t>((8 + arguments.size()) << 16 | opcode));
  out.insert(out.end(), arguments.begin(), arguments.end());
}

// wl_registry.global (event 0) on the registry the client asked for as its first new object (2).
void Global(std::vector<std::uint8_t>& out, std::uint32_t name, const std::string& interface) {
  std::vector<std::uint8_t> arguments;
  Word(arguments, name);
  Word(arguments, static_cast<std::uint32_t>(interface.size() + 1));
  arguments.insert(arguments.end(), interface.begin(), interface.end());
  do arguments.push_back(0);
  while (arguments.size() % 4 != 0);
  Word(arguments, 1);  // version
  Message(out, 2, 0, arguments);
}

// wl_callback.done (event 0) on the sync's callback, the client's second new object (3).
void Done(std::vector<std::uint8_t>& out) {
  std::vector<std::uint8_t> serial;
  Word(serial, 1);
  Message(out, 3, 0, serial);
}

enum class Server { kClose, kGarbage, kSilent, kRegistryOnly, kAnswer, kAnswerWithDecorations };

// Serves one client of `listener` as `behaviour` says, and keeps its end open until the client
// leaves.
void Serve(int listener, Server behaviour) {
  const int client = accept(listener, nullptr, nullptr);
  if (client < 0) return;
  std::vector<std::uint8_t> answer;
  char request[256];
  // get_registry and sync: two 12-byte requests.
  std::size_t got = 0;
  while (behaviour != Server::kClose && got < 24) {
    const ssize_t n = read(client, request, sizeof request);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  switch (behaviour) {
    case Server::kClose:
    case Server::kSilent:
      break;
    case Server::kGarbage:
      answer.assign({'H', 'T', 'T', 'P', '/', '1', '.', '1', ' ', '4', '0', '0', '\r', '\n'});
      break;
    case Server::kRegistryOnly:
      Global(answer, 1, "wl_compositor");
      break;
    case Server::kAnswer:
      Global(answer, 1, "wl_compositor");
      Global(answer, 2, "wl_shm");
      Done(answer);
      break;
    case Server::kAnswerWithDecorations:
      Global(answer, 1, "wl_compositor");
      Global(answer, 2, "zxdg_decoration_manager_v1");
      Done(answer);
      break;
  }
  if (behaviour == Server::kClose) {
    close(client);
    return;
  }
  if (!answer.empty() && write(client, answer.data(), answer.size()) < 0) {
    close(client);
    return;
  }
  // Until the client hangs up: a silent server is one that stays.
  while (read(client, request, sizeof request) > 0) {
  }
  close(client);
}

TEST(WaylandProbe, OnlyAWholeAnswerInTimeIsACompositor) {
  namespace fs = std::filesystem;
  using Reply = app::WaylandProbe::Reply;
  const fs::path path = fs::temp_directory_path() / ("rinkado-probe-" + std::to_string(getpid()));
  const char* kept = std::getenv("WAYLAND_DISPLAY");
  const std::string keptValue = kept ? kept : "";
  unsetenv("WAYLAND_SOCKET");
  setenv("WAYLAND_DISPLAY", path.c_str(), 1);

  struct Case {
    const char* name;
    Server server;
    Reply reply;
    bool compositor, decorations;
  };
  const Case cases[] = {
      {"closes at once", Server::kClose, Reply::kNoAnswer, false, false},
      {"answers with garbage", Server::kGarbage, Reply::kNoAnswer, false, false},
      {"never answers", Server::kSilent, Reply::kNoAnswer, false, false},
      // Globals without the end of the round trip are not an answer to trust.
      {"stops half-way", Server::kRegistryOnly, Reply::kNoAnswer, false, false},
      {"a compositor", Server::kAnswer, Reply::kAnswered, true, false},
      {"one that draws title bars", Server::kAnswerWithDecorations, Reply::kAnswered, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path);
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    std::thread server(Serve, listener, c.server);
    auto asked = std::async(std::launch::async, [] { return app::ProbeWayland(200); });
    if (asked.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      // A probe stuck in a read can be neither joined nor stopped: the run ends here.
      ADD_FAILURE() << "the probe still waits for an answer 20 s in";
      std::_Exit(1);
    }
    const app::WaylandProbe probe = asked.get();
    server.join();  // the probe has hung up: the server's read ends
    close(listener);
    EXPECT_EQ(probe.reply, c.reply);
    EXPECT_EQ(probe.compositor, c.compositor);
    EXPECT_EQ(probe.decorations, c.decorations);
  }
  fs::remove(path);

  // Nothing at the path: nobody, not a silent compositor.
  EXPECT_EQ(app::ProbeWayland(200).reply, Reply::kNobody);
  if (kept)
    setenv("WAYLAND_DISPLAY", keptValue.c_str(), 1);
  else
    unsetenv("WAYLAND_DISPLAY");
}

}  // namespace
