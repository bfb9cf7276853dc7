/*
 * Writes the periods file, then builds an 800 by 600 project around a real-time server and saves
 * it. A step that fails ends the work, so a later failure can leave the periods file without its
 * project.
 */
#include "core/AutomationExample.h"

#include "core/FieldExample.h"
#include "devices/TRealTimeAutomationServer.h"
#include "project/TProject.h"
#include "project/TProjectFile.h"

#include <QDir>

#include <memory>
#include <vector>
#include <utility>

bool WriteAutomationExample(const std::string& folder, std::string& error)
{
    const QDir dir(QString::fromStdString(folder));
    const std::string periodsPath =
        dir.absoluteFilePath(QString::fromStdString(AutomationExamplePeriodsName)).toStdString();
    const std::string projectPath =
        dir.absoluteFilePath(QString::fromStdString(AutomationExampleProjectName)).toStdString();
    // The client names the channels from the file's first line, as the field example's data file has it.
    if (std::string why; !WriteFieldExampleData(periodsPath, AutomationExamplePeriods, &why)) {
        error = "Unable to write the data file '" + periodsPath + "' (" + why + ").";
        return false;
    }
    auto project = std::make_unique<TProject>(800, 600);
    // Clear of the compass in the map's top left corner.
    auto* server = new TRealTimeAutomationServer(project.get(), TPoint{110, 60});
    // The || stops at the first failure, so the site is built only on a server that took its
    // channel count. On return the unique_ptr frees the project.
    if (!server->RealTimeSetChannelCount(FieldExampleColumnCount) ||
        !BuildFieldExampleSite(*project, server, AutomationExampleOutputName)) {
        error = "Unable to build the automation example.";
        return false;
    }
    // The project's ownership passes on here, so nothing may use project or server afterwards.
    return SaveExampleProject(std::move(project), projectPath, error);
}

TExtraExample AutomationExample()
{
    return {{AutomationExampleProjectName, AutomationExamplePeriodsName}, WriteAutomationExample, false};
}
