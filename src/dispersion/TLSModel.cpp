/*
 * Holds the settings and bookkeeping common to the LS models. A setter that takes a new value puts
 * the recalculation state back to full and announces the change, and text written to a channel
 * goes through the same setters. Changes of wind, map scale or north arrive through ObjectChanged
 * and put the results out of date. A loaded model starts at full recalculation, whatever state its
 * file held. The random table belongs to all the models together: constructing a model releases
 * it, and the start of a run or the destruction of a model checks again whether it is wanted.
 */
#include "dispersion/TLSModel.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "atmosphere/TWindField.h"
#include "dispersion/TLSClassState.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TCompass.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/TStringList.h"
#include "platform/EventPump.h"
#include "platform/PhysicalMemory.h"
#include "platform/ShellView.h"
#include "project/TClock.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <algorithm>
#include <charconv>

namespace {

// Takes the text only if all of it is one whole number that fits 32 bits. Spaces at both ends are
// dropped first, so " 500 " gives 500, while "12.5" stops at the point and gives no value, as do
// empty text and a number too large.
std::optional<int32_t> ParseInteger(const std::string& text)
{
    int32_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    while (first < last && *first == ' ')
        ++first;
    while (last > first && last[-1] == ' ')
        --last;
    // from_chars accepts a minus sign but no plus sign, so a leading plus is stepped over here.
    if (first < last && *first == '+')
        ++first;
    const auto result = std::from_chars(first, last, value);
    if (result.ec != std::errc() || result.ptr != last || first == last)
        return std::nullopt;
    return value;
}

// The shared tables go with every new model; the next check builds them anew.
void ReleaseTables()
{
    LSClassState().Table.Release();
}

} // namespace

const std::vector<TMapObject*>& LSModelList()
{
    // This is the live list, not a copy: constructing or destroying an LS model changes it, so a
    // loop over it must do neither.
    return Session().Project.LSModelList;
}

int CountLSConcentrationSensors()
{
    return CountEnabledOfKind(TKind::LSConcentrationSensor);
}

void TLSModel::JoinList()
{
    // There is no check for duplicates here; each constructor calls this once, as its last step,
    // and the destructor takes the entry out again.
    Session().Project.LSModelList.push_back(this);
}

TLSModel::TLSModel(TProject* project, TPoint position) : TModel(project, position)
{
    RecalculationState = FullRecalculation;
    CheckSensors();
    UsePrecalculatedRandom = Session().Program.Defaults.LSModel.PrecalculatedRandomNumbers;
    SecondRatio = 0.5;
    TimeScaleRatio = 0.02;
    ReleaseTables();
    SetValid(false);
    JoinList();
}

TLSModel::TLSModel(TProject* project, TLegacyStream& legacy) : TModel(project, legacy)
{
    uint8_t state = 0;
    double neutralLimit = LSClassState().NeutralMOLengthLimit;
    // The stored state byte is read only to keep the place in the stream; the model starts at full
    // recalculation below.
    legacy.ReadByte(state);
    legacy.ReadInt32(ParticleNumber);
    legacy.ReadInt32(GroupNumber);
    legacy.ReadInt32(RunTickStamp);
    legacy.ReadDouble(TimeScaleRatio);
    legacy.ReadDouble(neutralLimit);
    // The limit is class-wide, so the model loaded last sets it for every LS model.
    LSClassState().NeutralMOLengthLimit = neutralLimit;
    CheckLoadedCounts();
    Valid = false;
    UsePrecalculatedRandom = Session().Program.Defaults.LSModel.PrecalculatedRandomNumbers;
    RecalculationState = FullRecalculation;
    ReleaseTables();
    JoinList();
}

// The numbers are the field numbers that Write uses and must stay in step with it. Fields 5 and 8
// go straight into the class-wide state and so affect every LS model, not just this one.
TLSModel::TLSModel(TProject* project, TProjectStream& stream) : TModel(project, stream)
{
    TLSClassState& shared = LSClassState();
    stream.SetClassID(ClassIDs::TLSModel);
    uint8_t state = 0;
    stream.ReadByte(0, state);
    stream.ReadInt32(1, ParticleNumber);
    stream.ReadInt32(2, GroupNumber);
    stream.ReadInt32(3, RunTickStamp);
    stream.ReadDouble(4, TimeScaleRatio);
    stream.ReadDouble(5, shared.NeutralMOLengthLimit);
    // The ratio is stored twice, as fields 4 and 6; the later read decides, and Write gives both
    // the same value.
    stream.ReadDouble(6, TimeScaleRatio);
    stream.ReadDouble(7, SecondRatio);
    stream.ReadBool(8, shared.SharedFlag);
    stream.ReadBoolDefault(9, UsePrecalculatedRandom, Session().Program.Defaults.LSModel.PrecalculatedRandomNumbers);
    CheckLoadedCounts();
    Valid = false;
    RecalculationState = FullRecalculation;
    ReleaseTables();
    JoinList();
}

