// A batch file as the unattended run reads it: lines of project file names, relative ones taken from the
// batch file's folder, where a project that opens and a damaged one lie. Each input gets a fresh main
// window (not shown) over a configuration in a temporary home folder.
#include "app/UiTestApp.h"

#include "FuzzSession.h"

#include "app/TMainForm.h"
#include "platform/EventPump.h"
#include "platform/SettingsStore.h"
#include "project/TConfiguration.h"
#include "project/TProjectFile.h"

#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>

namespace {

// The folder of the batch file and the projects, made once for the whole run.
const std::string& Folder()
{
    static QTemporaryDir home;
    static const std::string path = [] {
        if (!home.isValid())
            std::abort();
        const std::string folder = home.path().toStdString() + "/";
        vortisan::fuzz::TFuzzSession session;
        TProject project(800, 600);
        SaveProjectFile(project, folder + "good.vsx");
        std::ofstream broken(folder + "broken.vsx", std::ios::binary);
        broken.write("\x12\x00\x00\x00Vortisan Project \x00garbage", 29);
        return folder;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    EnsureApp();
    const std::string& folder = Folder();
    vortisan::fuzz::TFuzzSession session;
    HeadlessEventPump pump;
    SetCurrentEventPump(&pump);
    {
        const std::string batch = folder + "list.vsq";
        {
            std::ofstream file(batch, std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        }
        TConfiguration configuration(std::make_unique<SettingsStore>(folder + "settings.ini"), {}, folder + "home/");
        TMainForm form(configuration);
        ShellViewScope formScope(form);
        form.FormActivate();
        form.RunBatchFile(batch);
    }
    SetCurrentEventPump(nullptr);
    return 0;
}
