#pragma once
// A camera writing real images into a temporary folder, run by a signal generator for a number of
// steps, with the dialog and result-window services of the UI in place.
#include "devices/DeviceFixtures.h"
#include "dialogs/DialogFixtures.h"

#include "devices/TCamera.h"
#include "devices/TSignalGenerator.h"
#include "platform/DialogService.h"
#include "platform/ResultWindowService.h"

#include <gtest/gtest.h>

#include <string>

namespace vortisan::test {

class CameraFixture : public DeviceFixture
{
protected:
    void SetUp() override
    {
        EnsureApp();
        DeviceFixture::SetUp();
        SetCurrentDialogService(&Dialogs);
    }
    void TearDown() override
    {
        SetCurrentDialogService(nullptr);
        DeviceFixture::TearDown();
    }

    // A JPEG camera in the temporary folder; each run writes `steps` images.
    TCamera* MakeCamera(int steps)
    {
        Generator = new TSignalGenerator(Project.get(), TPoint{50, 50});
        Generator->SetPointCount(steps);
        auto* camera = new TCamera(Project.get(), TPoint{300, 200});
        camera->SetFolder(Folder.path().toStdString());
        camera->SetFileType(false);
        return camera;
    }
    void RunSteps(int steps)
    {
        Generator->SetPointCount(steps);
        Run();
        ASSERT_EQ(Steps(), steps);
    }

    template <class T> static T* Control(QWidget* form, const char* name) { return FindControl<T>(form, name); }
    static void Press(QWidget* form, const char* name) { PressButton(form, name); }
    std::vector<std::string> Messages() const { return MessageTexts(Prompts); }

    TSignalGenerator* Generator = nullptr;
    RegistryDialogService Dialogs;
    RegistryResultWindowService Windows;
    ResultWindowServiceScope WindowScope{Windows};
};

} // namespace vortisan::test
