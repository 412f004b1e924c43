// Data file lookup: environment override, next to the executable, install prefix, source tree.
#include "app/assets.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace app {

namespace {

bool IsFile(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::string FindAsset(const std::string& name, std::string* searched) {
  namespace fs = std::filesystem;
  std::vector<fs::path> directories;
  if (const char* dir = std::getenv("RINKADO_ASSETS"); dir && *dir) directories.emplace_back(dir);
  // SDL_GetBasePath works without SDL_Init; its trailing separator would read oddly in messages.
  if (char* base = SDL_GetBasePath()) {
    directories.push_back(fs::path(base).parent_path());
    SDL_free(base);
  }
#ifdef RINKADO_DATA_DIR
  directories.emplace_back(RINKADO_DATA_DIR);
#endif
  directories.emplace_back("./assets");

  for (const fs::path& directory : directories) {
    if (IsFile(directory / name)) return (directory / name).string();
  }
  if (searched) {
    searched->clear();
    for (std::size_t i = 0; i < directories.size(); ++i) {
      if (i > 0) *searched += i + 1 == directories.size() ? " or " : ", ";
      *searched += directories[i].string();
    }
  }
  return {};
}

}  // namespace app