void TLSModel::CheckLoadedCounts()
{
    // Every per-group array has ten entries and the algebra always averages ten groups: another group
    // number in a file is read as ten, which the log tells at the next run's start. A particle number
    // below ten leaves groups without particles and is refused; the model keeps a usable one.
    if (GroupNumber != MaximumGroupNumber) {
        // The number from the file is kept for the log line that OnRunEvent writes; an empty value
        // means there is nothing to tell.
        GroupNumberReadAs = GroupNumber;
        GroupNumber = MaximumGroupNumber;
    }
    if (ParticleNumber < MinimumParticleNumber) {
        ParticleNumber = Session().Program.Defaults.BackwardLSModel.ParticleNumber;
        // The error is set although the number is already replaced, so that the refused file value
        // shows. It stays until SetParticleNumber is given a number of at least 10.
        SetErrorCode(ParticleNumberError, true);
    }
}

TLSModel::~TLSModel()
{
    // The model must leave the list before the check, or its own wish for the table would still
    // count and keep the table alive. If another model wants a table and none exists, the same
    // call may build one.
    std::erase(Session().Project.LSModelList, this);
    CheckRandomTable();
}

// ---- Settings -------------------------------------------------------------------------------------

void TLSModel::SetParticleNumber(int32_t n)
{
    // The error is updated before the early return: a refused number leaves the old one in force
    // with the error set, and entering the present number again clears the error. 5000, for
    // example, is accepted but brings the warning, because it lies below 10000.
    SetErrorCode(ParticleNumberError, n < MinimumParticleNumber);
    if (n < MinimumParticleNumber || n == ParticleNumber)
        return;
    ParticleNumber = n;
    SetWarningCode(ParticleNumberWarning, n < 10000 || n > 100000);
    RecalculationState = FullRecalculation;
    MarkChanged(ParticleNumberChanged);
}

void TLSModel::SetGroupNumber(int32_t n)
{
    // Writing 10 clears an earlier error even when the number does not change.
    SetErrorCode(GroupNumberError, n != MaximumGroupNumber);
    if (n != MaximumGroupNumber || n == GroupNumber)
        return;
    GroupNumber = n;
    RecalculationState = FullRecalculation;
    MarkChanged(ModelSettingChanged);
}

void TLSModel::SetTimeScaleRatio(double x)
{
    // Unlike a particle number, an invalid ratio is stored all the same; the error code below is
    // what marks it.
    if (x != TimeScaleRatio) {
        TimeScaleRatio = x;
        RecalculationState = FullRecalculation;
        MarkChanged(TimeScaleRatioChanged);
    }
    // The condition is written as a negated range so that NaN, which fails every comparison,
    // counts as invalid. Error and warning exclude each other: 0.02 sets neither, 0.08 sets the
    // warning, and 0.2 sets the error and clears the warning. 0.05 itself still passes without a
    // warning.
    const bool invalid = !(x >= 1e-8 && x <= 0.1);
    SetWarningCode(TimeScaleRatioWarning, !invalid && (x < 0.01 || x > 0.05001));
    SetErrorCode(TimeScaleRatioError, invalid);
}

void TLSModel::SetSecondRatio(double x)
{
    if (x == SecondRatio)
        return;
    SecondRatio = x;
    RecalculationState = FullRecalculation;
    MarkChanged(ModelSettingChanged);
}

void TLSModel::SetPrecalculatedRandom(bool precalculated)
{
    if (precalculated == UsePrecalculatedRandom)
        return;
    UsePrecalculatedRandom = precalculated;
    RecalculationState = FullRecalculation;
    MarkChanged(RandomNumbersChanged);
}

void TLSModel::SetRunState(uint8_t state)
{
    // A state that is already set is not announced again; DropAllResults exists for the cases that
    // need the notice regardless. Any state other than up to date also takes away the model's
    // validity.
    if (state != RecalculationState) {
        RecalculationState = state;
        MarkChanged(RunStateChanged);
    }
    if (RecalculationState != UpToDate)
        SetValid(false);
}

