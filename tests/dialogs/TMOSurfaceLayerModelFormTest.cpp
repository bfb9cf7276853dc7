// The surface-layer model's dialog: the three parameter sources kept as one configuration, the sources
// the project lacks drawn red, the five forms of a given stability kept consistent, the roughness limit,
// and what OK and Cancel leave in the model. Also the notice of parameters put back at a rewind.
#include "DialogFixtures.h"
#include "app/QuantityHelpChecklist.h"

#include "app/TUiRegistry.h"
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "dialogs/TMOSurfaceLayerModelForm.h"
#include "dialogs/TRadioGroup.h"
#include "dialogs/TUserMessageForm.h"
#include "platform/DialogService.h"
#include "platform/ShellView.h"
#include "project/TSession.h"
#include "sensors/TSensor.h"
#include "shapes/TMapSurface.h"

#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <numbers>

using namespace vortisan::test;

namespace {

class TMOSurfaceLayerModelFormTest : public DialogFixture
{
protected:
    TMOSurfaceLayerModel& Model() { return *Project->Atmosphere->SurfaceLayerModel; }
    TMapSurface& Surface() { return *TMapSurface::OfProject(Project.get()); }
    static QColor ItemColor(QWidget* form, const char* combo, int index)
    {
        return Control<QComboBox>(form, combo)->itemData(index, Qt::ForegroundRole).value<QColor>();
    }
    static int Current(QWidget* form, const char* combo) { return Control<QComboBox>(form, combo)->currentIndex(); }
    // Opens the Parameters page on its Stability page with the stability given directly.
    static void OpenGivenStability(TMOSurfaceLayerModelForm& form)
    {
        form.PageControl->setCurrentWidget(form.ParametersTabSheet);
        form.ParametersPageControl->setCurrentWidget(form.StabilityTS);
        Choose(&form, "StabilityComboBox", 0);
        Choose(&form, "StabilityTypeComboBox", 0);
    }
    // Types a length into MOLengthEdit and leaves it with Enter.
    static void EnterLength(TMOSurfaceLayerModelForm& form, const QString& text)
    {
        form.MOLengthEdit->setFocus();
        Enter(&form, "MOLengthEdit", text);
    }
};

TEST_F(TMOSurfaceLayerModelFormTest, TheDemonstrationsStepsGiveTheModelAnObukhovLength)
{
    TMOSurfaceLayerModelForm form(nullptr, &Model());
    Show(&form);
    auto* pages = Control<QTabWidget>(&form, "PageControl");
    pages->setCurrentWidget(Control<QWidget>(&form, "ParametersTabSheet"));
    Control<QTabWidget>(&form, "ParametersPageControl")->setCurrentWidget(Control<QWidget>(&form, "StabilityTS"));
    Choose(&form, "StabilityTypeComboBox", 0);
    Control<QLineEdit>(&form, "MOLengthEdit")->setText(QStringLiteral("-100.0"));
    Press(&form, "OKButton");
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Model().StabilitySource, 0);
    EXPECT_EQ(Model().GetStabilityMode(), 3) << "a Monin-Obukhov length";
    EXPECT_DOUBLE_EQ(Model().GetMOLength(), -100.0);
    EXPECT_EQ(Model().DialogPage, 0);
    EXPECT_EQ(Model().InnerDialogPage, 0);
}

// The button beside a statistics source read from a sensor reads "View" while the sources are chosen by
// themselves and "Edit" while they are chosen by hand (Environment Options switches the choosing off);
// the help page names it by the word it shows.
TEST_F(TMOSurfaceLayerModelFormTest, TheStatisticsSourceButtonIsNamedOnTheHelpPageByEachOfItsCaptions)
{
    ASSERT_NE(CreateSensorOfKind(SensorKindIndex::WindStatistics, NewTower()->GetPlatform(), 0), nullptr);
    const QString page = ShownHelpPageText("IDH_DEFAULTWIND");
    for (const int manual : {0, 1}) {
        SCOPED_TRACE(manual == 1 ? "chosen by hand" : "chosen by themselves");
        Model().SetAutoStatisticsSources(manual == 0);
        TMOSurfaceLayerModelForm form(nullptr, &Model());
        Show(&form);
        auto* button = Control<QPushButton>(&form, "U2SB");
        if (manual == 1) {
            Choose(&form, "U2ComboBox", 1); // a wind statistics sensor: its list opens, the button hides it
            ASSERT_EQ(button->text(), QStringLiteral("Hide"));
            button->click();
        }
        const QString caption = button->text();
        EXPECT_EQ(caption, manual == 1 ? QStringLiteral("Edit") : QStringLiteral("View"));
        EXPECT_TRUE(page.contains(caption)) << page.toStdString();
        Press(&form, "CancelButton");
    }
}

