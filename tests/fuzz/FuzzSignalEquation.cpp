// The signal generator's equation, as the property dialog gives it and as a project file holds it. The
// input is the text: taken as UTF-8 (the dialog's text, invalid bytes replaced) for SetEquation, steps of
// a run, the dialog's test over a domain and its graph; then as the Latin-1 bytes of a project file,
// through a save and an open, and one step of the opened generator. Checks what the generator promises:
// every evaluation ends; a step's value is a number; an equation that fails the test has a message.
#include "FuzzSession.h"

#include "devices/TSignalGenerator.h"
#include "mapobjects/TObjectList.h"
#include "project/TProjectFile.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#define Check(condition)                                                                                               \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "FuzzSignalEquation.cpp:%d: %s\n", __LINE__, #condition);                            \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

namespace {

// Two steps of a run: the value put out, then the next point.
void TwoSteps(TSignalGenerator& generator)
{
    for (int step = 0; step < 2; ++step) {
        generator.OnClockEvent(static_cast<float>(step), 2);
        Check(!generator.ValueText.empty());
        generator.OnClockEvent(static_cast<float>(step), 37);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes = vortisan::fuzz::Bytes(data, size);
    std::string saved;
    {
        vortisan::fuzz::TFuzzSession session;
        TProject project(800, 600);
        auto* generator = new TSignalGenerator(&project, TPoint{100, 100});
        generator->SetPointCount(3);
        const std::string typed = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString();
        generator->SetEquation(typed);
        TwoSteps(*generator);
        if (!generator->CheckSignalEquation(typed, 0.0, 0.5, 1.0))
            Check(!generator->GetLastError().Message.empty() || typed.empty());
        const auto points = generator->PlotSignalEquation(typed, true, 2, 0.5, 1.0, 0.0);
        Check(points.size() == 6);
        // The file keeps Latin-1 bytes: the same input as a stored text.
        generator->SetEquation(QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString());
        std::ostringstream out(std::ios::binary);
        WriteProjectToStream(project, out);
        saved = out.str();
    }
    vortisan::fuzz::TFuzzSession session;
    std::istringstream in(saved, std::ios::binary);
    std::unique_ptr<TProject> project = ReadProjectFromStream(in);
    Check(project != nullptr && project->LoadOK);
    TSignalGenerator* opened = nullptr;
    for (TMapObject* object : MapObjectList().Items())
        if (auto* generator = dynamic_cast<TSignalGenerator*>(object))
            opened = generator;
    Check(opened != nullptr);
    TwoSteps(*opened);
    return 0;
}
