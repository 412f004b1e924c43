// Data file lookup: environment override, next to the executable, install prefix, source tree.
#include "app/assets.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace app {

namespace {

bool IsFile(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::string FindAsset(const std::string& name) {
  namespace fs = std::filesystem;
  if (const char* dir = std::getenv("RINKADO_ASSETS"); dir && *dir) {
    if (IsFile(fs::path(dir) / name)) return (fs::path(dir) / name).string();
  }
  // SDL_GetBasePath works without SDL_Init and ends with a separator.
  if (char* base = SDL_GetBasePath()) {
    const fs::path path = fs::path(base) / name;
    SDL_free(base);
    if (IsFile(path)) return path.string();
  }
#ifdef RINKADO_DATA_DIR
  if (IsFile(fs::path(RINKADO_DATA_DIR) / name)) return (fs::path(RINKADO_DATA_DIR) / name).string();
#endif
  if (IsFile(fs::path("assets") / name)) return (fs::path("assets") / name).string();
  return {};
}

}  // namespace app
