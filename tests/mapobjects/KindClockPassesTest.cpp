// Each kind acts in the clock passes its record names and in no other: a step calls an object's
// OnClockEvent in those passes only, so a pass the record leaves out would be work that never happens.
// The objects are made as the program makes them, one or more of every kind, sensors in both output
// modes, in a run the program has begun; each hears every pass its record leaves out, with the
// information panel showing it, and must leave everything as it was.
#include "KindChecklist.h"
#include "MapObjectFixtures.h"
#include "RecordObjects.h"
#include "RecordRoundTrip.h"

#include "dispersion/TPointSource.h"
#include "mapobjects/ComparisonWriting.h"
#include "mapobjects/TConnector.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"
#include "platforms/TConditionNumberPlot.h"
#include "project/TClock.h"
#include "project/TProjectParts.h"
#include "sensors/TSensor.h"
#include "shapes/ImagePicture.h"
#include "shapes/TImportedImage.h"

#include <QImage>

#include <climits>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <typeindex>
#include <vector>

using vortisan::test::ClassNameOf;
using vortisan::test::MadeSensorRecords;
using vortisan::test::MakeSensorOf;
using vortisan::test::PlaceObjectsOfEveryTool;
using vortisan::test::ProjectFixture;
using vortisan::test::WriteRecord;

