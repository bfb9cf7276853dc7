// The multimeter's dialog: the connection made and undone at once (by the tree, a drop on the present
// connection, "&Disconnect"), the style and fixed width acting on the meter, and Cancel putting back
// what the meter had at opening — its connection, or none.
#include "DialogFixtures.h"
#include "SavedBytes.h"

#include "devices/TMultiMeter.h"
#include "dialogs/TChannelTreeModel.h"
#include "dialogs/TInputConnectionPanel.h"
#include "dialogs/TMultimeterForm.h"
#include "mapobjects/DataBusFixtures.h"
#include "mapobjects/TConnector.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QRadioButton>
#include <QTreeView>


#include <clocale>
#include <cstdlib>
#include <memory>

using namespace vortisan::test;

namespace {

class TMultimeterFormTest : public DialogFixture
{
protected:
    // The base comes first because it provides the project that the probe and the meter are built
    // in. The order of the two specs fixes the channel numbers: A is 0, B is 1.
    void SetUp() override
    {
        DialogFixture::SetUp();
        Source = new TProbe(Project.get(), "Mast",
                            {TChannelSpec{ChannelMode::Output, "A", true}, TChannelSpec{ChannelMode::Output, "B", true}});
        Meter = new TMultiMeter(Project.get(), TPoint{300, 200});
    }
    // The caller owns the form, so a test can end one dialog with a scope and open another on the
    // same meter.
    std::unique_ptr<TMultimeterForm> Open()
    {
        auto form = std::make_unique<TMultimeterForm>(nullptr, Meter);
        Show(form.get());
        return form;
    }
    TDataChannel* Channel(int i) const { return Source->GetDataBus().GetChannel(i); }
    // Asks the meter and not the dialog, which lets a test see that a connection acts before OK.
    // The result is null while nothing is connected.
    TDataChannel* Connected() const { return Meter->GetInputChannel()->GetInputSource(); }
    static QModelIndex Node(TMultimeterForm* form, const QString& text)
    {
        TChannelTreeModel* model = form->Connection->Model;
        // The search starts at the first top row and has to be recursive, since channels sit below
        // the node of their object. It stops at the first hit, so names looked up here should be
        // unique in the tree.
        const auto found =
            model->match(model->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly | Qt::MatchRecursive);
        // A missing name fails the test but does not stop it; the caller goes on with an invalid
        // index.
        EXPECT_FALSE(found.isEmpty()) << text.toStdString();
        return found.isEmpty() ? QModelIndex() : found.front();
    }
    // Drags the channel node onto the present connection, as the mouse does.
    static void DropOnConnection(TMultimeterForm* form, const QString& channel)
    {
        const QModelIndex node = Node(form, channel);
        form->Connection->TV->setCurrentIndex(node);
        // The model hands over ownership of the data. Both events below keep only a plain pointer
        // to it, so it has to live until the drop has been handled.
        std::unique_ptr<QMimeData> data(form->Connection->Model->mimeData({node}));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form->Connection->CP, &enter);
        // A refused drag ends this helper before the drop is sent, but not the test that called
        // it, which runs on with the connection unchanged.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form->Connection->CP, &drop);
    }
    // Whether the tree takes the present connection dragged onto it.
    static bool TreeTakesTheConnection(TMultimeterForm* form)
    {
        QMimeData data;
        data.setData(TInputConnectionPanel::ConnectionMimeType, "1");
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // A scroll area such as the tree view receives its drag and drop events through the
        // viewport, so sending them to the view itself would not test the same path.
        QApplication::sendEvent(form->Connection->TV->viewport(), &enter);
        return enter.isAccepted();
    }

    TProbe* Source = nullptr;
    TMultiMeter* Meter = nullptr;
};

TEST_F(TMultimeterFormTest, AMeterWithoutSourceShowsDisconnectedAndADropConnectsIt)
{
    auto form = Open();
    EXPECT_EQ(form->Connection->CP->text(), QStringLiteral("  Disconnected"));
    EXPECT_FALSE(form->Connection->DisconnectButton->isEnabled());
    // The same drag is refused here and accepted after the drop below: the answer depends on
    // whether there is a connection to take away.
    EXPECT_FALSE(TreeTakesTheConnection(form.get()));
    DropOnConnection(form.get(), QStringLiteral("B"));
    EXPECT_EQ(Connected(), Channel(1));
    EXPECT_EQ(form->Connection->CP->text(), QStringLiteral("  Mast: B"));
    EXPECT_TRUE(TreeTakesTheConnection(form.get()));
    // The connection dragged back onto the tree goes.
    QMimeData data;
    data.setData(TInputConnectionPanel::ConnectionMimeType, "1");
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->Connection->TV->viewport(), &drop);
    EXPECT_EQ(Connected(), nullptr);
    EXPECT_EQ(form->Connection->CP->text(), QStringLiteral("  Disconnected"));
}

