// The instrument data file: the records it uses and skips, the end of its data, the map it sets up
// around a file (sensors, sonic, pressure sensor, output file, sources and model), the configuration
// messages, a reopened project, and a whole headless run.
#include "CerexFixtures.h"

#include "devices/TDataLogger.h"
#include "dispersion/TBackwardLSModel.h"
#include "dispersion/TCatalogManager.h"
#include "dispersion/TPointSource.h"
#include "mapobjects/RecordRoundTrip.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TMapGrid.h"
#include "platform/TMessageQueue.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TLaser.h"
#include "platforms/TLinePlatform.h"
#include "project/TDataSources.h"
#include "project/TProjectFile.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"
#include "sensors/TCupAnemometer.h"
#include "sensors/TLSConcentrationSensor.h"
#include "sensors/TSonicAnemometer.h"
#include "shapes/TRectangle.h"
#include "shapes/TSourceColor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace vortisan::test {
namespace {

// These helpers look the objects up on the map at the moment of the call, so a check made after
// ApplyFile or a deletion sees what is there now and not what the test put there earlier.
class TCerexDataFileTest : public CerexFixture
{
protected:
    // The sonic needs a platform to stand on, so an instrument tower is made first. That tower
    // counts among the map's towers: a test that calls this has one before the device arranges
    // anything. The cast gives null if the factory makes another type.
    TSonicAnemometer* MakeSonic(TPoint at = TPoint{40, 400})
    {
        auto* tower = new TInstrumentTower(Project.get(), at);
        return dynamic_cast<TSonicAnemometer*>(
            CreateSensorOfKind(SensorKindIndex::SonicAnemometer, tower->GetPlatform(), 0));
    }
    // T has to be the type that belongs to the kind. Objects are picked by Kind alone, and one
    // that is not a T would enter the result as a null pointer and still be counted.
    template <class T> std::vector<T*> All(TKind kind) const
    {
        std::vector<T*> found;
        for (TMapObject* object : MapObjectList().Items())
            if (object->Kind == kind)
                found.push_back(dynamic_cast<T*>(object));
        return found;
    }
    // Gives null both for a column without a channel and for a channel that nothing feeds, so a
    // comparison with an expected channel fails in either case instead of crashing.
    static TDataChannel* SourceOf(TDataLogger* logger, int column)
    {
        TDataChannel* channel = logger->ColumnChannel(column);
        return channel != nullptr ? channel->GetInputSource() : nullptr;
    }
};

// ---- Records ----------------------------------------------------------------------------------------

TEST_F(TCerexDataFileTest, OnlyRecordsWithAZeroFlagAndTheirColumnsComplete)
{
    // Fields count from 0: the flag is field 1 and the first gas is field 16. In t5 the -9999 is
    // field 3 and the 500 is field 16. Only column 16 gets connected below, so t5 is used while
    // t6, with its marker in field 16, is skipped. The last record has no line end and still has
    // to be counted.
    const std::string path = WriteFile(
        "records.dat",
        CerexStandardHeader() + ",L1:Path:CH4\r\n" +             //
            CerexRecord("t1", "0", {"100"}) + "\r\n" +           // used
            CerexRecord("t2", "00", {"200"}) + "\r\n" +          // used: the flag reads as 0
            CerexRecord("t3", "10", {"300"}) + "\r\n" +          // event 2: the flag holds a 0 but is 10
            CerexRecord("t4", "1", {"400"}) + "\r\n" +           // event 2
            "t5,0,3,-9999,0,20,1,1,1,1,1,1,1,1,1,1,500\r\n" +    // used: the marker is in an unconnected column
            CerexRecord("t6", "0", {"-9999"}) + "\r\n" +         // event 3: the marker in a connected column
            CerexRecord("t7", "0", {"-99990"}) + "\r\n" +        // event 3: the field contains the marker
            CerexRecord("t7b", "0", {"-9999.00"}) + "\r\n" +     // event 3: a variant of the marker
            "t8,0,1,2\r\n" +                                     // event 4: too few fields
            CerexRecord("t9", "0", {"900"}) + "\r\n" +           // used
            "7");                                                // a last one-character line: event 4
    auto* device = MakeDevice();
    // The steps follow the order check, define the channels, name the file, connect, open. A
    // result of 1 means that the file was accepted, and the channels defined next have to include
    // the gas column 16 that is connected below.
    ASSERT_EQ(device->CheckFile(path, device, nullptr), 1);
    device->DefineColumnChannels();
    device->SetFileName(path);
    TProbe* receiver = MakeReceiver(1);
    // Columns 0 to 15 are the standard ones, so 16 is the first gas, here CH4. This one cable
    // decides which fields are searched for the marker.
    device->GetDataBus().GetChannel(16)->ConnectTo(receiver->GetDataBus().GetChannel(0));
    auto* recorder = new TEventRecorder(Project.get());

    device->OpenFile();
    ASSERT_TRUE(device->IsFileOpen());
    EXPECT_TRUE(CurrentDataSources().HasMoreSteps());
    std::vector<std::string> received;
    // The file has eleven records and the loop makes at most nine calls, so a call has to run past
    // skipped records to the next used one for the file to be closed at the end. The bound also
    // ends the loop if the file stays open.
    for (int step = 0; step < 9 && device->IsFileOpen(); ++step) {
        // Emptied before each clock event, so that a value sent in an earlier step is not
        // collected a second time.
        receiver->Received.clear();
        device->OnClockEvent(0.0F, 2);
        for (const auto& [label, value] : receiver->Received)
            received.push_back(value);
    }
    EXPECT_EQ(received, (std::vector<std::string>{"100", "200", "500", "900"}));
    std::vector<std::string> skips;
    // Events that begin with 0 are left out; what remains are the skip events, in the order of the
    // records.
    for (const std::string& event : recorder->Events)
        if (event.front() != '0')
            skips.push_back(event);
    // In file order: t3 and t4 give the two 2:0, t6, t7 and t7b the three 3:1, and t8 and the
    // closing "7" the two 4:0. The used records t1, t2, t5 and t9 leave no entry here.
    EXPECT_EQ(skips, (std::vector<std::string>{"2:0", "2:0", "3:1", "3:1", "3:1", "4:0", "4:0"}));
    // Nothing in the test closes the file: the device does so itself on reaching the end, and the
    // class-wide check must agree that no file is open.
    EXPECT_FALSE(device->IsFileOpen());
    EXPECT_FALSE(TCerexDataFile::AnyFileOpen());
    EXPECT_TRUE(LogHas(device->Name + ": reached end of file."));
}

TEST_F(TCerexDataFileTest, AnEmptyMarkerNeverMarksAField)
{
    // The connected gas field holds -9999, which in the test above raised event 3 and kept the
    // record from being used. With the marker changed below, the same text has to reach the
    // receiver unaltered.
    const std::string path = WriteCerexFile("empty.dat", {"L1:Path:CH4"}, {CerexRecord("t1", "0", {"-9999"})});
    auto* device = MakeDevice();
    ASSERT_EQ(device->CheckFile(path, device, nullptr), 1);
    device->DefineColumnChannels();
    device->SetFileName(path);
    device->MissingMarker = "";
    TProbe* receiver = MakeReceiver(1);
    device->GetDataBus().GetChannel(16)->ConnectTo(receiver->GetDataBus().GetChannel(0));
    device->OpenFile();
    device->OnClockEvent(0.0F, 2);
    ASSERT_EQ(receiver->Received.size(), 1u);
    EXPECT_EQ(receiver->Received[0].second, "-9999");
}

TEST_F(TCerexDataFileTest, AFileThatCannotBeOpenedIsReportedAndItsNameCleared)
{
    auto* device = MakeDevice();
    // Naming a file that does not exist is accepted here; the failure comes from OpenFile. That
    // call then empties the path, which is why the device ends with the error for having no file
    // name.
    device->SetFileName(PathOf("gone.dat"));
    device->OpenFile();
    EXPECT_FALSE(device->IsFileOpen());
    ASSERT_FALSE(Prompts.Messages().empty());
    EXPECT_EQ(Prompts.Messages().back().Text, "Could not open the data file specified for " + device->Name + ".");
    EXPECT_TRUE(device->FullPath.empty());
    EXPECT_TRUE(device->ErrorCodes.Has(TFileDataDevice::NoFileNameError));

    // Nobody to read a box during a batch run: the simulation log says it.
    View.BatchModeOn = true;
    // The box from the first half is still in the list, so the batch half compares the count
    // before and after instead of expecting an empty list.
    const std::size_t boxes = Prompts.Messages().size();
    // A second device is needed because the first has lost its path in the failed attempt, and
    // would no longer fail for the same reason.
    auto* unattended = MakeDevice();
    unattended->SetFileName(PathOf("gone.dat"));
    unattended->OpenFile();
    EXPECT_EQ(Prompts.Messages().size(), boxes);
    EXPECT_TRUE(LogHas("Could not open the data file specified for " + unattended->Name + "."));
}

// ---- Setting up the map -----------------------------------------------------------------------------

TEST_F(TCerexDataFileTest, ApplyingAFileSetsUpTheMapAroundTheDevice)
{
    // Stands in for a server by its kind alone. ApplyFile has to take it off the map, so the
    // pointer must not be used after that call.
    auto* server = new TTestObject(Project.get(), TPoint{30, 30}, "Server", -1, true,
                                   KindCode(TKind::RealTimeAutomationServer));
    (void)server;
    TSonicAnemometer* sonic = MakeSonic();
    const std::string path =
        WriteCerexFile("site.dat", {"L1:Path:CH4", "L1:Path:CO2"}, {CerexRecord("t1", "0", {"1900", "400000"})});
    auto* device = MakeDevice();
    // The sonic is already on the map when the file is applied, so the device has to find and link
    // it without being told.
    ASSERT_EQ(device->ApplyFile(path, false, nullptr), 1);

    EXPECT_EQ(CountOfKind(KindCode(TKind::RealTimeAutomationServer)), 0) << "the file drives the steps";
    EXPECT_EQ(All<TInstrumentTower>(TKind::InstrumentTower).size(), 1u) << "no pressure sensor: no tower of its own";
    EXPECT_EQ(device->Sonic, sonic);
    // The sonic takes columns 2..15 in order.
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(sonic->GetDataBus().GetChannel(1 + i)->GetInputSource(), device->GetDataBus().GetChannel(2 + i));

    // The output file beside the device, wired as its table says.
    TDataLogger* output = device->OutputFile;
    // Checked with ASSERT because the lines below read through the pointer; a null would end the
    // whole test program.
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->Name, "Cerex Output File");
    // The output path is the input path with its extension replaced: site.dat gives site.out in
    // the same folder.
    EXPECT_EQ(output->FullPath, PathOf("site.out"));
    EXPECT_EQ(output->ColumnDelimiter, ',');
    EXPECT_GT(output->Position.x, device->Position.x);
    // Thirteen fixed columns, 0 to 12, come first, then one for each gas column of the file: CH4
    // in 13 and CO2 in 14.
    ASSERT_EQ(output->ChannelCount, 13 + 2);
    EXPECT_EQ(SourceOf(output, 0), device->GetDataBus().GetChannel(0));
    EXPECT_EQ(SourceOf(output, 1), device->GetDataBus().GetChannel(1));
    EXPECT_EQ(SourceOf(output, 2), sonic->GetDataBus().GetChannel(0)) << "the sonic's height";
    // Output columns do not run in step with the sonic's channels: from column 3 to column 12 is
    // nine columns, but from channel 15 to channel 27 is twelve channels. A change to the wiring
    // must therefore follow the table and not an offset.
    EXPECT_EQ(SourceOf(output, 3), sonic->GetDataBus().GetChannel(15)) << "wind speed";
    EXPECT_EQ(SourceOf(output, 12), sonic->GetDataBus().GetChannel(27)) << "zenith angle";
    // Both gas columns carry the same instrument, L1:Path, so they share one sensor and not two.
    ASSERT_EQ(device->AssignedSensors.size(), 1u);
    TLSConcentrationSensor* line = device->AssignedSensors[0];
    // A sensor has four channels per tracer, and the concentration wired here is at 4 * k + 1. CH4
    // is tracer 1, giving channel 5, and CO2 is tracer 4, giving channel 17.
    EXPECT_EQ(SourceOf(output, 13), line->GetDataBus().GetChannel(4 * 1 + 1)) << "CH4";
    EXPECT_EQ(SourceOf(output, 14), line->GetDataBus().GetChannel(4 * 4 + 1)) << "CO2";
    EXPECT_EQ(device->GetDataBus().GetChannel(16)->Label, "Path: CH4 Concentration (ppbv)");
    EXPECT_TRUE(device->ErrorCodes.Empty()) << (Errors(*device).empty() ? "" : Errors(*device)[0]);
    EXPECT_TRUE(TCerexDataFile::CerexFilesActive());
    EXPECT_FALSE(View.IsMenuItemEnabled("InputFileSB")) << "while the device arranges the map";
}

