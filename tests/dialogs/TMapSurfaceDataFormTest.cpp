// The map surface's dialog: Zo from a surface type or a typed value within the 15 cm limit, the unit
// read anew when it changes, the colour acting at once and put back by Cancel.
#include "DialogFixtures.h"

#include "app/TUiRegistry.h"
#include "dialogs/StyleQuestions.h"
#include "dialogs/TMapSurfaceDataForm.h"
#include "platform/DialogService.h"
#include "shapes/TMapSurface.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

using namespace vortisan::test;

namespace {

// Serves both as the unit number the surface stores and as an item index of ZUCB, so the order of
// that list and the stored numbers have to agree.
constexpr int Metres = 3;
constexpr int Centimetres = 2;

class TMapSurfaceDataFormTest : public DialogFixture
{
protected:
    // Goes through the project at each call, so a check made after the form is gone reads the
    // model and not what the form showed.
    TMapSurface& Surface() { return *TMapSurface::OfProject(Project.get()); }
};

TEST_F(TMapSurfaceDataFormTest, AZoAboveTheLimitIsCutToFifteenCentimetresWithOneMessage)
{
    // Fixes what a typed number means: 0.2 is then 0.2 m, above the 0.15 m limit.
    Surface().SetZoUnits(Metres);
    {
        TMapSurfaceDataForm form(nullptr, &Surface());
        Show(&form);
        EXPECT_EQ(form.SCB->count(), TMapSurfaceDataForm::TypesWithinLimit);
        EXPECT_FALSE(form.findChild<QLabel*>(QStringLiteral("UnknownZoLabel"))->isVisible()) << "Zo is set here";
        Enter(&form, "ZONE", QStringLiteral("0.2"));
        EXPECT_EQ(Messages(), std::vector<std::string>{TMapSurface::ZoLimitText});
        EXPECT_DOUBLE_EQ(form.ZONE->GetValue(), 0.15);
        // The type list follows the value after the cut, 0.15, and not the 0.2 that was typed.
        EXPECT_EQ(form.SCB->currentText(), QStringLiteral("Wheat"));
        // The override offers the rough types; unticking it cuts a larger Zo back without a word.
        form.OverrideMaximumZoCB->click();
        EXPECT_EQ(form.SCB->count(), 17);
        Enter(&form, "ZONE", QStringLiteral("0.8"));
        EXPECT_EQ(form.SCB->currentText(), QStringLiteral("Corn"));
        // The second click unticks the override: 0.8 drops to 0.15 and the list shrinks again. The
        // count below stays at 1, the message of the first cut.
        form.OverrideMaximumZoCB->click();
        EXPECT_DOUBLE_EQ(form.ZONE->GetValue(), 0.15);
        EXPECT_EQ(form.SCB->count(), TMapSurfaceDataForm::TypesWithinLimit);
        EXPECT_EQ(Messages().size(), 1u);
        Press(&form, "OKButton");
    }
    EXPECT_DOUBLE_EQ(Surface().Zo, 0.15);
    EXPECT_TRUE(Surface().ZoByValue);
}

TEST_F(TMapSurfaceDataFormTest, ANewUnitReadsTheSameNumberAndATypeSetsItsZo)
{
    Surface().SetZoUnits(Metres);
    {
        TMapSurfaceDataForm form(nullptr, &Surface());
        Show(&form);
        Enter(&form, "ZONE", QStringLiteral("0.1"));
        // The 0.1 typed as metres now reads as 0.1 cm, which is 0.001 m, so the type has to change
        // although the number does not.
        Choose(&form, "ZUCB", Centimetres);
        EXPECT_DOUBLE_EQ(form.ZONE->GetValue(), 0.1) << "the number stays";
        EXPECT_EQ(form.SCB->currentText(), QStringLiteral("Loose Snow")) << "0.001 m";
        Choose(&form, "SCB", 9); // Tall Grass, 0.1 m
        EXPECT_DOUBLE_EQ(form.ZONE->GetValue(), 10.0);
        form.PageControl->setCurrentIndex(2);
        Enter(&form, "ElevationNE", QStringLiteral("250"));
        Press(&form, "OKButton");
    }
    // Picking a type after typing a number clears ZoByValue. Zo itself is kept in metres: the
    // field showed 10.0 cm, the surface holds 0.1.
    EXPECT_FALSE(Surface().ZoByValue);
    EXPECT_EQ(Surface().SurfaceType, 9);
    EXPECT_DOUBLE_EQ(Surface().Zo, 0.1);
    EXPECT_EQ(Surface().ZoUnit, Centimetres);
    EXPECT_DOUBLE_EQ(Surface().GetElevation(), 250.0);
    EXPECT_EQ(Surface().DialogPage, 2);
}

TEST_F(TMapSurfaceDataFormTest, TheColourActsAtOnceAndCancelPutsItBack)
{
    RegistryDialogService service;
    TUiRegistry::Instance().InstallDialogs(service);
    SetCurrentDialogService(&service);
    // Answers the colour question at once with a fixed colour, and true stands for a confirmed
    // choice. The three parts differ, so red and blue swapped would show: 0x40, 0x20, 0x10 become
    // 0x102040.
    const TStyleQuestions previous = SetStyleQuestions({{}, [](QWidget*, QColor& color) {
                                                            color = QColor(0x40, 0x20, 0x10);
                                                            return true;
                                                        }});
    const uint32_t opening = Surface().Color;
    {
        TMapSurfaceDataForm form(nullptr, &Surface());
        Show(&form);
        form.PageControl->setCurrentIndex(3);
        Press(&form, "ColourB");
        EXPECT_EQ(Surface().Color, 0x102040u) << "stored as 0x00BBGGRR";
        Press(&form, "CancelButton");
    }
    EXPECT_EQ(Surface().Color, opening);
    // Both settings outlive the test. The service is a local object, so leaving it current would
    // hand later tests a dangling pointer.
    SetStyleQuestions(previous);
    SetCurrentDialogService(nullptr);
}

TEST_F(TMapSurfaceDataFormTest, AnUnknownRoughnessShowsNoZoAndOKWritesNone)
{
    // A value other than zero, so that OK writing the 0.0 shown in ZONE would be noticed in the
    // last check.
    Surface().SetZo(0.05);
    Surface().SetRoughnessUnknown(true);
    {
        TMapSurfaceDataForm form(nullptr, &Surface());
        Show(&form);
        EXPECT_FALSE(form.PGB->isEnabled());
        // The greyed page says why, and where Zo is given instead, in words the person finds on screen.
        const auto* why = form.findChild<QLabel*>(QStringLiteral("UnknownZoLabel"));
        ASSERT_NE(why, nullptr);
        EXPECT_TRUE(why->isVisible());
        for (const char* words : {"calculated by the wind model", "Project > Wind...", "\"Zo data source\"",
                                  "\"Directly specified (Map Surface)\""})
            EXPECT_TRUE(why->text().contains(QLatin1String(words))) << words;
        EXPECT_EQ(form.SCB->currentIndex(), -1);
        EXPECT_DOUBLE_EQ(form.ZONE->GetValue(), 0.0);
        Press(&form, "OKButton");
    }
    EXPECT_DOUBLE_EQ(Surface().Zo, 0.05);
}

} // namespace
