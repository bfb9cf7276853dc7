// The point source dialogs: one source, or every selected source at once. Position, group index, the
// group's display flag and the icon size act while the dialog shows and come back on Cancel; OK writes
// the rest. The dialog of several sources leaves blank what they do not share and writes back only what
// the person touched, species included.
#include "DialogFixtures.h"

#include "app/TUiRegistry.h"
#include "dialogs/DialogControls.h"
#include "dialogs/TMultiplePointSourceDataForm.h"
#include "dialogs/TPointSourceDataForm.h"
#include "dialogs/TRadioGroup.h"
#include "dispersion/TPointSource.h"
#include "mapobjects/TMapGrid.h"
#include "project/TSession.h"
#include "project/TracerIndices.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <utility>

using namespace vortisan::test;

namespace {

// Indices of the unit tables.
constexpr int Ug = 1, Mg = 2, G = 3, Kg = 4;
constexpr int PerSecond = 1, PerMinute = 2, PerHour = 3;
constexpr int Feet = 4;
constexpr int Kph = 3;

// The tests make sources on the project that DialogFixture provides, work a dialog on them, and
// compare the sources with a snapshot of their values or with the numbers typed. The session's
// source defaults are the one thing here that reaches beyond the project, so they are saved and
// restored around each test.
class TPointSourceDataFormTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        DefaultsAtStart = Session().Program.Defaults.PointSource;
    }
    void TearDown() override
    {
        // The default height outlives the project: put it back for the tests that follow.
        Session().Program.Defaults.PointSource = DefaultsAtStart;
        DialogFixture::TearDown();
    }
    // With unknown at 0 the source has a measured rate that the person types; with 1 its rate is
    // left for the solver, and the dialog hides the rate edit. No test deletes the pointer it
    // gets.
    TPointSource* NewSource(TPoint at, uint8_t unknown = 0)
    {
        return new TPointSource(Project.get(), at, unknown);
    }
    // It only raises flags and never lowers one, so selections add up within a test: Select({a})
    // followed by Select({b}) leaves both selected, and the dialog of several sources then works
    // on both.
    static void Select(std::initializer_list<TPointSource*> sources)
    {
        for (TPointSource* source : sources)
            source->Selected = true;
    }
    // Every value the dialogs write, by name; the rates in each tracer's own units.
    static std::vector<std::pair<std::string, double>> Getters(const TPointSource& s)
    {
        std::vector<std::pair<std::string, double>> values{
            {"height", s.GetHeightInUnits()}, {"height unit", s.HeightUnit}, {"group", s.GroupIndex},
            {"group label", s.ShowGroupIndex}, {"icon", s.IconSize}, {"mode", s.GivenMode},
            {"enabled", s.Enabled}, {"jet", s.JetRelease}, {"jet speed", s.JetSpeed},
            {"jet speed unit", s.JetSpeedUnit}, {"jet altitude", s.JetAltitude}, {"jet azimuth", s.JetAzimuth},
            {"tracers", s.ActiveTracerCount}};
        // Only emitted tracers add entries, three each after the 13 fixed ones: a source with two
        // tracers gives 19. A tracer gained or lost therefore changes the length of the list, and
        // one swapped for another changes a name.
        for (int t = 0; t < TracerCount; ++t)
            if (s.EmitsTracer(t)) {
                const std::string name = "tracer " + std::to_string(t);
                values.emplace_back(name + " mass unit", s.GetMassUnit(t));
                values.emplace_back(name + " time unit", s.GetTimeUnit(t));
                values.emplace_back(name + " rate", s.GetEmissionRateInUnits(t));
            }
        return values;
    }
    static void ExpectSame(const std::vector<std::pair<std::string, double>>& before, const TPointSource& source)
    {
        const auto after = Getters(source);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i].first, before[i].first);
            // The comparison allows four units in the last place and no more, so a value that went
            // through the rounded text of an edit fails: 12.35 in place of 12.3456789, for
            // example.
            EXPECT_DOUBLE_EQ(after[i].second, before[i].second) << before[i].first;
        }
    }
    static QColor Background(QWidget* w) { return w->palette().color(QPalette::Base); }
    static void Click(QAbstractButton* button)
    {
        // The click lands 6 pixels from the left edge at half height, where a check box or radio
        // button has its indicator; the middle of a wide button could lie beyond its text and
        // miss. The short wait lets queued events run before the caller looks at the result.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
        QTest::qWait(1);
    }
    // The species is found by the data of its row and not by row number, because the combo lists
    // only the ticked species: with CH4 and N2O ticked it has two rows. The page is made current
    // first. A species that is not listed gives findData's -1.
    static void ChooseSpecies(TPointSourceFormBase& form, int species)
    {
        form.PageControl->setCurrentIndex(2);
        Choose(&form, "SpeciesCB", form.SpeciesCB->findData(species));
    }

    TPointSourceDefaults DefaultsAtStart;
};

