/*
 * Walks a numbered row of pages that brings the map's sensors into line with an instrument file:
 * assigning, creating and deleting sensors, choosing a sonic, giving weights to gases. Start()
 * scans the map and enters the row; from then on ApplyAndNext() carries out the current page, asks
 * NextPage() for the following one and lets FillPage() build its list. Items and Selected link the
 * two halves: FillPage() writes them, the caller may alter them, Apply() reads them. NextPage()
 * judges the map as it stands, so a page has to be applied before its successor is chosen.
 */
#include "dialogs/TCerexMapAnalysis.h"

#include "atmosphere/TConcentrationField.h"
#include "devices/TCerexDataFile.h"
#include "devices/TCerexSensorFileData.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/TObjectList.h"
#include "platform/TMessageQueue.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TSensorPlatform.h"
#include "project/TProject.h"
#include "project/TTracerSpecies.h"
#include "sensors/SensorFactory.h"
#include "sensors/TBGConcentrationSensor.h"
#include "sensors/TLSConcentrationSensor.h"
#include "sensors/TSonicAnemometer.h"

#include <cmath>

namespace {

constexpr TPoint NewTowerPosition{100, 100};

TConcentrationField* ConcentrationField()
{
    return dynamic_cast<TConcentrationField*>(FindMapObjectOfKind(TKind::ConcentrationField));
}

std::vector<TMapObject*> Measured(TKind kind)
{
    return MeasuredObjectsOfKind(KindCode(kind));
}

std::vector<TMapObject*> MeasuredWindSensors()
{
    // Every sensor of the wind but the sonics, which have pages of their own.
    std::vector<TMapObject*> found;
    for (const TKindRecord* record : TKindRegistry::Instance().Records()) {
        const uint8_t kind = KindCode(record->Kind);
        if (!SensorKindMeasures(kind, TMeasured::WindSpeed) && !SensorKindMeasures(kind, TMeasured::WindDirection) &&
            !SensorKindMeasures(kind, TMeasured::WindStatistics))
            continue;
        // Sonics are told apart by class, not by kind. Without this test a sonic would turn up on
        // page 9 checked for deletion, right after pages 6 to 8 had settled on it.
        for (TMapObject* object : MeasuredObjectsOfKind(kind))
            if (dynamic_cast<TSonicReadout*>(object) == nullptr)
                found.push_back(object);
    }
    return found;
}

std::string TypeText(uint8_t type)
{
    return type == TCerexSensorFileData::LineType ? TCerexSensorFileData::LineTypeText
                                                  : TCerexSensorFileData::PointTypeText;
}

// Looks at the first file sensor alone, the same one that page 0 changes. A file without sensors
// counts as specified, so page 0 is passed over.
bool TypeUnspecified()
{
    const auto& files = CerexFileSensors();
    return !files.empty() && files.front()->SensorType == TCerexSensorFileData::UnspecifiedType;
}

// Sets just the text and the object number. The other fields keep their defaults, so an entry
// starts checked and, on a deletion page, goes unless the person unchecks it.
void AddObjects(std::vector<TCerexWizardItem>& items, const std::vector<TMapObject*>& objects)
{
    for (TMapObject* object : objects)
        items.push_back({object->GetDisplayName(), object->ObjectId});
}

} // namespace

// Objects whose deletion is pending are skipped, so one on its way out is neither listed again nor
// counted by PageNeeded().
std::vector<TMapObject*> MeasuredObjectsOfKind(uint8_t kind)
{
    std::vector<TMapObject*> found;
    for (TMapObject* object : MapObjectList().Items())
        if (object->Kind == kind && object->Enabled && object->GivenMode == 0 && !object->IsDeletionPending())
            found.push_back(object);
    return found;
}

// The weight is compared without its sign and only for gases something uses: with a limit of 0.9,
// a used gas of weight 0 or -0.5 is listed, one of 17 is not.
std::vector<int> SpeciesWithoutWeight()
{
    std::vector<int> species;
    for (int k = 0; k < TracerCount; ++k)
        if (std::fabs(MolecularWeights()[static_cast<std::size_t>(k)]) < TConcentrationField::SmallestMolecularWeight &&
            CountSpeciesUsers(k) > 0)
            species.push_back(k);
    return species;
}

