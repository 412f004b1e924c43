// Data file lookup: environment override, next to the executable, the prefix it is installed
// in, the source tree.
#include "app/assets.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace app {

namespace {

namespace fs = std::filesystem;

bool IsFile(const fs::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// Without a trailing separator or "..": the folders are named in error messages.
std::string Tidy(const fs::path& path) {
  fs::path tidy = path.lexically_normal();
  if (!tidy.has_filename() && tidy.has_parent_path() && tidy != tidy.root_path())
    tidy = tidy.parent_path();
  return tidy.string();
}

std::string OverrideFolder() {
  const char* dir = std::getenv("RINKADO_ASSETS");
  return dir ? dir : "";
}

std::string ExecutableFolder() {
  // SDL_GetBasePath works without SDL_Init.
  std::string folder;
  if (char* base = SDL_GetBasePath()) {
    folder = base;
    SDL_free(base);
  }
  return folder;
}

}  // namespace

std::vector<std::string> DataFolders(const std::string& overrideDir, const std::string& exeDir) {
  std::vector<std::string> folders;
  if (!overrideDir.empty()) folders.push_back(Tidy(overrideDir));
  if (!exeDir.empty()) {
    // Next to the executable: the build tree, or a copy carried around with its texture.
    folders.push_back(Tidy(exeDir));
    folders.push_back(Tidy(fs::path(exeDir) / ".." / "share" / "rinkado"));
  }
  folders.emplace_back("./assets");
  return folders;
}

std::vector<std::string> IconFolders(const std::string& overrideDir, const std::string& exeDir) {
  std::vector<std::string> folders;
  if (!overrideDir.empty()) folders.push_back(Tidy(fs::path(overrideDir) / "icons/64x64/apps"));
  if (!exeDir.empty())
    folders.push_back(Tidy(fs::path(exeDir) / ".." / "share/icons/hicolor/64x64/apps"));
  folders.emplace_back("./assets/icons/64x64/apps");
  return folders;
}

std::string FindAsset(const std::string& name, std::string* searched) {
  const std::vector<std::string> folders = DataFolders(OverrideFolder(), ExecutableFolder());
  std::string denied;
  for (const std::string& folder : folders) {
    const fs::path path = fs::path(folder) / name;
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) return path.string();
    if (ec == std::errc::permission_denied && denied.empty()) denied = path.string();
  }
  // A folder the player may not look into is no "not found": opening the file there says
  // "Permission denied", which names the cause.
  if (!denied.empty()) return denied;
  if (searched) {
    searched->clear();
    for (std::size_t i = 0; i < folders.size(); ++i) {
      if (i > 0) *searched += i + 1 == folders.size() ? " or " : ", ";
      *searched += folders[i];
    }
  }
  return {};
}

std::string FindWindowIcon(const std::string& appId) {
  for (const std::string& folder : IconFolders(OverrideFolder(), ExecutableFolder())) {
    const fs::path path = fs::path(folder) / (appId + ".png");
    if (IsFile(path)) return path.string();
  }
  return {};
}

}  // namespace app
