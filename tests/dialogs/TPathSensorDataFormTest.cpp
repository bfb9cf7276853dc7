// The dialogs of the line, multi-path and multi-point concentration sensors: the path panel, the end
// points and the node table editing the map at once, Cancel putting back what changed live, OK writing
// the rest, and a node table that must make a chain before OK is taken.
#include "DialogFixtures.h"
#include "SavedBytes.h"

#include "dialogs/PathLengthText.h"
#include "dialogs/TPathSensorDataForm.h"
#include "dialogs/TRadioGroup.h"
#include "dialogs/TSpeciesCheckList.h"
#include "dialogs/TUserGasPanel.h"
#include "mapobjects/TMapGrid.h"
#include "platforms/TLaser.h"
#include "platforms/TLinePlatform.h"
#include "platforms/TMultiPathPlatform.h"
#include "platforms/TMultiPathSensor.h"
#include "platforms/TMultiPointPlatform.h"
#include "platforms/TMultiPointSensor.h"
#include "sensors/TConcentrationSensor.h"

#include <QAction>
#include <QRadioButton>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>

#include <clocale>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace vortisan::test;

namespace {

class TPathSensorDataFormTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        // One metre per pixel, the grid in metres.
        Project->MapGrid->SetDistanceUnit(1);
        Project->MapGrid->SetGridSpacingPixels(100);
        Project->MapGrid->SetGridSpacing(100.0);
        ASSERT_DOUBLE_EQ(Project->MapGrid->GetMetresPerPixel(), 1.0);
    }
    TLaser* NewLine(TPoint start, TPoint end, uint8_t userLine = 1)
    {
        return new TLaser(Project.get(), userLine, start, end);
    }
    // A chain of n nodes 10 px apart along x, heights 1, 2, 3 ... m.
    template <class T> T* NewChain(int n)
    {
        std::vector<TPoint> nodes;
        for (int i = 0; i < n; ++i)
            nodes.push_back(TPoint{100 + 10 * i, 200 + (i % 2) * 10});
        auto* chain = new T(Project.get(), nodes, true);
        std::vector<double> heights;
        for (int i = 0; i < n; ++i)
            heights.push_back(1.0 + i);
        chain->GetPlatform()->SetNodeHeights(heights);
        return chain;
    }
    static TConcentrationSensor* SensorOf(const TSensorPlatform* platform)
    {
        return dynamic_cast<TConcentrationSensor*>(platform->GetSensor(0));
    }
    static QTableWidget* Grid(QWidget* form) { return Control<QTableWidget>(form, "StringGrid"); }
    static QString Cell(QWidget* form, int row, int column)
    {
        const QTableWidgetItem* item = Grid(form)->item(row, column);
        return item != nullptr ? item->text() : QString();
    }
    // A click on a cell of the node table, as the user gives it.
    static void ClickCell(QWidget* form, int row, int column, Qt::MouseButton button = Qt::LeftButton)
    {
        QTableWidget* grid = Grid(form);
        grid->scrollToItem(grid->item(row, column));
        QTest::mouseClick(grid->viewport(), button, {}, grid->visualItemRect(grid->item(row, column)).center());
        QTest::qWait(1);
    }
    // Types into the cell's editor (opened by the click) and presses Enter.
    static void EnterCell(QWidget* form, int row, int column, const QString& text)
    {
        ClickCell(form, row, column);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::qWait(1);
    }
    static void SetCell(QWidget* form, int row, int column, const QString& text)
    {
        Grid(form)->item(row, column)->setText(text);
    }
    static std::vector<TDoublePoint> NodesOf(const TNPointMapObject* chain) { return chain->ExactNodes; }
    static std::vector<std::string> ChannelLabels(const TMapObject* platform)
    {
        std::vector<std::string> labels;
        for (const TDataChannel* channel : platform->GetDataBus().GetChannels())
            labels.push_back(channel->Label);
        return labels;
    }
    // A multi-path chain of four nodes whose node count, node 1's height, node 2's X coordinate and
    // point count a device feeds by cables.
    TMultiPathSensor* NewCabledChain()
    {
        auto* chain = NewChain<TMultiPathSensor>(4);
        auto* device = new TTestObject(Project.get(), TPoint{50, 50}, "Device");
        TDataChannel* source = device->GetDataBus().FindChannel("Output");
        const TDataBus& bus = chain->GetPlatform()->GetDataBus();
        EXPECT_EQ(bus.Count(), 14);
        for (const int index : {0, 1 + 3 * 1 + 2, 1 + 3 * 2 + 0, bus.Count() - 1})
            EXPECT_TRUE(source->ConnectTo(bus.GetChannel(index))) << index;
        return chain;
    }
    // The bus indices of the platform's channels that a cable feeds.
    static std::vector<int> FedChannels(const TMapObject* platform)
    {
        std::vector<int> fed;
        const TDataBus& bus = platform->GetDataBus();
        for (int i = 0; i < bus.Count(); ++i)
            if (bus.GetChannel(i)->GetInputSource() != nullptr)
                fed.push_back(i);
        return fed;
    }
};

