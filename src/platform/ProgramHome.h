#pragma once
// The program home folder, which holds the "Projects", "Output", "Catalogs" and "Help" folders:
// $VORTISAN_HOME when it is set, else "Vortisan" in the user's data folder
// ($XDG_DATA_HOME, by default ~/.local/share). Always absolute, with a trailing '/'.
#include <string>

std::string ProgramHomeFolder();
