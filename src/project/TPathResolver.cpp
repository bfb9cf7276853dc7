/*
 * Turns stored names into paths by joining relative ones to a base folder. The constructor fixes
 * the project's folder once, and both free functions end in the same joining step, differing only
 * in the folder they pass.
 */
#include "project/TPathResolver.h"

#include "project/TConfiguration.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <QDir>
#include <QFileInfo>

TPathResolver::TPathResolver(const std::string& projectFile)
{
    if (projectFile.empty())
        return;
    const QFileInfo info(QString::fromStdString(projectFile));
    File = QDir::cleanPath(info.absoluteFilePath()).toStdString();
    Folder = QDir::cleanPath(info.absolutePath()).toStdString();
}

namespace {

// A stored name taken from the folder when it is relative; a folder keeps its closing separator.
std::string ResolvedFrom(const std::string& folder, const std::string& stored)
{
    const QString text = QString::fromStdString(stored);
    if (stored.empty() || folder.empty() || !QDir::isRelativePath(text))
        return stored;
    // Cleaning drops a closing separator, so it is put back below: "../met/" from "/data/runs"
    // becomes "/data/met", then "/data/met/". A result that is the root already ends in one and
    // gets no second.
    const QString resolved = QDir::cleanPath(QDir(QString::fromStdString(folder)).filePath(text));
    const bool isFolder = stored.back() == '/' || stored.back() == '\\';
    return resolved.toStdString() + (isFolder && !resolved.endsWith('/') ? "/" : "");
}

} // namespace

std::string TPathResolver::PathOnDisc(const std::string& stored) const
{
    return ResolvedFrom(Folder, stored);
}

std::string PathFromProjectFolder(const TProject* project, const std::string& stored)
{
    return project != nullptr ? project->PathResolver().PathOnDisc(stored) : stored;
}

std::string OutputPathFromProjectFolder(const TProject* project, const std::string& stored)
{
    const TConfiguration* configuration = Session().Program.Configuration;
    // Only an untitled project with a configuration goes on to the output folder; a null project
    // gets its name back unchanged.
    if (project == nullptr || !project->PathResolver().ProjectFile().empty() || configuration == nullptr)
        return PathFromProjectFolder(project, stored);
    return ResolvedFrom(configuration->OutputFolder, stored);
}