namespace {

// An object at the head of the list that ends the step under way at its first pass.
class TStepStopper : public TMoveableMapObject
{
public:
    explicit TStepStopper(TProject* project) : TMoveableMapObject(project, TPoint{5, 5})
    {
        Kind = vortisan::test::TTestObject::TestKind;
        Layer = INT8_MIN;
        BaseName = Name = "Stopper";
        AddToProject(true);
    }
    void OnClockEvent(float, uint8_t) override { Project->Clock->RequestStop(false); }
};

class KindClockPassesTest : public ProjectFixture
{
protected:
    // Beside an object of every tool's kind: each point sensor again in the calculated mode, a point
    // source of a group, a cable, a merge of two shapes, an imported picture and a condition-number plot
    // (which only files bring).
    void MakeObjectsOfEveryKind()
    {
        ASSERT_NO_FATAL_FAILURE(PlaceObjectsOfEveryTool(*Project));
        auto* tower = new TInstrumentTower(Project.get(), TPoint{500, 400});
        for (const TKindRecord* record : MadeSensorRecords())
            MakeSensorOf(*record, Project.get(), tower->GetPlatform(), 1);
        if (auto* source = FirstOf<TPointSource>())
            source->SetGroupIndex(1);
        TDataChannel* output = nullptr;
        TDataChannel* input = nullptr;
        for (TMapObject* object : MapObjectList().Items())
            for (TDataChannel* channel : object->GetDataBus().GetChannels()) {
                if (output == nullptr && channel->Mode == ChannelMode::Output)
                    output = channel;
                if (input == nullptr && channel->Mode == ChannelMode::Input && channel->GetInputSource() == nullptr)
                    input = channel;
            }
        ASSERT_NE(CreateConnector(Project.get(), output, input), nullptr);
        int shapes = 0;
        for (TMapObject* object : MapObjectList().Items())
            if (object->Kind == KindCode(TKind::MapShape) && shapes < 2) {
                object->SelectObject(true, false);
                ++shapes;
            }
        MergeSelectedShapes(*Project);
        QImage picture(8, 6, QImage::Format_RGB32);
        picture.fill(qRgb(90, 140, 60));
        const std::string file = testing::TempDir() + "kind-clock-passes.bmp";
        const std::vector<uint8_t> bytes = EncodeBitmapFile(picture);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        new TImportedImage(Project.get(), file, TPoint{300, 420});
        std::remove(file.c_str());
        new TConditionNumberPlot(Project.get(), 560, 460, 460, 380);
        Project->ProcessMessages();
    }
    // A run begun as the program begins it (the run's start reaches every object: files open, sources
    // rewind), whose first step an object at the head of the list ends before anything works.
    void BeginARun()
    {
        auto* stopper = new TStepStopper(Project.get());
        Project->RunOrStep(true);
        Project->DeleteObject(stopper, true);
        Project->ProcessMessages();
    }
    template <class T> static T* FirstOf()
    {
        for (TMapObject* object : MapObjectList().Items())
            if (auto* each = dynamic_cast<T*>(object))
                return each;
        return nullptr;
    }
    // Everything a clock event could do: the object's record as a save writes it, its change marks, the
    // project's changes, an error reported to the run, what the window was told or asked and what was
    // posted to the project.
    struct TTrace
    {
        std::string Record;
        uint8_t LastChange;
        bool ChangedInStep;
        uint64_t Stamp;
        bool StepCancelled;
        std::string LastError;
        int InfoUpdates;
        int StatusUpdates;
        std::size_t LogLines;
        std::size_t LoggedObjects;
        std::string StatusMessage;
        std::map<TRunText, std::string> RunTexts;
        int Progress;
        int Repaints;
        std::size_t Questions;
        bool operator==(const TTrace&) const = default;
    };
    TTrace TraceOf(TMapObject& object)
    {
        return {WriteRecord(Project.get(), object),
                object.LastChange,
                object.ChangedInStep,
                ProjectChangeStamp(),
                Project->Clock->CancelStep || Project->Clock->CancelForError,
                Session().Program.LastErrorText,
                View.InfoUpdates,
                View.StatusUpdates,
                View.Log.size(),
                View.LoggedObjects.size(),
                View.StatusMessage,
                View.RunTexts,
                View.Progress,
                View.MapRepaints,
                Prompts.Messages().size() + Prompts.FileQuestions().size()};
    }
};

// The classes each record makes, by class.
std::map<std::type_index, const TKindRecord*> RecordsByClass()
{
    std::map<std::type_index, const TKindRecord*> byClass;
    for (const TKindRecord* record : TKindRegistry::Instance().ProductionRecords()) {
        if (record->Type != nullptr)
            byClass[std::type_index(*record->Type)] = record;
        for (const std::type_info* type : record->AlsoMadeAs)
            byClass[std::type_index(*type)] = record;
    }
    return byClass;
}

TEST_F(KindClockPassesTest, EveryKindActsInNoClockPassItsRecordLeavesOut)
{
    ASSERT_NO_FATAL_FAILURE(MakeObjectsOfEveryKind());
    BeginARun();
    const auto byClass = RecordsByClass();
    std::map<uint8_t, int> probed;
    const std::vector<TMapObject*> objects = MapObjectList().Items();
    for (TMapObject* object : objects) {
        const auto found = byClass.find(std::type_index(typeid(*object)));
        ASSERT_NE(found, byClass.end()) << ClassNameOf(typeid(*object)) << " is made by no record";
        const TKindRecord& record = *found->second;
        const std::string name = ClassNameOf(typeid(*object));
        const TClockPassSet heard = record.ClockPasses | (record.OwnRunEvent ? ClockPassBit(RunEventSlot) : 0);
        EXPECT_EQ(MapObjectList().PassesOf(object), heard)
            << name << " is listed under other passes or run events than its record's";
        ++probed[KindCode(record.Kind)];
        View.InfoVisible = true;
        View.InfoObject = object;
        Project->ProcessMessages();
        for (uint8_t pass = 0; pass < ClockPassCount; ++pass) {
            // Every object refreshes the panel that shows it in the panel's passes: the clock calls it there.
            if (InClockPassSet(record.ClockPasses, pass) || IsInfoPanelPass(pass))
                continue;
            const TTrace before = TraceOf(*object);
            object->OnClockEvent(1.0f, pass);
            const TTrace after = TraceOf(*object);
            const int posted = Project->ProcessMessages();
            EXPECT_TRUE(before == after && posted == 0)
                << name << " acts in pass " << int(pass) << ", which its record does not name";
        }
    }
    // A kind whose class has no OnClockEvent of its own answers the information panel's passes only.
    for (const TKindRecord* record : TKindRegistry::Instance().ProductionRecords()) {
        if (record->OwnClockEvent || record->ClockPasses != 0) {
            EXPECT_GT(probed[KindCode(record->Kind)], 0) << "no object of " << record->ClassName << " was made";
        }
    }
}

} // namespace