TEST_F(TCerexDataFileTest, APressureSensorStandsOnANewTowerOnlyWhenAskedAndNoTowerExists)
{
    // No sonic is made in this test, so the map starts without a tower. ApplyFile still returns 1,
    // because its result speaks for the file and not for a complete set of instruments.
    const std::string path = WriteCerexFile("site.dat", {"L1:Path:CH4"}, {CerexRecord("t1", "0", {"1900"})});
    auto* device = MakeDevice();
    // Written to the field before the file is applied, so that ApplyFile is what creates the
    // sensor. The setter used further down acts on the map at once.
    device->UsePressureSensor = true;
    ASSERT_EQ(device->ApplyFile(path, false, nullptr), 1);
    const auto towers = All<TInstrumentTower>(TKind::InstrumentTower);
    ASSERT_EQ(towers.size(), 1u);
    EXPECT_EQ(towers[0]->GetPosition(), (TPoint{100, 100}));
    ASSERT_NE(device->PressureSensor, nullptr);
    EXPECT_EQ(device->PressureSensor->Name, "Pressure Sensor");
    EXPECT_EQ(device->PressureSensorId, device->PressureSensor->ObjectId);

    // Switched off: the linked sensor goes.
    device->SetUsePressureSensor(false);
    // Switching off has to remove the sensor from the map and also reset the stored id to -1, or
    // the device would keep the id of an object that no longer exists.
    EXPECT_EQ(CountOfKind(KindCode(TKind::PressureSensor)), 0);
    EXPECT_EQ(device->PressureSensorId, -1);
}

