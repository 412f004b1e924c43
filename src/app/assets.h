// Finding the game's data files (the table's texture, the window's icon) wherever the game was
// built or installed: an installed game looks next to its own executable, so any prefix or
// DESTDIR copy runs without rebuilding.
#pragma once

#include <string>
#include <vector>

namespace app {

// The folders a data file is looked for in, first to last: overrideDir (RINKADO_ASSETS) if not
// empty, the executable's folder exeDir and <exeDir>/../share/rinkado if exeDir is not empty,
// then ./assets.
std::vector<std::string> DataFolders(const std::string& overrideDir, const std::string& exeDir);

// The folders the 64 px window icon is looked for in: the same places, with the icon theme's
// layout (icons/64x64/apps under the source tree's assets, share/icons/hicolor/64x64/apps
// installed).
std::vector<std::string> IconFolders(const std::string& overrideDir, const std::string& exeDir);

// Path of an existing file called name in DataFolders for this process; failing that, its path in
// the first folder that could not be searched for want of rights (opening it then says why).
// Empty when neither; *searched (if given) then lists the folders looked in, for the error
// message.
std::string FindAsset(const std::string& name, std::string* searched = nullptr);

// Path of the window icon, or empty: a game without its icon still plays.
std::string FindWindowIcon(const std::string& appId);

}  // namespace app
