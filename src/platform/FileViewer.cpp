/*
 * Holds one viewer function for the whole program, empty until installed.
 */
#include "platform/FileViewer.h"

#include <utility>

namespace {

TFileViewer& InstalledViewer()
{
    // Built on first call, so another file's static initialiser can already use it.
    static TFileViewer viewer;
    return viewer;
}

} // namespace

void ViewTextFile(const std::string& path, char delimiter, int columnCount)
{
    if (InstalledViewer())
        InstalledViewer()(path, delimiter, columnCount);
}

TFileViewer SetFileViewer(TFileViewer viewer)
{
    return std::exchange(InstalledViewer(), std::move(viewer));
}