void TLSModel::DropAllResults()
{
    // A step cut short (Stop, Done, an error) leaves the points it placed before the cut marked as done,
    // while the state stays at full recalculation: without an announcement they would be taken for the
    // next wind's.
    RecalculationState = FullRecalculation;
    MarkChanged(RunStateChanged);
    SetValid(false);
}

void TLSModel::CheckSensors(const TMapObject* added)
{
    // An object announces its arrival before it enters the list: the sensor being added counts too.
    const bool addedCounts = added != nullptr && added->Enabled && !added->BeingDestroyed &&
        std::ranges::find(MapObjectList().Items(), added) == MapObjectList().Items().end();
    // With no sensor on the map and an enabled one arriving, 0 + 1 clears the error at once. The
    // kind of the added object is not tested here, so the caller must pass a sensor of the right
    // kind.
    SetErrorCode(NoSensorsError, CountLSConcentrationSensors() + (addedCounts ? 1 : 0) == 0);
    MarkChanged(SensorsChanged, false);
}

bool TLSModel::IsReady() const
{
    // The base conditions come first; beyond them an LS model needs a wind field that is valid at
    // this moment.
    if (!TModel::IsReady())
        return false;
    const TAtmosphere* atmosphere = Project->Atmosphere;
    return atmosphere != nullptr && atmosphere->WindField != nullptr && atmosphere->WindField->IsValid();
}

// ---- Channels ------------------------------------------------------------------------------------

void TLSModel::DefineChannels()
{
    // The order fixes the indexes 0, 1 and 2 by which WriteChannel and the two text methods tell
    // the channels apart.
    DataBus->AddChannel(0, "Particle Number", true);
    DataBus->AddChannel(0, "Group Number", true);
    DataBus->AddChannel(0, "Time Scale Ratio", true);
}

int TLSModel::ChannelIndex(const TDataChannel* channel) const
{
    // A missing channel or bus gives -1, which the callers' switches send to their default branch.
    return channel != nullptr && DataBus != nullptr ? DataBus->IndexOf(channel) : -1;
}

bool TLSModel::WriteChannel(TDataChannel* channel, const std::string& value)
{
    // Text that is not a number sets the same error as a refused value and leaves the setting
    // alone. The result is read back from the error code, so it also covers what the setter itself
    // decided.
    switch (ChannelIndex(channel)) {
    case 0:
        if (const auto n = ParseInteger(value))
            SetParticleNumber(*n);
        else
            SetErrorCode(ParticleNumberError, true);
        return !ErrorCodes.Has(ParticleNumberError);
    case 1:
        if (const auto n = ParseInteger(value))
            SetGroupNumber(*n);
        else
            SetErrorCode(GroupNumberError, true);
        return !ErrorCodes.Has(GroupNumberError);
    case 2:
        if (const auto x = ParseNumber(value))
            SetTimeScaleRatio(*x);
        else
            SetErrorCode(TimeScaleRatioError, true);
        return !ErrorCodes.Has(TimeScaleRatioError);
    default:
        if (Project != nullptr)
            Project->ReportError(this, 1, "", 0);
        return false;
    }
}

std::string TLSModel::GetChannelText(TDataChannel* channel, TMapObject*)
{
    switch (ChannelIndex(channel)) {
    case 0: return std::to_string(ParticleNumber);
    case 1: return std::to_string(GroupNumber);
    case 2: return FormatByPattern(TimeScaleRatio, "0.##########");
    default:
        if (Project != nullptr)
            Project->ReportError(this, 1, "", 0);
        return "-9999";
    }
}

std::string TLSModel::GetChannelTextDefault(TDataChannel* channel)
{
    // Only the time scale ratio has a second format; the other channels give the same text either
    // way.
    if (ChannelIndex(channel) == 2)
        return FormatValue(TimeScaleRatio);
    return GetChannelText(channel, nullptr);
}

void TLSModel::OnResetRequest()
{
    Valid = false;
    // Only indexes 0 to 2 have a meaning in this class, so a channel behind them is removed, one
    // per request.
    if (DataBus != nullptr && DataBus->Count() > 3)
        DataBus->DeleteChannelAt(3);
}

// ---- Files ---------------------------------------------------------------------------------------