TEST_F(TMOSurfaceLayerModelFormTest, OneSourceChoiceSetsTheOthersToMatch)
{
    TMOSurfaceLayerModelForm form(nullptr, &Model());
    Show(&form);
    Control<TRadioGroup>(&form, "PDSRG")->SetItemIndex(1); // manual, so the lists can be changed
    // Each row: the combo changed, its new item, then u*, Zo, stability and the three moments that follow.
    struct Row
    {
        const char* Combo;
        int Item;
        int UStar, Zo, Stability, Moments;
    };
    const Row rows[]{
        {"UStarComboBox", 4, 4, 2, 3, 2}, // sonic: everything from the sonic anemometer
        {"StabilityComboBox", 0, 0, 0, 0, 2}, // given stability, no wind-speed sensor: u* given too; moments stay
        {"UStarComboBox", 2, 2, 0, 1, 0}, // Richardson-number profile
        {"ZoComboBox", 1, 3, 1, 2, 0}, // Zo from the profiles takes u* and the stability with it
        {"ZoComboBox", 2, 4, 2, 3, 2},
        {"ZoComboBox", 0, 0, 0, 0, 0}, // from sonic back to the map surface
        {"StabilityComboBox", 1, 2, 0, 1, 0},
    };
    for (const Row& row : rows) {
        Choose(&form, row.Combo, row.Item);
        SCOPED_TRACE(std::string(row.Combo) + " " + std::to_string(row.Item));
        EXPECT_EQ(Current(&form, "UStarComboBox"), row.UStar);
        EXPECT_EQ(Current(&form, "ZoComboBox"), row.Zo);
        EXPECT_EQ(Current(&form, "StabilityComboBox"), row.Stability);
        for (const char* moments : {"U2ComboBox", "V2ComboBox", "W2ComboBox"})
            EXPECT_EQ(Current(&form, moments), row.Moments) << moments;
    }
    EXPECT_TRUE(Control<QWidget>(&form, "ParametersRiProfileGB")->isVisible());
    EXPECT_FALSE(Control<QWidget>(&form, "StabilityGroupBox")->isVisible()) << "only for a given stability";
}

TEST_F(TMOSurfaceLayerModelFormTest, SourcesTheProjectLacksAreRedAndASonicAnemometerMakesItsItemsUsable)
{
    const QColor red(Qt::red);
    {
        TMOSurfaceLayerModelForm form(nullptr, &Model());
        Show(&form);
        for (int item = 1; item <= 4; ++item)
            EXPECT_EQ(ItemColor(&form, "UStarComboBox", item), red) << item;
        EXPECT_FALSE(ItemColor(&form, "UStarComboBox", 0).isValid()) << "giving u* is always possible";
        EXPECT_EQ(ItemColor(&form, "ZoComboBox", 2), red);
        EXPECT_EQ(ItemColor(&form, "U2ComboBox", 1), red);
        EXPECT_EQ(Control<QComboBox>(&form, "SonicAnemometerComboBox")->itemText(0),
                  TMOSurfaceLayerModelForm::NoSonicsText);
        EXPECT_FALSE(Control<QComboBox>(&form, "SonicAnemometerComboBox")->isEnabled());
        EXPECT_EQ(Control<QComboBox>(&form, "U2SensorComboBox")->itemText(0),
                  QStringLiteral("[no sigma U sensors present]"));
        Press(&form, "CancelButton");
    }
    TInstrumentTower* tower = NewTower();
    CreateSensorOfKind(SensorKindIndex::SonicAnemometer, tower->GetPlatform(), 0);
    TMOSurfaceLayerModelForm form(nullptr, &Model());
    Show(&form);
    EXPECT_FALSE(ItemColor(&form, "UStarComboBox", 4).isValid());
    EXPECT_FALSE(ItemColor(&form, "UStarComboBox", 1).isValid()) << "a sonic anemometer measures the speed too";
    EXPECT_FALSE(ItemColor(&form, "StabilityComboBox", 3).isValid());
    EXPECT_FALSE(ItemColor(&form, "U2ComboBox", 2).isValid());
    EXPECT_EQ(ItemColor(&form, "StabilityComboBox", 1), red) << "still no Richardson-number profile";
}

