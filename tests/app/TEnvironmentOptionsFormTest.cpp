// The environment options window, offscreen: each control set by its objectName, the window closed
// with its one button, and the program-wide settings read afterwards.
#include "MainFormFixture.h"

#include "app/TEnvironmentOptionsForm.h"
#include "app/TFolderTree.h"
#include "controls/StoredText.h"
#include "controls/TNumberEdit.h"
#include "dispersion/CatalogFixtures.h"
#include "dispersion/TCatalogManager.h"
#include "dispersion/TForwardLSModel.h"
#include "mapobjects/Units.h"
#include "project/TTracerSpecies.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>

using namespace vortisan::test;

namespace {

// Follows values from the controls of the options window to the settings they are stored in. Open
// creates and shows a window, the tests set its controls by objectName, and Close clicks its
// button and tells whether the window really went. A close can be refused with a message, and then
// the window stays open and the settings stay as they were. The settings are program-wide: within
// a test, a second Open starts from what the first window stored. The forward model's particle
// number is a static value, so the tests that change it put it back themselves.
class TEnvironmentOptionsFormTest : public MainFormFixture
{
public:
    void TearDown() override
    {
        // The window belongs to the main window; it goes first.
        Options.reset();
        MainFormFixture::TearDown();
    }
    // Looks in the window open at the moment; a pointer got from it must not be used after the
    // next Open, which destroys that window.
    template <class T> T* Control(const char* name) const { return FindControl<T>(Options.get(), name); }
    void Open()
    {
        // The new window is built before the old one is destroyed by the assignment.
        Options = std::make_unique<TEnvironmentOptionsForm>(Form.get());
        Options->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Options.get()));
    }
    // Presses "&Close"; whether the window closed.
    bool Close()
    {
        Control<QPushButton>("OKButton")->click();
        // Lets pending events run before the visibility is read. False means that the window
        // refused to close, which some tests expect.
        QTest::qWait(1);
        return !Options->isVisible();
    }
    void SetNumber(const char* name, double value) { Control<TNumberEdit>(name)->SetValue(value); }
    void SetUnit(const char* name, int index) { Control<QComboBox>(name)->setCurrentIndex(index); }
    void Check(const char* list, int row, bool on)
    {
        // Rows count from zero. Setting the state in code sends the same change signal as a click,
        // so boxes linked to the item follow it.
        Control<QListWidget>(list)->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    bool IsChecked(const char* list, int row)
    {
        return Control<QListWidget>(list)->item(row)->checkState() == Qt::Checked;
    }
    // A reference to the live settings, so reading through it after Close gives what the window
    // has just stored.
    TProgramDefaults& Defaults() { return Session().Program.Defaults; }

    std::unique_ptr<TEnvironmentOptionsForm> Options;
};