void TLSModel::Write(TProjectStream& stream) const
{
    // The base writes its fields first; SetClassID then opens this class's own numbering. The
    // numbers must match those of the stream constructor.
    TModel::Write(stream);
    const TLSClassState& shared = LSClassState();
    stream.SetClassID(ClassIDs::TLSModel);
    stream.WriteByte(0, RecalculationState);
    stream.WriteInt32(1, ParticleNumber);
    stream.WriteInt32(2, GroupNumber);
    stream.WriteInt32(3, RunTickStamp);
    stream.WriteDouble(4, TimeScaleRatio);
    stream.WriteDouble(5, shared.NeutralMOLengthLimit);
    stream.WriteDouble(6, TimeScaleRatio);
    stream.WriteDouble(7, SecondRatio);
    stream.WriteBool(8, shared.SharedFlag);
    stream.WriteBool(9, UsePrecalculatedRandom);
}

void TLSModel::FinishLegacyRead(TLegacyStream& legacy, int version)
{
    TModel::FinishLegacyRead(legacy, version);
    TLSClassState& shared = LSClassState();
    if (version >= 2) {
        // The reads must follow the file's layout even where the value is not kept, since each one
        // moves the stream on to the next field. Versions 2 to 26 hold one more double and one
        // more byte than later ones.
        double ignored = 0.0;
        uint8_t skipped = 0;
        legacy.ReadDouble(TimeScaleRatio);
        legacy.ReadDouble(SecondRatio);
        if (version < 27) {
            legacy.ReadDouble(ignored);
            legacy.ReadByte(skipped);
        }
    }
    if (version >= 6)
        legacy.ReadBool(shared.SharedFlag);
    else
        shared.SharedFlag = true;
    // Older files held other closures: every legacy model starts from the standard ratios.
    TimeScaleRatio = 0.02;
    // This replaces whatever was read above, so the ratios in a legacy file have no effect on the
    // model.
    SecondRatio = 0.5;
}

void TLSModel::ResolveLinks()
{}

// ---- Messages and changes ------------------------------------------------------------------------

void TLSModel::AppendErrorMessages(TStringList& list) const
{
    // Only the first error found is listed, in this order: ratio, sensors, group number, particle
    // number. A particle number error therefore shows only once the others are gone.
    const std::string name = GetQualifiedName();
    if (ErrorCodes.Has(TimeScaleRatioError))
        list.AddObject(name + ": specified time scale ratio is not valid.", this);
    else if (ErrorCodes.Has(NoSensorsError))
        list.AddObject(name + ": no enabled concentration sensors on map.", this);
    else if (ErrorCodes.Has(GroupNumberError))
        list.AddObject(name + ": group number must be 10.", this);
    else if (ErrorCodes.Has(ParticleNumberError))
        list.AddObject(name + ": particle number must be a whole number of at least 10.", this);
}

void TLSModel::AppendWarningMessages(TStringList& list) const
{
    // Warnings are independent of each other and may all appear. The choice between "small" and
    // "large" compares with the lower bound only, because the code is set just for values outside
    // the range.
    const std::string name = GetQualifiedName();
    if (WarningCodes.Has(TimeScaleRatioWarning))
        list.AddObject(name + ": " + (TimeScaleRatio < 0.01 ? "small" : "large") + " time scale ratio specified.",
                       this);
    if (WarningCodes.Has(ParticleNumberWarning))
        list.AddObject(name + ": " + (ParticleNumber < 10000 ? "small" : "large") + " particle number specified.",
                       this);
    if (WarningCodes.Has(TrackingDistanceWarning))
        list.AddObject(name + ": tracking distance exceeds 1 km.", this);
}

template <> TChangeInterest HeardChangesOf<TLSModel>()
{
    // ObjectChanged can react only to codes named here, so a new reaction there needs its code in
    // this list too.
    TChangeInterest heard = HeardChangesOf<TMapObject>();
    heard.Hear({ChangeCode::ValidSwitched, TCompass::AngleChanged, ChangeCode::Added, ChangeCode::Removed,
                ChangeCode::EnabledSwitched});
    for (uint8_t code : TMapGrid::SettingCodes)
        heard.Codes.set(code);
    return heard;
}

