/*
 * Chooses the home folder and normalises its path without creating it.
 */
#include "platform/ProgramHome.h"

#include <QDir>
#include <QStandardPaths>
#include <QString>

#include <cstdlib>

std::string ProgramHomeFolder()
{
    QString folder;
    // A variable set to an empty string counts as unset.
    if (const char* home = std::getenv("VORTISAN_HOME"); home && *home)
        folder = QString::fromLocal8Bit(home);
    else
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Vortisan");
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    // Cleaning leaves a final slash only on the root.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder.toStdString();
}