TEST_F(TCerexDataFileTest, AUsersLoggerIsLeftAsItWas)
{
    TSonicAnemometer* sonic = MakeSonic();
    auto* mine = new TDataLogger(Project.get(), TPoint{50, 50});
    mine->SetName("My Logger");
    mine->SetFileName(PathOf("mine.txt"));
    // The logger records the sonic's channel 15, the same wind speed that the device wires into
    // its own output file. Feeding from a shared channel must not make the device take this logger
    // for its own.
    mine->InsertColumn(0)->ConnectFrom(sonic->GetDataBus().GetChannel(15));
    const std::string path = WriteCerexFile("site.dat", {"L1:Path:CH4"}, {CerexRecord("t1", "0", {"1900"})});
    auto* device = MakeDevice();
    ASSERT_EQ(device->ApplyFile(path, false, nullptr), 1);
    EXPECT_EQ(mine->Name, "My Logger");
    EXPECT_EQ(mine->FullPath, PathOf("mine.txt"));
    EXPECT_EQ(mine->ChannelCount, 1);
    EXPECT_EQ(SourceOf(mine, 0), sonic->GetDataBus().GetChannel(15));
    ASSERT_NE(device->OutputFile, nullptr);
    // The device has to make a logger of its own even though one is already on the map; taking
    // over the user's would redirect its file and columns.
    EXPECT_NE(device->OutputFile, mine);
    EXPECT_EQ(device->OutputFile->Name, "Cerex Output File");
}