// Cancel gives the meter back what it had at opening, whatever was connected and disconnected since.
TEST_F(TMultimeterFormTest, CancelRestoresTheConnectionStyleWidthAndPositionOfTheOpening)
{
    struct Case
    {
        const char* Name;
        bool ConnectedToA;
        std::vector<const char*> Steps; // "A"/"B" connect, "-" disconnects
    };
    const std::vector<Case> cases{
        {"connected to A, then B", true, {"B"}},
        {"connected to A, off, B, off", true, {"-", "B", "-"}},
        {"not connected, then B", false, {"B"}},
    };
    for (const Case& c : cases) {
        // All cases share one meter, so each sets the full opening state itself and does not rely
        // on what the case before left behind.
        if (c.ConnectedToA)
            Meter->GetInputChannel()->ConnectFrom(Channel(0));
        else
            Meter->GetInputChannel()->DisconnectInput();
        // The style goes before the width, because a change to the label style costs the meter its
        // fixed width.
        Meter->SetMeterStyle(TMultiMeter::LargeStyle);
        Meter->SetFixedWidth(true);
        Meter->SetPosition(300, 200);
        auto form = Open();
        for (const char* step : c.Steps)
            if (std::string(step) == "-")
                Press(form.get(), "DisconnectButton");
            else
                DropOnConnection(form.get(), QString::fromLatin1(step));
        // Changes two things at once, the style and with it the fixed width, so Cancel has both to
        // put back.
        Press(form.get(), "LRB");
        Meter->SetPosition(120, 80); // moved on the map meanwhile
        Press(form.get(), "CancelButton");
        // Only the opening counts, not the last step: the second case ends disconnected and must
        // still return to A, while the third ends on B and must return to nothing.
        EXPECT_EQ(Connected(), c.ConnectedToA ? Channel(0) : nullptr) << c.Name;
        EXPECT_EQ(Meter->Style, TMultiMeter::LargeStyle) << c.Name;
        EXPECT_TRUE(Meter->FixedWidth) << c.Name;
        EXPECT_EQ(Meter->GetMapPosition(), (TDoublePoint{300, 200})) << c.Name;
    }
}

// The cable the meter had at opening, which the dialog's edits deleted, comes back on Cancel as that
// very cable: its id, its name and its route (a run the user dragged lower), and the project has nothing
// new to save.
TEST_F(TMultimeterFormTest, CancelPutsBackTheVeryCableOfTheOpeningWithItsIdNameAndRoute)
{
    const std::vector<std::pair<const char*, std::vector<const char*>>> cases{
        {"disconnected", {"-"}},
        {"connected to B", {"B"}},
        {"disconnected, then connected to B", {"-", "B"}},
    };
    for (const auto& [name, steps] : cases) {
        // Removes the cable left by the case before, so the drop on A below makes a new one, and
        // OK makes it the state that the second dialog opens with.
        Meter->GetInputChannel()->DisconnectInput();
        {
            auto form = Open();
            DropOnConnection(form.get(), QStringLiteral("A"));
            Press(form.get(), "OKButton");
        }
        TConnector* cable = Meter->GetInputChannel()->InputConnector;
        ASSERT_NE(cable, nullptr) << name;
        // Shifts both ends of one run by the same 40, so it moves down without tilting. The route
        // needs at least four vertices for this.
        for (const std::size_t run : {2u, 3u})
            cable->Vertices[run].y += 40;
        cable->Route();
        // Taken as copies, since the steps in the dialog delete this cable and the pointer must
        // not be used after them.
        const int32_t id = cable->ObjectId;
        const std::string cableName = cable->Name;
        const auto route = cable->Vertices;
        const std::string before = SavedBytes(*Project);
        // Cleared only after the cable has been made and moved, so a flag found set at the end can
        // come only from the second dialog.
        Project->SetModified(false); // as just saved
        {
            auto form = Open();
            for (const char* step : steps)
                if (std::string(step) == "-")
                    Press(form.get(), "DisconnectButton");
                else
                    DropOnConnection(form.get(), QString::fromLatin1(step));
            Press(form.get(), "CancelButton");
        }
        // Lets the event loop run once, so that work the dialog left queued is done before the
        // cable and the saved bytes are compared.
        QTest::qWait(1);
        const TConnector* back = Meter->GetInputChannel()->InputConnector;
        ASSERT_NE(back, nullptr) << name;
        EXPECT_EQ(back->GetSender(), Channel(0)) << name;
        EXPECT_EQ(back->ObjectId, id) << name;
        EXPECT_EQ(back->Name, cableName) << name;
        EXPECT_EQ(back->Vertices, route) << name;
        EXPECT_FALSE(Project->IsModified()) << name;
        const std::string after = SavedBytes(*Project);
        // Compares inside EXPECT_TRUE so that a failure prints the difference and not two whole
        // saved projects.
        EXPECT_TRUE(after == before) << name << ": the project saves otherwise " << BytesDifference(before, after);
    }
}