TCerexMapAnalysis::TCerexMapAnalysis(TCerexDataFile& device) : Device(device)
{
}

// With an unspecified type the walk starts at page -1, whose applying only sets TypePageApplied,
// and halts on page 0 for the person. With a known type it starts at page 0 with that flag still
// false, so applying it changes nothing and the walk goes straight on.
void TCerexMapAnalysis::Start()
{
    TypePageApplied = false;
    if (TypeUnspecified()) {
        CurrentPage = TypeNotApplied;
        UnknownName = UniqueObjectName("Sentry");
    } else {
        CurrentPage = SensorTypePage;
    }
    ScanPosition = 0;
    UnassignedAtStart = CountUnassignedSensors();
    ChosenType = LineType;
    ScanAllMapSensors();
    ApplyAndNext();
}

// The pages refused here need an answer from a person: the type, a choice among candidates, a
// weight, or reading the results. The sonics page joins them from two entries on; a lone sonic is
// already selected by FillPage().
bool TCerexMapAnalysis::AppliesAtOnce(int page, std::size_t items)
{
    switch (page) {
    case MatchingPage:
    case RequiredPage:
    case ConflictingPage:
    case UnusedPage:
    case CreateSonicPage:
    case ConflictingSonicsPage:
    case WindSensorsPage:
    case PressureSensorsPage:
    case TemperatureSensorsPage: return true;
    case SonicsPage: return items < 2;
    default: return false;
    }
}

// Example in mode 0: the file's one sensor has a match, the map holds one measured sonic the
// device has not taken, and nothing else is in the way. Page 1 is shown and applied, then page 6
// with its single entry; the loop stops on page 13, which AppliesAtOnce() refuses.
void TCerexMapAnalysis::ApplyAndNext()
{
    Apply();
    if (Finished)
        return;
    Show(NextPage());
    // "As required": the pages that need nobody go by one after the other.
    while (Device.UpdateMode == 0 && !Finished && AppliesAtOnce(CurrentPage, Items.size())) {
        // Applied with the marks FillPage() gave, which means checked: matches are accepted,
        // listed sensors deleted and required ones created without asking.
        Apply();
        Show(NextPage());
    }
}

bool TCerexMapAnalysis::PageNeeded(int page) const
{
    switch (page) {
    case ConflictingPage: return CountConflictingSensors() > 0;
    case UnusedPage: return CountUnusedMapSensors() > 0;
    // While the device has no sonic, either page 6 or page 7 is needed, depending on whether the
    // map offers a measured one. If the person selects none on page 6, pages 7 and 8 both stay
    // away, because a measured sonic exists but the device has none.
    case SonicsPage: return Device.Sonic == nullptr && !Measured(TKind::SonicAnemometer).empty();
    case CreateSonicPage: return Device.Sonic == nullptr && Measured(TKind::SonicAnemometer).empty();
    case ConflictingSonicsPage: return Device.Sonic != nullptr && Measured(TKind::SonicAnemometer).size() >= 2;
    case WindSensorsPage: return !MeasuredWindSensors().empty();
    // The field's error flag decides here, while the list comes from SpeciesWithoutWeight().
    // Without a concentration field the page is skipped, yet the results still name a used gas
    // that lacks a weight.
    case MolecularWeightsPage: {
        const TConcentrationField* field = ConcentrationField();
        return field != nullptr && field->ErrorCodes.Has(TConcentrationField::ZeroMolecularWeightError);
    }
    case PressureSensorsPage: return !Device.UsePressureSensor && !Measured(TKind::PressureSensor).empty();
    case TemperatureSensorsPage: return !Measured(TKind::Thermometer).empty();
    case ResultsPage: return true;
    default: return false;
    }
}

