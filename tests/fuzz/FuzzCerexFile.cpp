// An instrument data file as a project applies and runs it: the input's bytes are the file. The check
// sets up the map when the header is good (sensors, sonic, output file) and the run reads the records.
// Checks what the device promises: a check ends with a status it knows, a run ends, and no file stays
// open. Its seeds are the files of seeds/cerex_file: a good file, the short form of its names, a bad header.
#include "FuzzSession.h"

#include "devices/TCerexDataFile.h"
#include "devices/TCerexSensorFileData.h"
#include "platform/EventPump.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TSensorPlatform.h"
#include "project/TClock.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#define Check(condition)                                                                                               \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "FuzzCerexFile.cpp:%d: %s\n", __LINE__, #condition);                                  \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = vortisan::fuzz::FuzzFolder() + "site.dat";
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    vortisan::fuzz::TFuzzSession session;
    HeadlessEventPump pump;
    SetCurrentEventPump(&pump);
    {
        TProject project(800, 600);
        auto* tower = new TInstrumentTower(&project, TPoint{40, 400});
        CreateSensorOfKind(SensorKindIndex::SonicAnemometer, tower->GetPlatform(), 0);
        auto* device = new TCerexDataFile(&project, TPoint{400, 300});
        std::vector<std::vector<std::string>> preview;
        const int8_t result = device->ApplyFile(path, false, &preview);
        Check(result >= -1 && result <= 1);
        Check(device->HeaderStatus <= 7);
        Check(preview.size() <= 12);
        if (result == 1) {
            Check(device->ChannelCount >= 17);
            project.RunOrStep(false);
            Check(!Session().Project.SimulationRunning);
            Check(!TCerexDataFile::AnyFileOpen());
        } else {
            Check(device->FullPath.empty());
        }
    }
    Check(CerexFileSensors().empty());
    SetCurrentEventPump(nullptr);
    return 0;
}