TEST_F(TPointSourceDataFormTest, OKWithoutEditsLeavesEverySettingOfTheSourcesAsItWas)
{
    // Values the edits cannot show in full: OK must not write back what they show rounded.
    TPointSource* stack = NewSource({120, 140});
    // A height is given in the unit in force, so the unit is set first: 12.3456789 ft is about
    // 3.763 m. The jet speed below follows the same order.
    stack->SetHeightUnits(Feet);
    stack->SetHeightInUnits(12.3456789);
    stack->SetIconSize(TPointSource::SmallIcon);
    stack->SetJetRelease(true);
    stack->SetJetSpeedUnits(Kph);
    stack->SetJetSpeed(3.219876);
    stack->SetJetAltitude(0.1234567);
    stack->SetJetAzimuth(1.0987654);
    stack->AddTracer(CH4, Mg, PerMinute, 1.234567891);
    stack->AddTracer(CO2, Kg, PerHour, 0.000432109);
    stack->SetEnabled(false);
    TPointSource* vent = NewSource({300, 200}, 1);
    vent->SetGroupIndex(2);
    vent->SetShowGroupIndex(false);
    vent->SetIconSize(TPointSource::TinyIcon);
    vent->AddTracer(N2O, Ug, PerSecond, 0.0);

    for (TPointSource* source : {stack, vent}) {
        const auto before = Getters(*source);
        TPointSourceDataForm form(nullptr, source);
        Show(&form);
        Press(&form, "OKButton");
        ExpectSame(before, *source);
    }
    Select({stack, vent});
    const auto stackBefore = Getters(*stack);
    const auto ventBefore = Getters(*vent);
    TMultiplePointSourceDataForm form(nullptr, stack);
    Show(&form);
    // Passing through the blank boxes without typing leaves them blank.
    for (TNumberEdit* edit : {form.HNE, form.GINE}) {
        edit->setFocus();
        QTest::qWait(1);
    }
    // Focus leaves GINE, the last edit visited, before the press, so what an edit does on losing
    // focus has run for both boxes by the time OK writes.
    Control<QWidget>(&form, "OKButton")->setFocus();
    Press(&form, "OKButton");
    ExpectSame(stackBefore, *stack);
    ExpectSame(ventBefore, *vent);
}

TEST_F(TPointSourceDataFormTest, TheGroupIndexTypedDecidesTheTintTheCaptionAndTheDisplayFlag)
{
    const QColor window = QApplication::palette().color(QPalette::Base);
    const QColor skyBlue(166, 202, 240); // Windows 0xF0CAA6 is blue F0, green CA, red A6
    const QColor navy(0, 0, 128); // Windows 0x800000
    struct Case
    {
        const char* typed;
        QColor background;
        const char* caption;
        bool flagEnabled;
    };
    // The three texts step over two limits, since the dialog judges the number typed and not the
    // rounded index. 0.0005 counts as no group; 0.002 already brings the tint and the caption; 0.2
    // also enables the flag. The source's index stays 0 in all three.
    const Case cases[] = {{"0.0005", window, "Source output", false},
                          {"0.002", skyBlue, "Individual source output", false},
                          {"0.2", skyBlue, "Individual source output", true}};
    TPointSource* source = NewSource({200, 200});
    TPointSourceDataForm form(nullptr, source);
    Show(&form);
    for (const Case& c : cases) {
        Enter(&form, "GINE", QString::fromLatin1(c.typed));
        for (QWidget* box : std::initializer_list<QWidget*>{form.VNE, form.MUCB, form.TUCB, form.HasJetCB})
            EXPECT_EQ(Background(box), c.background) << c.typed << " " << box->objectName().toStdString();
        EXPECT_EQ(form.OutputGB->title(), QString::fromLatin1(c.caption)) << c.typed;
        EXPECT_EQ(form.ShowGroupIDCB->isEnabled(), c.flagEnabled) << c.typed;
        // Both sides are truth values: the text must be navy exactly when the background is sky
        // blue, so the first row also checks that it is not navy.
        EXPECT_EQ(form.IconRG->palette().color(QPalette::WindowText) == navy, c.background == skyBlue) << c.typed;
        EXPECT_EQ(source->GroupIndex, 0) << "each of them rounds to no group";
    }
    Enter(&form, "GINE", QStringLiteral("-1"));
    Press(&form, "OKButton");
    EXPECT_TRUE(EditMessages.empty());
    EXPECT_EQ(source->GroupIndex, 0) << "a negative index is no group";
    TPointSourceDataForm again(nullptr, source);
    EXPECT_FALSE(again.ShowGroupIDCB->isEnabled());
}

