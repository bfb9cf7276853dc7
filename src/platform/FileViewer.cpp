#include "platform/FileViewer.h"

#include <utility>

namespace {

TFileViewer& Installed()
{
    static TFileViewer viewer;
    return viewer;
}

} // namespace

void ViewTextFile(const std::string& path, char delimiter, int columnCount)
{
    if (Installed())
        Installed()(path, delimiter, columnCount);
}

TFileViewer SetFileViewer(TFileViewer viewer) { return std::exchange(Installed(), std::move(viewer)); }