TEST(TCerexOutputPathTest, OnlyTheNamesExtensionBecomesOut)
{
    // Only a dot in the last part of the path starts an extension, so /d.1/data keeps its folder,
    // and only the last extension goes, so data.v2.txt becomes data.v2.out. An input that already
    // ends in .out gets _out added, since otherwise the output would have the input's own path and
    // overwrite it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/d/data.txt", "/d/data.out"},
        {"/d/data", "/d/data.out"},
        {"/d.1/data", "/d.1/data.out"},
        {"/d/data.v2.txt", "/d/data.v2.out"},
        {"/d/x.out", "/d/x_out.out"},
        {"", ""},
    };
    for (const auto& [input, output] : cases)
        EXPECT_EQ(TCerexDataFile::OutputPathFor(input), output) << input;
}

TEST_F(TCerexDataFileTest, CreatedSensorsStandAtTheFirstFreePlaces)
{
    MakeSonic();
    // P names a point instrument and L a line one. Two of the three columns are points and the
    // last is a line, so one laser is expected below.
    const std::string path = WriteCerexFile("site.dat", {"P1:Hound A:CO2", "P2:Hound B:CH4", "L3:Path:CH4"},
                                            {CerexRecord("t1", "0", {"400000", "1900", "1950"})});
    auto* device = MakeDevice();
    ASSERT_EQ(device->ApplyFile(path, false, nullptr), 1);
    const auto& files = CerexFileSensors();
    ASSERT_EQ(files.size(), 3u);
    std::vector<TPoint> places;
    for (const TCerexSensorFileData* file : files) {
        ASSERT_NE(file->AssignedSensor, nullptr) << file->Name;
        EXPECT_EQ(file->AssignedSensor->GetDisplayName(), file->Name);
        // The position is read from the carrier, the object the sensor stands on, which is what
        // the device places on the map.
        places.push_back(file->AssignedSensor->GetCarrier()->GetPosition());
    }
    // The places come in the order of the file's columns: the two point sensors side by side at y
    // 100, 60 apart, then the start of the laser's line at y 260.
    EXPECT_EQ(places, (std::vector<TPoint>{{200, 100}, {260, 100}, {260, 260}}));
    const auto lasers = All<TLaser>(TKind::Laser);
    ASSERT_EQ(lasers.size(), 1u);
    // The laser starts at (260, 260), so its line is level and 260 long.
    EXPECT_EQ(lasers[0]->EndPoint, (TPoint{520, 260}));
    EXPECT_EQ(lasers[0]->GetPlatform()->IsPath, 0) << "a line sensor of the file gives ppbv, not ppbv*m";
    EXPECT_EQ(files[0]->AssignedSensor->GetHeight(), 1.5);
    // Tracer 4 is CO2, the gas of the first column, P1:Hound A:CO2.
    EXPECT_EQ(files[0]->AssignedSensor->GetConcentrationUnits(4), 9) << "ppbv";
    EXPECT_EQ(device->RequiredSensorCount, 3);

    // A reopened project reads its file again and finds the sensors by the cables.
    const std::string project = PathOf("site.vsx");
    ASSERT_TRUE(SaveProjectFile(*Project, project));
    // The old project is destroyed before the new one is opened, so device, lasers and the sensors
    // found so far belong to the past from here on. Everything checked below is looked up afresh.
    // The data file stays in the folder, where the reopened device reads it again.
    Project.reset();
    Project = OpenProjectFile(project);
    // A null result and a false LoadOK are separate failures, and the pointer has to be tested
    // first.
    ASSERT_NE(Project, nullptr);
    ASSERT_TRUE(Project->LoadOK);
    auto* reopened = dynamic_cast<TCerexDataFile*>(FindMapObjectOfKind(TKind::CerexDataFile));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->CheckResult, 1);
    ASSERT_EQ(CerexFileSensors().size(), 3u);
    // The list is asked for again, so the check covers the sensors found on loading and not those
    // assigned before the project was closed.
    for (const TCerexSensorFileData* file : CerexFileSensors()) {
        ASSERT_NE(file->AssignedSensor, nullptr) << file->Name;
        EXPECT_EQ(file->AssignedSensor->GetDisplayName(), file->Name);
    }
    EXPECT_EQ(reopened->AssignedSensors.size(), 3u);
    EXPECT_NE(reopened->Sonic, nullptr);
    EXPECT_TRUE(reopened->ErrorCodes.Empty()) << (Errors(*reopened).empty() ? "" : Errors(*reopened)[0]);
}

