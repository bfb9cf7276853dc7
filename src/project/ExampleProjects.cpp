#include "project/ExampleProjects.h"

#include "mapobjects/Strings.h"
#include "platform/TCheckedFile.h"
#include "project/TProject.h"
#include "project/TProjectFile.h"
#include "project/TSession.h"

#include <QDir>
#include <QFileInfo>

#include <cstdint>
#include <sstream>

bool WriteExampleProjects(const std::string& folder, std::vector<std::string>& written, std::string& error,
                          const std::vector<TExtraExample>& extras)
{
    QDir dir(QString::fromStdString(folder));
    if (!dir.mkpath(QStringLiteral("."))) {
        error = "Unable to create the folder '" + folder + "'.";
        return false;
    }
    // A file of the same name may be the user's own project: nothing is written over it.
    std::vector<QString> targets;
    for (const TExtraExample& extra : extras)
        for (const std::string& name : extra.FileNames)
            targets.push_back(dir.absoluteFilePath(QString::fromStdString(name)));
    targets.push_back(dir.absoluteFilePath(QString::fromStdString(ExampleBatchFileName)));
    for (const QString& target : targets)
        if (QFileInfo::exists(target)) {
            error = "The file '" + target.toStdString() + "' is already there; no example was written.";
            return false;
        }
    // The examples are the program's own: the defaults a user chose for new objects (a project that
    // starts with an anemometer tower, other particle numbers) do not reach them, so that they give the
    // figures their documentation states.
    struct TOwnDefaults
    {
        TProgramDefaults User = Session().Program.Defaults;
        TOwnDefaults() { Session().Program.Defaults = TProgramDefaults{}; }
        ~TOwnDefaults() { Session().Program.Defaults = User; }
        TOwnDefaults(const TOwnDefaults&) = delete;
        TOwnDefaults& operator=(const TOwnDefaults&) = delete;
    } ownDefaults;
    std::vector<std::string> names;
    for (const TExtraExample& extra : extras) {
        if (!extra.Write(dir.absolutePath().toStdString(), error))
            return false;
        for (const std::string& name : extra.FileNames)
            written.push_back(dir.absoluteFilePath(QString::fromStdString(name)).toStdString());
        if (extra.InBatch && !extra.FileNames.empty())
            names.push_back(extra.FileNames.front());
    }
    // The batch file names the projects relative to its own folder.
    const std::string batchPath = dir.absoluteFilePath(QString::fromStdString(ExampleBatchFileName)).toStdString();
    std::ostringstream batch;
    for (const std::string& name : names)
        WriteTextLine(batch, name);
    if (std::string why; !ReplaceFile(batchPath, batch.str(), why)) {
        error = "Unable to write the batch file '" + batchPath + "' (" + why + ").";
        return false;
    }
    written.push_back(batchPath);
    return true;
}

namespace {

// The seed of the examples' random streams: written with a fixed seed, two writes of the examples predict
// the same concentrations, and the figures their documentation gives can be run again.
constexpr uint32_t ExampleRandomSeed = 20250101;

} // namespace

bool SaveExampleProject(std::unique_ptr<TProject> project, const std::string& path, std::string& error)
{
    project->SetRandomSeed(ExampleRandomSeed);
    std::string why;
    const bool saved = SaveProjectFile(*project, path, &why);
    project.reset();
    if (!saved)
        error = "Unable to save project (" + why + ")";
    return saved;
}