int TCerexMapAnalysis::NextPage() const
{
    const auto firstFrom = [this](int page) {
        while (page < ResultsPage && !PageNeeded(page))
            ++page;
        return page;
    };
    switch (CurrentPage) {
    case TypeNotApplied: return SensorTypePage;
    case SensorTypePage:
        if (CountUnassignedSensors() > 0)
            return CountMatchedSensors() > 0 ? MatchingPage : CountCandidateSensors() > 0 ? AvailablePage : RequiredPage;
        return firstFrom(ConflictingPage);
    case MatchingPage:
        if (CountUnassignedSensors() > 0)
            return CountCandidateSensors() > 0 ? AvailablePage : RequiredPage;
        return firstFrom(ConflictingPage);
    case AvailablePage:
        if (ScanPosition < UnassignedAtStart && CountCandidateSensors() > 0)
            return AvailablePage;
        if (CountSensorsToCreate() > 0)
            return RequiredPage;
        return firstFrom(ConflictingPage);
    case ResultsPage: return ResultsPage;
    // From page 3 on the number only grows, so a page once left does not come back and the
    // automatic run ends.
    default: return firstFrom(CurrentPage + 1);
    }
}

void TCerexMapAnalysis::Apply()
{
    // Entries carry object numbers, so one whose object went with an earlier entry's carrier is
    // dropped by the test in DeleteSensor().
    const auto checked = [this](auto action) {
        for (const TCerexWizardItem& item : Items)
            if (item.Checked)
                action(item);
    };
    switch (CurrentPage) {
    case TypeNotApplied: TypePageApplied = true; break;
    case SensorTypePage:
        // The flag is false when the file gave the type itself; the test then keeps the defaults
        // from overwriting that type and name. A name of blanks is not taken over.
        if (TypePageApplied && !CerexFileSensors().empty()) {
            TCerexSensorFileData* first = CerexFileSensors().front();
            first->SetSensorType(ChosenType);
            if (UnknownName.find_first_not_of(" \t\r\n") != std::string::npos)
                first->Name = UnknownName;
        }
        break;
    // An unchecked match is assigned null, not just skipped, so it ends up without a map sensor
    // whatever it had before. The assignments change the number left over, hence the recount.
    case MatchingPage:
        for (const TCerexWizardItem& item : Items)
            if (item.File != nullptr)
                item.File->AssignMapSensor(item.Checked ? item.File->MatchedSensor : nullptr);
        UnassignedAtStart = CountUnassignedSensors();
        break;
    case AvailablePage:
        if (OfferedFile != nullptr && Selected >= 0 && Selected < static_cast<int>(Items.size()))
            if (auto* sensor = dynamic_cast<TLSConcentrationSensor*>(FindMapObjectById(Items[Selected].ObjectId)))
                OfferedFile->AssignMapSensor(sensor);
        Items.clear();
        break;
    case RequiredPage:
        checked([](const TCerexWizardItem& item) {
            if (item.File != nullptr)
                item.File->CreateMapSensor();
        });
        break;
    case ConflictingPage:
    case UnusedPage: checked([this](const TCerexWizardItem& item) { DeleteSensor(item.ObjectId, true); }); break;
    case SonicsPage:
        if (Selected >= 0 && Selected < static_cast<int>(Items.size()))
            if (auto* sonic = dynamic_cast<TSonicAnemometer*>(FindMapObjectById(Items[Selected].ObjectId)))
                Device.SetSonicAnemometer(sonic);
        break;
    case CreateSonicPage:
        if (CreateSonic)
            CreateSonicAnemometer();
        break;
    case ConflictingSonicsPage:
    case WindSensorsPage:
    case PressureSensorsPage:
    case TemperatureSensorsPage:
        checked([this](const TCerexWizardItem& item) { DeleteSensor(item.ObjectId, false); });
        break;
    case ResultsPage: Finished = true; break;
    default: break;
    }
}