TEST_F(TMultimeterFormTest, LabelThenLargeLeavesFixedWidthOffAndUnchecked)
{
    Meter->SetMeterStyle(TMultiMeter::LargeStyle);
    Meter->SetFixedWidth(true);
    auto form = Open();
    EXPECT_TRUE(form->FixedWidthCB->isChecked());
    Press(form.get(), "LRB");
    EXPECT_EQ(Meter->Style, TMultiMeter::LabelStyle);
    EXPECT_FALSE(form->FixedWidthCB->isEnabled());
    // Going back to the large style frees the box again but does not bring the earlier tick back:
    // the width the meter had before the label style is not remembered.
    Press(form.get(), "StRB");
    EXPECT_EQ(Meter->Style, TMultiMeter::LargeStyle);
    EXPECT_TRUE(form->FixedWidthCB->isEnabled());
    EXPECT_FALSE(form->FixedWidthCB->isChecked());
    EXPECT_FALSE(Meter->FixedWidth);
}

TEST_F(TMultimeterFormTest, ADoubleClickConnectsAChannelNodeButNotAnObjectNode)
{
    auto form = Open();
    for (const char* node : {"Mast", "A"}) {
        const QModelIndex index = Node(form.get(), QString::fromLatin1(node));
        form->Connection->TV->setCurrentIndex(index);
        // Emits the signal directly, without mouse events, so the node is made current first as a
        // real click would do.
        Q_EMIT form->Connection->TV->doubleClicked(index);
    }
    EXPECT_EQ(Connected(), Channel(0));
    Press(form.get(), "DisconnectButton");
    // After the loop alone, a connection wrongly made by "Mast" would be hidden by the one "A"
    // makes. Trying the object node again on a disconnected meter shows that it connects nothing.
    form->Connection->TV->setCurrentIndex(Node(form.get(), QStringLiteral("Mast")));
    Q_EMIT form->Connection->TV->doubleClicked(form->Connection->TV->currentIndex());
    EXPECT_EQ(Connected(), nullptr);
}

TEST_F(TMultimeterFormTest, EnterSelectsTheNameAndOkWritesNameAndSwitch)
{
    auto form = Open();
    // Enter in the name field must not act as OK: the dialog stays open, the text is selected for
    // typing over, and the meter keeps its old name until OK.
    Enter(form.get(), "NE", QStringLiteral("Gauge"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->NE->selectedText(), QStringLiteral("Gauge"));
    EXPECT_NE(Meter->Name, "Gauge") << "the name waits for OK";
    Choose(form.get(), "EnabledCB", 0);
    Press(form.get(), "OKButton");
    EXPECT_EQ(Meter->Name, "Gauge");
    EXPECT_FALSE(Meter->Enabled);
}

class TMultimeterFormScreenTest : public TMultimeterFormTest
{
protected:
    void SetUp() override
    {
        EnsureScreenApp(); // on the display the session has, not offscreen
        TMultimeterFormTest::SetUp();
    }
};

// Shown on the display the session has, for a look at the layout: a connected large meter's dialog
// (VORTISAN_SCREEN_HOLD seconds).
TEST_F(TMultimeterFormScreenTest, DISABLED_TheDialogOfAConnectedMeterOnScreen)
{
    // The connection is made on the meter before the form exists, so the dialog opens already
    // connected to B. The DISABLED_ prefix makes GoogleTest skip this test unless disabled tests
    // are asked for.
    Meter->GetInputChannel()->ConnectFrom(Channel(1));
    Meter->SetMeterStyle(TMultiMeter::LargeStyle);
    auto form = std::make_unique<TMultimeterForm>(nullptr, Meter);
    form->Connection->TV->expandAll();
    form->show();
    HoldOnScreen();
}

} // namespace