TEST_F(TPointSourceDataFormTest, CancelPutsBackThePositionTheGroupItsDisplayFlagAndTheIconSize)
{
    TPointSource* source = NewSource({200, 200});
    source->SetGroupIndex(2);
    source->SetShowGroupIndex(false);
    const TDoublePoint at = source->GetMapPosition();
    const TDoublePoint inMap = GridOf(source)->PixelToMap(at);
    TPointSourceDataForm form(nullptr, source);
    Show(&form);
    Enter(&form, "XNumberEdit", QString::number(inMap.x + 20.0));
    Enter(&form, "YNumberEdit", QString::number(inMap.y - 10.0));
    // The display flag is set inside group 2, and then the group is left.
    Click(form.ShowGroupIDCB);
    EXPECT_TRUE(source->ShowGroupIndex);
    // Leaving the group after changing its flag makes the order of the undo matter: Cancel has to
    // return the source to group 2 before it sets the flag back to false.
    Enter(&form, "GINE", QStringLiteral("0"));
    Click(form.IconRG->Button(TPointSource::TinyIcon));
    EXPECT_NE(source->GetMapPosition().x, at.x) << "the source moves as the position is typed";
    EXPECT_EQ(source->GroupIndex, 0);
    EXPECT_EQ(source->IconSize, TPointSource::TinyIcon);
    Press(&form, "CancelButton");
    // Equality to the last digits asks Cancel to restore a saved position, not one read back from
    // the rounded text of the edits.
    EXPECT_DOUBLE_EQ(source->GetMapPosition().x, at.x);
    EXPECT_DOUBLE_EQ(source->GetMapPosition().y, at.y);
    EXPECT_EQ(source->GroupIndex, 2);
    EXPECT_FALSE(source->ShowGroupIndex) << "the flag comes back after the group it belongs to";
    EXPECT_EQ(source->IconSize, TPointSource::LargeIcon);
}

TEST_F(TPointSourceDataFormTest, DefaultMakesTheHeightThatOfNewSourcesAndReopeningShowsItLocked)
{
    TPointSource* source = NewSource({200, 200});
    {
        TPointSourceDataForm form(nullptr, source);
        Show(&form);
        Choose(&form, "HUCB", Feet);
        Enter(&form, "HNE", QStringLiteral("5"));
        EXPECT_FALSE(form.DCB->isChecked());
        EXPECT_TRUE(form.DCB->isEnabled());
        Click(form.DCB);
        Press(&form, "OKButton");
    }
    // The default keeps the number and the unit as typed, 5 and feet, while the source holds its
    // height in metres: 5 * 0.3048 = 1.524.
    EXPECT_DOUBLE_EQ(Session().Program.Defaults.PointSource.ReleaseHeight, 5.0);
    EXPECT_EQ(Session().Program.Defaults.PointSource.HeightUnits, Feet);
    EXPECT_NEAR(source->ReleaseHeight, 5 * 0.3048, 1e-12);
    TPointSourceDataForm again(nullptr, source);
    EXPECT_TRUE(again.DCB->isChecked());
    EXPECT_FALSE(again.DCB->isEnabled());
    TPointSource* next = NewSource({300, 300});
    EXPECT_EQ(next->HeightUnit, Feet);
    EXPECT_NEAR(next->GetHeightInUnits(), 5.0, 1e-12);
}

