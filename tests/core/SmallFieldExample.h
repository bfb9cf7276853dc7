// The field example written with a catalog of 2,000 particles: for tests that follow what the program
// does with the example's files, windows and catalogs rather than the rate it recovers, at a fraction of
// the cost of the example's own 50,000 particles.
#pragma once

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "core/FieldExample.h"
#include "dispersion/TLSModel.h"
#include "platform/ShellView.h"
#include "project/ExampleProjects.h"
#include "project/TProject.h"
#include "project/TProjectFile.h"
#include "project/TSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vortisan::test {

// Writes the example into the folder and gives its backward model 2,000 particles. Leaves the session
// reset; a failure is a fatal test failure.
inline void WriteSmallFieldExample(const std::string& folder)
{
    std::vector<std::string> written;
    std::string error;
    ASSERT_TRUE(WriteExampleProjects(folder, written, error, {FieldExample()})) << error;
    const std::string project = folder + "/" + FieldExampleProjectName;
    HeadlessShellView view;
    view.ProjectFileName = project;
    ShellViewScope scope(view);
    std::unique_ptr<TProject> opened = OpenProjectFile(project, &error);
    ASSERT_NE(opened, nullptr) << error;
    auto* model = dynamic_cast<TLSModel*>(opened->Atmosphere->ConcentrationField->BackwardModel);
    ASSERT_NE(model, nullptr);
    model->SetParticleNumber(2000);
    ASSERT_TRUE(SaveProjectFile(*opened, project, &error)) << error;
    opened.reset();
    Session().Reset();
}

} // namespace vortisan::test