// Chooses between the sensor and whatever carries its platform. If the platform counts 1 sensor
// the carrier goes, so no empty one is left; if it counts 2, only the sensor goes, unless the
// concentration rule is on and the platform is of kind 1. A sensor without platform or carrier
// goes alone.
void TCerexMapAnalysis::DeleteSensor(int32_t id, bool concentrationRule)
{
    TMapObject* object = FindMapObjectById(id);
    auto* sensor = dynamic_cast<TSensor*>(object);
    if (sensor == nullptr || Device.GetProject() == nullptr)
        return;
    TMapObject* victim = sensor;
    TSensorPlatformInterface* platform = sensor->GetPlatform();
    if (platform != nullptr && platform->GetCarrier() != nullptr) {
        const auto* counted = dynamic_cast<const TSensorPlatform*>(platform->AsMapObject());
        const bool only = counted != nullptr && counted->GetSensorCount() == 1;
        if (only || (concentrationRule && platform->GetPlatformKind() == 1))
            victim = platform->GetCarrier();
    }
    // Forced: the file's data must not meet a sensor the person wants gone.
    Device.GetProject()->SendMessage(WM_USER_DELETE_OBJECT, 0, 1, victim);
}

// Uses a tower already on the map before placing a new one. If the factory returns null the device
// is left as it was, and the results page reports the sonic as not yet specified.
void TCerexMapAnalysis::CreateSonicAnemometer()
{
    TProject* project = Device.GetProject();
    if (project == nullptr)
        return;
    auto* tower = dynamic_cast<TInstrumentTower*>(FindMapObjectOfKind(TKind::InstrumentTower));
    if (tower == nullptr)
        tower = new TInstrumentTower(project, NewTowerPosition);
    auto* sonic = dynamic_cast<TSonicAnemometer*>(
        CreateSensorForTool(ToolCode(TMapTool::SonicAnemometer), tower->GetPlatform(), 0));
    if (sonic == nullptr)
        return;
    Device.SetSonicAnemometer(sonic);
    sonic->SetName(CreatedSonicName);
}

// Acts on the click, before Next. Apply() sets the type once more together with the name, which
// the person may have edited in between.
void TCerexMapAnalysis::ChooseSensorType(int item)
{
    ChosenType = item == 0 ? LineType : PointType;
    UnknownName = UniqueObjectName(item == 0 ? "Sentry" : "Hound");
    if (!CerexFileSensors().empty())
        CerexFileSensors().front()->SetSensorType(ChosenType);
}

double TCerexMapAnalysis::MolecularWeightOf(int item) const
{
    if (item < 0 || item >= static_cast<int>(Items.size()) || Items[item].Species < 0)
        return 0.0;
    return MolecularWeights()[static_cast<std::size_t>(Items[item].Species)];
}

void TCerexMapAnalysis::SetMolecularWeight(int item, double weight)
{
    if (item < 0 || item >= static_cast<int>(Items.size()) || Items[item].Species < 0)
        return;
    if (TConcentrationField* field = ConcentrationField())
        field->SetMolecularWeight(Items[item].Species, weight);
}

void TCerexMapAnalysis::Show(int page)
{
    CurrentPage = page;
    FillPage();
}