// Each case goes the whole way: a new window, one setting entered in its shown unit, a close, and
// the stored value compared. A wrong factor in the conversion shows up as a wrong stored number.
TEST_F(TEnvironmentOptionsFormTest, ShownValuesAreConvertedIntoTheStoredSettings)
{
    // Each case sets controls and reads one setting after the window closed.
    struct TCase
    {
        const char* Name;
        std::function<void(TEnvironmentOptionsFormTest&)> Set;
        // Takes the defaults, though the last case ignores them: its particle number lives in the
        // forward model's class and not among the stored defaults.
        std::function<double(TProgramDefaults&)> Stored;
        double Expected;
    };
    const TCase cases[] = {
        // Tolerances are shown in percent: 5 % is the fraction 0.05.
        {"Zc tolerance", [](auto& t) { t.SetNumber("BLSMZsNE", 5.0); },
         [](TProgramDefaults& d) { return d.BackwardLSModel.ZcTolerance; }, 0.05},
        {"L tolerance", [](auto& t) { t.SetNumber("BLSMLNE", 25.0); },
         [](TProgramDefaults& d) { return d.BackwardLSModel.LTolerance; }, 0.25},
        // Box sizes and ratios are shown as whole sizes and stored as halves.
        {"box height", [](auto& t) { t.SetNumber("FHNE", 0.2); },
         [](TProgramDefaults& d) { return d.ForwardLSModel.FixedHalfHeight; }, 0.1},
        {"box height ratio", [](auto& t) { t.SetNumber("HRNE", 0.1); },
         [](TProgramDefaults& d) { return d.ForwardLSModel.HalfHeightRatio; }, 0.05},
        // (68 - 32) x 5/9 = 20 degrees C.
        {"screen temperature",
         [](auto& t) {
             // The unit is chosen before the number, so 68 is entered as degrees Fahrenheit.
             t.SetUnit("STUCB", 2);
             t.SetNumber("STNE", 68.0);
         },
         [](TProgramDefaults& d) { return d.TemperatureField.ScreenTemperature; }, 20.0},
        // 90 degrees is pi/2 radians.
        {"wind direction", [](auto& t) { t.SetNumber("SAWDANE", 90.0); },
         [](TProgramDefaults& d) { return d.Anemometer.WindDirection; }, Pi / 2.0},
        // 10 cm is 0.1 m, within the 15 cm limit.
        {"roughness length",
         [](auto& t) {
             // Entry 2 of this list is centimetres, so the 10 typed next means 0.1 m.
             t.SetUnit("ZUCB", 2);
             t.SetNumber("ZONE", 10.0);
         },
         [](TProgramDefaults& d) { return d.MapSurface.Zo; }, 0.1},
        {"forward particles (run only)", [](auto& t) { t.SetNumber("FLSMParticleNE", 2000.0); },
         [](TProgramDefaults&) { return static_cast<double>(TForwardLSModel::DefaultParticleNumber()); }, 2000.0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Open();
        c.Set(*this);
        ASSERT_TRUE(Close());
        // The small tolerance allows for rounding in the unit conversions.
        EXPECT_NEAR(c.Stored(Defaults()), c.Expected, 1e-9);
    }
    // The value outlasts this test, so it is put back to 50000; otherwise later tests in the same
    // process would start with 2000.
    TForwardLSModel::DefaultParticleNumber() = 50000;
}

// "Reset" of the Forward LS page shows the forward model's factory values, whatever was set before; the
// window stores them as it stores any value it shows: the box sizes and ratios halved.
TEST_F(TEnvironmentOptionsFormTest, ResetOfTheForwardModelPageShowsItsFactoryValues)
{
    // Sets the page to values that all differ from the factory ones, so that a control which Reset
    // leaves out is noticed.
    const auto setAll = [this] {
        SetNumber("FLSMParticleNE", 2000.0);
        Control<QRadioButton>("CVRG1")->click(); // "Scaled"
        SetNumber("FHNE", 0.5);
        SetNumber("FWNE", 4.0);
        SetNumber("HRNE", 0.3);
        SetNumber("WRNE", 0.7);
    };
    Open();
    setAll();
    ASSERT_TRUE(Close());
    // Makes sure the changed values were really stored; otherwise the window below would open on
    // factory values and Reset would have nothing to prove.
    ASSERT_EQ(TForwardLSModel::DefaultParticleNumber(), 2000);
    ASSERT_FALSE(Defaults().ForwardLSModel.FixedCollectionVolume);

    Open();
    EXPECT_TRUE(Control<QWidget>("FAP")->isHidden()) << "the scaled volume shows its ratios";
    auto* reset = Control<QPushButton>("FLSMResetButton");
    EXPECT_EQ(reset->text(), QStringLiteral("Reset"));
    QTest::mouseClick(reset, Qt::LeftButton);
    QTest::qWait(1);
    EXPECT_EQ(Control<TNumberEdit>("FLSMParticleNE")->GetValue(), 50000.0);
    EXPECT_TRUE(Control<QRadioButton>("CVRG0")->isChecked()) << "Fixed";
    // FAP belongs to the fixed volume and VAP to the scaled one; just one of the two is shown at a
    // time.
    EXPECT_FALSE(Control<QWidget>("FAP")->isHidden());
    EXPECT_TRUE(Control<QWidget>("VAP")->isHidden());
    // The edits show whole sizes with two decimals. Closing halves them: 0.20 becomes 0.1, 2.00
    // becomes 1.0 and 0.10 becomes 0.05.
    EXPECT_EQ(Control<TNumberEdit>("FHNE")->text(), QStringLiteral("0.20"));
    EXPECT_EQ(Control<TNumberEdit>("FWNE")->text(), QStringLiteral("2.00"));
    EXPECT_EQ(Control<TNumberEdit>("HRNE")->text(), QStringLiteral("0.10"));
    EXPECT_EQ(Control<TNumberEdit>("WRNE")->text(), QStringLiteral("0.10"));
    EXPECT_TRUE(Options->isVisible()) << "the window stays open";
    ASSERT_TRUE(Close());
    const TForwardLSModelDefaults& f = Defaults().ForwardLSModel;
    EXPECT_EQ(TForwardLSModel::DefaultParticleNumber(), 50000);
    EXPECT_TRUE(f.FixedCollectionVolume);
    EXPECT_DOUBLE_EQ(f.FixedHalfHeight, 0.1);
    EXPECT_DOUBLE_EQ(f.FixedHalfWidth, 1.0);
    EXPECT_DOUBLE_EQ(f.HalfHeightRatio, 0.05);
    EXPECT_DOUBLE_EQ(f.HalfWidthRatio, 0.05);
    TForwardLSModel::DefaultParticleNumber() = 50000;
}

// A length over the limit is put down to the limit in the unit shown, and that first close is
// refused. The user sees the corrected number and has to close again to accept it.
TEST_F(TEnvironmentOptionsFormTest, ARoughnessLengthAboveFifteenCentimetresKeepsTheWindowOpenAtTheLimit)
{
    struct TCase
    {
        int Unit; // in the list with micrometres: 2 cm, 3 m
        double Typed;
        double Shown;
    };
    // Both cases meet the same limit of 0.15 m: 16 cm is cut to 15, and 0.2 m to 0.15.
    for (const TCase& c : {TCase{2, 16.0, 15.0}, TCase{3, 0.2, 0.15}}) {
        SCOPED_TRACE(c.Typed);
        // Drops the message of the round before, since the comparison below expects exactly one.
        Prompts.Clear();
        // Read anew in each round: the first round ends by storing 0.15, so the second starts from
        // that value.
        const double before = Defaults().MapSurface.Zo;
        Open();
        SetUnit("ZUCB", c.Unit);
        SetNumber("ZONE", c.Typed);
        EXPECT_FALSE(Close());
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Maximum default Zo is 15 cm."});
        EXPECT_NEAR(Control<TNumberEdit>("ZONE")->GetValue(), c.Shown, 1e-12);
        // After the refusal the second page of both tab widgets is in front, as indexes count from
        // zero.
        EXPECT_EQ(Control<QTabWidget>("MainPageControl")->currentIndex(), 1);
        EXPECT_EQ(Control<QTabWidget>("MapPageControl")->currentIndex(), 1);
        EXPECT_EQ(Defaults().MapSurface.Zo, before) << "nothing is saved";
        // Now at the limit, it closes.
        ASSERT_TRUE(Close());
        EXPECT_NEAR(Defaults().MapSurface.Zo, 0.15, 1e-12);
    }
}

// Two check items give three modes. With item 0 checked the mode is 1, the query; with only item 1
// checked it is 0, always; with neither it is 2, never.
TEST_F(TEnvironmentOptionsFormTest, TheShutdownItemsGiveQueryAlwaysOrNever)
{
    Open();
    Check("ShutdownCLB", 0, true);
    Check("ShutdownCLB", 1, true);
    EXPECT_FALSE(IsChecked("ShutdownCLB", 1)) << "Always is undone while the query is checked";
    ASSERT_TRUE(Close());
    EXPECT_EQ(Defaults().CatalogManager.ExitMode, 1);

    Open();
    // Item 0 has to be cleared first; while it is checked, a check on item 1 is undone again.
    Check("ShutdownCLB", 0, false);
    Check("ShutdownCLB", 1, true);
    ASSERT_TRUE(Close());
    EXPECT_EQ(Defaults().CatalogManager.ExitMode, 0);

    Open();
    EXPECT_TRUE(IsChecked("ShutdownCLB", 1));
    // Item 0 is already clear at this point, so clearing item 1 leaves both empty and gives mode
    // 2.
    Check("ShutdownCLB", 1, false);
    ASSERT_TRUE(Close());
    EXPECT_EQ(Defaults().CatalogManager.ExitMode, 2);
}

TEST_F(TEnvironmentOptionsFormTest, MixingRatioUnitsHideTheVolumeListWhichIsStillStored)
{
    Open();
    // Chosen while the volume list is still shown; the index must survive the hiding and be stored
    // at the end.
    SetUnit("CVUCB", 3);
    SetUnit("CMUCB", 9); // ppbv
    // isHidden looks at the widget's own state. isVisible would not do here, since it is also
    // false for a list whose page is not in front.
    EXPECT_TRUE(Control<QComboBox>("CVUCB")->isHidden());
    SetUnit("CMUCB", 2);
    EXPECT_FALSE(Control<QComboBox>("CVUCB")->isHidden());
    SetUnit("CMUCB", 10); // ppmv
    // The window closes with the volume list hidden, and its index 3 is stored all the same.
    ASSERT_TRUE(Close());
    EXPECT_EQ(Defaults().ConcentrationSensor.MassUnits, 10);
    EXPECT_EQ(Defaults().ConcentrationSensor.VolumeUnits, 3);
}

// Raw data has no use for significant figures, so both choices are cleared and disabled. The
// window has to remember which was chosen in order to bring it back with the next format.
TEST_F(TEnvironmentOptionsFormTest, RawDataDisablesTheFiguresAndGoingBackRestoresTheChoice)
{
    Open();
    auto* fixed = Control<QRadioButton>("FixedSFRB");
    auto* automatic = Control<QRadioButton>("AutoFormatRB");
    fixed->click();
    EXPECT_TRUE(Control<TNumberEdit>("SigFigNE")->isEnabled());
    Control<QRadioButton>("UnformattedRB")->click();
    EXPECT_FALSE(fixed->isEnabled());
    EXPECT_FALSE(automatic->isEnabled());
    EXPECT_FALSE(fixed->isChecked());
    EXPECT_FALSE(automatic->isChecked());
    EXPECT_FALSE(Control<TNumberEdit>("SigFigNE")->isEnabled());
    // Nothing clicks the fixed choice again: it returns by itself, and its number edit is enabled
    // with it.
    Control<QRadioButton>("ScientificNumberFormatRB")->click();
    EXPECT_TRUE(fixed->isEnabled());
    EXPECT_TRUE(fixed->isChecked());
    EXPECT_TRUE(Control<TNumberEdit>("SigFigNE")->isEnabled());
    ASSERT_TRUE(Close());
    // Format 1 is the scientific one, the last that was clicked.
    EXPECT_EQ(Defaults().DataLogger.NumberFormat, 1);
    EXPECT_TRUE(Defaults().DataLogger.FixedSignificantFigures);
}

// An empty symbol is not stored as such: the skip symbol falls back to "1" and the process symbol
// to "0". The rest checks two pairs of linked boxes, one moved from the box and the other from the
// list.
TEST_F(TEnvironmentOptionsFormTest, EmptySymbolsBecomeOneAndZeroAndLinkedBoxesFollowEachOther)
{
    Open();
    Control<QLineEdit>("SkipSymbolEdit")->clear();
    Control<QLineEdit>("ProcessSymbolEdit")->clear();
    // From box to list: row 1 of the files list must lose its check mark at once, before the
    // window closes.
    Control<QCheckBox>("DFCNCB")->setChecked(false);
    EXPECT_FALSE(IsChecked("FilesCLB", 1));
    // From list to box, the opposite direction.
    Check("MiscellaneousCLB", 2, true);
    EXPECT_TRUE(Control<QCheckBox>("AddAnemometerCB")->isChecked());
    ASSERT_TRUE(Close());
    EXPECT_EQ(Defaults().InputDataFile.ForcedSkipSymbol, "1");
    EXPECT_EQ(Defaults().InputDataFile.ForcedProcessSymbol, "0");
    EXPECT_FALSE(Defaults().DataLogger.WriteColumnNumbers);
    EXPECT_TRUE(Defaults().Project.AddStandardAnemometer);
}

// "Add Standard Anemometer to new projects" is one setting with a box on the Project page's list and one on
// the Anemometer page: clicking either moves the other, and the window stores what both show, whether it
// is closed with "Close" or with Escape.
TEST_F(TEnvironmentOptionsFormTest, TheTwoBoxesOfTheStandardAnemometerOptionAlwaysAgree)
{
    // Turns to the page, and the pages around it, that show the widget.
    const auto showPageOf = [](QWidget* widget) {
        // The outer loop climbs from the widget through its parents; the inner one looks above
        // each of them for a tab widget that has it as a page. The direct parent is not enough,
        // because QTabWidget keeps its pages in an inner stacked widget. As the climb goes on past
        // the first match, nested tab widgets are all turned.
        for (QWidget* page = widget; page != nullptr; page = page->parentWidget())
            for (QWidget* up = page->parentWidget(); up != nullptr && up != page->window(); up = up->parentWidget())
                if (auto* tabs = qobject_cast<QTabWidget*>(up); tabs != nullptr && tabs->indexOf(page) >= 0)
                    tabs->setCurrentWidget(page);
    };
    // Each round changes the option three times, by box, by list and by box again. The end is
    // therefore the opposite of the start: from false it goes to true, false and true.
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored);
        // Written before Open, because the window takes its first state from the stored setting.
        Defaults().Project.AddStandardAnemometer = stored;
        Open();
        auto* box = Control<QCheckBox>("AddAnemometerCB");
        auto* list = Control<QListWidget>("MiscellaneousCLB");
        EXPECT_EQ(box->isChecked(), stored);
        EXPECT_EQ(IsChecked("MiscellaneousCLB", 2), stored);
        // The box on the Anemometer page.
        showPageOf(box);
        // Gives the newly shown page time to be laid out, so that the click lands on the box.
        QTest::qWait(1);
        ASSERT_TRUE(box->isVisible());
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::qWait(1);
        EXPECT_EQ(box->isChecked(), !stored);
        EXPECT_EQ(IsChecked("MiscellaneousCLB", 2), !stored);
        // The item of the Project page's list, by its keyboard.
        showPageOf(list);
        QTest::qWait(1);
        ASSERT_TRUE(list->isVisible());
        list->setFocus();
        // The space key toggles the current item, so row 2 has to be made current first.
        list->setCurrentRow(2);
        QTest::keyClick(list, Qt::Key_Space);
        QTest::qWait(1);
        EXPECT_EQ(IsChecked("MiscellaneousCLB", 2), stored);
        EXPECT_EQ(box->isChecked(), stored);
        // Once more with the box, then the window closes: by "Close" the first time, Escape the second.
        showPageOf(box);
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::qWait(1);
        EXPECT_EQ(IsChecked("MiscellaneousCLB", 2), !stored);
        if (!stored) {
            ASSERT_TRUE(Close());
        } else {
            // Escape must store the choice just as the button does; it does not discard changes
            // here.
            QTest::keyClick(Options.get(), Qt::Key_Escape);
            QTest::qWait(1);
            ASSERT_FALSE(Options->isVisible());
        }
        EXPECT_EQ(Defaults().Project.AddStandardAnemometer, !stored);
    }
}

