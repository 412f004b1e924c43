// The system's font on Windows: its user-interface font, Segoe UI, from the Windows fonts folder,
// then the one shipped beside the game's .exe (Wine's own prefix holds no font at all).
#include <windows.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "text/font_lookup.h"

namespace text {

namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* kSystemFont = L"segoeui.ttf";
constexpr const wchar_t* kShippedFont = L"DejaVuSans.ttf";

fs::path ExecutableFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return fs::path(path).parent_path();
    }
    path.resize(path.size() * 2);
  }
}

fs::path FontsFolder() {
  wchar_t windows[MAX_PATH];
  const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return fs::path(windows) / L"Fonts";
}

bool IsFile(const fs::path& path) {
  std::error_code error;
  return !path.empty() && fs::is_regular_file(path, error);
}

}  // namespace

const char* SystemFontRemedy() { return "reinstall the game, whose folder holds DejaVuSans.ttf."; }

SystemFont LookUpSystemFont(std::string* error) {
  const fs::path fonts = FontsFolder();
  const fs::path system = fonts.empty() ? fs::path() : fonts / kSystemFont;
  if (IsFile(system)) return {system.string(), 0};
  const fs::path beside = ExecutableFolder() / kShippedFont;
  if (IsFile(beside)) return {beside.string(), 0};
  if (error)
    *error = "No user-interface font found: neither Segoe UI in " + fonts.string() +
             " nor DejaVuSans.ttf beside the game in " + beside.parent_path().string() + ": " +
             SystemFontRemedy();
  return {};
}

}  // namespace text
