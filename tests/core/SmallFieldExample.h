// The field example written with a small catalog: 2,000 particles for tests that follow what the program
// does with the example's files, windows and catalogs rather than the rate it recovers, 10,000 for tests
// that look at every period's rate within 5 %; either at a fraction of the cost of the example's own
// 50,000 particles.
#pragma once

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "core/FieldExample.h"
#include "dispersion/TCatalogManager.h"
#include "dispersion/TLSModel.h"
#include "platform/SettingsStore.h"
#include "platform/ShellView.h"
#include "project/ExampleProjects.h"
#include "project/HeadlessBatch.h"
#include "project/TConfiguration.h"
#include "project/TProject.h"
#include "project/TProjectFile.h"
#include "project/TSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vortisan::test {

// Gives the backward model of the project file `particles` particles (opened and saved headless). Leaves
// the session reset; a failure is a fatal test failure.
inline void SetFieldExampleParticles(const std::string& project, int32_t particles)
{
    std::string error;
    HeadlessShellView view;
    ShellViewScope scope(view);
    std::unique_ptr<TProject> opened = OpenProjectFile(project, &error);
    ASSERT_NE(opened, nullptr) << error;
    auto* model = dynamic_cast<TLSModel*>(opened->Atmosphere->ConcentrationField->BackwardModel);
    ASSERT_NE(model, nullptr);
    model->SetParticleNumber(particles);
    ASSERT_TRUE(SaveProjectFile(*opened, project, &error)) << error;
    opened.reset();
    Session().Reset();
}

// Writes the example into the folder and gives its backward model 2,000 particles. Leaves the session
// reset; a failure is a fatal test failure.
inline void WriteSmallFieldExample(const std::string& folder)
{
    std::vector<std::string> written;
    std::string error;
    ASSERT_TRUE(WriteExampleProjects(folder, written, error, {FieldExample()})) << error;
    SetFieldExampleParticles(folder + "/" + FieldExampleProjectName, 2000);
}

// How many particles the example run by WriteAndRunFieldExampleOnce follows: 2,000, or the example's own
// 50,000 for a test that holds results to the example's margins.
enum class ExampleParticles { Small, Full };
// The fewest particles the model takes without a warning: a rate within 5 % in every period (the
// catalog's own sampling error is a constant share of every period's rate: some 10 % at 2,000 particles).
inline constexpr int32_t FewestUnwarnedParticles = 10000;

// The field example written into home + "examples/" and run once headless with that home's settings and
// catalogs, so that its catalog is stored and its output file exists: what a window test opens after the
// example's first run. Leaves the session reset; a failure is a fatal test failure.
inline void WriteAndRunFieldExampleOnce(const std::string& home, ExampleParticles particles)
{
    const std::string examples = home + "examples/";
    Session().Reset();
    TConfiguration configuration(std::make_unique<SettingsStore>(home + "settings.ini"), std::vector<std::string>{},
                                 home + "home/");
    TCatalogManager catalogs;
    if (particles == ExampleParticles::Small) {
        WriteSmallFieldExample(examples);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
    } else {
        std::vector<std::string> written;
        std::string error;
        ASSERT_TRUE(WriteExampleProjects(examples, written, error, {FieldExample()})) << error;
    }
    ASSERT_EQ(RunHeadlessBatch(configuration, examples + ExampleBatchFileName), 0);
    Session().Reset();
}

} // namespace vortisan::test