void TLSModel::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TModel::ObjectChanged(sender, code);
    if (sender == nullptr)
        return;
    // The sender is compared with the atmosphere's own surface layer model, and only its switch to
    // invalid counts; its return to valid changes nothing here.
    const TAtmosphere* atmosphere = Project != nullptr ? Project->Atmosphere : nullptr;
    // A new wind (the surface layer recalculated for new data), a new scale or a turned north makes every
    // result out of date; the state is announced, so that the sensors drop their ratios and are placed
    // again in the new wind.
    if (atmosphere != nullptr && sender == static_cast<const TMapObject*>(atmosphere->SurfaceLayerModel) &&
        code == ChangeCode::ValidSwitched && !sender->IsValid())
        DropAllResults();
    // A changed scale or north goes through SetRunState, which stays silent when the state is
    // already full recalculation.
    if (sender->Kind == TKind::MapGrid &&
        std::ranges::find(TMapGrid::SettingCodes, code) != std::end(TMapGrid::SettingCodes))
        SetRunState(FullRecalculation);
    if (sender->Kind == TKind::Compass && code == TCompass::AngleChanged)
        SetRunState(FullRecalculation);
    if (sender->Kind == TKind::LSConcentrationSensor &&
        (code == ChangeCode::Added || code == ChangeCode::Removed || code == ChangeCode::EnabledSwitched))
        CheckSensors(code == ChangeCode::Added ? sender : nullptr);
}

void TLSModel::OnRunEvent(int event, int argument)
{
    TModel::OnRunEvent(event, argument);
    // The line is written once: the stored number is cleared afterwards, so later runs say
    // nothing.
    if (event == RunEvent::Initialised && GroupNumberReadAs.has_value()) {
        CurrentShellView().AddLogLine(GetQualifiedName() + ": the project file gave " +
                                      std::to_string(*GroupNumberReadAs) + " particle groups; the model uses " +
                                      std::to_string(MaximumGroupNumber) + ".");
        GroupNumberReadAs.reset();
    }
    // Changing the random number setting neither builds nor frees the table by itself; the start
    // of the run brings the table into line with what the models now want.
    if (event == RunEvent::Started)
        CheckRandomTable();
}

void TLSModel::WriteSummary(TStringList& list) const
{
    TModel::WriteSummary(list);
    WriteParameterLines(list);
}

void TLSModel::WriteParameterLines(TStringList& list) const
{
    list.Add(BlankText + "Particles = " + std::to_string(ParticleNumber));
    list.Add(BlankText + "TSRatio = " + FormatByPattern(TimeScaleRatio, "0.00##"));
    const TAtmosphere* atmosphere = Project != nullptr ? Project->Atmosphere : nullptr;
    if (atmosphere != nullptr && atmosphere->SurfaceLayerModel != nullptr) {
        const TMOSurfaceLayerModel& model = *atmosphere->SurfaceLayerModel;
        // One measured sigma of the three is enough for the line.
        if (model.SigmaUSource != 0 || model.SigmaVSource != 0 || model.SigmaWSource != 0)
            list.Add(BlankText + "Wind statistics: from measurement");
    }
}

// ---- Random numbers ------------------------------------------------------------------------------

double TLSModel::GaussianDeviate()
{
    // Gaussian and uniform deviates come from one shared generator, so the order of calls across
    // all LS models decides which numbers each gets. Neither method reads the precalculated table.
    return LSClassState().Random.Next();
}

double TLSModel::UniformDeviate()
{
    return LSClassState().Random.Uniforms.Uniform();
}

void TLSModel::CheckRandomTable()
{
    TLSClassState& shared = LSClassState();
    const bool wanted = std::ranges::any_of(LSModelList(), [](const TMapObject* object) {
        const auto* model = dynamic_cast<const TLSModel*>(object);
        return model != nullptr && model->UsePrecalculatedRandom;
    });
    if (!wanted) {
        shared.Table.Release();
        return;
    }
    // A table that exists is kept as it is, and its index stream runs on without a restart.
    if (shared.Table.Exists())
        return;
    // AvailableMemory, when set, takes the place of the platform's figure. With too little memory
    // no table is built and no error is raised; the next check tries again.
    const int64_t available = shared.AvailableMemory ? shared.AvailableMemory() : AvailablePhysicalMemory();
    if (available <= TRandomTable::MemoryThreshold)
        return;
    if (TProject* project = CurrentProject())
        project->SetStatusMessage("Generating random numbers.");
    // Waiting events are handled first, so that the status text can appear before the build
    // starts.
    CurrentEventPump().ProcessMessages();
    shared.Table.Build(shared.Random);
    // The index stream starts from the same seed for each new table, so the sequence of indexes
    // repeats.
    shared.TableIndex.Initialise(123);
}
