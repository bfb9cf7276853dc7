#pragma once
// Paths that a project names relative to itself. A data file named without a folder (or with a
// relative one) lies beside the project file, so that a project copied with its files reads and writes
// its own files and never those of the folder it was copied from.
#include <string>

// The path on disc: an absolute path as it is; a relative one from the folder of the project file of
// the shell view, or from the working folder while the project has no file.
std::string PathFromProjectFolder(const std::string& path);
