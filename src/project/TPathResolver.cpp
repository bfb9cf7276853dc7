#include "project/TPathResolver.h"

#include "project/TProject.h"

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

std::string TPathResolver::PathOnDisc(const std::string& stored) const
{
    const QString text = QString::fromStdString(stored);
    if (stored.empty() || Folder.empty() || !QDir::isRelativePath(text))
        return stored;
    const QString resolved = QDir::cleanPath(QDir(QString::fromStdString(Folder)).filePath(text));
    const bool folder = stored.back() == '/' || stored.back() == '\\';
    return resolved.toStdString() + (folder && !resolved.endsWith('/') ? "/" : "");
}

std::string PathFromProjectFolder(const TProject* project, const std::string& stored)
{
    return project != nullptr ? project->PathResolver().PathOnDisc(stored) : stored;
}
