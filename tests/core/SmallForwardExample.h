// The forward example written with 2,000 particles per source, for tests that follow what the program does
// with the example's run rather than the concentrations it predicts; optionally with a multimeter that
// shows the tower sensor's prediction. And the numbers of its output file's step lines.
#pragma once

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "core/ForwardExample.h"
#include "devices/TMultiMeter.h"
#include "dispersion/TForwardLSModel.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TObjectList.h"
#include "platform/ShellView.h"
#include "project/ExampleProjects.h"
#include "project/TProject.h"
#include "project/TProjectFile.h"
#include "project/TSession.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vortisan::test {

// The numbers of every line still to read that holds some, a vector a line.
inline std::vector<std::vector<double>> RemainingNumberLines(std::istream& file)
{
    std::vector<std::vector<double>> lines;
    for (std::string line; std::getline(file, line);) {
        std::istringstream fields(line);
        std::vector<double> values;
        for (double value = 0.0; fields >> value;)
            values.push_back(value);
        if (!values.empty())
            lines.push_back(values);
    }
    return lines;
}

// The step lines of the output file (after the line of column numbers): period, line, tower.
inline std::vector<std::vector<double>> ForwardStepLines(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::string line;
    while (std::getline(file, line) && line.rfind("1 2 3", 0) != 0) {
    }
    return RemainingNumberLines(file);
}

// The tower sensor's ("Concentration Sensor 2") prediction of CH4 in the project open, or null.
inline TDataChannel* TowerConcentration()
{
    for (TMapObject* object : MapObjectList().Items())
        if (object->Name == "Concentration Sensor 2")
            for (TDataChannel* channel : object->GetDataBus().GetChannels())
                if (channel->Label.starts_with("CH4 Concentration ("))
                    return channel;
    return nullptr;
}

// Writes the example into the folder, gives its forward model 2,000 particles and, with `meter`, places a
// multimeter cabled to the tower sensor's prediction. Leaves the session reset; a failure is a fatal test
// failure.
inline void WriteSmallForwardExample(const std::string& folder, bool meter)
{
    std::vector<std::string> written;
    std::string error;
    ASSERT_TRUE(WriteExampleProjects(folder, written, error, {ForwardExample()})) << error;
    HeadlessShellView view;
    ShellViewScope scope(view);
    const std::string project = folder + "/" + ForwardExampleProjectName;
    std::unique_ptr<TProject> opened = OpenProjectFile(project, &error);
    ASSERT_NE(opened, nullptr) << error;
    auto* model = dynamic_cast<TForwardLSModel*>(opened->Atmosphere->ConcentrationField->ForwardModel);
    ASSERT_NE(model, nullptr);
    model->SetParticleNumber(2000);
    if (meter) {
        TDataChannel* concentration = TowerConcentration();
        ASSERT_NE(concentration, nullptr);
        auto* multimeter = new TMultiMeter(opened.get(), TPoint{400, 100});
        ASSERT_TRUE(multimeter->GetInputChannel()->ConnectFrom(concentration));
    }
    ASSERT_TRUE(SaveProjectFile(*opened, project, &error)) << error;
    opened.reset();
    Session().Reset();
}

} // namespace vortisan::test
