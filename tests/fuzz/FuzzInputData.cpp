// An input data file as a run reads it: the input's bytes are the file (after a first byte that picks
// the header lines, the delimiters, the key column and the missing-data rule), three columns feed a data
// logger, and the project runs until the data end. Checks what the run promises: it ends, no file stays
// open, and every line of the output file is an in-line message or a step line of three values.
#include "FuzzSession.h"

#include "devices/TDataLogger.h"
#include "devices/TInputDataFile.h"
#include "platform/EventPump.h"
#include "project/TClock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#define Check(condition)                                                                                               \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "FuzzInputData.cpp:%d: %s\n", __LINE__, #condition);                                  \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

namespace {

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string& folder = vortisan::fuzz::FuzzFolder();
    const std::uint8_t choice = data[0];
    const std::string inputPath = folder + "input.dat";
    const std::string outputPath = folder + "output.dat";
    {
        std::ofstream file(inputPath, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    vortisan::fuzz::TFuzzSession session;
    auto& options = Session().Program.Defaults.DataLogger;
    options.WriteHeader = false;
    options.WriteColumnNumbers = false;
    HeadlessEventPump pump;
    SetCurrentEventPump(&pump);
    {
        TProject project(800, 600);
        auto* input = new TInputDataFile(&project, TPoint{100, 100});
        input->SetFileName(inputPath);
        input->HeaderLineCount = choice & 3;
        input->SetSkipLineIfMissing((choice & 4) != 0);
        input->SetKeyColumn((choice & 8) != 0 ? 0 : -1);
        // Either the standard slots or a bar alone; the logger separates its values by a delimiter that
        // no field can hold.
        const bool bar = (choice & 16) != 0;
        if (bar)
            for (int slot = 0; slot < 6; ++slot)
                input->SetDelimiter(slot, slot == TInputDataFile::OtherSlot ? '|' : 0);
        input->SetChannelCount(3);
        auto* logger = new TDataLogger(&project, TPoint{200, 100});
        logger->SetFileName(outputPath);
        logger->SetColumnDelimiter(bar ? '|' : ' ');
        for (int c = 0; c < 3; ++c)
            logger->InsertColumn(c)->ConnectFrom(input->GetDataBus().GetChannel(c));
        project.RunOrStep(false);
        Check(!Session().Project.SimulationRunning);
        Check(!TInputDataFile::AnyFileOpen());
        Check(!logger->IsFileOpen());
        std::ifstream output(outputPath, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(output)), std::istreambuf_iterator<char>());
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find("\r\n", start);
            Check(end != std::string::npos);
            const std::string line = text.substr(start, end - start);
            const bool message = EndsWith(line, "skipped line.") || EndsWith(line, "output is on following line.");
            Check(message || std::count(line.begin(), line.end(), bar ? '|' : ' ') == 2);
            start = end + 2;
        }
    }
    SetCurrentEventPump(nullptr);
    return 0;
}