TEST_F(TCerexDataFileTest, TheDeviceSurvivesSaveAndReload)
{
    auto* device = MakeDevice();
    // The values go straight into the fields, so the setters do not run and no sensor or model is
    // created or changed; the record alone is tested.
    device->UsePressureSensor = true;
    device->SpeciesFlags[4] = 1;
    device->MissingMarker = "NaN";
    device->CatalogMode = 2;
    device->TrackingDistance = 750.0;
    device->RequiredSensorCount = 3;
    device->CreateOutputFile = false;
    bool loadOK = false;
    auto* copy = RoundTrip<TCerexDataFile>(Project.get(), *device, loadOK);
    // The copied fields say something only if the record was read to its end without error, so
    // this comes before the comparisons.
    ASSERT_TRUE(loadOK);
    EXPECT_TRUE(copy->UsePressureSensor);
    EXPECT_EQ(copy->SpeciesFlags, device->SpeciesFlags);
    EXPECT_EQ(copy->MissingMarker, "NaN");
    EXPECT_EQ(copy->CatalogMode, 2);
    EXPECT_EQ(copy->TrackingDistance, 750.0);
    EXPECT_EQ(copy->RequiredSensorCount, 3);
    EXPECT_FALSE(copy->CreateOutputFile);
}

// ---- Following the map ------------------------------------------------------------------------------