TEST_F(TPointSourceDataFormTest, AnUnknownSourceHidesTheRateAndOKStoresEachTracerWithItsUnits)
{
    TPointSource* source = NewSource({200, 200}, 1);
    TPointSourceDataForm form(nullptr, source);
    Show(&form);
    // isVisible is false for a control on a page that is not current. Without this line the check
    // on MUCB would fail, and the one on VNE would pass whether or not the dialog hides it.
    form.PageControl->setCurrentIndex(2);
    EXPECT_FALSE(form.VNE->isVisible());
    EXPECT_TRUE(form.MUCB->isVisible());
    form.SpeciesCLB->SetChecked(CH4, true);
    form.SpeciesCLB->SetChecked(N2O, true);
    EXPECT_FALSE(form.SpeciesCLB->IsChecked(0)) << "a named gas unticks the tracer";
    ASSERT_EQ(form.SpeciesCB->count(), 2);
    ChooseSpecies(form, CH4);
    Choose(&form, "MUCB", Kg);
    Choose(&form, "TUCB", PerHour);
    // Changing the species must keep the units just chosen for CH4, as the same two controls now
    // serve N2O. N2O's time unit is left alone, so the PerSecond expected below shows that CH4's
    // PerHour did not carry over.
    ChooseSpecies(form, N2O);
    Choose(&form, "MUCB", Ug);
    Press(&form, "OKButton");
    EXPECT_FALSE(source->EmitsTracer(0));
    ASSERT_TRUE(source->EmitsTracer(CH4));
    ASSERT_TRUE(source->EmitsTracer(N2O));
    EXPECT_EQ(source->GetMassUnit(CH4), Kg);
    EXPECT_EQ(source->GetTimeUnit(CH4), PerHour);
    EXPECT_EQ(source->GetMassUnit(N2O), Ug);
    EXPECT_EQ(source->GetTimeUnit(N2O), PerSecond);
    EXPECT_FALSE(source->IsRateValid(CH4)) << "an unknown rate waits for the solver";
}

TEST_F(TPointSourceDataFormTest, SeveralSourcesShowBlankWhatTheyDoNotShareAndOKLeavesItAlone)
{
    TPointSource* a = NewSource({100, 100});
    TPointSource* b = NewSource({200, 100});
    TPointSource* c = NewSource({300, 100});
    // The icon sizes are large, small and small, the CH4 rates 1, 2 and 2, and CO2 comes from b
    // alone: two agreeing sources out of three are not enough for a value to be shown.
    b->SetIconSize(TPointSource::SmallIcon);
    c->SetIconSize(TPointSource::SmallIcon);
    a->AddTracer(CH4, G, PerSecond, 1.0);
    b->AddTracer(CH4, G, PerSecond, 2.0);
    c->AddTracer(CH4, G, PerSecond, 2.0);
    b->AddTracer(CO2, Mg, PerSecond, 5.0); // only b emits it
    Select({a, b, c});
    {
        TMultiplePointSourceDataForm form(nullptr, a);
        Show(&form);
        EXPECT_EQ(form.IconRG->ItemIndex(), -1);
        EXPECT_EQ(form.SpeciesCLB->item(CH4)->checkState(), Qt::Checked);
        EXPECT_EQ(form.SpeciesCLB->item(CO2)->checkState(), Qt::PartiallyChecked);
        EXPECT_EQ(form.SpeciesCLB->item(N2O)->checkState(), Qt::Unchecked);
        ChooseSpecies(form, CH4);
        EXPECT_TRUE(form.VNE->text().isEmpty()) << "the rates differ";
        EXPECT_EQ(form.MUCB->currentIndex(), G) << "the units agree";
        for (const char* name : {"NameEdit", "XNumberEdit", "YNumberEdit"})
            EXPECT_FALSE(Control<QWidget>(&form, name)->isEnabled()) << name;
        Press(&form, "OKButton");
    }
    EXPECT_EQ(a->IconSize, TPointSource::LargeIcon);
    EXPECT_EQ(b->IconSize, TPointSource::SmallIcon);
    EXPECT_DOUBLE_EQ(a->GetEmissionRateInUnits(CH4), 1.0);
    EXPECT_DOUBLE_EQ(b->GetEmissionRateInUnits(CH4), 2.0);
    EXPECT_TRUE(b->EmitsTracer(CO2)) << "a plain OK keeps what only one source emits";
    EXPECT_DOUBLE_EQ(b->GetEmissionRateInUnits(CO2), 5.0);
    EXPECT_FALSE(a->EmitsTracer(CO2)) << "and gives it to no other";
    EXPECT_FALSE(c->EmitsTracer(CO2));

    TMultiplePointSourceDataForm form(nullptr, a);
    Show(&form);
    Click(form.IconRG->Button(TPointSource::TinyIcon));
    for (TPointSource* source : {a, b, c})
        EXPECT_EQ(source->IconSize, TPointSource::TinyIcon) << "all at once";
    // CO2 was shown partly ticked. Unticking the item is a touch, so OK now removes the gas from
    // every selected source, where the untouched partial tick above kept it with b.
    form.SpeciesCLB->item(CO2)->setCheckState(Qt::Unchecked);
    Press(&form, "OKButton");
    for (TPointSource* source : {a, b, c})
        EXPECT_FALSE(source->EmitsTracer(CO2));
}