TEST_F(TMOSurfaceLayerModelFormTest, TheFiveFormsOfAGivenStabilityStayConsistent)
{
    Surface().SetZo(0.01);
    TMOSurfaceLayerModelForm form(nullptr, &Model());
    Show(&form);
    OpenGivenStability(form);
    // Over Zo = 0.01 m an L of 150 m is class E ("slightly stable") in both class lists; 5000 m is past
    // the 999.9 m cut-off of the Pasquill-Gifford list (D), while the nearest class stays E.
    EnterLength(form, QStringLiteral("150"));
    EXPECT_EQ(form.MOLengthEdit->text(), QStringLiteral("150.0"));
    EXPECT_EQ(form.PGClassCB->currentText(), QStringLiteral("E"));
    EXPECT_EQ(form.GeneralCB->currentText(), QStringLiteral("slightly stable"));
    EnterLength(form, QStringLiteral("5000"));
    EXPECT_EQ(form.PGClassCB->currentText(), QStringLiteral("D"));
    EXPECT_EQ(form.GeneralCB->currentText(), QStringLiteral("slightly stable"));
    EnterLength(form, QStringLiteral("-INF"));
    EXPECT_EQ(form.MOLengthEdit->text(), QStringLiteral("Infinite"));
    EXPECT_EQ(form.PGClassCB->currentText(), QStringLiteral("D"));
    EXPECT_EQ(form.GeneralCB->currentText(), QStringLiteral("neutral "));
    EXPECT_TRUE(Messages().empty());
    // A text that is no length: the message, "Infinite", and nothing else recomputed.
    EnterLength(form, QStringLiteral("150"));
    EnterLength(form, QStringLiteral("abc"));
    EXPECT_EQ(Messages(), std::vector<std::string>{"'abc' is not a valid number (or infinite)."});
    EXPECT_EQ(Prompts.Messages().back().Caption, "Vortisan Error");
    EXPECT_EQ(form.MOLengthEdit->text(), QStringLiteral("Infinite"));
    EXPECT_EQ(form.PGClassCB->currentText(), QStringLiteral("E"));
    // A class chosen puts its L, its weather and its Richardson number in the other forms.
    Choose(&form, "StabilityTypeComboBox", 1);
    EXPECT_TRUE(form.PGClassCB->isVisible());
    EXPECT_FALSE(form.MOLengthEdit->isVisible());
    Choose(&form, "PGClassCB", 0); // A
    EXPECT_EQ(form.GeneralCB->currentIndex(), 0);
    EXPECT_LT(form.MOLengthEdit->text().toDouble(), 0.0) << "class A is unstable";
    EXPECT_LT(form.RichardsonNumberNE->GetValue(), 0.0);
    Press(&form, "OKButton");
    EXPECT_EQ(Model().GetStabilityMode(), 2) << "a Pasquill-Gifford class";
    EXPECT_EQ(Model().GetPGClass(), 0);
}

TEST_F(TMOSurfaceLayerModelFormTest, ARoughnessAboveFifteenCentimetresNeedsTheOverride)
{
    Surface().SetZoUnits(2); // cm
    TMOSurfaceLayerModelForm form(nullptr, &Model());
    Show(&form);
    Control<TRadioGroup>(&form, "PDSRG")->SetItemIndex(1);
    form.ParametersPageControl->setCurrentWidget(form.ZoTS);
    Choose(&form, "ZoComboBox", 0);
    Enter(&form, "ZoNE", QStringLiteral("20"));
    EXPECT_EQ(Messages(), std::vector<std::string>{TMapSurface::ZoLimitText});
    EXPECT_DOUBLE_EQ(form.ZoNE->GetValue(), 15.0);
    form.OverrideMaximumZoCB->click();
    Enter(&form, "ZoNE", QStringLiteral("20"));
    EXPECT_DOUBLE_EQ(form.ZoNE->GetValue(), 20.0);
    EXPECT_EQ(Messages().size(), 1u);
    form.OverrideMaximumZoCB->click(); // unticked: back to the limit without a word
    EXPECT_DOUBLE_EQ(form.ZoNE->GetValue(), 15.0);
    EXPECT_EQ(Messages().size(), 1u);
    Press(&form, "OKButton");
    EXPECT_NEAR(Surface().Zo, 0.15, 1e-12);
}

