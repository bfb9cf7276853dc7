// The tower's dialog: the drawn tower and its sensor boxes with click, Ctrl, Shift, rubber-band, Ctrl+A
// and Tab selection; sensors removed at once; the carrier's name, height and unit written on Close and
// the name, enabled state and position put back by the close box; any number of sensor boxes.
#include "DialogFixtures.h"

#include "controls/TNumberEdit.h"
#include "dialogs/TInstrumentPlatformDataForm.h"
#include "dialogs/TSensorPicture.h"
#include "dialogs/TSensorSelectionForm.h"
#include "mapobjects/TKindRegistry.h"
#include "sensors/SensorKinds.h"

#include <QLineEdit>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

using namespace vortisan::test;

namespace {

class TInstrumentPlatformDataFormTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        Tower = NewTower();
        for (int i = 0; i < 5; ++i)
            Sensors.push_back(NewSensor(Tower->GetPlatform()));
    }
    void Open()
    {
        Form = std::make_unique<TInstrumentPlatformDataForm>(nullptr, Tower, Tower->GetPlatform());
        Show(Form.get());
        Picture = Control<TSensorPicture>(Form.get(), "PaintBox");
    }
    void ClickBox(int index, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(Picture, Qt::LeftButton, modifiers, Picture->BoxRect(index).center());
    }
    std::vector<int> SelectedIndices() const
    {
        std::vector<int> indices;
        for (int i = 0; i < Tower->GetPlatform()->GetSensorCount(); ++i)
            if (Tower->GetPlatform()->GetSensor(i)->Selected)
                indices.push_back(i);
        return indices;
    }
    bool Enabled(const char* name) { return Control<QWidget>(Form.get(), name)->isEnabled(); }

    TInstrumentTower* Tower = nullptr;
    std::vector<TLSConcentrationSensor*> Sensors;
    std::unique_ptr<TInstrumentPlatformDataForm> Form;
    TSensorPicture* Picture = nullptr;
};