TEST_F(TPointSourceDataFormTest, ARateTypedForSeveralSourcesReachesEveryMeasuredSourceThatEmitsTheGas)
{
    TPointSource* a = NewSource({100, 100});
    TPointSource* b = NewSource({200, 100});
    TPointSource* solved = NewSource({300, 100}, 1);
    TPointSource* other = NewSource({400, 100});
    a->AddTracer(CH4, G, PerSecond, 1.0);
    b->AddTracer(CH4, G, PerSecond, 2.0);
    solved->AddTracer(CH4, G, PerSecond, 0.0);
    solved->SetEmissionRateInUnits(CH4, 7.0); // as the solver leaves it
    other->AddTracer(N2O, G, PerSecond, 4.0);
    Select({a, b, solved, other});
    TMultiplePointSourceDataForm form(nullptr, a);
    Show(&form);
    ChooseSpecies(form, CH4);
    ASSERT_TRUE(form.VNE->text().isEmpty());
    Enter(&form, "VNE", QStringLiteral("3"));
    Press(&form, "OKButton");
    EXPECT_DOUBLE_EQ(a->GetEmissionRateInUnits(CH4), 3.0);
    EXPECT_DOUBLE_EQ(b->GetEmissionRateInUnits(CH4), 3.0);
    EXPECT_DOUBLE_EQ(solved->GetEmissionRateInUnits(CH4), 7.0) << "a solved rate is not typed over";
    EXPECT_FALSE(other->EmitsTracer(CH4));
    EXPECT_DOUBLE_EQ(other->GetEmissionRateInUnits(N2O), 4.0);
}

TEST_F(TPointSourceDataFormTest, CancelGivesEachSelectedSourceItsOwnFlagGroupAndIconBack)
{
    TPointSource* a = NewSource({100, 100});
    TPointSource* b = NewSource({200, 100});
    TPointSource* c = NewSource({300, 100});
    a->SetGroupIndex(2);
    a->SetShowGroupIndex(false);
    c->SetGroupIndex(3);
    c->SetIconSize(TPointSource::SmallIcon);
    // Not in the order of the class's list.
    Select({c, a, b});
    const TDoublePoint at = b->GetMapPosition();
    // The form is opened on b, which is neither the first made nor the first selected, so values
    // saved by position in the wrong list would go back to the wrong source.
    TMultiplePointSourceDataForm form(nullptr, b);
    Show(&form);
    EXPECT_EQ(form.ShowGroupIDCB->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(form.GINE->text().isEmpty());
    Enter(&form, "GINE", QStringLiteral("5"));
    for (TPointSource* source : {a, b, c})
        EXPECT_EQ(source->GroupIndex, 5);
    // setCheckState does not emit clicked, which Qt sends only for a user's click or a call of
    // click(), so the signal is sent by hand on the next line. The box goes straight from partly
    // ticked to ticked.
    form.ShowGroupIDCB->setCheckState(Qt::Checked);
    Q_EMIT form.ShowGroupIDCB->clicked(true);
    Click(form.IconRG->Button(TPointSource::TinyIcon));
    EXPECT_TRUE(a->ShowGroupIndex);
    Press(&form, "CancelButton");
    EXPECT_EQ(a->GroupIndex, 2);
    EXPECT_FALSE(a->ShowGroupIndex) << "a's own flag, set back inside its own group";
    EXPECT_EQ(b->GroupIndex, 0);
    EXPECT_EQ(c->GroupIndex, 3);
    EXPECT_TRUE(c->ShowGroupIndex);
    EXPECT_EQ(a->IconSize, TPointSource::LargeIcon);
    EXPECT_EQ(c->IconSize, TPointSource::SmallIcon);
    EXPECT_EQ(b->GetMapPosition().x, at.x);
}

TEST_F(TPointSourceDataFormTest, ASourceOpensTheDialogOfOneOrOfEverySelectedSource)
{
    RegistryDialogService service;
    TUiRegistry::Instance().InstallDialogs(service);
    SetCurrentDialogService(&service);
    TPointSource* a = NewSource({100, 100});
    TPointSource* b = NewSource({200, 100});
    // ShowPropertiesDialog does not return while the modal dialog is open. The zero timer is
    // therefore started first: it fires inside the dialog's own event loop, notes the object name
    // and clicks Cancel, which lets the call return. With no modal widget up, the name stays empty
    // and the comparison fails.
    const auto opened = [](TPointSource* source) {
        std::string shown;
        QTimer::singleShot(0, [&shown] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                shown = modal->objectName().toStdString();
                modal->findChild<QAbstractButton*>(QStringLiteral("CancelButton"))->click();
            }
        });
        source->ShowPropertiesDialog(true);
        return shown;
    };
    Select({a});
    EXPECT_EQ(opened(a), "TPointSourceDataForm");
    // Select leaves a's flag up, so two sources are selected now and the same call opens the other
    // dialog.
    Select({b});
    EXPECT_EQ(opened(a), "TMultiplePointSourceDataForm");
    // The service is a local object known to the program by pointer, so it is withdrawn before it
    // is destroyed. The checks above are EXPECTs, which do not end the test, so this line is
    // reached even when one fails.
    SetCurrentDialogService(nullptr);
}

