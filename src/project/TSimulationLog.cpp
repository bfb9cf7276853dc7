/*
 * Builds simulation log text and returns it as vectors of lines, leaving display or storage to the
 * caller. The builders for run events, step reports and object data each return an empty vector
 * while the log is off. The latter two let map objects append to a TStringList, which is then
 * reduced to plain strings.
 */
#include "project/TSimulationLog.h"

#include "mapobjects/TMapObject.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TStringList.h"
#include "project/TSession.h"

#include <QDateTime>
#include <QLocale>

namespace {

const std::string StarLine(80, '*');

std::vector<std::string> Texts(const TStringList& lines)
{
    std::vector<std::string> texts;
    for (const TTextLine& line : lines)
        texts.push_back(line.Text);
    return texts;
}

} // namespace

bool SimulationLogOn()
{
    return Session().Program.Defaults.ProjectStatus.WriteLog;
}

std::string SystemTimeText()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    return (locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
            locale.toString(now.time(), QLocale::LongFormat))
        .toStdString();
}

std::vector<std::string> RunEventLogLines(int event, const std::string& projectFileName)
{
    if (!SimulationLogOn())
        return {};
    // Events without a case, such as Started or Rewound, add no lines.
    switch (event) {
    case RunEvent::Initialised:
        return {StarLine,
                projectFileName.empty() ? std::string("Untitled project (not saved)")
                                        : "Project file \"" + projectFileName + "\"",
                StarLine,
                "Starting simulation.",
                "System time: " + SystemTimeText(),
                StarLine};
    case RunEvent::Paused: return {"Simulation paused."};
    case RunEvent::Stopped: return {"Simulation cancelled."};
    case RunEvent::Completed: return {StarLine, "Simulation completed.", "System time: " + SystemTimeText(), StarLine};
    default: return {};
    }
}

std::vector<std::string> MapObjectsLogLines(bool force)
{
    if (!SimulationLogOn())
        return {};
    // The flag is passed on twice: to the list, which picks the reporting objects, and to each
    // object, which appends its own lines.
    TStringList lines;
    // Unless forced, only the objects that changed in the run or have errors have lines.
    MapObjectList().ForEachStepReporter(force,
                                        [&](const TMapObject* object) { object->AppendStatusReport(lines, force); });
    return Texts(lines);
}

std::vector<std::string> ObjectDataLogLines(const TMapObject* object)
{
    if (!SimulationLogOn() || object == nullptr)
        return {};
    // Non-numeric data yields this one line in place of the object's error messages. With numeric
    // data the result holds whatever the object appends, so it may be empty.
    if (object->GetDataBus().AnyNonNumeric())
        return {object->GetQualifiedName() + ": bad data assigned from input file."};
    TStringList lines;
    object->AppendErrorMessages(lines);
    return Texts(lines);
}
