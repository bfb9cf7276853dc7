// The main window's test helpers themselves: a control a test names wrongly fails that test and ends it
// where it stands, before the missing control is used, and the suite goes on.
#include "MainFormFixture.h"

#include <gtest/gtest-spi.h>

#include <functional>

using namespace vortisan::test;

namespace {

class MainFormFixtureTest : public MapViewFixture
{
public:
    // Runs one use of the helpers as a test's body does; afterwards Returned says whether the statement
    // after it ran, Stopped whether the test was ended.
    void Use(const std::function<void(MainFormFixtureTest&)>& use)
    {
        Returned = false;
        Stopped = false;
        try {
            use(*this);
            Returned = true;
        } catch (const TStopTest&) {
            Stopped = true;
        }
    }

    using MapViewFixture::Button;
    using MapViewFixture::Click;
    using MapViewFixture::Control;
    using MapViewFixture::Text;
    using MapViewFixture::Trigger;
    using MapViewFixture::Type;

    bool Returned = false;
    bool Stopped = false;
};

// EXPECT_FATAL_FAILURE's statement sees only names of this scope.
MainFormFixtureTest* MainFormUnderTest = nullptr;
std::function<void(MainFormFixtureTest&)> MainFormHelperUse;

TEST_F(MainFormFixtureTest, AWrongNameFailsTheTestAndEndsItBeforeTheControlIsUsed)
{
    MainFormUnderTest = this;
    const struct
    {
        const char* What;
        std::function<void(MainFormFixtureTest&)> Use;
    } cases[] = {
        {"NoSuchMenuItem", [](MainFormFixtureTest& f) { f.Trigger("NoSuchMenuItem"); }},
        {"NoSuchSB", [](MainFormFixtureTest& f) { f.Click("NoSuchSB"); }},
        {"NoSuchSB", [](MainFormFixtureTest& f) { f.Button("NoSuchSB")->setChecked(true); }},
        {"NoSuchPanel", [](MainFormFixtureTest& f) { (void)f.Text("NoSuchPanel"); }},
        {"NoSuchNE", [](MainFormFixtureTest& f) { f.Type("NoSuchNE", "4"); }},
        // There, but not of the type asked for.
        {"PointerSB", [](MainFormFixtureTest& f) { f.Control<QLabel>("PointerSB")->setText(QString()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        MainFormHelperUse = c.Use;
        EXPECT_FATAL_FAILURE(MainFormUnderTest->Use(MainFormHelperUse), c.What);
        EXPECT_TRUE(Stopped);
        EXPECT_FALSE(Returned) << "the statement after the helper never runs";
    }

    // Right names work as before, without a failure.
    Use([](MainFormFixtureTest& f) {
        f.Click("PointerSB");
        EXPECT_TRUE(f.Button("PointerSB")->isChecked());
        EXPECT_EQ(f.Text("ToolTypePanel"), "Pointer");
    });
    EXPECT_TRUE(Returned);
    EXPECT_FALSE(Stopped);
}

} // namespace