TEST_F(TCerexDataFileTest, MissingSensorsAreCountedInWords)
{
    auto* device = MakeDevice();
    auto* tower = new TInstrumentTower(Project.get(), TPoint{80, 80});
    // The sensor only has to be a concentration sensor that can be put in the device's list; the
    // cast and the check after it confirm that the factory made one.
    auto* sensor = dynamic_cast<TLSConcentrationSensor*>(CreateSensorOfKind(2, tower->GetPlatform(), 0));
    ASSERT_NE(sensor, nullptr);
    // The number told is the required count less the one sensor assigned: 2 - 1 gives "one" with a
    // singular verb, 5 - 1 gives "four" in words, and 13 - 1 gives 12 in digits.
    const std::vector<std::pair<int, std::string>> cases = {
        {2, ": one required concentration sensor has not been assigned."},
        {5, ": four required concentration sensors have not been assigned."},
        {13, ": 12 required concentration sensors have not been assigned."},
    };
    for (const auto& [required, text] : cases) {
        device->AssignedSensors = {sensor};
        device->RequiredSensorCount = required;
        // The list and the count are set directly on the device, so the messages have to be worked
        // out by an explicit call.
        device->UpdateConfigurationErrors();
        EXPECT_TRUE(ErrorsHave(*device, text)) << required;
    }
    // The required count is still 13 here, yet with nothing assigned the general message is
    // expected in place of a number.
    device->AssignedSensors.clear();
    device->UpdateConfigurationErrors();
    EXPECT_TRUE(ErrorsHave(*device, ": no concentrations sensors have been assigned."));
}

TEST_F(TCerexDataFileTest, WindSensorsOfTheMapShowInTheMessages)
{
    TSonicAnemometer* sonic = MakeSonic();
    const std::string path = WriteCerexFile("site.dat", {"L1:Path:CH4"}, {CerexRecord("t1", "0", {"1900"})});
    auto* device = MakeDevice();
    ASSERT_EQ(device->ApplyFile(path, false, nullptr), 1);
    // Starting without errors shows that the conflict message below is caused by the cup
    // anemometer.
    ASSERT_TRUE(device->ErrorCodes.Empty());

    // A measuring cup anemometer competes with the sonic; one that the models fill does not.
    auto* tower = new TInstrumentTower(Project.get(), TPoint{500, 400});
    auto* cup = CreateSensorOfKind(SensorKindIndex::CupAnemometer, tower->GetPlatform(), 1);
    ASSERT_NE(cup, nullptr);
    EXPECT_FALSE(ErrorsHave(*device, ": conflicting wind sensors are present on the map."));
    // No update is called on the device: a mode change elsewhere on the map has to reach it and
    // refresh its messages.
    cup->SetGivenMode(0);
    EXPECT_TRUE(ErrorsHave(*device, ": conflicting wind sensors are present on the map."));
    cup->SetEnabled(false);
    // The whole error code must be gone, not just the one message, so nothing else may be wrong
    // with the configuration at this point.
    EXPECT_FALSE(device->ErrorCodes.Has(TCerexDataFile::ConfigurationIncompleteError));

    // Switching the sonic to find mode, or removing it, drops the link.
    sonic->SetGivenMode(1);
    // In find mode the sonic no longer supplies wind from the file, so the device has to let go of
    // it although the object is still on the map.
    EXPECT_EQ(device->Sonic, nullptr);
    EXPECT_TRUE(ErrorsHave(*device, ": no sonic anemometer has been assigned."));
    // The summary line is compared whole, including its five leading spaces, so a change of
    // indentation fails this check too.
    TStringList summary;
    device->WriteSummary(summary);
    bool unassigned = false;
    for (const TTextLine& line : summary)
        unassigned = unassigned || line.Text == "     Sonic anemometer is not yet assigned";
    EXPECT_TRUE(unassigned);
    // With the sonic gone the device no longer counts as active, whereas it did in the test that
    // applied a file with a sonic present.
    EXPECT_FALSE(TCerexDataFile::CerexFilesActive());

    sonic->SetGivenMode(0);
    device->SetSonicAnemometer(sonic);
    EXPECT_FALSE(ErrorsHave(*device, ": no sonic anemometer has been assigned."));
    // The device holds a plain pointer to the sonic, which would dangle after the deletion if the
    // device did not clear it.
    Project->DeleteObject(sonic, true);
    EXPECT_EQ(device->Sonic, nullptr);
    EXPECT_TRUE(ErrorsHave(*device, ": no sonic anemometer has been assigned."));
}

