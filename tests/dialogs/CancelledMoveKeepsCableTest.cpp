// A cabled object moved by its dialog while the dialog is open, or a node of a chain sensor inserted or
// deleted there, and then the dialog cancelled: the cable re-routed itself as its end moved, and its run
// never moves up by itself, so that the end put back would leave it lower than before. Cancel gives back
// the same cable, with its id and its course, and nothing to save.
#include "DialogFixtures.h"
#include "NodeTableCommands.h"
#include "SavedBytes.h"

#include "devices/TMultiMeter.h"
#include "devices/TRealTimeAutomationServer.h"
#include "dialogs/TPointSourceDataForm.h"
#include "dispersion/TPointSource.h"
#include "project/TProjectFile.h"
#include "dialogs/TInstrumentPlatformDataForm.h"
#include "dialogs/TPathSensorDataForm.h"
#include "dialogs/TSensorDataForm.h"
#include "mapobjects/TConnector.h"
#include "mapobjects/TObjectList.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TMultiPointPlatform.h"
#include "platforms/TMultiPointSensor.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"
#include "sensors/TSensor.h"

#include <QFocusEvent>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace vortisan::test;

namespace {

// One cabled object: made with the object that owns the cable's receiving end, the dialog on it, and
// what the user does there that moves that end down the map.
struct TCabled
{
    // The object the dialog is for, and the one whose channel the cable feeds.
    TMapObject* Edited = nullptr;
    TMapObject* Receiver = nullptr;
};
struct TCabledRow
{
    const char* Case;
    std::function<TCabled(TProject*)> Make;
    std::function<std::unique_ptr<QDialog>(TMapObject*)> Form;
    std::function<void(QWidget*)> Edit;
};

// The sensor owns the channels and stands where its tower stands; its dialog moves both, the tower's
// too (which closes by its close box). Map y grows to the north: a smaller map y is lower on the map.
TCabled ThermometerOnTower(TProject* project)
{
    auto* tower = new TInstrumentTower(project, TPoint{300, 300});
    TMapObject* sensor = CreateSensorOfKind(SensorKindIndex::Thermometer, tower->GetPlatform(), 0);
    return {sensor, sensor};
}

TCabled TowerWithThermometer(TProject* project)
{
    auto* tower = new TInstrumentTower(project, TPoint{300, 300});
    return {tower, CreateSensorOfKind(SensorKindIndex::Thermometer, tower->GetPlatform(), 0)};
}

std::unique_ptr<QDialog> SensorForm(TMapObject* object)
{
    return std::make_unique<TSensorDataForm>(nullptr, dynamic_cast<TSensor*>(object));
}

std::unique_ptr<QDialog> TowerForm(TMapObject* object)
{
    auto* tower = dynamic_cast<TInstrumentTower*>(object);
    return std::make_unique<TInstrumentPlatformDataForm>(nullptr, tower, tower->GetPlatform());
}

// The number typed in the edit, less `down`, committed, and the edit left.
void MoveDown(QWidget* form, const char* name, double down)
{
    auto* edit = FindControl<TNumberEdit>(form, name);
    EnterInto(form, name, QString::number(edit->GetValue() - down));
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(edit, &out);
    QTest::qWait(1);
}

// The chain's platform owns the channels and stands at its first node: deleting that node moves it to
// the second one, lower on the map.
TCabled ChainOfFour(TProject* project)
{
    auto* chain =
        new TMultiPointSensor(project, {TPoint{100, 200}, TPoint{140, 260}, TPoint{180, 200}, TPoint{220, 210}}, true);
    return {chain, chain->GetPlatform()};
}

std::unique_ptr<QDialog> ChainForm(TMapObject* object)
{
    auto* chain = dynamic_cast<TMultiPointSensor*>(object);
    return std::make_unique<TPathSensorDataForm>(nullptr, chain, chain->GetPlatform(), false);
}

const std::vector<TCabledRow>& CabledRows()
{
    static const std::vector<TCabledRow> rows = {
        {"a sensor moved down", ThermometerOnTower, SensorForm, [](QWidget* form) { MoveDown(form, "YNE", 40); }},
        {"a sensor moved down and back", ThermometerOnTower, SensorForm,
         [](QWidget* form) {
             MoveDown(form, "YNE", 40);
             MoveDown(form, "YNE", -40);
         }},
        {"a tower moved down", TowerWithThermometer, TowerForm,
         [](QWidget* form) { MoveDown(form, "YNumberEdit", 40); }},
        {"a chain's first node deleted", ChainOfFour, ChainForm,
         [](QWidget* form) { ChooseNodeCommand(form, "DeleteNodePMI", 0); }},
        {"a chain's first node deleted and one inserted above", ChainOfFour, ChainForm,
         [](QWidget* form) {
             ChooseNodeCommand(form, "DeleteNodePMI", 0);
             ChooseNodeCommand(form, "InsertNodeAbovePMI", 0);
         }},
    };
    return rows;
}

class CancelledMoveKeepsCableTest : public DialogFixture
{
protected:
    // A cable from a real-time server high on the map to the first channel of the object that takes it.
    TConnector* CableTo(TMapObject* receiver)
    {
        auto* server = new TRealTimeAutomationServer(Project.get(), TPoint{40, 40});
        EXPECT_TRUE(server->RealTimeSetChannelCount(1));
        TDataChannel* sender = server->GetDataBus().GetChannel(0);
        for (TDataChannel* channel : receiver->GetDataBus().GetChannels())
            if (sender->CanConnectTo(channel) && sender->ConnectTo(channel))
                return dynamic_cast<TConnector*>(Session().Project.ConnectorList.back());
        ADD_FAILURE() << "no channel of the object takes a cable";
        return nullptr;
    }
};

TEST_F(CancelledMoveKeepsCableTest, CancelGivesBackTheSameCableWithItsIdAndCourse)
{
    for (const TCabledRow& row : CabledRows()) {
        SCOPED_TRACE(row.Case);
        Project.reset();
        Session().Reset();
        Project = std::make_unique<TProject>(640, 480);
        const TCabled made = row.Make(Project.get());
        ASSERT_NE(made.Receiver, nullptr);
        TConnector* cable = CableTo(made.Receiver);
        ASSERT_NE(cable, nullptr);
        Project->ProcessMessages();
        const int32_t id = cable->ObjectId;
        const TConnector::TCourse course = cable->Course();
        const std::string before = SavedBytes(*Project);
        Project->SetModified(false);
        {
            std::unique_ptr<QDialog> form = row.Form(made.Edited);
            Show(form.get());
            row.Edit(form.get());
            // The run went down with the end and stays there.
            ASSERT_TRUE(MapObjectList().Contains(cable));
            EXPECT_GT(cable->Course().Vertices[2].y, course.Vertices[2].y) << "the edit left the cable's run where it was";
            if (form->findChild<QPushButton*>(QStringLiteral("CancelButton")) != nullptr)
                Press(form.get(), "CancelButton");
            else
                form->close(); // a dialog that closes by its close box
        }
        QTest::qWait(1);
        ASSERT_TRUE(MapObjectList().Contains(cable)) << "the cable is gone";
        EXPECT_EQ(cable->ObjectId, id);
        EXPECT_EQ(Session().Project.ConnectorList.size(), 1U);
        EXPECT_TRUE(cable->Course() == course) << "the cable runs otherwise: its run is at "
                                               << cable->Course().Vertices[2].y << ", was at " << course.Vertices[2].y;
        EXPECT_FALSE(Project->IsModified());
        const std::string after = SavedBytes(*Project);
        EXPECT_TRUE(after == before) << "the project saves otherwise " << BytesDifference(before, after);
    }
}

// OK keeps the move, and the cable follows it.
TEST_F(CancelledMoveKeepsCableTest, OKKeepsTheMoveAndTheCableRunsToTheMovedEnd)
{
    const TCabledRow& row = CabledRows()[0];
    const TCabled made = row.Make(Project.get());
    TConnector* cable = CableTo(made.Receiver);
    ASSERT_NE(cable, nullptr);
    Project->SetModified(false);
    {
        std::unique_ptr<QDialog> form = row.Form(made.Edited);
        Show(form.get());
        row.Edit(form.get());
        Press(form.get(), "OKButton");
    }
    EXPECT_TRUE(Project->IsModified());
    EXPECT_EQ(cable->Course().Vertices[5], made.Receiver->GetPosition());
}

// A meter at the far end of a source's cable, in each of its looks, on a project saved and opened again:
// opening the project again moves it nowhere, and the source moved by its dialog and put back by Cancel
// leaves the meter, its cable and the mark as they were.
TEST_F(CancelledMoveKeepsCableTest, AMeterOnAMovedSourceStaysWhereItStoodAtCancelAndAtAReopen)
{
    for (const uint8_t style : {TMultiMeter::LargeStyle, TMultiMeter::SmallStyle, TMultiMeter::LabelStyle}) {
        SCOPED_TRACE("style " + std::to_string(style));
        Project.reset();
        Session().Reset();
        Project = std::make_unique<TProject>(640, 480);
        auto* vent = new TPointSource(Project.get(), TPoint{200, 240}, uint8_t{0});
        vent->SetEmissionRateInUnits(vent->FirstActiveTracer(), 0.1);
        // A meter of odd width as well as even ones: its place is rounded where the width is halved.
        for (const int x : {400, 451}) {
            auto* meter = new TMultiMeter(Project.get(), TPoint{x, 100});
            meter->SetMeterStyle(style);
            ASSERT_TRUE(meter->GetInputChannel()->ConnectFrom(vent->GetDataBus().GetChannel(4 * vent->FirstActiveTracer())));
        }
        Project->ProcessMessages();
        const std::string path = ScratchPath("meter-on-source.vsx");
        std::string why;
        ASSERT_TRUE(SaveProjectFile(*Project, path, &why)) << why;
        std::string saved;
        for (int opening = 0; opening < 3; ++opening) {
            Project.reset();
            Session().ResetProject();
            Project = OpenProjectFile(path, &why);
            ASSERT_NE(Project, nullptr) << why;
            Project->ProcessMessages();
            EXPECT_FALSE(Project->IsModified());
            const std::string bytes = SavedBytes(*Project);
            if (opening > 0) {
                EXPECT_TRUE(bytes == saved) << "opening " << opening + 1 << " moved something "
                                            << BytesDifference(saved, bytes);
            }
            saved = bytes;
            ASSERT_TRUE(SaveProjectFile(*Project, path, &why)) << why;
        }
        auto* source = dynamic_cast<TPointSource*>(FindMapObjectOfKind(TKind::PointSource));
        ASSERT_NE(source, nullptr);
        {
            TPointSourceDataForm form(nullptr, source);
            Show(&form);
            auto* x = FindControl<TNumberEdit>(&form, "XNumberEdit");
            EnterInto(&form, "XNumberEdit", QString::number(x->GetValue() + 30));
            Press(&form, "CancelButton");
        }
        QTest::qWait(1);
        EXPECT_FALSE(Project->IsModified());
        const std::string after = SavedBytes(*Project);
        EXPECT_TRUE(after == saved) << "the project saves otherwise " << BytesDifference(saved, after);
    }
}

} // namespace
