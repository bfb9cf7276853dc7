#pragma once
// Showing a text file to the person: the window installs a read-only viewer; without one (batch runs,
// tests) nothing opens.
#include <functional>
#include <string>

// Opens a viewer of the file, split at the delimiter into at least the columns given, brought to the front.
using TFileViewer = std::function<void(const std::string& path, char delimiter, int columnCount)>;

void ViewTextFile(const std::string& path, char delimiter, int columnCount);
// Installs the viewer; an empty function opens nothing again. Answers the one installed before.
TFileViewer SetFileViewer(TFileViewer viewer);