TEST_F(TEnvironmentOptionsFormTest, MarksAndGasNamesKeepTheirAccentsAndCharactersLatin1LacksAreRefused)
{
    // The marks go into input data files' records and the gas names head output columns: a project file
    // keeps "°" and "ü", but not "雪".
    const QString snow = QStringLiteral("S\u00FCd \u96EA");
    // Differs from the refused text only in its last character: both hold "ü", so the refusal can
    // come only from the other sign.
    const QString accented = QStringLiteral("S\u00FCd\u00B0");
    for (const char* edit : {"TTE", "SkipSymbolEdit", "ProcessSymbolEdit"}) {
        SCOPED_TRACE(edit);
        Prompts.Clear();
        Open();
        Control<QLineEdit>(edit)->setText(snow);
        // The refused text leaves the window open, so the next text can be put into the same edit
        // and the window closed.
        EXPECT_FALSE(Close());
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{UnstorableTextMessage(snow)});
        Control<QLineEdit>(edit)->setText(accented);
        ASSERT_TRUE(Close());
    }
    EXPECT_EQ(Defaults().InputDataFile.MissingDataTag, accented.toStdString());
    EXPECT_EQ(Defaults().InputDataFile.ForcedSkipSymbol, accented.toStdString());
    EXPECT_EQ(Defaults().InputDataFile.ForcedProcessSymbol, accented.toStdString());

    Prompts.Clear();
    Open();
    // Entry 0 of the list is the first adjustable gas, kept in the tables at FirstUserTracer.
    Control<QComboBox>("GasCB")->setCurrentIndex(0);
    // A copy, as the table entry changes while the names are entered.
    const std::string before = TracerNames()[FirstUserTracer];
    // The refused name comes first and the accepted one second. One message for the two entries
    // shows that only the first was turned down, and the table ends with the second.
    for (const QString& typed : {snow, accented}) {
        auto* name = Control<QLineEdit>("TNE");
        CommitText(name, typed);
        QTest::keyClick(name, Qt::Key_Return);
    }
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{UnstorableTextMessage(snow)});
    EXPECT_NE(TracerNames()[FirstUserTracer], before);
    EXPECT_EQ(TracerNames()[FirstUserTracer], accented.toStdString());
    ASSERT_TRUE(Close());
}

