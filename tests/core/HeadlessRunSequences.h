#pragma once
// The headless fixture of the run sequences (RunSequences.h): the project file opened as a user opens it,
// run and rewound through the project, with the data devices' helpers. The sites make projects of their
// own, so the device fixture's project goes first.
#include "devices/DeviceFixtures.h"

#include "core/RunSequences.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vortisan::test {

class HeadlessRunSequences : public DeviceFixture, public TRunSequences
{
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        Project.reset();
        Session().Reset();
    }
    void TearDown() override
    {
        Project.reset();
        SiteCatalogs.reset();
        DeviceFixture::TearDown();
    }

    void OpenAfresh() override
    {
        Project.reset();
        std::string error;
        Project = OpenProjectFile(ProjectFile, &error);
        ASSERT_NE(Project, nullptr) << error;
        Project->ProjectStatus->SimulationReady = true;
        if (AfterOpening)
            AfterOpening();
    }
    void RunToTheEnd() override { Project->RunOrStep(false); }
    void RewindTheRun() override { Project->RewindSimulation(); }

    std::string ProjectFile;
    // What is done to the project each time it is opened (a smaller catalog for a quick run).
    std::function<void()> AfterOpening;
};

} // namespace vortisan::test