TEST_F(TMOSurfaceLayerModelFormTest, CancelPutsBackTheAveragingAndTheDirectionNumberIsStoredInRadians)
{
    TInstrumentTower* tower = NewTower();
    CreateSensorOfKind(SensorKindIndex::WindVane, tower->GetPlatform(), 0);
    CreateSensorOfKind(SensorKindIndex::WindVane, tower->GetPlatform(), 0);
    Model().SetAverageDirection(false);
    {
        TMOSurfaceLayerModelForm form(nullptr, &Model());
        Show(&form);
        EXPECT_EQ(form.DirectionComboBox->itemText(1), QStringLiteral("Specified by sensor(s)"));
        form.PageControl->setCurrentWidget(form.DirectionTabSheet);
        Choose(&form, "DirectionComboBox", 1);
        Control<QRadioButton>(&form, "AvgDirRB")->click();
        EXPECT_TRUE(Model().AverageDirection) << "the averaging acts at once";
        EXPECT_EQ(form.DirectionCheckListBox->item(1)->checkState(), Qt::Checked) << "both vanes now averaged";
        Press(&form, "CancelButton");
    }
    EXPECT_FALSE(Model().AverageDirection);
    {
        TMOSurfaceLayerModelForm form(nullptr, &Model());
        Show(&form);
        EXPECT_EQ(form.PageControl->currentWidget(), form.DirectionTabSheet) << "it reopens where it closed";
        Control<TRadioGroup>(&form, "DDSRG")->SetItemIndex(1);
        Choose(&form, "DirectionComboBox", 0);
        Choose(&form, "AUCB", 0);
        Enter(&form, "DirectionNE", QStringLiteral("270"));
        Press(&form, "OKButton");
    }
    EXPECT_NEAR(Model().Direction, 1.5 * std::numbers::pi, 1e-12) << "270 degrees";
}

TEST_F(TMOSurfaceLayerModelFormTest, UntickingTheResetNoticeSwitchesTheOptionOff)
{
    auto& option = Session().Program.Defaults.SurfaceLayerModel.ShowResetNotice;
    option = true;
    TUserMessageForm form(nullptr, &Model());
    Show(&form);
    EXPECT_TRUE(Control<QCheckBox>(&form, "ShowCB")->isChecked());
    Control<QCheckBox>(&form, "ShowCB")->click();
    Press(&form, "OKButton");
    EXPECT_FALSE(option);
    option = true;
}

TEST_F(TMOSurfaceLayerModelFormTest, TheResetNoticeShowsForAPersonAndNeverHoldsUpABatchRun)
{
    RegistryDialogService service;
    TUiRegistry::Instance().InstallDialogs(service);
    SetCurrentDialogService(&service);
    Session().Program.Defaults.SurfaceLayerModel.ShowResetNotice = true;
    for (const bool batch : {false, true}) {
        HeadlessShellView view;
        view.BatchModeOn = batch;
        ShellViewScope scope(view);
        std::string shown;
        QTimer::singleShot(0, [&shown] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                shown = modal->objectName().toStdString();
                modal->close();
            }
        });
        Model().UStarValid = false;
        Model().ResetInvalidParameters(true);
        QTest::qWait(5);
        EXPECT_EQ(shown, batch ? "" : "TUserMessageForm") << batch;
        EXPECT_TRUE(Model().UStarValid) << "the parameters are put back all the same";
    }
    SetCurrentDialogService(nullptr);
}

class TMOSurfaceLayerModelFormScreenTest : public TMOSurfaceLayerModelFormTest
{
protected:
    void SetUp() override
    {
        EnsureScreenApp();
        TMOSurfaceLayerModelFormTest::SetUp();
    }
};

// Shown on the display the session has, for a look at the layout: the source coupling table
// on the Direction page (VORTISAN_SCREEN_FORM empty) or the Stability page (=stability).
TEST_F(TMOSurfaceLayerModelFormScreenTest, DISABLED_TheWindModelDialogOnScreen)
{
    TMOSurfaceLayerModelForm form(nullptr, &Model());
    if (ScreenForm() == "stability")
        OpenGivenStability(form);
    else
        form.PageControl->setCurrentWidget(form.DirectionTabSheet);
    HoldOnScreen(&form);
}


// While the sources are chosen automatically the source controls are greyed, and each says why; chosen by
// hand they are live and say nothing.
TEST_F(TMOSurfaceLayerModelFormTest, GreyedSourceControlsSayWhy)
{
    for (const bool automatic : {true, false}) {
        SCOPED_TRACE(automatic ? "automatic" : "manual");
        Model().SetAutoParameterSources(automatic);
        Model().SetAutoDirectionSources(automatic);
        TMOSurfaceLayerModelForm form(nullptr, &Model());
        Show(&form);
        for (const char* name : {"UStarComboBox", "DirectionComboBox"}) {
            auto* control = Control<QWidget>(&form, name);
            EXPECT_EQ(control->isEnabled(), !automatic) << name;
            EXPECT_EQ(control->toolTip().contains(QStringLiteral("Chosen automatically")), automatic) << name;
        }
        Press(&form, "CancelButton");
    }
}

} // namespace