// A fixture of its own lets EnsureScreenApp run ahead of the usual set-up, so the application for
// a real display is asked for before the project and its objects are made.
class TPointSourceDataFormScreenTest : public TPointSourceDataFormTest
{
protected:
    void SetUp() override
    {
        EnsureScreenApp();
        TPointSourceDataFormTest::SetUp();
    }
};

// Shown on the display the session has, for a look at the layout: the dialog of three sources that
// share little, on the page VORTISAN_SCREEN_FORM names ("0", "1" or "2"), for VORTISAN_SCREEN_HOLD seconds.
TEST_F(TPointSourceDataFormScreenTest, DISABLED_SeveralSourcesWithMixedValuesOnScreen)
{
    const char* hold = std::getenv("VORTISAN_SCREEN_HOLD");
    const char* page = std::getenv("VORTISAN_SCREEN_FORM");
    TPointSource* a = NewSource({100, 100});
    TPointSource* b = NewSource({200, 100}, 1);
    TPointSource* c = NewSource({300, 100});
    a->AddTracer(CH4, G, PerSecond, 1.0);
    b->AddTracer(CH4, Kg, PerHour, 2.0);
    c->AddTracer(CO2, G, PerSecond, 2.0);
    b->SetGroupIndex(2);
    c->SetIconSize(TPointSource::SmallIcon);
    c->SetHeightInUnits(4.0);
    Select({a, b, c});
    TMultiplePointSourceDataForm form(nullptr, a);
    form.PageControl->setCurrentIndex(page != nullptr ? std::atoi(page) : 0);
    // The form is shown without a modal loop, so the loop below has to process the events itself.
    // With a hold of 5 it runs for 5000 ms, sleeping 20 ms in each pass so as not to keep the
    // processor busy.
    form.show();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 1000 * (hold != nullptr ? std::atoi(hold) : 1)) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
}


// The group index is a whole number, and the dialog shows it as one.
TEST_F(TPointSourceDataFormTest, TheGroupIndexShowsAsAWholeNumber)
{
    // The edit takes fractions such as 0.2, so the text is compared and not the value: "0.000"
    // would be the same number and yet fail.
    TPointSource* source = NewSource({200, 200});
    {
        TPointSourceDataForm form(nullptr, source);
        Show(&form);
        EXPECT_EQ(form.GINE->text().toStdString(), "0");
    }
    source->SetGroupIndex(3);
    TPointSourceDataForm form(nullptr, source);
    Show(&form);
    EXPECT_EQ(form.GINE->text().toStdString(), "3");
    source->SetGroupIndex(0);
}

} // namespace