TEST_F(TCerexDataFileTest, TheCatalogModeFollowsTheModelAndIsPushedToIt)
{
    auto* model = new TBackwardLSModel(Project.get());
    auto* device = MakeDevice();
    // Change codes left from creating the device are dropped first, so that the check on
    // CatalogModeChanged sees only what follows.
    device->ClearChangeSet();
    // Two switches of the model map to three modes: catalogs off is NoCatalogMode, on with
    // standard ones is StandardCatalogMode, and on without them is SpecifiedCatalogMode.
    model->SetUseCatalogs(false);
    EXPECT_EQ(device->CatalogMode, TCerexDataFile::NoCatalogMode);
    model->SetUseCatalogs(true);
    model->SetStandardCatalogs(true);
    EXPECT_EQ(device->CatalogMode, TCerexDataFile::StandardCatalogMode);
    EXPECT_FALSE(device->ChangeCodes.Has(TCerexDataFile::CatalogModeChanged)) << "following is no change of its own";

    // Now the other direction: the device's setter has to move both switches of the model, and
    // this time the change is recorded as the device's own.
    device->SetCatalogMode(TCerexDataFile::SpecifiedCatalogMode);
    EXPECT_TRUE(model->GetUseCatalogs());
    EXPECT_FALSE(model->GetStandardCatalogs());
    device->SetCatalogMode(TCerexDataFile::NoCatalogMode);
    EXPECT_FALSE(model->GetUseCatalogs());
    EXPECT_TRUE(device->ChangeCodes.Has(TCerexDataFile::CatalogModeChanged));
}

TEST_F(TCerexDataFileTest, NewSourcesEmitTheFilesGases)
{
    const std::string path =
        WriteCerexFile("site.dat", {"L1:Path:CH4", "L1:Path:CO2"}, {CerexRecord("t1", "0", {"1", "2"})});
    auto* device = MakeDevice();
    ASSERT_EQ(device->ApplyFile(path, false, nullptr), 1);
    // The source is made after the file is applied and is given no tracers by the test, so what it
    // emits can only come from the file's gases.
    auto* source = new TPointSource(Project.get(), TPoint{300, 200}, 0);
    // Every tracer is tried, so an extra gas fails as well as an absent one; 1 is CH4 and 4 is
    // CO2.
    for (int k = 0; k < TracerCount; ++k)
        EXPECT_EQ(source->EmitsTracer(k), k == 1 || k == 4) << k;
}

// ---- A whole run ------------------------------------------------------------------------------------

