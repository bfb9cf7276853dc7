/*
 * Checks the result window services through three tests. A recording service hands out windows
 * that write their calls into the service's own log, which the tests read back as text; a registry
 * service builds windows through factories registered by class name and returns null for a name it
 * does not hold. A scope object makes a service the current one for as long as it lives.
 */
#include "platform/ResultWindowService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Only the address of an owner is recorded, so any object stands in for one.
TMapObject& OwnerAt(int& storage)
{
    return *reinterpret_cast<TMapObject*>(&storage);
}

std::vector<std::string> CallNames(const RecordingResultWindowService& service)
{
    std::vector<std::string> names;
    // A call with an empty argument gets no parentheses: "Show" gives
    // "TContourPlotResultsForm.Show", while SetBounds gives
    // "TContourPlotResultsForm.SetBounds(10,20,300,200)".
    for (const TResultWindowCall& call : service.Calls())
        names.push_back(call.WindowClass + "." + call.Call + (call.Argument.empty() ? "" : "(" + call.Argument + ")"));
    return names;
}

} // namespace

TEST(ResultWindowServiceTest, ARecordedWindowLogsEveryCallWithItsClassAndOwnerUntilItIsDropped)
{
    RecordingResultWindowService service;
    int ownerStorage = 0;
    TMapObject& owner = OwnerAt(ownerStorage);
    {
        std::unique_ptr<ResultWindow> window = service.Create("TContourPlotResultsForm", owner);
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(window->IsVisible());
        window->SetBounds({10, 20, 300, 200});
        window->Show();
        EXPECT_TRUE(window->IsVisible());
        window->BeginRun();
        window->UpdateResults();
        EXPECT_TRUE(window->SaveImage("/tmp/plot_0.jpg"));
        window->EndRun();
        EXPECT_EQ(window->GetBounds(), (TWindowBounds{10, 20, 300, 200}));
    }
    // The window died with the block above, so the log ends with Destroy. The IsVisible and
    // GetBounds queries leave no entry.
    EXPECT_EQ(CallNames(service),
              (std::vector<std::string>{"TContourPlotResultsForm.Create", "TContourPlotResultsForm.SetBounds(10,20,300,200)",
                                        "TContourPlotResultsForm.Show", "TContourPlotResultsForm.BeginRun",
                                        "TContourPlotResultsForm.UpdateResults",
                                        "TContourPlotResultsForm.SaveImage(/tmp/plot_0.jpg)",
                                        "TContourPlotResultsForm.EndRun", "TContourPlotResultsForm.Destroy"}));
    for (const TResultWindowCall& call : service.Calls())
        EXPECT_EQ(call.Owner, &owner);
    ASSERT_EQ(service.CallsOf("SaveImage").size(), 1u);
}

TEST(ResultWindowServiceTest, AFailingDiskMakesRecordedImageSavesFail)
{
    RecordingResultWindowService service;
    int ownerStorage = 0;
    auto window = service.Create("TCameraImagesForm", OwnerAt(ownerStorage));
    // Set after the window was created, so the switch must act on windows already handed out, at
    // each save.
    service.FailImageSaves(true);
    EXPECT_FALSE(window->SaveImage("/nowhere/x.jpg"));
    service.FailImageSaves(false);
    EXPECT_TRUE(window->SaveImage("/tmp/x.jpg"));
}

TEST(ResultWindowServiceTest, TheRegistryCreatesOnlyRegisteredClassesAndTheProgramsOwnServiceNone)
{
    RegistryResultWindowService registry;
    RecordingResultWindowService recorder;
    // The factory holds the recorder by reference, so it may run only while the recorder lives.
    registry.Register("TProfileResultsForm",
                      [&recorder](TMapObject& owner) { return recorder.Create("TProfileResultsForm", owner); });
    int ownerStorage = 0;
    EXPECT_NE(registry.Create("TProfileResultsForm", OwnerAt(ownerStorage)), nullptr);
    EXPECT_EQ(registry.Create("TTransectResultsForm", OwnerAt(ownerStorage)), nullptr);
    // Registering a class does not install the registry: outside a scope the current service still
    // returns null for the same name.
    EXPECT_EQ(CurrentResultWindowService().Create("TProfileResultsForm", OwnerAt(ownerStorage)), nullptr);
    {
        ResultWindowServiceScope scope(registry);
        EXPECT_EQ(&CurrentResultWindowService(), &registry);
    }
    EXPECT_NE(&CurrentResultWindowService(), &registry);
}