// Lengths in metres and the patterns by size: 1500 = 1.5 x 10^3 ("0.0##e-", above 1000); 50 ("####0.0",
// above 10); 5 ("#0.0##"); 0.05 = 5.0 x 10^-2 (below 0.1); 0 counts as 0.001 = 1.0 x 10^-3. In feet,
// 30.48 m is 30.48 / 0.3048 = 100 ft.; 1609.344 m is one mile.
TEST(PathPanelTextTest, WritesTheLengthByTheFormatThatSuitsItsSize)
{
    struct Case
    {
        double metres;
        const char* unit;
        bool roundTrip;
        const char* text;
    };
    const Case cases[] = {
        {1500.0, "m", true, " Path = 1.5e3 m"},     {50.0, "m", true, " Path = 50.0 m"},
        {5.0, "m", true, " Path = 5.0 m"},          {0.05, "m", true, " Path = 5.0e-2 m"},
        {0.0, "m", true, " Path = 1.0e-3 m"},       {5.25, "m", false, " Length = 5.25 m"},
        {1500.0, "  ", false, " Length = 1.5e3 m"}, {30.48, "ft.", true, " Path = 100.0 ft."},
        {1609.344, "mi.", true, " Path = 1.0 mi."}, {12345.6, "m", true, " Path = 1.235e4 m"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathPanelText(c.metres, c.unit, c.roundTrip), c.text) << c.metres << " " << c.unit;
}

// ---- The line sensor ------------------------------------------------------------------------------------

TEST_F(TPathSensorDataFormTest, TheBlankLengthUnitTurnsThePathOffKeepsTheUnitAndShowsMetres)
{
    TLaser* line = NewLine({100, 100}, {150, 100}); // 50 m
    TLinePlatform* platform = line->GetPlatform();
    platform->SetLengthUnits(5); // ft.
    TPathSensorDataForm form(nullptr, line);
    Show(&form);
    auto* panel = Control<QLabel>(&form, "PathPanel");
    auto* mode = Control<TRadioGroup>(&form, "PathLengthRG");
    EXPECT_EQ(panel->text(), QStringLiteral(" Path = 164.0 ft.")) << "50 / 0.3048 = 164.04 ft.";
    Choose(&form, "LUCB", 2);
    EXPECT_EQ(panel->text(), QStringLiteral(" Path = 50.0 m"));
    Choose(&form, "LUCB", 8);
    EXPECT_FALSE(mode->isEnabled());
    EXPECT_EQ(mode->ItemIndex(), -1);
    EXPECT_EQ(panel->text(), QStringLiteral(" Length = 50.0 m"));
    Press(&form, "OKButton");
    EXPECT_EQ(platform->IsPath, 0);
    EXPECT_EQ(platform->LengthUnit, 5) << "the unit stays for when the path is turned on again";
}

TEST_F(TPathSensorDataFormTest, AHeightTypedAfterTheUnitChangedIsStoredInTheNewUnit)
{
    TLaser* line = NewLine({100, 100}, {150, 100});
    TPathSensorDataForm form(nullptr, line);
    Show(&form);
    Type(&form, "NameEdit", QStringLiteral("North path"));
    Choose(&form, "HCB", 4); // ft.
    Type(&form, "StartHtNE", QStringLiteral("10"));
    Type(&form, "EndHtNE", QStringLiteral("20"));
    Type(&form, "SubdivisionsNE", QStringLiteral("30"));
    Press(&form, "OKButton");
    const TLinePlatform* platform = line->GetPlatform();
    EXPECT_EQ(platform->HeightUnit, 4);
    EXPECT_NEAR(platform->StartHeight, 3.048, 1e-12); // 10 ft.
    EXPECT_NEAR(platform->EndHeight, 6.096, 1e-12);
    EXPECT_EQ(platform->LocationCount, 30);
    EXPECT_EQ(line->Name, "North path") << "the concentration sensor passes its name on to the line";
}

TEST_F(TPathSensorDataFormTest, PointsStopAtTheLargestCountAPlatformTakes)
{
    TLaser* line = NewLine({100, 100}, {150, 100});
    TPathSensorDataForm form(nullptr, line);
    Show(&form);
    Type(&form, "SubdivisionsNE", QStringLiteral("20000"));
    Press(&form, "OKButton");
    EXPECT_EQ(line->GetPlatform()->LocationCount, TMultiSegmentPlatform::MaximumLocationCount);
}

TEST_F(TPathSensorDataFormTest, CancelPutsBackTheEndsTheRoundTripAndTheUnitChangedLive)
{
    TLaser* line = NewLine({100, 100}, {150, 100});
    TLinePlatform* platform = line->GetPlatform();
    TConcentrationSensor* sensor = SensorOf(platform);
    const TDoublePoint start = platform->GetMapPosition();
    const TDoublePoint end = platform->GetEndPoint();
    const int unit = sensor->GetConcentrationUnits(0);
    const int otherUnit = unit == 10 ? 9 : 10;
    TPathSensorDataForm form(nullptr, line);
    Show(&form);
    // The map's y grows upward from the grid origin: only the change in x is asserted.
    Enter(&form, "EndXNE", QString::number(Project->MapGrid->PixelToMap(end).x + 30.0));
    EXPECT_NEAR(platform->GetEndPoint().x, end.x + 30.0, 1e-9) << "the end moves as it is typed";
    EXPECT_EQ(Control<QLabel>(&form, "PathPanel")->text(), QStringLiteral(" Path = 80.0 m"));
    QTest::mouseClick(Control<TRadioGroup>(&form, "PathLengthRG")->Button(1), Qt::LeftButton);
    EXPECT_EQ(platform->TwoWayPath, 1);
    Control<QTabWidget>(&form, "PageControl")->setCurrentIndex(2);
    Choose(&form, "MUCB", otherUnit);
    EXPECT_EQ(sensor->GetConcentrationUnits(0), otherUnit);
    Press(&form, "CancelButton");

    EXPECT_NEAR(platform->GetMapPosition().x, start.x, 1e-9);
    EXPECT_NEAR(platform->GetEndPoint().x, end.x, 1e-9);
    EXPECT_NEAR(platform->GetEndPoint().y, end.y, 1e-9);
    EXPECT_EQ(platform->TwoWayPath, 0);
    EXPECT_EQ(sensor->GetConcentrationUnits(0), unit);
}

TEST_F(TPathSensorDataFormTest, ARenamedUserGasReachesTheTracerTableOnlyOnOK)
{
    TLaser* line = NewLine({100, 100}, {150, 100});
    for (const bool ok : {false, true}) {
        TPathSensorDataForm form(nullptr, line);
        Show(&form);
        auto* list = Control<TSpeciesCheckList>(&form, "SpeciesCLB");
        Control<QTabWidget>(&form, "PageControl")->setCurrentIndex(1);
        Q_EMIT list->itemPressed(list->item(38));
        Type(&form, "GMWNE", QStringLiteral("64.07"));
        Enter(&form, "TracerNameEdit", QStringLiteral("Tracer B"));
        EXPECT_EQ(list->item(38)->text(), QStringLiteral("Tracer B"));
        EXPECT_EQ(TracerNames()[38], "Gas2") << "not before OK";
        Press(&form, ok ? "OKButton" : "CancelButton");
        EXPECT_EQ(TracerNames()[38], ok ? "Tracer B" : "Gas2") << ok;
        EXPECT_DOUBLE_EQ(MolecularWeights()[38], ok ? 64.07 : DefaultMolecularWeights[38]) << ok;
    }
}

TEST_F(TPathSensorDataFormTest, ALineMadeFromAnInstrumentFileKeepsItsSpecies)
{
    TLaser* line = NewLine({100, 100}, {150, 100}, 0);
    TPathSensorDataForm form(nullptr, line);
    Show(&form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Cerex Sensor Data"));
    auto* list = Control<TSpeciesCheckList>(&form, "SpeciesCLB");
    for (int species : {0, 4, 41})
        EXPECT_FALSE(list->item(species)->flags() & Qt::ItemIsEnabled) << species;

    TPathSensorDataForm userForm(nullptr, NewLine({100, 200}, {150, 200}));
    EXPECT_EQ(userForm.windowTitle(), QStringLiteral("Line Sensor Data"));
    EXPECT_TRUE(Control<TSpeciesCheckList>(&userForm, "SpeciesCLB")->item(4)->flags() & Qt::ItemIsEnabled);
}

// ---- The multi-path and multi-point sensors -------------------------------------------------------------

TEST_F(TPathSensorDataFormTest, TheNodeTableShowsNineRowsAtLeastBelowItsTitles)
{
    struct Case
    {
        int nodes;
        bool path;
        int rowsShown; // the title row included
    };
    for (const Case c : {Case{3, true, 10}, Case{12, true, 13}, Case{4, false, 10}, Case{15, false, 16}}) {
        std::unique_ptr<TPathSensorDataForm> form;
        if (c.path) {
            auto* chain = NewChain<TMultiPathSensor>(c.nodes);
            form = std::make_unique<TPathSensorDataForm>(nullptr, chain, chain->GetPlatform(), true);
        } else {
            auto* chain = NewChain<TMultiPointSensor>(c.nodes);
            form = std::make_unique<TPathSensorDataForm>(nullptr, chain, chain->GetPlatform(), false);
        }
        QTableWidget* grid = Grid(form.get());
        EXPECT_FALSE(grid->horizontalHeader()->isHidden());
        EXPECT_EQ(grid->rowCount() + 1, c.rowsShown) << c.nodes;
        EXPECT_EQ(Cell(form.get(), 0, 0), QStringLiteral("0")) << "numbered as the map labels the nodes";
        EXPECT_EQ(Cell(form.get(), c.nodes - 1, 0), QString::number(c.nodes - 1));
        EXPECT_EQ(form->windowTitle(),
                  c.path ? QStringLiteral("Multi-Path Sensor Data") : QStringLiteral("Multi-Point Sensor Data"));
        EXPECT_EQ(Cell(form.get(), c.nodes - 1, 3), QString::number(c.nodes)) << "heights 1, 2, 3 ... m";
        EXPECT_EQ(Cell(form.get(), c.nodes, 1), QString());
        EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("LUCB")) != nullptr, c.path);
        EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("SubdivisionsNE")) != nullptr, c.path);
    }
}