TEST_F(TCerexDataFileTest, AHeadlessRunWritesOneOutputLinePerUsedRecord)
{
    // Without a sonic the device would report an incomplete configuration and the check on its
    // errors before the run would stop the test.
    MakeSonic();
    const std::string path = WriteCerexFile("run.dat", {"L1:Path:CH4", "P2:Hound:CO2"},
                                            {CerexRecord("t1", "0", {"1900", "410000"}),
                                             CerexRecord("t2", "1", {"1910", "411000"}),
                                             CerexRecord("t3", "0", {"1920", "412000"}),
                                             CerexRecord("t4", "0", {"1930", "413000"})});
    auto* device = MakeDevice();
    ASSERT_EQ(device->ApplyFile(path, false, nullptr), 1);
    ASSERT_TRUE(device->ErrorCodes.Empty()) << (Errors(*device).empty() ? "" : Errors(*device)[0]);
    Run();
    // Four records less t2, whose flag is 1: a skipped record takes no step of its own.
    EXPECT_EQ(Steps(), 3);
    EXPECT_TRUE(LogHas(device->Name + ": reached end of file."));
    const std::string output = ReadFile(PathOf("run.out"));
    std::istringstream lines(output);
    std::vector<std::string> stamps;
    // Only lines starting with t are taken, which leaves out heading lines that start otherwise.
    // The first output column repeats the input's first column, so the text before the comma names
    // the record the line came from.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("t", 0) == 0)
            stamps.push_back(line.substr(0, line.find(',')));
    EXPECT_EQ(stamps, (std::vector<std::string>{"t1", "t3", "t4"})) << output;
}

// The same run with a backward model over an area source: the model places its touchdowns at every
// used record (catalogs made on the spot from a few particles) and the output file still gets one line
// per used record.
TEST_F(TCerexDataFileTest, AHeadlessRunWithABackwardModelWritesOneOutputLinePerUsedRecord)
{
    // A grid spacing of 20 pixels set to 20 m makes a pixel 1 m, so the source drawn below
    // measures 20 m by 40 m.
    Project->MapGrid->SetDistanceUnit(1); // m
    Project->MapGrid->SetGridSpacingPixels(20);
    Project->MapGrid->SetGridSpacing(20.0); // 1 m per pixel
    const std::string local = PathOf("catalogs") + "/";
    std::filesystem::create_directories(local);
    // The manager has to exist before the run, since the catalogs are made during it, and to
    // outlive it, since its count is read afterwards.
    TCatalogManager manager(local, std::string(), true);
    // The colour and the colour class are set before the rectangle is drawn; they are what makes
    // the shape an area source, and with it brings the model fetched below.
    Project->SetDrawingColor(TProjectStream::ColorFromFile(0x008080));
    Project->ColorMode = ColorClass::Source;
    new TRectangle(Project.get(), nullptr, 190, 320, 20, 40); // upwind of the sensors
    // The area source brings the backward model with it.
    auto* model = dynamic_cast<TBackwardLSModel*>(FindMapObjectOfKind(TKind::BackwardLSModel));
    ASSERT_NE(model, nullptr);
    model->SetParticleNumber(20);
    model->Threads = 1;
    // The records hold covariances (their <u*u> is below <u>^2).
    MakeSonic()->Calculator.SetInputRawProducts(false);
    const std::string path = WriteCerexFile("run.dat", {"L1:Path:CH4", "P2:Hound:CO2"},
                                            {CerexRecord("t1", "0", {"1900", "410000"}),
                                             CerexRecord("t2", "10", {"1910", "411000"}),
                                             CerexRecord("t3", "0", {"1920", "412000"})});
    auto* device = MakeDevice();
    ASSERT_EQ(device->ApplyFile(path, false, nullptr), 1);
    ASSERT_TRUE(device->ErrorCodes.Empty()) << (Errors(*device).empty() ? "" : Errors(*device)[0]);
    ASSERT_EQ(device->AssignedSensors.size(), 2u) << "a line and a point instrument";
    Run();
    // Three records less t2, whose flag is 10. The model's work must not add or drop a step.
    EXPECT_EQ(Steps(), 2);
    EXPECT_TRUE(LogHas(device->Name + ": reached end of file."));
    EXPECT_TRUE(model->IsValid()) << (Errors(*model).empty() ? "" : Errors(*model)[0]);
    EXPECT_GE(manager.GeneratedCount(), 1u) << "no catalog was stored beforehand";
    // Both the line and the point sensor have to be marked as calculated, so a model that served
    // only one of them would fail here.
    for (TLSConcentrationSensor* sensor : device->AssignedSensors)
        EXPECT_TRUE(sensor->GetRecord(0)->Calculated) << sensor->Name;
    const std::string output = ReadFile(PathOf("run.out"));
    std::istringstream lines(output);
    std::vector<std::string> stamps;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("t", 0) == 0)
            stamps.push_back(line.substr(0, line.find(',')));
    EXPECT_EQ(stamps, (std::vector<std::string>{"t1", "t3"})) << output;
}

} // namespace
} // namespace vortisan::test
