// The plot dialogs: the profile, transect, cross-section and contour plots' geometry moves the plot as it
// is typed and Cancel puts it back; OK writes the rest; the Sensors and Species pages change the sensors
// at once; the Output page writes the data file's name and the data it holds, its list following the
// sensors' channels as they change, each tick staying with what it names until OK.
#include "DialogFixtures.h"

#include "dialogs/TContourPlotDataForm.h"
#include "dialogs/TProfileDataForm.h"
#include "dialogs/TSpeciesCheckList.h"
#include "dialogs/TRadioGroup.h"
#include "dialogs/TTransectPlotDataForm.h"
#include "dialogs/TVerticalPlotDataForm.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TMapGrid.h"
#include "platforms/TContourPlatform.h"
#include "platforms/TContourPlot.h"
#include "platforms/TCrossSectionPlot.h"
#include "platforms/TProfilePlatform.h"
#include "platforms/TProfilePlot.h"
#include "platforms/TSectionPlatform.h"
#include "platforms/TTransectPlatform.h"
#include "platforms/TTransectPlot.h"
#include "project/TSession.h"
#include "sensors/TThermometer.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QThread>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numbers>
#include <set>

using namespace vortisan::test;

namespace {

// A thermometer whose temperature channel has a third unit list (no sensor of the program has one yet).
class TThirdUnitThermometer : public TThermometer
{
public:
    using TThermometer::TThermometer;
    // Selector 2 is claimed for the reading channel alone; the other selectors go to the base
    // class, so the dialog's first two unit lists work as for an ordinary thermometer.
    bool OwnsChannel(TDataChannel* channel, int selector) const override
    {
        return selector == 2 ? channel == ReadingChannel : TThermometer::OwnsChannel(channel, selector);
    }
    // For selector 2 the combo gets three entries and the stored index as its choice. A refill
    // after SelectUnits therefore shows what the sensor holds, not what the list last displayed.
    bool FillUnitsCombo(TUnitsCombo& combo, TDataChannel* channel, int selector) override
    {
        if (selector != 2)
            return TThermometer::FillUnitsCombo(combo, channel, selector);
        combo.Items = {"one", "two", "three"};
        combo.DropDownCount = 3;
        combo.ItemIndex = ThirdUnit;
        return true;
    }
    // Keeps the index as it comes, without a range check; it has to be one of the three entries, 0
    // to 2, because FillUnitsCombo hands it straight back as the item index.
    bool SelectUnits(TDataChannel* channel, int selector, int index) override
    {
        if (selector != 2)
            return TThermometer::SelectUnits(channel, selector, index);
        ThirdUnit = index;
        return true;
    }
    // The chosen entry of the third list, "one" at first. It is public so that the test can
    // compare it with what was chosen in the dialog.
    int ThirdUnit = 0;
};

// Base of the dialog tests. It fixes the map scale, makes the plots, and reads or ticks the Output
// list by the channel pointer behind a row instead of its text, since the text changes with the
// units.
class TPlotDataFormTest : public DialogFixture
{
protected:
    // Scale for the tests that type coordinates: 200.0 map units over 100 pixels give 2 units per
    // pixel. Expected positions such as "40 units are 20 pixels" depend on it, so a change here
    // means working out those numbers again.
    void SetUp() override
    {
        DialogFixture::SetUp();
        // Two metres per pixel, the grid in metres: map units are twice the pixels.
        Project->MapGrid->SetDistanceUnit(1);
        Project->MapGrid->SetGridSpacingPixels(100);
        Project->MapGrid->SetGridSpacing(200.0);
        // A failed ASSERT in SetUp keeps the test body from running, so a wrong scale is reported
        // here once and not as a row of puzzling position errors.
        ASSERT_DOUBLE_EQ(Project->MapGrid->GetUnitsPerPixel(), 2.0);
    }
    // The tests do not delete the plot they get from these makers; they use the raw pointer for as
    // long as the test runs.
    TProfilePlot* NewProfile() { return new TProfilePlot(Project.get(), TPoint{300, 300}); }
    TTransectPlot* NewTransect() { return new TTransectPlot(Project.get(), false, TPoint{100, 100}, TPoint{300, 100}); }
    TCrossSectionPlot* NewSection() { return new TCrossSectionPlot(Project.get(), TPoint{100, 100}, TPoint{300, 100}); }
    TContourPlot* NewContour() { return new TContourPlot(Project.get(), 300, 250, 100, 100); }
    // Clicks a radio button or check box as the user does on its box or caption.
    static void Click(QWidget* form, const char* name)
    {
        auto* button = Control<QAbstractButton>(form, name);
        // click() does nothing on a disabled button but works on a hidden one, so both states are
        // checked first. The ASSERT leaves this helper only: the test that called it goes on.
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name;
        button->click();
        // Lets the event loop run briefly, so that work the click has queued is done before the
        // caller looks at the result.
        QTest::qWait(1);
    }
    // The pages are Properties 0, Sensors 1, Species 2 and Output 3. Asking the tab bar works
    // whichever page is current, which asking a widget on the page would not.
    static bool SpeciesShown(QWidget* form) { return Control<QTabWidget>(form, "PageControl")->isTabVisible(2); }
    // Compares pixel positions to within 1e-9. Both coordinates are expectations, not assertions,
    // so a miss in x does not hide one in y.
    static void ExpectAt(TDoublePoint actual, TDoublePoint expected, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
        EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
    }
    // The channels of the Output page's list, and those ticked.
    static std::vector<const TDataChannel*> Listed(QWidget* form, bool tickedOnly = false)
    {
        // Rows are read from top to bottom, so comparing the result with another vector checks the
        // order as well as the content. The cast back from void* holds because the row's data is a
        // TDataChannel pointer.
        auto* data = Control<QListWidget>(form, "DataCLB");
        std::vector<const TDataChannel*> channels;
        for (int i = 0; i < data->count(); ++i)
            if (!tickedOnly || data->item(i)->checkState() == Qt::Checked)
                channels.push_back(static_cast<const TDataChannel*>(data->item(i)->data(Qt::UserRole).value<void*>()));
        return channels;
    }
    // The channels a sensor shows as outputs, its height aside: what the file can hold of it.
    static std::vector<const TDataChannel*> Shown(const TSensor* sensor)
    {
        // Walks the data bus in its own order and leaves out the height channel and the inactive
        // ones. This is worked out from the sensor at the moment of the call, so it has to be
        // called again after a gas changes.
        std::vector<const TDataChannel*> channels;
        for (int i = 0; i < sensor->GetDataBus().Count(); ++i)
            if (sensor->GetDataBus().GetChannel(i) != sensor->GetHeightChannel() && sensor->IsChannelActive(i))
                channels.push_back(sensor->GetDataBus().GetChannel(i));
        return channels;
    }
    static void Tick(QWidget* form, const TDataChannel* channel, bool on)
    {
        // Finds the row by its channel pointer and sets its check state, which makes the list
        // signal the change as a user's tick would. The search ends at the first match.
        auto* data = Control<QListWidget>(form, "DataCLB");
        for (int i = 0; i < data->count(); ++i)
            if (data->item(i)->data(Qt::UserRole).value<void*>() == channel) {
                data->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
                return;
            }
        // Reached when no row holds the channel. The failure does not stop the test, and the
        // channel must not be null, as its label goes into the message.
        ADD_FAILURE() << "no entry for " << channel->Label;
    }
    // A plot of each kind whose file holds chosen data, with its dialog.
    struct TDataPlot
    {
        // Goes into the failure messages, which would otherwise not tell for which plot of the
        // table a check failed.
        const char* Name;
        // Gives back the platform and not the plot, since sensors are attached to it and the
        // chosen data are read from it; the plot is reached through GetCarrier where a dialog
        // wants it.
        std::function<TSensorPlatform*()> Make;
        // Must get a platform made by the same entry's Make: the dynamic_cast inside turns the
        // platform of another kind of plot into null.
        std::function<std::unique_ptr<TPlotDataForm>(TSensorPlatform*)> Open;
    };
    // The makers capture this fixture, so the table must not outlive the test. A kind of plot
    // added here is taken up by the two tests that loop over the table, with no change to them.
    std::vector<TDataPlot> DataPlots()
    {
        return {
            {"profile", [this] { return NewProfile()->GetProfilePlatform(); },
             [](TSensorPlatform* platform) -> std::unique_ptr<TPlotDataForm> {
                 return std::make_unique<TProfileDataForm>(nullptr, dynamic_cast<TProfilePlatform*>(platform));
             }},
            {"cross-section", [this] { return NewSection()->GetPlatform(); },
             [](TSensorPlatform* platform) -> std::unique_ptr<TPlotDataForm> {
                 // This dialog takes the plot as well as its platform, and the plot is found again
                 // as the platform's carrier.
                 return std::make_unique<TVerticalPlotDataForm>(
                     nullptr, dynamic_cast<TCrossSectionPlot*>(platform->GetCarrier()),
                     dynamic_cast<TSectionPlatform*>(platform));
             }},
            {"contour", [this] { return NewContour()->GetPlatform(); },
             [](TSensorPlatform* platform) -> std::unique_ptr<TPlotDataForm> {
                 return std::make_unique<TContourPlotDataForm>(nullptr, dynamic_cast<TContourPlot*>(platform->GetCarrier()),
                                                               dynamic_cast<TContourPlatform*>(platform));
             }},
        };
    }
};

// ---- Profile -------------------------------------------------------------------------------------------

TEST_F(TPlotDataFormTest, AProfileWithoutSensorsOffersNoSensorWorkAndOpensOnPropertiesForItsSpeciesPage)
{
    // The page to open on is set before the dialog is made. With no sensor the Species tab is
    // hidden, so the request for page 2 ends on page 0.
    TProfilePlot* plot = NewProfile();
    plot->DialogPage = 2; // Species, which has no sensor to show
    TProfileDataForm form(nullptr, plot->GetProfilePlatform());
    Show(&form);
    // The sensor list is not left blank: it shows a placeholder text, so an empty platform is
    // recognised by that text.
    EXPECT_EQ(Control<QComboBox>(&form, "SensorCB")->currentText(), QStringLiteral("(no sensors attached)"));
    EXPECT_FALSE(SpeciesShown(&form));
    EXPECT_FALSE(Control<QPushButton>(&form, "ViewPlotButton")->isEnabled());
    EXPECT_FALSE(Control<QToolButton>(&form, "RSB")->isEnabled());
    EXPECT_FALSE(Control<QComboBox>(&form, "ChannelCB")->isEnabled());
    EXPECT_EQ(Control<QListWidget>(&form, "DataCLB")->count(), 0);
    EXPECT_EQ(Control<QTabWidget>(&form, "PageControl")->currentIndex(), 0);
}

// Covers the live move and its undoing. The platform holds its position in pixels while the dialog
// shows map units, so the opening position is needed in both.
TEST_F(TPlotDataFormTest, TypedProfileCoordinatesMoveThePlotAndCancelMovesItBack)
{
    TProfilePlot* plot = NewProfile();
    TProfilePlatform* platform = plot->GetProfilePlatform();
    const TDoublePoint opening = platform->GetMapPosition();
    const TDoublePoint shown = Project->MapGrid->PixelToMap(opening);
    {
        // The dialog lives in a block of its own, so the check at the end sees the plot after
        // Cancel and after the dialog is gone.
        TProfileDataForm form(nullptr, platform);
        Show(&form);
        // 40 map units right are 20 pixels at 2 units per pixel.
        Enter(&form, "XNE", QString::number(shown.x + 40.0));
        EXPECT_NEAR(platform->GetMapPosition().x, opening.x + 20.0, 1e-9);
        Press(&form, "CancelButton");
    }
    ExpectAt(platform->GetMapPosition(), opening, "back where it was");
}

// Start 2, 5 points 1.5 apart: 2 + 1.5 x (5 - 1) = 8, in feet: 8 x 0.3048 = 2.4384 m; 2 ft = 0.6096 m.
TEST_F(TPlotDataFormTest, TheProfileEndHeightFollowsItsNumbersAndOkWritesItInTheChosenUnit)
{
    TProfilePlot* plot = NewProfile();
    TProfilePlatform* platform = plot->GetProfilePlatform();
    platform->SetHeightUnits(2);
    TProfileDataForm form(nullptr, platform);
    Show(&form);
    Enter(&form, "SHNE", QStringLiteral("2"));
    Enter(&form, "PNE", QStringLiteral("5"));
    Enter(&form, "SNE", QStringLiteral("1.5"));
    // Five points have four gaps: 2 + 4 x 1.5 = 8. The label shows it with one decimal and a
    // leading blank, and follows the typing before OK is pressed.
    EXPECT_EQ(Control<QLabel>(&form, "EHP")->text(), QStringLiteral(" 8.0"));
    Choose(&form, "HCB", 4);
    Press(&form, "OKButton");
    EXPECT_EQ(platform->HeightUnit, 4);
    EXPECT_EQ(platform->GetLocationCount(), 5);
    // The platform keeps its heights in metres beside the index of the unit: the typed 2 is stored
    // as 0.6096 and the end height shown as 8 is stored as 2.4384.
    EXPECT_NEAR(platform->StartHeight, 0.6096, 1e-12);
    EXPECT_NEAR(platform->EndHeight, 2.4384, 1e-12);
}

// Types 25 times the limit of 10000 into both dialogs. The checks are upper bounds, so they hold
// for whatever smaller count a dialog settles on.
TEST_F(TPlotDataFormTest, PointCountsStopAtTheLineSensorsLimit)
{
    TProfilePlot* profile = NewProfile();
    TTransectPlot* transect = NewTransect();
    {
        TProfileDataForm form(nullptr, profile->GetProfilePlatform());
        Show(&form);
        Enter(&form, "PNE", QStringLiteral("250000"));
        Press(&form, "OKButton");
    }
    {
        TTransectPlotDataForm form(nullptr, transect);
        Show(&form);
        // In the transect dialog SNE is the number of points; in the profile dialog that is PNE,
        // and SNE is the spacing between them.
        Enter(&form, "SNE", QStringLiteral("250000"));
        Press(&form, "OKButton");
    }
    EXPECT_LE(profile->GetProfilePlatform()->GetLocationCount(), 10000);
    EXPECT_LE(transect->GetPlatform()->GetLocationCount(), 10000);
}

// The Species page works on the sensor itself and not on a copy kept until OK, so what it changes
// has to be looked for at the sensor, before and after Cancel.
TEST_F(TPlotDataFormTest, SpeciesTogglesChangeTheSensorAtOnceAndOutlastCancel)
{
    TProfilePlot* plot = NewProfile();
    TLSConcentrationSensor* sensor = NewSensor(plot->GetProfilePlatform());
    // The replacement checked below means something only if the sensor starts out with species 0.
    ASSERT_TRUE(sensor->MeasuresSpecies(0));
    {
        TProfileDataForm form(nullptr, plot->GetProfilePlatform());
        Show(&form);
        ASSERT_TRUE(SpeciesShown(&form));
        auto* species = Control<TSpeciesCheckList>(&form, "SpeciesCLB");
        species->SetChecked(1, true);
        EXPECT_TRUE(sensor->MeasuresSpecies(1)) << "at once";
        EXPECT_FALSE(sensor->MeasuresSpecies(0)) << "a named gas replaces \"Tracer\"";
        species->SetChecked(2, true);
        // isHidden asks about the button itself. isVisible would also be false because another
        // page is in front, and would say nothing about the dialog's choice.
        EXPECT_FALSE(Control<QPushButton>(&form, "SetAllButton")->isHidden()) << "two gases, an even channel";
        Press(&form, "CancelButton");
    }
    EXPECT_TRUE(sensor->MeasuresSpecies(1));
    EXPECT_TRUE(sensor->MeasuresSpecies(2));
}

// "ppbv" is the tenth concentration unit (index 9): a mixing ratio with no volume unit.
TEST_F(TPlotDataFormTest, AMixingRatioHidesTheVolumeUnitsAndReachesTheSensor)
{
    TProfilePlot* plot = NewProfile();
    TLSConcentrationSensor* sensor = NewSensor(plot->GetProfilePlatform());
    TProfileDataForm form(nullptr, plot->GetProfilePlatform());
    Show(&form);
    // The unit lists act on the dialog's current sensor, so the test first makes sure that this is
    // the one it will look at.
    ASSERT_EQ(form.CurrentSensor(), sensor);
    EXPECT_FALSE(Control<QComboBox>(&form, "UCB2")->isHidden());
    Choose(&form, "UCB1", 9);
    EXPECT_EQ(Control<QComboBox>(&form, "UCB1")->currentText(), QStringLiteral("ppbv"));
    EXPECT_TRUE(Control<QComboBox>(&form, "UCB2")->isHidden());
    EXPECT_EQ(sensor->GetConcentrationUnits(0), 9);
    // Goes back to a unit with a volume part, to show that the second list returns and is not just
    // hidden for good.
    Choose(&form, "UCB1", 0);
    EXPECT_FALSE(Control<QComboBox>(&form, "UCB2")->isHidden());
}

// The rows are ticked in the order 2, 0 and have to be stored as 0, 2: the order of the list
// decides, not the order of ticking.
TEST_F(TPlotDataFormTest, OkStoresTheCheckedDataInListOrder)
{
    TProfilePlot* plot = NewProfile();
    TProfilePlatform* platform = plot->GetProfilePlatform();
    NewSensor(platform);
    new TThermometer(Project.get(), platform, 0);
    TProfileDataForm form(nullptr, platform);
    Show(&form);
    auto* data = Control<QListWidget>(&form, "DataCLB");
    // Row 2 is used next, and item() gives null for a row that is not there, so the test has to
    // stop here if the list is shorter.
    ASSERT_GE(data->count(), 3);
    data->item(2)->setCheckState(Qt::Checked);
    data->item(0)->setCheckState(Qt::Checked);
    // Rows are told apart by their channel pointers, the same pointers the platform stores, so the
    // comparison after OK is one of identity and not of labels.
    const auto channelOf = [data](int row) { return data->item(row)->data(Qt::UserRole).value<void*>(); };
    const void* first = channelOf(0);
    const void* third = channelOf(2);
    Press(&form, "OKButton");
    // Checked with ASSERT because the next two lines index into the vector.
    ASSERT_EQ(platform->GetSelectedData().size(), 2u);
    EXPECT_EQ(platform->GetSelectedData()[0], first);
    EXPECT_EQ(platform->GetSelectedData()[1], third);
}

// CH4 is species 1 and N2O species 2: four channels each after the height, the concentration first.
TEST_F(TPlotDataFormTest, TheDataListFollowsTheGasesAndEachTickStaysWithWhatItNames)
{
    for (const TDataPlot& plot : DataPlots()) {
        TSensorPlatform* platform = plot.Make();
        TLSConcentrationSensor* sensor = NewSensor(platform, 1);
        ASSERT_TRUE(sensor->MeasuresSpecies(0)) << plot.Name;
        // The height is channel 0 and the tracer has channels 1 to 4, so CH4 begins at 1 + 4 x 1 =
        // 5 with its concentration. The pointer can be taken before CH4 is measured, as its
        // channel is already on the bus, inactive.
        const TDataChannel* ch4 = sensor->GetDataBus().GetChannel(5);
        std::unique_ptr<TPlotDataForm> form = plot.Open(platform);
        Show(form.get());
        EXPECT_EQ(Listed(form.get()), Shown(sensor)) << plot.Name << ": the tracer's outputs";
        // Ticks the tracer's concentration, so that there is a tick to lose when the next gas
        // takes the tracer's place.
        Tick(form.get(), sensor->GetDataBus().GetChannel(1), true);

        auto* species = Control<TSpeciesCheckList>(form.get(), "SpeciesCLB");
        species->SetChecked(1, true);
        ASSERT_FALSE(sensor->MeasuresSpecies(0)) << plot.Name;
        EXPECT_EQ(Listed(form.get()), Shown(sensor)) << plot.Name << ": CH4's outputs in the tracer's place";
        EXPECT_TRUE(Listed(form.get(), true).empty()) << plot.Name << ": the tracer's tick went with it";
        // This tick has to survive the rebuilding of the list when the second gas comes in and
        // when the unit changes; a tick kept by row number would pass for CH4 here, one that named
        // N2O would not.
        Tick(form.get(), ch4, true);

        species->SetChecked(2, true);
        EXPECT_EQ(Listed(form.get()), Shown(sensor)) << plot.Name << ": CH4's and N2O's outputs";
        EXPECT_EQ(Listed(form.get(), true), std::vector<const TDataChannel*>{ch4})
            << plot.Name << ": CH4's tick holds, N2O's entries come unticked";
        // A unit changes the channels' names: the list shows the new ones, the tick stays.
        Control<QTabWidget>(form.get(), "PageControl")->setCurrentIndex(1);
        // The channel list keeps its channels as void* as well, so the pointer is wrapped in the
        // same way for findData. The const_cast is there for the conversion to a plain void*;
        // nothing is written through it.
        const int entry = Control<QComboBox>(form.get(), "ChannelCB")
                              ->findData(QVariant::fromValue(static_cast<void*>(const_cast<TDataChannel*>(ch4))));
        // findData gives -1 when no entry matches, and choosing that entry would make the unit
        // change below meaningless.
        ASSERT_GE(entry, 0) << plot.Name;
        Choose(form.get(), "ChannelCB", entry);
        Choose(form.get(), "UCB1", 9);
        // Makes sure the unit has really changed the label; otherwise the comparison of the row's
        // text would also pass with a list that was never refreshed.
        ASSERT_NE(ch4->Label.find("ppbv"), std::string::npos) << plot.Name << ": " << ch4->Label;
        auto* data = Control<QListWidget>(form.get(), "DataCLB");
        ASSERT_GT(data->count(), 0);
        // CH4's concentration is the first row because the tracer is no longer measured and the
        // height is not listed.
        EXPECT_EQ(data->item(0)->text().toStdString(), sensor->GetDisplayName() + ": " + ch4->Label) << plot.Name;
        EXPECT_EQ(Listed(form.get(), true), std::vector<const TDataChannel*>{ch4}) << plot.Name;
        Press(form.get(), "OKButton");
        EXPECT_EQ(platform->GetSelectedData(), std::vector<TDataChannel*>{const_cast<TDataChannel*>(ch4)})
            << plot.Name;
    }
}

// A plot's sensors are named in its Output list and in its summary in the simulation log as the data
// files' legend names them: each by its own name ("Concentration Sensor 2"), never by the word its name
// was made from, which has a trailing blank and is the same for every sensor of its kind.
TEST_F(TPlotDataFormTest, TheOutputListAndTheSummaryNameEachSensorAsTheDataFilesDo)
{
    for (const TDataPlot& plot : DataPlots()) {
        SCOPED_TRACE(plot.Name);
        TSensorPlatform* platform = plot.Make();
        // Two sensors of different kinds on one platform, so that a name taken from the wrong
        // sensor would show in the list or the summary.
        const std::vector<TSensor*> sensors{NewSensor(platform, 1),
                                            CreateSensorOfKind(SensorKindIndex::Thermometer, platform, 1)};
        ASSERT_NE(sensors[0], nullptr);
        ASSERT_NE(sensors[1], nullptr);
        std::unique_ptr<TPlotDataForm> form = plot.Open(platform);
        Show(form.get());
        auto* data = Control<QListWidget>(form.get(), "DataCLB");
        ASSERT_GT(data->count(), 0);
        // A sensor has a row for each output it shows, so its name comes up repeatedly; the set
        // keeps it once and can be counted against the sensors.
        std::set<std::string> named;
        for (int i = 0; i < data->count(); ++i) {
            const auto* channel = static_cast<const TDataChannel*>(data->item(i)->data(Qt::UserRole).value<void*>());
            const std::string name = channel->GetOwner()->GetDisplayName();
            EXPECT_EQ(data->item(i)->text().toStdString(), name + ": " + channel->Label);
            named.insert(name);
        }
        TStringList summary;
        // The summary is asked of the platform directly while the dialog is still open, so it
        // reflects the sensors and nothing that OK would write.
        platform->WriteSummary(summary);
        for (const TSensor* sensor : sensors) {
            // The kind's word, a blank and the lowest free number: "Concentration Sensor 1", "Thermometer 1".
            ASSERT_NE(sensor->Name.find_last_of("0123456789"), std::string::npos);
            // The last digit has to be the last character, which rules out a trailing blank after
            // the number as well as a name that carries no number at its end.
            EXPECT_EQ(sensor->Name.find_last_of("0123456789"), sensor->Name.size() - 1) << sensor->Name;
            EXPECT_EQ(named.count(sensor->Name), 1u) << sensor->Name;
            // Compares whole lines: five blanks and the name, nothing before or after. A line that
            // merely contains the name does not count, and neither does the name listed twice.
            EXPECT_EQ(std::count_if(summary.begin(), summary.end(),
                                    [&](const TTextLine& line) { return line.Text == "     " + sensor->Name; }),
                      1)
                << sensor->Name;
        }
        // Together with the counts above, this shows that the rows name these two sensors and no
        // third owner.
        EXPECT_EQ(named.size(), sensors.size());
        Press(form.get(), "CancelButton");
    }
}

// Ticks alone change the project: OK marks it changed; Cancel leaves the data chosen and the mark as they
// were, also after a gas changed on the way (the gas, changed at once, stays).
TEST_F(TPlotDataFormTest, TicksAloneMarkTheProjectAtOkAndCancelLeavesTheChosenDataAsTheyWere)
{
    TProfilePlot* plot = NewProfile();
    TProfilePlatform* platform = plot->GetProfilePlatform();
    TLSConcentrationSensor* sensor = NewSensor(platform, 1);
    TDataChannel* concentration = sensor->GetDataBus().GetChannel(1);
    TDataChannel* interval = sensor->GetDataBus().GetChannel(2);
    // Chosen on the platform before a dialog exists: this is the selection that Cancel has to
    // leave alone.
    platform->SelectData(concentration, true);
    // Making the plot and choosing data may have marked the project, so the mark is cleared to let
    // the later checks see only what the dialogs do.
    Project->SetModified(false);
    {
        TProfileDataForm form(nullptr, platform);
        Show(&form);
        Tick(&form, interval, true);
        Tick(&form, concentration, false);
        // The gas change rebuilds the Output list in the middle of the unsaved ticks, the case in
        // which a tick could slip through to the platform.
        Control<TSpeciesCheckList>(&form, "SpeciesCLB")->SetChecked(1, true);
        Press(&form, "CancelButton");
    }
    // The tracer's concentration is still the chosen data although the sensor measures CH4 by now:
    // Cancel writes nothing, not even the loss of the tracer's row.
    EXPECT_EQ(platform->GetSelectedData(), std::vector<TDataChannel*>{concentration});
    ASSERT_TRUE(sensor->MeasuresSpecies(1));
    // The tracer is added before CH4 is taken away, so the sensor is not without a gas in between.
    // This restores the state in which the tracer's rows are listed.
    sensor->AddSpecies(0, 1, 0.0, 4); // the tracer back alone
    sensor->RemoveSpecies(1);
    // The gas changes just made are not what is tested, so the mark is cleared again before the
    // second dialog opens.
    Project->SetModified(false);
    {
        TProfileDataForm form(nullptr, platform);
        Show(&form);
        EXPECT_EQ(Listed(&form, true), std::vector<const TDataChannel*>{concentration}) << "the ticks given were dropped";
        Press(&form, "CancelButton");
    }
    EXPECT_FALSE(Project->IsModified()) << "nothing to save";
    {
        TProfileDataForm form(nullptr, platform);
        Show(&form);
        Tick(&form, interval, true);
        Press(&form, "OKButton");
    }
    // The stored order is that of the channels, 1 and then 2. The extra parentheses keep the comma
    // inside the braces from being read as a separator of the macro's arguments.
    EXPECT_EQ(platform->GetSelectedData(), (std::vector<TDataChannel*>{concentration, interval}));
    EXPECT_TRUE(Project->IsModified()) << "a tick is something to save";
}

// "*.*" and a text of blanks both count as no name and clear name and folder. In the third case
// the two leading blanks are dropped, and the folder is the path up to and including its last
// slash.
TEST_F(TPlotDataFormTest, TheOutputFileNameIsWrittenOrClearedAtOk)
{
    struct Case
    {
        const char* Typed;
        std::string Name;
        std::string Folder;
    };
    const std::vector<Case> cases{
        {"*.*", "", ""},
        {"   ", "", ""},
        {"  /data/run/out.dat", "/data/run/out.dat", "/data/run/"},
    };
    for (const Case& c : cases) {
        TProfilePlot* plot = NewProfile();
        TProfilePlatform* platform = plot->GetProfilePlatform();
        // An old name is set first, so an empty result proves that OK has cleared it and not that
        // it was empty all along.
        platform->SetDataFileName("/old/place/file.dat");
        Session().Program.Folders.DataOutputFolder = "/remembered/";
        TProfileDataForm form(nullptr, platform);
        Show(&form);
        // The text is set without leaving the field, so what the platform gets is what the edit
        // holds when OK is pressed.
        Control<QLineEdit>(&form, "DE")->setText(QString::fromLatin1(c.Typed));
        Press(&form, "OKButton");
        EXPECT_EQ(platform->DataFileName, c.Name) << c.Typed;
        EXPECT_EQ(platform->DataFolder, c.Folder) << c.Typed;
        if (c.Name.empty()) {
            EXPECT_EQ(Session().Program.Folders.DataOutputFolder, "/remembered/")
                << "a cleared name forgets nothing else";
        }
    }
}

// The folder last used is where the question starts, and the folder of the answer takes its place.
// This is checked with no OK pressed: it is remembered as the file is picked.
TEST_F(TPlotDataFormTest, BrowseAsksForTheFileAndRemembersItsFolder)
{
    TProfilePlot* plot = NewProfile();
    Session().Program.Folders.DataOutputFolder = "/start/";
    TProfileDataForm form(nullptr, plot->GetProfilePlatform());
    Show(&form);
    Control<QTabWidget>(&form, "PageControl")->setCurrentIndex(3);
    Press(&form, "SDOSCB");
    // The answer is laid ready before the button is pressed, because the question is asked while
    // the press is being handled.
    Prompts.ScriptFileName(std::string("/chosen/folder/data.txt"));
    Press(&form, "OLSB");
    // Exactly one question is expected, and this has to hold before entry 0 is read.
    ASSERT_EQ(Prompts.FileQuestions().size(), 1u);
    EXPECT_EQ(Prompts.FileQuestions()[0].Title, "Output Data File");
    EXPECT_EQ(Prompts.FileQuestions()[0].InitialFolder, "/start/");
    EXPECT_EQ(Control<QLineEdit>(&form, "DE")->text(), QStringLiteral("/chosen/folder/data.txt"));
    EXPECT_EQ(Session().Program.Folders.DataOutputFolder, "/chosen/folder/");
}

TEST_F(TPlotDataFormTest, RemoveDeletesTheSensorAndTheListsFollow)
{
    TProfilePlot* plot = NewProfile();
    TProfilePlatform* platform = plot->GetProfilePlatform();
    NewSensor(platform);
    TProfileDataForm form(nullptr, platform);
    Show(&form);
    // Rows must be there to begin with, or the empty list at the end would prove nothing.
    ASSERT_GT(Control<QListWidget>(&form, "DataCLB")->count(), 0);
    // The remove button is on the Sensors page, which has to be in front before the button can be
    // pressed. The dialog stays open afterwards, so the checks below read its refreshed lists.
    Control<QTabWidget>(&form, "PageControl")->setCurrentIndex(1);
    Press(&form, "RSB");
    EXPECT_EQ(platform->GetSensorCount(), 0);
    EXPECT_EQ(Control<QComboBox>(&form, "SensorCB")->currentText(), QStringLiteral("(no sensors attached)"));
    EXPECT_EQ(Control<QListWidget>(&form, "DataCLB")->count(), 0) << "no channel of a removed sensor stays";
    EXPECT_FALSE(SpeciesShown(&form));
}

// ---- Transect ------------------------------------------------------------------------------------------

TEST_F(TPlotDataFormTest, TransectPointsSetTheEndIndexAndTheRangeCaption)
{
    TTransectPlot* plot = NewTransect();
    TTransectPlotDataForm form(nullptr, plot);
    Show(&form);
    Enter(&form, "SNE", QStringLiteral("50"));
    // Indices count from 0, so 50 points end at 49. The end index and the caption follow as the
    // count is typed, before OK.
    EXPECT_EQ(Control<TNumberEdit>(&form, "ERNE")->GetValue(), 49.0);
    EXPECT_EQ(Control<QRadioButton>(&form, "WRRB")->text(),
              QStringLiteral("Within the following range (of 50 points):"));
}

// "All locations" is more than a switch: it puts 0 and 29 back over the typed 5 and 9 and disables
// the edits and their labels, so a part range is lost when it is clicked.
TEST_F(TPlotDataFormTest, TheTransectRangeButtonsResetTheRangeAndSwitchTheIndexEdits)
{
    TTransectPlot* plot = NewTransect();
    TTransectPlotDataForm form(nullptr, plot);
    Show(&form);
    Control<QTabWidget>(&form, "PageControl")->setCurrentIndex(3);
    EXPECT_TRUE(Control<QRadioButton>(&form, "ALRB")->isChecked()) << "the range 0 .. points - 1 is all locations";
    EXPECT_FALSE(Control<TNumberEdit>(&form, "SRNE")->isEnabled());
    Click(&form, "WRRB");
    EXPECT_TRUE(Control<TNumberEdit>(&form, "SRNE")->isEnabled());
    Enter(&form, "SRNE", QStringLiteral("5"));
    Enter(&form, "ERNE", QStringLiteral("9"));
    Click(&form, "ALRB");
    EXPECT_EQ(Control<TNumberEdit>(&form, "SRNE")->GetValue(), 0.0);
    EXPECT_EQ(Control<TNumberEdit>(&form, "ERNE")->GetValue(), 29.0);
    EXPECT_FALSE(Control<TNumberEdit>(&form, "SRNE")->isEnabled());
    EXPECT_FALSE(Control<QLabel>(&form, "ERL")->isEnabled());
}

TEST_F(TPlotDataFormTest, TransectIndicesAreKeptWithinThePointsInOrder)
{
    struct Case
    {
        const char* Start;
        const char* End;
        int First;
        int Last;
    };
    // 30 points: indices 0 .. 29.
    const std::vector<Case> cases{{"40", "29", 29, 29}, {"0", "80", 0, 29}, {"20", "10", 10, 10}, {"3", "12", 3, 12}};
    // With 30 points, a start of 40 is cut to 29 and an end of 80 to 29. For 20 to 10 both are in
    // range but out of order, and the start comes down to the end, giving 10 to 10.
    for (const Case& c : cases) {
        // A new plot for each case, so that none starts from the range the case before has
        // written.
        TTransectPlot* plot = NewTransect();
        ASSERT_EQ(plot->GetPlatform()->GetLocationCount(), 30);
        TTransectPlotDataForm form(nullptr, plot);
        Show(&form);
        Control<QTabWidget>(&form, "PageControl")->setCurrentIndex(3);
        // The index edits are disabled while all locations are chosen, so the range button comes
        // first.
        Click(&form, "WRRB");
        Enter(&form, "ERNE", QString::fromLatin1(c.End));
        Enter(&form, "SRNE", QString::fromLatin1(c.Start));
        Press(&form, "OKButton");
        EXPECT_EQ(plot->GetPlatform()->FirstSample, c.First) << c.Start << ".." << c.End;
        EXPECT_EQ(plot->GetPlatform()->LastSample, c.Last) << c.Start << ".." << c.End;
    }
}

// The dialog has no stored choice between the two buttons to go by here: a last index of 10 among
// 30 points is enough to open it on the part range.
TEST_F(TPlotDataFormTest, ATransectWithAPartRangeOpensOnTheRange)
{
    TTransectPlot* plot = NewTransect();
    plot->GetPlatform()->SetLastSample(10);
    TTransectPlotDataForm form(nullptr, plot);
    Show(&form);
    EXPECT_TRUE(Control<QRadioButton>(&form, "WRRB")->isChecked());
    EXPECT_EQ(Control<TNumberEdit>(&form, "ERNE")->GetValue(), 10.0);
}

// ---- Transect and cross-section: live ends, angle and "Show locations" ----------------------------------

TEST_F(TPlotDataFormTest, TransectCancelRestoresEndsAngleAndShowLocations)
{
    TTransectPlot* plot = NewTransect();
    // The state that Cancel must restore is read from the plot before the dialog is made, as the
    // dialog changes the plot while it is open.
    const TDoublePoint start = plot->GetPlatform()->GetMapPosition();
    const TDoublePoint end = plot->GetEndPoint();
    const double angle = plot->GetAngle();
    {
        TTransectPlotDataForm form(nullptr, plot);
        Show(&form);
        const TDoublePoint endShown = Project->MapGrid->PixelToMap(end);
        // QString::number writes six significant digits by default, so the typed value has to fit
        // into them for the close comparison to hold. 20 units more are 10 pixels.
        Enter(&form, "EndXNE", QString::number(endShown.x + 20.0));
        EXPECT_NEAR(plot->GetEndPoint().x, end.x + 10.0, 1e-6) << "the end moves at once";
        Enter(&form, "ANE", QStringLiteral("45"));
        // The dialog takes degrees and the plot holds radians, so 45 typed is pi / 4 here.
        EXPECT_NEAR(plot->GetAngle(), std::numbers::pi / 4.0, 1e-9);
        ExpectAt(plot->GetPlatform()->GetMapPosition(), start, "the line turns about its start");
        Click(&form, "DrawLocationsCB");
        EXPECT_NE(plot->DrawLocations, 0);
        Press(&form, "CancelButton");
    }
    EXPECT_NEAR(plot->GetAngle(), angle, 1e-9);
    ExpectAt(plot->GetPlatform()->GetMapPosition(), start, "start");
    ExpectAt(plot->GetEndPoint(), end, "end");
    EXPECT_EQ(plot->DrawLocations, 0);
}

// Moves the start, then the end, then turns the line, so Cancel has three changes to undo that act
// on the same two points.
TEST_F(TPlotDataFormTest, CrossSectionCancelRestoresEndsAngleAndShowLocations)
{
    TCrossSectionPlot* plot = NewSection();
    TSectionPlatform* platform = plot->GetPlatform();
    const TDoublePoint start = platform->GetMapPosition();
    const TDoublePoint end = platform->GetEndPoint();
    const double angle = plot->GetAngle();
    {
        TVerticalPlotDataForm form(nullptr, plot, platform);
        Show(&form);
        const TDoublePoint startShown = Project->MapGrid->PixelToMap(start);
        Enter(&form, "XNE", QString::number(startShown.x - 20.0));
        EXPECT_NEAR(platform->GetMapPosition().x, start.x - 10.0, 1e-6) << "the start moves at once";
        // Converted from the end noted before the start was moved, so the expected end is fixed
        // whether or not moving the start has any effect on it.
        const TDoublePoint endShown = Project->MapGrid->PixelToMap(end);
        Enter(&form, "EndXNE", QString::number(endShown.x + 20.0));
        EXPECT_NEAR(platform->GetEndPoint().x, end.x + 10.0, 1e-6) << "the end moves at once";
        Enter(&form, "ANE", QStringLiteral("30"));
        EXPECT_NEAR(plot->GetAngle(), std::numbers::pi / 6.0, 1e-9);
        Click(&form, "DrawLocationsCB");
        Press(&form, "CancelButton");
    }
    EXPECT_NEAR(plot->GetAngle(), angle, 1e-9);
    ExpectAt(platform->GetMapPosition(), start, "start");
    ExpectAt(platform->GetEndPoint(), end, "end");
    EXPECT_EQ(plot->DrawLocations, 0);
}

// The grid keeps at most 100 points a side: 150 x 3 becomes 100 x 3 = 300 locations.
TEST_F(TPlotDataFormTest, ACrossSectionGridIsClampedToTheLargestGrid)
{
    TCrossSectionPlot* plot = NewSection();
    TVerticalPlotDataForm form(nullptr, plot, plot->GetPlatform());
    Show(&form);
    Enter(&form, "XSNE", QStringLiteral("150"));
    Enter(&form, "YSNE", QStringLiteral("3"));
    Press(&form, "OKButton");
    // The side that is too large is cut and the other is left as typed; the location count follows
    // from the cut grid.
    EXPECT_EQ(plot->GetPlatform()->GetXSubdivisions(), 100);
    EXPECT_EQ(plot->GetPlatform()->GetYSubdivisions(), 3);
    EXPECT_EQ(plot->GetPlatform()->GetLocationCount(), 300);
}

// The choice has to travel from the third list through SelectUnits into the sensor. The list must
// be visible first, which depends on OwnsChannel claiming the reading channel for selector 2.
TEST_F(TPlotDataFormTest, AUnitChosenInTheThirdListReachesTheSensor)
{
    TCrossSectionPlot* plot = NewSection();
    auto* sensor = new TThirdUnitThermometer(Project.get(), plot->GetPlatform(), 0);
    TVerticalPlotDataForm form(nullptr, plot, plot->GetPlatform());
    Show(&form);
    ASSERT_EQ(form.CurrentSensor(), sensor);
    ASSERT_FALSE(Control<QComboBox>(&form, "UCB3")->isHidden());
    Choose(&form, "UCB3", 2);
    EXPECT_EQ(sensor->ThirdUnit, 2);
    EXPECT_EQ(Control<QComboBox>(&form, "UCB3")->currentIndex(), 2) << "the list shows what the sensor has";
}

// ---- Contour -------------------------------------------------------------------------------------------

// The area's sides are at least 32 pixels: 64 map units at 2 units per pixel.
TEST_F(TPlotDataFormTest, AContourSideBelowTheMinimumShowsTheMinimumInMapUnits)
{
    TContourPlot* plot = NewContour();
    TContourPlotDataForm form(nullptr, plot, plot->GetPlatform());
    Show(&form);
    // The plot is held at 32 pixels and the edit is corrected to 32 x 2 = 64 units at once, so the
    // field does not go on showing a size the plot does not have.
    Enter(&form, "ABNE", QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(Control<TNumberEdit>(&form, "ABNE")->GetValue(), 64.0);
    EXPECT_DOUBLE_EQ(plot->GetWidth(), 32.0);
}

// Turns, moves and turns again before resizing. Undoing these steps by turning back alone would
// put corner A in the wrong place, so the corner is compared both as a real position and as a
// whole pixel.
TEST_F(TPlotDataFormTest, ContourCancelPutsEverythingBackCornerAToThePixel)
{
    TContourPlot* plot = NewContour();
    TContourPlatform* platform = plot->GetPlatform();
    const TDoublePoint corner = plot->GetMapPosition();
    const TPoint pixel = plot->Position;
    const double width = plot->GetWidth();
    const double height = plot->GetHeight();
    const double angle = plot->GetAngle();
    const int32_t markers = platform->PointMarkers;
    // The markers must not be large to begin with, or neither the change below nor its undoing
    // could be seen.
    ASSERT_NE(markers, TContourPlatform::LargeMarkers);
    {
        TContourPlotDataForm form(nullptr, plot, platform);
        Show(&form);
        Enter(&form, "ANE", QStringLiteral("30"));
        EXPECT_NEAR(plot->GetAngle(), std::numbers::pi / 6.0, 1e-9);
        // Corner A moved after the turn: a turn back about the old pivot would carry it away again.
        const TDoublePoint shown = Project->MapGrid->PixelToMap(plot->GetMapPosition());
        Enter(&form, "XNE", QString::number(shown.x + 60.0));
        Enter(&form, "YNE", QString::number(shown.y - 40.0));
        Enter(&form, "ANE", QStringLiteral("60"));
        Enter(&form, "ABNE", QStringLiteral("300"));
        Enter(&form, "ADNE", QStringLiteral("250"));
        // 300 map units at 2 units per pixel make a side of 150 pixels.
        EXPECT_NEAR(plot->GetWidth(), 150.0, 1e-9);
        Control<TRadioGroup>(&form, "DRG")->Button(2)->click();
        EXPECT_EQ(platform->PointMarkers, TContourPlatform::LargeMarkers);
        Press(&form, "CancelButton");
    }
    EXPECT_NEAR(plot->GetAngle(), angle, 1e-9);
    ExpectAt(plot->GetMapPosition(), corner, "corner A");
    EXPECT_EQ(plot->Position.x, pixel.x);
    EXPECT_EQ(plot->Position.y, pixel.y);
    EXPECT_NEAR(plot->GetWidth(), width, 1e-9);
    EXPECT_NEAR(plot->GetHeight(), height, 1e-9);
    EXPECT_EQ(platform->PointMarkers, markers);
}

// 101 is one above the limit, the first value that must be cut, while 2 is left as typed.
TEST_F(TPlotDataFormTest, AContourGridIsClampedToTheLargestGrid)
{
    TContourPlot* plot = NewContour();
    TContourPlotDataForm form(nullptr, plot, plot->GetPlatform());
    Show(&form);
    Enter(&form, "XSNE", QStringLiteral("101"));
    Enter(&form, "YSNE", QStringLiteral("2"));
    Press(&form, "OKButton");
    EXPECT_EQ(plot->GetPlatform()->GetXSubdivisions(), 100);
    EXPECT_EQ(plot->GetPlatform()->GetYSubdivisions(), 2);
}

TEST_F(TPlotDataFormTest, AContourOpenedForASensorSelectsIt)
{
    TContourPlot* plot = NewContour();
    NewSensor(plot->GetPlatform());
    // A grid takes one sensor of a kind.
    auto* second = new TThermometer(Project.get(), plot->GetPlatform(), 0);
    // The platform's last sensor is set before the dialog is made. Being the second one attached,
    // it is entry 1 of the list, while a dialog that ignored it would not have to open there.
    plot->GetPlatform()->LastSensor = second;
    TContourPlotDataForm form(nullptr, plot, plot->GetPlatform());
    Show(&form);
    EXPECT_EQ(Control<QComboBox>(&form, "SensorCB")->currentIndex(), 1);
    EXPECT_EQ(form.CurrentSensor(), second);
    EXPECT_FALSE(Control<QCheckBox>(&form, "RCB") == nullptr);
}

// ---- On screen -----------------------------------------------------------------------------------------

class TPlotDataFormScreenTest : public TPlotDataFormTest
{
protected:
    // The application has to be there before the base set-up runs, since Qt widgets cannot be made
    // without one.
    void SetUp() override
    {
        EnsureScreenApp();
        TPlotDataFormTest::SetUp();
    }
};

// Shown on the display the session has, for a look at the layout: the contour plot's Properties page, or
// with VORTISAN_SCREEN_FORM=profile the profile plot's Sensors page with an LS concentration sensor
// (VORTISAN_SCREEN_HOLD seconds).
TEST_F(TPlotDataFormScreenTest, DISABLED_TheContourPropertiesAndTheProfileSensorsOnScreen)
{
    // getenv gives null for a variable that is not set, so the pointer is tested before a string
    // is made from it. Another value than "profile" leads to the contour plot, as no value does.
    const char* which = std::getenv("VORTISAN_SCREEN_FORM");
    std::unique_ptr<QDialog> form;
    if (which != nullptr && std::string(which) == "profile") {
        TProfilePlot* plot = NewProfile();
        NewSensor(plot->GetProfilePlatform());
        // The page has to be set before the dialog is made, as in the test of the Species page.
        plot->DialogPage = 1;
        form = std::make_unique<TProfileDataForm>(nullptr, plot->GetProfilePlatform());
    } else {
        TContourPlot* plot = NewContour();
        form = std::make_unique<TContourPlotDataForm>(nullptr, plot, plot->GetPlatform());
    }
    form->show();
    // Keeps the dialog up for someone to look at. The test checks nothing itself, and its
    // DISABLED_ prefix keeps GoogleTest from running it unless disabled tests are asked for.
    HoldOnScreen();
}

} // namespace
