// The settings file (an INI file read through SettingsStore): the input is the file. The configuration
// reads it at start; then a new project and new objects take their start values from it and are drawn,
// summarised, saved and opened again, as after a start with that file. The configuration writes its
// settings back at the end: a second start on that file must read what the first one wrote, so that
// writing it once more gives the same file.
#include "FuzzSession.h"

#include "devices/TChartRecorder.h"
#include "devices/TDataLogger.h"
#include "devices/TInputDataFile.h"
#include "dispersion/TBackwardLSModel.h"
#include "dispersion/TForwardLSModel.h"
#include "dispersion/TPointSource.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TStringList.h"
#include "platform/SettingsStore.h"
#include "project/TConfiguration.h"
#include "project/TProjectFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A new project with the objects that take their start values from the settings, used as the program
// uses a project: drawn, summarised, saved and opened again.
void UseTheDefaults()
{
    std::string saved;
    {
        TProject project(800, 600);
        new TPointSource(&project, TPoint{300, 300}, 0);
        new TBackwardLSModel(&project);
        new TForwardLSModel(&project);
        new TDataLogger(&project, TPoint{100, 100});
        new TInputDataFile(&project, TPoint{150, 100});
        new TChartRecorder(&project, TPoint{200, 100});
        project.ProcessMessages();
        for (TMapObject* object : MapObjectList().Items()) {
            TStringList lines;
            object->WriteSummary(lines);
            object->HitTestPoint(TPoint{300, 300});
        }
        std::ostringstream out(std::ios::binary);
        WriteProjectToStream(project, out);
        saved = out.str();
    }
    // A fresh project; the program's settings stay as read.
    Session().ResetProject();
    std::istringstream in(saved, std::ios::binary);
    vortisan::fuzz::OpenAndUse(in);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string folder = vortisan::fuzz::FuzzFolder();
    const std::string path = folder + "settings.ini";
    const std::string home = folder + "home";
    WriteFile(path, vortisan::fuzz::Bytes(data, size));
    std::string written;
    {
        vortisan::fuzz::TFuzzSession session;
        {
            TConfiguration configuration(std::make_unique<SettingsStore>(path), {}, home);
            UseTheDefaults();
        }
        written = FileText(path);
    }
    {
        vortisan::fuzz::TFuzzSession session;
        TConfiguration configuration(std::make_unique<SettingsStore>(path), {}, home);
    }
    if (FileText(path) != written)
        std::abort();
    return 0;
}
