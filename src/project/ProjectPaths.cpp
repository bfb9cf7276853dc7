/*
 * Turns a relative file name into a full path by text alone, without checking that the file
 * exists.
 */
#include "project/ProjectPaths.h"

#include "platform/ShellView.h"

#include <QDir>
#include <QFileInfo>

std::string PathFromProjectFolder(const std::string& path)
{
    const QString text = QString::fromStdString(path);
    if (path.empty() || !QDir::isRelativePath(text))
        return path;
    const std::string project = CurrentShellView().CurrentProjectFileName();
    if (project.empty())
        return path;
    // cleanPath folds ".." and drops a trailing separator: for project /a/b/p.vsp, "../d/" becomes
    // "/a/d" here and "/a/d/" on return.
    const QString resolved =
        QDir::cleanPath(QFileInfo(QString::fromStdString(project)).absoluteDir().filePath(text));
    // A folder keeps its closing separator: the callers append file names to it.
    const bool folder = path.back() == '/' || path.back() == '\\';
    return resolved.toStdString() + (folder ? "/" : "");
}