TEST_F(TEnvironmentOptionsFormTest, TheAdjustableGasesComeFromTheSettingsFileSkippingUnusableValues)
{
    // The values are written before Open, and the tables are read once the window is there. Each
    // unusable value is skipped by itself: a bad weight leaves 0, and an empty name leaves "Gas3".
    SettingsStore& store = Configuration->Registry();
    store.WriteDouble("DMGAS1", 42.08);
    store.WriteString("DNGAS1", "Propene");
    store.WriteDouble("DMGAS2", -5.0); // negative: ignored
    store.WriteDouble("DMGAS3", std::numeric_limits<double>::infinity()); // not finite: ignored
    store.WriteString("DNGAS3", ""); // empty: ignored
    Open();
    EXPECT_DOUBLE_EQ(MolecularWeights()[FirstUserTracer], 42.08);
    EXPECT_EQ(TracerNames()[FirstUserTracer], "Propene");
    EXPECT_EQ(MolecularWeights()[FirstUserTracer + 1], 0.0);
    EXPECT_EQ(MolecularWeights()[FirstUserTracer + 2], 0.0);
    EXPECT_EQ(TracerNames()[FirstUserTracer + 2], "Gas3");
    EXPECT_EQ(Control<QLineEdit>("TNE")->text(), "Propene");

    // Gas 2 gets a name entered and a weight committed with Enter, each keeping the window open.
    SetUnit("GasCB", 1);
    auto* name = Control<QLineEdit>("TNE");
    name->setText(QStringLiteral("Ethane"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(Options->isVisible());
    // After Enter the whole text is selected, so typing on would replace the name.
    EXPECT_EQ(name->selectedText(), "Ethane");
    EXPECT_EQ(TracerNames()[FirstUserTracer + 1], "Ethane");
    auto* weight = Control<TNumberEdit>("GWNE");
    // Selects the old weight, so that the typed digits replace it and are not added to it.
    weight->selectAll();
    QTest::keyClicks(weight, "30.07");
    QTest::keyClick(weight, Qt::Key_Return);
    QTest::qWait(1);
    EXPECT_TRUE(Options->isVisible());
    EXPECT_DOUBLE_EQ(MolecularWeights()[FirstUserTracer + 1], 30.07);
    ASSERT_TRUE(Close());

    // A second store opened on the same file reads what was really written, not the values held in
    // memory.
    SettingsStore file(PathOf("settings.ini"));
    EXPECT_EQ(file.ReadString("DNGAS2"), "Ethane");
    // A missing entry reads as 0.0 and so fails the comparison.
    EXPECT_DOUBLE_EQ(file.ReadDouble("DMGAS2").value_or(0.0), 30.07);
    EXPECT_EQ(file.ReadString("DNGAS1"), "Propene");
}

// Enter in any number of the window commits it and leaves the window open, as in an object's dialog: a
// slip ("1000000000" particles) is seen in the edit before anything is kept. Closing then keeps it.
TEST_F(TEnvironmentOptionsFormTest, EnterInEveryNumberCommitsItAndKeepsTheWindowOpen)
{
    Open();
    // Sends real key strokes and not SetValue, because what Enter does in the edit is the point of
    // the test.
    const auto typeAndEnter = [](TNumberEdit* edit, const char* typed) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::qWait(1);
    };
    // The search goes through all levels, so edits on pages that are not in front are included.
    const QList<TNumberEdit*> edits = Options->findChildren<TNumberEdit*>();
    // Without this an empty list would let the loop pass with nothing tested.
    ASSERT_GT(edits.size(), 20);
    for (TNumberEdit* edit : edits) {
        SCOPED_TRACE(edit->objectName().toStdString());
        // An edit that is disabled or read-only takes no typing, so it is left out.
        if (!edit->isEnabled() || edit->isReadOnly())
            continue;
        typeAndEnter(edit, "7");
        ASSERT_TRUE(Options->isVisible());
    }
    auto* particles = Control<TNumberEdit>("BLSMParticleNE");
    // One thousand million still fits in a signed 32-bit number, whose largest value is
    // 2147483647.
    typeAndEnter(particles, "1000000000");
    EXPECT_TRUE(Options->isVisible());
    EXPECT_EQ(particles->text().toStdString(), "1000000000") << "a whole number shows every digit";
    ASSERT_TRUE(Close());
    EXPECT_EQ(Session().Program.Defaults.BackwardLSModel.ParticleNumber, 1000000000);
}

// Follows the catalog folder from the picker to the edit, then on closing to the configuration and
// the catalog manager, and last to the settings file. The manager's window stays open all the
// while, to show that its list is brought up to date without being opened again.
TEST_F(TEnvironmentOptionsFormTest, TheCatalogDiscIsChosenWithOkKeptOnCancelAndListedByTheCatalogManager)
{
    Form->FormActivate();
    // The slash at the end matters, because the folder is later compared as exact text.
    const std::string disc = PathOf("disc/");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(disc)));
    WriteFile(disc + "disc.tdc", CatalogBytes(DefaultSpecifier(), SomeRecords(5)));
    TCatalogManager& catalogs = *CurrentCatalogManager();
    ASSERT_EQ(catalogs.DiscCount(), 0u);
    // The catalog manager's window is open meanwhile: its folder list follows.
    Trigger("CatalogsMenuItem");
    // The manager's window is looked up among the top-level windows by its objectName.
    QWidget* manager = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("CatalogManagerForm"))
            manager = window;
    ASSERT_NE(manager, nullptr);
    auto* folders = FindControl<QComboBox>(manager, "DCB");
    auto* transfer = FindControl<QAction>(manager, "TransferfromCDMI");
    // One entry without a disc. With one there are two, and the disc comes first.
    ASSERT_EQ(folders->count(), 1);
    EXPECT_FALSE(transfer->isVisible());

    Open();
    auto* edit = Control<QLineEdit>("CDFolderEdit");
    EXPECT_TRUE(edit->text().isEmpty());
    // The click opens a modal dialog and does not return until that closes, so the second function
    // works on the picker in the meantime. The result is the picker's objectName.
    const auto pick = [&](const char* button) {
        return InModalDialog([&] { Control<QPushButton>("CDFolderSB")->click(); }, [&](QWidget* picker) {
            FindControl<TFolderTree>(picker, "DirLB")->SetFolder(disc);
            FindControl<QPushButton>(picker, button)->click();
        });
    };
    // The folder is chosen before Cancel is pressed, so the edit staying empty is due to Cancel
    // and not to a missing choice.
    EXPECT_EQ(pick("CancelButton"), "CatalogDiscFolderForm");
    EXPECT_TRUE(edit->text().isEmpty()) << "Cancel keeps the folder shown";
    EXPECT_EQ(pick("OKButton"), "CatalogDiscFolderForm");
    EXPECT_EQ(edit->text().toStdString(), disc);
    EXPECT_EQ(catalogs.DiscCount(), 0u) << "nothing is taken before the window closes";
    ASSERT_TRUE(Close());
    EXPECT_EQ(Configuration->ExtraCatalogFolder, disc);
    EXPECT_EQ(catalogs.DiscFolder(), disc);
    ASSERT_EQ(catalogs.DiscCount(), 1u) << "the catalog manager lists the disc at once";
    EXPECT_EQ(catalogs.DiscCatalog(0).FileName, "disc.tdc");
    ASSERT_EQ(folders->count(), 2);
    EXPECT_EQ(folders->itemText(0).toStdString(), disc);
    EXPECT_TRUE(transfer->isVisible());
    // Saves the configuration, so that the store opened next can read the folder back from the
    // file.
    ASSERT_TRUE(Configuration->WriteRegistry());
    EXPECT_EQ(SettingsStore(PathOf("settings.ini")).ReadString("ExtraCatalogFolder"), disc);

    // Emptied, the program has no catalog disc again.
    Open();
    EXPECT_EQ(Control<QLineEdit>("CDFolderEdit")->text().toStdString(), disc);
    // An empty edit is a valid entry: closing clears the folder everywhere, and the open manager's
    // list drops from two entries to one.
    Control<QLineEdit>("CDFolderEdit")->clear();
    ASSERT_TRUE(Close());
    EXPECT_TRUE(Configuration->ExtraCatalogFolder.empty());
    EXPECT_TRUE(catalogs.DiscFolder().empty());
    EXPECT_EQ(catalogs.DiscCount(), 0u);
    EXPECT_EQ(folders->count(), 1);
    EXPECT_FALSE(transfer->isVisible());
}

TEST_F(TEnvironmentOptionsFormTest, TheToolsMenuItemIsEnabled)
{
    // Looks only at the main window's menu; the options window is not opened here.
    EXPECT_TRUE(Action("EnvironmentMI")->isEnabled());
}

} // namespace