// With 20 measuring points: "above" from the second row on, "below" on the first 19 rows, "delete"
// while the platform has 3 points or more.
TEST_F(TPathSensorDataFormTest, ThePopupFollowsThePlatformsPointCount)
{
    auto* chain = NewChain<TMultiPathSensor>(25);
    chain->GetPlatform()->SetLocationCount(20);
    TPathSensorDataForm form(nullptr, chain, chain->GetPlatform(), true);
    Show(&form);
    struct Case
    {
        int row;
        bool above, below;
    };
    for (const Case c : {Case{0, false, true}, Case{1, true, true}, Case{18, true, true}, Case{19, true, false}}) {
        ClickCell(&form, c.row, 2, Qt::RightButton);
        EXPECT_EQ(form.InsertNodeAbovePMI->isVisible(), c.above) << c.row;
        EXPECT_EQ(form.InsertNodeBelowPMI->isVisible(), c.below) << c.row;
        EXPECT_TRUE(form.DeleteNodePMI->isVisible()) << c.row;
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
    EXPECT_EQ(form.MultiPointSensorPopupMenu->objectName(), QStringLiteral("MultiPointSensorPopupMenu"));

    auto* small = NewChain<TMultiPathSensor>(3);
    small->GetPlatform()->SetLocationCount(2);
    TPathSensorDataForm smallForm(nullptr, small, small->GetPlatform(), true);
    Show(&smallForm);
    ClickCell(&smallForm, 1, 1);
    EXPECT_FALSE(smallForm.DeleteNodePMI->isVisible());
}

TEST_F(TPathSensorDataFormTest, PopupCommandsInsertAndDeleteNodesAndReloadTheTable)
{
    auto* chain = NewChain<TMultiPathSensor>(3);
    TPathSensorDataForm form(nullptr, chain, chain->GetPlatform(), true);
    Show(&form);
    ClickCell(&form, 1, 1);
    form.InsertNodeAbovePMI->trigger(); // between nodes 0 and 1, heights 1 and 2 m
    ASSERT_EQ(chain->NodeCount, 4);
    EXPECT_EQ(Cell(&form, 1, 3), QStringLiteral("1.5"));
    EXPECT_EQ(Cell(&form, 3, 0), QStringLiteral("3"));
    form.DeleteNodePMI->trigger();
    EXPECT_EQ(chain->NodeCount, 3);
    EXPECT_EQ(Cell(&form, 1, 3), QStringLiteral("2"));
    EXPECT_EQ(Cell(&form, 3, 1), QString());
}

TEST_F(TPathSensorDataFormTest, ACellCommitsWhenLeftOrEnteredAndTextThatIsNoNumberGoesBack)
{
    auto* chain = NewChain<TMultiPathSensor>(3);
    TMultiPathPlatform* platform = chain->GetPlatform();
    const std::vector<TDoublePoint> nodes = NodesOf(chain);
    TPathSensorDataForm form(nullptr, chain, platform, true);
    Show(&form);
    ClickCell(&form, 0, 1);
    EXPECT_EQ(NodesOf(chain), nodes) << "the first click commits the cell's own value";

    EnterCell(&form, 1, 3, QStringLiteral("7.5"));
    EXPECT_DOUBLE_EQ(platform->GetNodeHeight(1), 7.5) << "Enter commits";
    const double x = Project->MapGrid->PixelToMap(nodes[2]).x;
    EnterCell(&form, 2, 1, QString::number(x + 40.0));
    EXPECT_NEAR(chain->GetExactNode(2).x, nodes[2].x + 40.0, 1e-9);

    EnterCell(&form, 0, 3, QStringLiteral("abc"));
    EXPECT_EQ(Cell(&form, 0, 3), QStringLiteral("1")) << "back to the text it held";
    EXPECT_DOUBLE_EQ(platform->GetNodeHeight(0), 1.0);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(TPathSensorDataFormTest, AChangedHeightUnitRetitlesTheTableAndKeepsItsNumbers)
{
    auto* chain = NewChain<TMultiPathSensor>(3);
    TMultiPathPlatform* platform = chain->GetPlatform();
    const std::vector<TDoublePoint> nodes = NodesOf(chain);
    TPathSensorDataForm form(nullptr, chain, platform, true);
    Show(&form);
    Choose(&form, "HCB", 4);
    EXPECT_EQ(Grid(&form)->horizontalHeaderItem(3)->text(), QStringLiteral("Height (ft.)"));
    Press(&form, "OKButton");
    EXPECT_EQ(platform->HeightUnit, 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(platform->GetNodeHeightInUnits(i), 1.0 + i, 1e-12) << i;
        EXPECT_NEAR(platform->GetNodeHeight(i), (1.0 + i) * 0.3048, 1e-12) << i;
        EXPECT_NEAR(chain->GetExactNode(i).x, nodes[i].x, 1e-9) << i;
        EXPECT_NEAR(chain->GetExactNode(i).y, nodes[i].y, 1e-9) << i;
    }
}

TEST_F(TPathSensorDataFormTest, CancelPutsBackNodesHeightsOptionsAndTheRoundTrip)
{
    auto* chain = NewChain<TMultiPathSensor>(3);
    TMultiPathPlatform* platform = chain->GetPlatform();
    const std::vector<TDoublePoint> nodes = NodesOf(chain);
    TPathSensorDataForm form(nullptr, chain, platform, true);
    Show(&form);
    EnterCell(&form, 0, 3, QStringLiteral("9"));
    ClickCell(&form, 1, 1);
    form.InsertNodeBelowPMI->trigger();
    ASSERT_EQ(chain->NodeCount, 4);
    Press(&form, "SICB");
    EXPECT_FALSE(chain->ShowIndices);
    Control<QTabWidget>(&form, "PageControl")->setCurrentIndex(2);
    QTest::mouseClick(Control<TRadioGroup>(&form, "PathLengthRG")->Button(1), Qt::LeftButton);
    EXPECT_EQ(platform->TwoWayPath, 1);
    Press(&form, "CancelButton");

    EXPECT_EQ(NodesOf(chain), nodes);
    EXPECT_EQ(platform->NodeCount, 3);
    EXPECT_EQ(platform->NodeHeights, (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_TRUE(chain->ShowIndices);
    EXPECT_EQ(platform->TwoWayPath, 0) << "the round trip is back";
}

// A node inserted or deleted adds or drops that node's channels only: the cables of the others stay,
// each on the channel of its node (relabelled where the node moved up or down the chain).
TEST_F(TPathSensorDataFormTest, OKKeepsTheCablesOfTheChannelsANodeCommandLeaves)
{
    struct Case
    {
        const char* command;
        std::vector<int> fed;
        int shiftedX; // where node 2's X coordinate channel went
        const char* shiftedLabel;
    };
    // Inserted above row 1: nodes 1 and 2 become 2 and 3, so node 1's height is channel 1 + 3 * 2 + 2
    // and node 2's X channel 1 + 3 * 3; the point count stays last of 5 * 3 + 2. Deleted row 1: its
    // height goes with its cable, node 2 becomes node 1 (channel 1 + 3 * 1); 3 * 3 + 2 channels.
    const Case cases[] = {
        {"InsertNodeAbovePMI", {0, 9, 10, 16}, 10, "Node 3: X Coordinate"},
        {"DeleteNodePMI", {0, 4, 10}, 4, "Node 1: X Coordinate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        TMultiPathSensor* chain = NewCabledChain();
        TMultiPathPlatform* platform = chain->GetPlatform();
        TPathSensorDataForm form(nullptr, chain, platform, true);
        Show(&form);
        ClickCell(&form, 1, 1);
        form.findChild<QAction*>(QString::fromLatin1(c.command))->trigger();
        Press(&form, "OKButton");
        EXPECT_EQ(FedChannels(platform), c.fed);
        const TDataBus& bus = platform->GetDataBus();
        ASSERT_EQ(bus.Count(), 3 * chain->NodeCount + 2);
        EXPECT_EQ(bus.GetChannel(c.shiftedX)->Label.rfind(c.shiftedLabel, 0), 0u) << bus.GetChannel(c.shiftedX)->Label;
        EXPECT_EQ(bus.GetChannel(0)->Label, "Node count");
        EXPECT_EQ(bus.GetChannel(bus.Count() - 1)->Label, "Sensor point count");
    }
}

// Cancel puts back the very channels, with every cable, a deleted node's too: the project saves to
// the same bytes and asks for no save.
TEST_F(TPathSensorDataFormTest, CancelAfterANodeCommandPutsBackEveryCable)
{
    for (const char* command : {"DeleteNodePMI", "InsertNodeBelowPMI", "InsertNodeAbovePMI"}) {
        SCOPED_TRACE(command);
        TMultiPathSensor* chain = NewCabledChain();
        const std::string before = SavedBytes(*Project);
        Project->SetModified(false);
        {
            TPathSensorDataForm form(nullptr, chain, chain->GetPlatform(), true);
            Show(&form);
            ClickCell(&form, 1, 1);
            form.findChild<QAction*>(QString::fromLatin1(command))->trigger();
            Press(&form, "CancelButton");
        }
        EXPECT_EQ(FedChannels(chain->GetPlatform()), (std::vector<int>{0, 6, 7, 13}));
        EXPECT_FALSE(Project->IsModified());
        const std::string after = SavedBytes(*Project);
        EXPECT_TRUE(after == before) << "the project saves otherwise " << BytesDifference(before, after);
    }
}

// A table that makes no chain is refused, says which row, and leaves the sensor as it was.
TEST_F(TPathSensorDataFormTest, OKRefusesATableThatMakesNoChain)
{
    struct Case
    {
        const char* what;
        std::function<void(TPathSensorDataForm&)> edit;
        std::string message;
    };
    const std::vector<Case> cases{
        {"X without a height", [](TPathSensorDataForm& f) { SetCell(&f, 3, 1, QStringLiteral("5")); },
         "Row 4 of the node table needs a number for X, Y and height."},
        {"a cell that is no number",
         [](TPathSensorDataForm& f) {
             ClickCell(&f, 1, 2);
             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
         },
         "Row 2 of the node table needs a number for X, Y and height."},
        {"a single complete row",
         [](TPathSensorDataForm& f) {
             for (int row : {1, 2})
                 for (int column : {1, 2, 3})
                     SetCell(&f, row, column, QString());
         },
         "The node table needs from 2 to 2048 complete rows."},
    };
    for (const Case& c : cases) {
        auto* chain = NewChain<TMultiPathSensor>(3);
        TMultiPathPlatform* platform = chain->GetPlatform();
        const std::vector<TDoublePoint> nodes = NodesOf(chain);
        Prompts.Clear();
        TPathSensorDataForm form(nullptr, chain, platform, true);
        Show(&form);
        c.edit(form);
        Press(&form, "OKButton");
        EXPECT_TRUE(form.isVisible()) << c.what;
        EXPECT_EQ(Messages(), std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(NodesOf(chain), nodes) << c.what;
        EXPECT_EQ(platform->NodeHeights, (std::vector<double>{1.0, 2.0, 3.0})) << c.what;
        Press(&form, "CancelButton");
    }
}

TEST_F(TPathSensorDataFormTest, AClearedRowDropsItsNodeWithItsHeight)
{
    auto* chain = NewChain<TMultiPathSensor>(4);
    TMultiPathPlatform* platform = chain->GetPlatform();
    const std::vector<TDoublePoint> nodes = NodesOf(chain);
    TPathSensorDataForm form(nullptr, chain, platform, true);
    Show(&form);
    for (int column : {1, 2, 3})
        SetCell(&form, 1, column, QStringLiteral(" "));
    Press(&form, "OKButton");
    EXPECT_FALSE(form.isVisible());
    ASSERT_EQ(chain->NodeCount, 3);
    EXPECT_EQ(platform->NodeCount, 3);
    EXPECT_EQ(platform->NodeHeights, (std::vector<double>{1.0, 3.0, 4.0}));
    for (int i : {0, 1, 2}) {
        const TDoublePoint expected = nodes[static_cast<std::size_t>(i == 0 ? 0 : i + 1)];
        EXPECT_NEAR(chain->GetExactNode(i).x, expected.x, 1e-9) << i;
        EXPECT_NEAR(chain->GetExactNode(i).y, expected.y, 1e-9) << i;
    }
    // The sensor keeps one record per measuring point.
    EXPECT_EQ(SensorOf(platform)->GetRecordCount(), platform->GetLocationCount());
    // Its channels are those of a sensor made with three nodes: none for a fourth node (they are saved).
    EXPECT_EQ(ChannelLabels(platform), ChannelLabels(NewChain<TMultiPathSensor>(3)->GetPlatform()));
}

TEST_F(TPathSensorDataFormTest, AMultiPointShowsItsLengthInMetresAndAnUntouchedTableKeepsItsNodes)
{
    auto* chain = NewChain<TMultiPointSensor>(4);
    TMultiPointPlatform* platform = chain->GetPlatform();
    platform->SetHeightUnits(4); // ft.
    const std::vector<TDoublePoint> nodes = NodesOf(chain);
    const std::vector<double> heights = platform->NodeHeights;
    TPathSensorDataForm form(nullptr, chain, platform, false);
    Show(&form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Multi-Point Sensor Data"));
    const QString panel = Control<QLabel>(&form, "PathPanel")->text();
    EXPECT_TRUE(panel.startsWith(QStringLiteral(" Length = ")) && panel.endsWith(QStringLiteral(" m")))
        << panel.toStdString();
    EXPECT_EQ(form.findChild<QWidget*>(QStringLiteral("PathLengthRG")), nullptr);
    Press(&form, "OKButton");
    ASSERT_EQ(chain->NodeCount, 4);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(chain->ExactNodes[i].x, nodes[i].x, 1e-9) << i;
        EXPECT_NEAR(chain->ExactNodes[i].y, nodes[i].y, 1e-9) << i;
        EXPECT_NEAR(platform->NodeHeights[i], heights[i], 1e-9) << i;
    }
}

class TPathSensorDataFormScreenTest : public TPathSensorDataFormTest
{
protected:
    void SetUp() override
    {
        EnsureScreenApp();
        TPathSensorDataFormTest::SetUp();
    }
};

// Shown on the display the session has, for a look at the layout: the line sensor's Measurement page
// and the multi-path node table (VORTISAN_SCREEN_HOLD seconds).
TEST_F(TPathSensorDataFormScreenTest, DISABLED_TheMeasurementPageAndTheNodeTableOnScreen)
{
    // One at a time: each is placed where the pointer is.
    const std::string which = ScreenForm();
    std::unique_ptr<TPathSensorDataForm> form;
    if (which == "points") {
        auto* chain = NewChain<TMultiPointSensor>(5);
        form = std::make_unique<TPathSensorDataForm>(nullptr, chain, chain->GetPlatform(), false);
        Control<QTabWidget>(form.get(), "PageControl")->setCurrentIndex(2);
    } else if (which == "lineprops") {
        form = std::make_unique<TPathSensorDataForm>(nullptr, NewLine({100, 100}, {400, 100}));
        Control<QTabWidget>(form.get(), "PageControl")->setCurrentIndex(0);
    } else if (which == "path") {
        auto* chain = NewChain<TMultiPathSensor>(12);
        form = std::make_unique<TPathSensorDataForm>(nullptr, chain, chain->GetPlatform(), true);
        Control<QTabWidget>(form.get(), "PageControl")->setCurrentIndex(0);
    } else {
        form = std::make_unique<TPathSensorDataForm>(nullptr, NewLine({100, 100}, {400, 100}));
        Control<QTabWidget>(form.get(), "PageControl")->setCurrentIndex(2);
    }
    HoldOnScreen(form.get());
}

} // namespace
