// Finding the game's data files (the table's texture) wherever the game was built or installed.
#pragma once

#include <string>

namespace app {

// Path of an existing file called name, looked for in this order: the directory named by the
// RINKADO_ASSETS environment variable, the executable's directory, the installed data
// directory, then ./assets. Empty when none has it; *searched (if given) then lists the
// directories looked in, for the error message.
std::string FindAsset(const std::string& name, std::string* searched = nullptr);

}  // namespace app