TEST_F(TInstrumentPlatformDataFormTest, ClicksWithCtrlShiftTabAndCtrlASelectSensorsAndTheButtonsFollow)
{
    Sensors[2]->SetSelected(true);
    Open();
    EXPECT_TRUE(SelectedIndices().empty()) << "the dialog opens with nothing selected";
    EXPECT_FALSE(Enabled("EditSpeedButton"));
    EXPECT_FALSE(Enabled("RemoveSpeedButton"));

    ClickBox(1);
    EXPECT_EQ(SelectedIndices(), (std::vector<int>{1}));
    EXPECT_TRUE(Enabled("EditSpeedButton"));
    EXPECT_TRUE(Enabled("RemoveSpeedButton"));
    ClickBox(3, Qt::ControlModifier);
    EXPECT_EQ(SelectedIndices(), (std::vector<int>{1, 3}));
    EXPECT_FALSE(Enabled("EditSpeedButton")) << "one sensor at a time is edited";
    ClickBox(1, Qt::ControlModifier);
    EXPECT_EQ(SelectedIndices(), (std::vector<int>{3}));
    ClickBox(4, Qt::ShiftModifier);
    EXPECT_EQ(SelectedIndices(), (std::vector<int>{3, 4}));
    ClickBox(0, Qt::ShiftModifier);
    EXPECT_TRUE(SelectedIndices().empty()) << "a range upward from the first selected takes nothing";

    ClickBox(4);
    QTest::keyClick(Form.get(), Qt::Key_Tab);
    EXPECT_EQ(SelectedIndices(), (std::vector<int>{0})) << "Tab on the last sensor goes to the first";
    QTest::keyClick(Form.get(), Qt::Key_Tab);
    EXPECT_EQ(SelectedIndices(), (std::vector<int>{1}));
    QTest::keyClick(Form.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(SelectedIndices(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(TInstrumentPlatformDataFormTest, ARubberBandSelectsTheBoxesItTouches)
{
    Open();
    // Boxes 0 and 1 stand one above the other in the left column (the five sensors share a height).
    ASSERT_EQ(Picture->BoxRect(1).top(), Picture->BoxRect(0).top() + 30);
    const QPoint from(2, Picture->BoxRect(0).top() - 9);
    const QPoint to(100, Picture->BoxRect(1).top() + 4);
    QTest::mousePress(Picture, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(Picture->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(Picture, &move);
    QTest::mouseRelease(Picture, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(SelectedIndices(), (std::vector<int>{0, 1}));
}

TEST_F(TInstrumentPlatformDataFormTest, ASensorShowingItsOwnDialogIsGreyAndNeverSelectedEditedOrRemoved)
{
    Sensors[2]->DialogOpen = true;
    Open();
    ClickBox(2);
    EXPECT_TRUE(SelectedIndices().empty());
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Sensor is already showing its editor form."}));
    QTest::keyClick(Form.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(SelectedIndices(), (std::vector<int>{0, 1, 3, 4}));
    QTest::keyClick(Form.get(), Qt::Key_X, Qt::ControlModifier);
    Project->ProcessMessages();
    ASSERT_EQ(Tower->GetPlatform()->GetSensorCount(), 1);
    EXPECT_EQ(Tower->GetPlatform()->GetSensor(0), Sensors[2]);
    Sensors[2]->DialogOpen = false;
}

TEST_F(TInstrumentPlatformDataFormTest, RemoveDeletesTheSelectedSensorsAtOnce)
{
    Open();
    ClickBox(1);
    ClickBox(3, Qt::ControlModifier);
    Press(Form.get(), "RemoveSpeedButton");
    ASSERT_EQ(Tower->GetPlatform()->GetSensorCount(), 3);
    EXPECT_EQ(Tower->GetPlatform()->GetSensor(1), Sensors[2]);
    EXPECT_FALSE(MapObjectList().Contains(Sensors[1]));
    EXPECT_TRUE(SelectedIndices().empty());
    EXPECT_FALSE(Enabled("RemoveSpeedButton"));
}

TEST_F(TInstrumentPlatformDataFormTest, CloseWritesTheNameAndTheHeightInTheUnitItHadBeforeTheNewUnit)
{
    Tower->GetPlatform()->SetHeightUnits(2);
    Open();
    Control<QTabWidget>(Form.get(), "TowerPageControl")->setCurrentIndex(1);
    Type(Form.get(), "NameEdit", QStringLiteral("Mast A"));
    Type(Form.get(), "HeightNE", QStringLiteral("2"));
    Choose(Form.get(), "HeightUnitsCB", 4); // ft.
    Press(Form.get(), "CloseButton");
    EXPECT_EQ(Tower->Name, "Mast A");
    EXPECT_DOUBLE_EQ(Tower->GetPlatform()->Height, 2.0) << "2 m, the unit the platform had";
    EXPECT_EQ(Tower->GetPlatform()->HeightUnit, 4);
    // 2 m / 0.3048 m per foot = 6.5617 ft.
    EXPECT_NEAR(Tower->GetPlatform()->GetHeightInUnits(), 6.5617, 1e-4);
    EXPECT_EQ(Tower->DialogPage, 1);
    EXPECT_EQ(SelectedIndices(), (std::vector<int>{0, 1, 2, 3, 4})) << "every sensor selected again";
}

TEST_F(TInstrumentPlatformDataFormTest, TheCloseBoxPutsBackTheNameEnabledStateAndPosition)
{
    const TDoublePoint position = Tower->GetPlatform()->GetMapPosition();
    const std::string name = Tower->Name;
    const double height = Tower->GetPlatform()->Height;
    Open();
    Type(Form.get(), "NameEdit", QStringLiteral("Mast B"));
    Enter(Form.get(), "XNumberEdit", QStringLiteral("3"));
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(Control<QWidget>(Form.get(), "YNumberEdit"), &out);
    EXPECT_NE(Tower->GetPlatform()->GetMapPosition().x, position.x) << "the tower moves as X is left";
    Choose(Form.get(), "EnabledCB", 0);
    EXPECT_FALSE(Tower->Enabled) << "the switch acts at once";
    Type(Form.get(), "HeightNE", QStringLiteral("7"));
    Form->close();
    EXPECT_FALSE(Form->isVisible());
    EXPECT_TRUE(Tower->Enabled);
    EXPECT_EQ(Tower->Name, name);
    EXPECT_DOUBLE_EQ(Tower->GetPlatform()->GetMapPosition().x, position.x);
    EXPECT_DOUBLE_EQ(Tower->GetPlatform()->GetMapPosition().y, position.y);
    EXPECT_DOUBLE_EQ(Tower->GetPlatform()->Height, height);
}

TEST_F(TInstrumentPlatformDataFormTest, ABlankOrTakenNameIsRefusedAndTheFieldReturnsToTheSavedName)
{
    TInstrumentTower* other = NewTower(TPoint{100, 100});
    Open();
    auto* name = Control<QLineEdit>(Form.get(), "NameEdit");
    const QString saved = name->text();
    for (const QString& typed : {QStringLiteral("   "), QString::fromStdString(other->Name)}) {
        name->setText(typed);
        Q_EMIT name->editingFinished();
        EXPECT_EQ(name->text(), saved);
    }
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"The specified name is not valid.", "The specified name already exists."}));
    EXPECT_FALSE(Control<QWidget>(Form.get(), "ProfileButton")->isHidden()) << "a tower has a profile";
}

// On a 100 m tower a sensor at 1.5 m is drawn at the mast's foot and one at 90 m near its top, each
// with its arm to the mast at its box.
TEST_F(TInstrumentPlatformDataFormTest, EachSensorIsDrawnAtItsHeightOnTheMast)
{
    auto* tower = NewTower(TPoint{500, 300});
    tower->GetPlatform()->SetHeight(100.0);
    TLSConcentrationSensor* low = NewSensor(tower->GetPlatform());
    TLSConcentrationSensor* high = NewSensor(tower->GetPlatform());
    low->SetHeight(1.5);
    high->SetHeight(90.0);
    TInstrumentPlatformDataForm form(nullptr, tower, tower->GetPlatform());
    Show(&form);
    auto* picture = Control<TSensorPicture>(&form, "PaintBox");
    // 8 rows: 1.5 m takes row 7, 90 m row 1 (round(0.7)).
    EXPECT_EQ(picture->BoxRect(0), SensorBoxRect(7, 8, TSensorPicture::PictureWidth));
    EXPECT_EQ(picture->BoxRect(1), SensorBoxRect(1, 8, TSensorPicture::PictureWidth));
    const QImage shown = picture->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto blueRowsAt = [&](int row) {
        // The enabled sensor's outline and arm are blue.
        const QRect box = SensorBoxRect(row, 8, TSensorPicture::PictureWidth);
        int blue = 0;
        for (int y = box.top() - 1; y <= box.bottom() + 1; ++y)
            for (int x = box.left() - 1; x <= box.right() + 1; ++x)
                blue += (shown.pixel(x, y) & 0xFFFFFF) == 0x0000FF ? 1 : 0;
        return blue;
    };
    EXPECT_GT(blueRowsAt(7), 0);
    EXPECT_GT(blueRowsAt(1), 0);
    EXPECT_EQ(blueRowsAt(0), 0) << "nothing at the top of the mast";
    QTest::mouseClick(picture, Qt::LeftButton, Qt::NoModifier, picture->BoxRect(0).center());
    EXPECT_TRUE(low->Selected) << "the box at the foot is the low sensor's";
}

// The mast of the picture follows the height as it is entered, before Close writes it: a sensor at 3 m
// on a tower of 100 m stands at the foot (row round((1 - 3/100) * 7) = round(6.79) = 7 of 8); with 4 m
// entered, a quarter down from the top (round((1 - 3/4) * 7) = round(1.75) = 2). Cancel's close box
// leaves the tower at 100 m.
TEST_F(TInstrumentPlatformDataFormTest, ASensorStandsOnTheMastAtTheHeightEnteredForTheTower)
{
    auto* tower = NewTower(TPoint{500, 300});
    tower->GetPlatform()->SetHeightUnits(2); // m
    tower->GetPlatform()->SetHeight(100.0);
    TLSConcentrationSensor* sensor = NewSensor(tower->GetPlatform());
    sensor->SetHeight(3.0);
    TInstrumentPlatformDataForm form(nullptr, tower, tower->GetPlatform());
    Show(&form);
    auto* picture = Control<TSensorPicture>(&form, "PaintBox");
    EXPECT_EQ(picture->BoxRect(0), SensorBoxRect(7, 8, TSensorPicture::PictureWidth));
    Control<QTabWidget>(&form, "TowerPageControl")->setCurrentIndex(1);
    Enter(&form, "HeightNE", QStringLiteral("4"));
    EXPECT_EQ(picture->BoxRect(0), SensorBoxRect(2, 8, TSensorPicture::PictureWidth));
    form.close();
    EXPECT_DOUBLE_EQ(tower->GetPlatform()->Height, 100.0);
}

// "Add..." puts the new sensor on the mast as entered, typed and not yet committed, before Close writes
// it: a cup anemometer (10 m by its kind) on a 5 m tower typed as 30 keeps its 10 m; typed as 4 it stands
// at 4 m. The tower itself keeps its 5 m until Close.
TEST_F(TInstrumentPlatformDataFormTest, ASensorAddedStandsNoHigherThanTheMastTypedForTheTower)
{
    auto* tower = NewTower(TPoint{500, 300});
    tower->GetPlatform()->SetHeightUnits(2); // m
    tower->GetPlatform()->SetHeight(5.0);
    TInstrumentPlatformDataForm form(nullptr, tower, tower->GetPlatform());
    Show(&form);
    const std::string cup = TKindRegistry::Instance().FindSensor(SensorKindIndex::CupAnemometer)->Sensor.AddCaption;
    const auto addCupWithMastTyped = [&](const char* typed) {
        auto* height = Control<TNumberEdit>(&form, "HeightNE");
        height->selectAll();
        QTest::keyClicks(height, QString::fromLatin1(typed));
        EXPECT_TRUE(height->isModified()) << "typed, not committed";
        QTimer::singleShot(0, [&cup] {
            auto* selection = qobject_cast<TSensorSelectionForm*>(QApplication::activeModalWidget());
            if (selection == nullptr)
                return;
            for (QRadioButton* choice : selection->Choices)
                if (choice->text().toStdString() == cup)
                    QTest::mouseClick(choice, Qt::LeftButton);
            QTest::mouseClick(selection->OKButton, Qt::LeftButton);
        });
        const int before = tower->GetPlatform()->GetSensorCount();
        Press(&form, "AddSpeedButton");
        EXPECT_EQ(tower->GetPlatform()->GetSensorCount(), before + 1);
        return tower->GetPlatform()->GetSensor(before);
    };
    EXPECT_DOUBLE_EQ(addCupWithMastTyped("30")->GetHeight(), 10.0);
    EXPECT_DOUBLE_EQ(addCupWithMastTyped("4")->GetHeight(), 4.0);
    EXPECT_DOUBLE_EQ(tower->GetPlatform()->Height, 5.0);
    form.close();
}

// A project file may bring a platform with more sensors than the dialog adds: every one gets its box.
TEST_F(TInstrumentPlatformDataFormTest, APlatformWithMoreThanFiftySensorsShowsABoxForEachAndAddsNoMore)
{
    for (int i = 5; i < 60; ++i)
        NewSensor(Tower->GetPlatform());
    Open();
    // 60 sensors: 60/2 + 1 = 31 rows, 31 x 30 + 7 = 937 pixels. At one height low on the mast, the
    // right column's 29 stand at its foot: the last in its lowest row.
    EXPECT_EQ(Picture->height(), 937);
    EXPECT_EQ(Picture->BoxRect(59), SensorBoxRect(31 + 30, 31, TSensorPicture::PictureWidth));
    ClickBox(59);
    EXPECT_EQ(SelectedIndices(), (std::vector<int>{59}));
    EXPECT_FALSE(Enabled("AddSpeedButton"));
}

} // namespace