void TCerexMapAnalysis::FillPage()
{
    Items.clear();
    Selected = -1;
    const auto& files = CerexFileSensors();
    switch (CurrentPage) {
    case SensorTypePage:
        ScanPosition = 0;
        UnassignedAtStart = CountUnassignedSensors();
        break;
    case MatchingPage:
        for (TCerexSensorFileData* file : files)
            if (file->MatchedSensor != nullptr)
                Items.push_back({file->MatchedSensor->GetDisplayName(), file->MatchedSensor->ObjectId, file});
        break;
    case AvailablePage:
        OfferedFile = nullptr;
        // ScanPosition outlives the call, so showing page 2 again goes on behind the file sensor
        // offered last. If sensor 0 is assigned and sensor 1 has candidates, 1 is offered and
        // ScanPosition is left at 2. When the scan finds none, OfferedFile stays null and applying
        // the page assigns nothing.
        while (ScanPosition < static_cast<int>(files.size())) {
            TCerexSensorFileData* file = files[static_cast<std::size_t>(ScanPosition++)];
            if (file->AssignedSensor != nullptr || file->CandidateSensors.empty())
                continue;
            OfferedFile = file;
            OfferedCaption = file->Name + ": " + TypeText(file->SensorType);
            for (TLSConcentrationSensor* sensor : file->CandidateSensors)
                Items.push_back({sensor->GetDisplayName(), sensor->ObjectId});
            Selected = 0;
            break;
        }
        break;
    case RequiredPage: {
        std::vector<TCerexListEntry> list;
        ListSensorsToCreate(list);
        // The cast is unchecked: ListSensorsToCreate() must put file sensors into Object, while
        // the lists behind pages 4 and 5 must put map objects there.
        for (const TCerexListEntry& entry : list)
            Items.push_back({entry.Text, 0, static_cast<TCerexSensorFileData*>(entry.Object)});
        break;
    }
    case ConflictingPage:
    case UnusedPage: {
        std::vector<TCerexListEntry> list;
        if (CurrentPage == ConflictingPage)
            ListConflictingSensors(list);
        else
            ListUnusedMapSensors(list);
        for (const TCerexListEntry& entry : list)
            Items.push_back({entry.Text, static_cast<TMapObject*>(entry.Object)->ObjectId});
        break;
    }
    case SonicsPage:
        AddObjects(Items, Measured(TKind::SonicAnemometer));
        Selected = Items.empty() ? -1 : 0;
        break;
    case CreateSonicPage: CreateSonic = true; break;
    case ConflictingSonicsPage:
        for (TMapObject* sonic : Measured(TKind::SonicAnemometer))
            if (sonic != Device.Sonic)
                Items.push_back({sonic->GetDisplayName(), sonic->ObjectId});
        break;
    case WindSensorsPage: AddObjects(Items, MeasuredWindSensors()); break;
    case MolecularWeightsPage:
        for (int k : SpeciesWithoutWeight())
            Items.push_back({TracerNames()[static_cast<std::size_t>(k)], 0, nullptr, k});
        Selected = Items.empty() ? -1 : 0;
        break;
    case PressureSensorsPage: AddObjects(Items, Measured(TKind::PressureSensor)); break;
    case TemperatureSensorsPage: AddObjects(Items, Measured(TKind::Thermometer)); break;
    case ResultsPage: ResultsText = BuildResults(); break;
    default: break;
    }
}

// Describes the map at the moment page 13 is shown. Two facts, unassigned sensors left and a sonic
// present, pick one of four openings; gases still without a weight follow.
std::string TCerexMapAnalysis::BuildResults() const
{
    std::string text;
    const bool sonic = Device.Sonic != nullptr;
    if (CountUnassignedSensors() > 0) {
        text = "The following concentration sensors have not been assigned:\n" + GetUnassignedSensorText() +
               (sonic ? "\nA sonic anemometer has been specified.\n" : "\nA sonic anemometer has not yet been specified.\n");
    } else {
        text = sonic ? "All sensors have been assigned.\n"
                     : "All concentration sensors have been assigned.  \nA sonic anemometer has not yet been specified.\n";
    }
    const std::vector<int> unknown = SpeciesWithoutWeight();
    if (!unknown.empty()) {
        text += "\nThe following molecular weights have not been specified:\n";
        for (int k : unknown)
            text += "     " + std::string(TracerNames()[static_cast<std::size_t>(k)]) + "\n";
    }
    return text;
}

// The titles stand in the order of the Page values, so a new page needs its title at the same
// place. Numbers outside 0 to 13, such as TypeNotApplied, get the first title.
std::string TCerexMapAnalysis::PageTitle(int page)
{
    static const char* const titles[] = {"Specify sensor type",
                                         "Matching sensors",
                                         "Available sensors",
                                         "Required sensors",
                                         "Conflicting sensors",
                                         "Unused concentration sensors",
                                         "Available sonics",
                                         "Required sonics",
                                         "Conflicting sonics",
                                         "Conflicting wind sensors",
                                         "Unknown GMW",
                                         "Unused pressure sensors",
                                         "Unused temperature sensors",
                                         "Results"};
    return page >= 0 && page <= ResultsPage ? titles[page] : titles[0];
}
