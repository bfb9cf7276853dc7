#include "dispersion/TLSAlgebraEngine.h"

#include "dispersion/ModelIcons.h"
#include "mapobjects/TCanvas.h"
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "dispersion/TBackwardLSModel.h"
#include "dispersion/TForwardLSModel.h"
#include "dispersion/TLSAlgebraProjectInputs.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/DialogService.h"
#include "platform/Prompter.h"
#include "sensors/TBGConcentrationSensor.h"
#include "project/TClock.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr int RedLineTag = 3;
constexpr int AlgebraGreenLineTag = 4;
constexpr double UnsetValue = -9999.0;
// Solved rates, backgrounds and predictions below these are rounding noise.
constexpr double SmallRate = 1e-15;
constexpr double SmallConcentration = 1e-14;
// The factor in place of 1/U where the wind speed at a record is not positive.
constexpr double CalmFactor = 1e20;

TPoint AlgebraIconPosition(TProject* project)
{
    return project != nullptr && project->Atmosphere != nullptr
        ? project->Atmosphere->GetModelIconPosition(KindCode(TKind::LSAlgebraEngine))
        : TPoint{};
}

bool IsAlgebraKindOneOf(uint8_t code, std::initializer_list<uint8_t> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Columns a list of point sources gives for a tracer: each source without a group, and each group once.
int32_t IndependentCount(const std::vector<TLSAlgebraSource*>& sources, int tracer, bool unknown)
{
    int32_t count = 0;
    std::vector<int> groups;
    for (const TLSAlgebraSource* s : sources) {
        if (!s->EmitsTracer(tracer) || s->IsRateUnknown() != unknown)
            continue;
        const int group = s->GetGroupIndex();
        if (group < 1) {
            ++count;
        } else if (std::find(groups.begin(), groups.end(), group) == groups.end()) {
            groups.push_back(group);
            ++count;
        }
    }
    return count;
}

} // namespace

// ---- Construction -------------------------------------------------------------------------------------

void TLSAlgebraEngine::SetIdentity()
{
    Width = AlgebraEngineIcon().width();
    Height = AlgebraEngineIcon().height();
    Kind = KindCode(TKind::LSAlgebraEngine);
    Layer = 5;
    ClockedKind = ClockedKindCode::AlgebraEngine;
}

void TLSAlgebraEngine::ClearTracerEntries()
{
    SolutionStatus.fill(NotSolved);
    SystemState.fill(0);
    SensorCoverage.fill(false);
    UnknownCoverage.fill(false);
    FirstUncovered.fill(0);
    MeanCondition.fill(0.0);
    ConditionDeviation.fill(0.0);
    Sensitivity.fill(0.0);
    MeanSystemCondition.fill(0.0);
    Counts.fill(TTracerCounts{});
    SolveFailure.fill(LSSolveStatus::Solved);
    DependentUnknowns.fill(false);
    FirstUncoveredIsBackground.fill(false);
    Refusal.fill(TRefusal::None);
    RefusalReason.fill(std::string());
    CoverageChecked.fill(false);
    GroupConditions.fill(0.0);
}

TLSAlgebraEngine::TLSAlgebraEngine(TProject* project)
    : TModel(project, AlgebraIconPosition(project)), Inputs(std::make_unique<TLSAlgebraProjectInputs>(project))
{
    SetIdentity();
    BaseName = Name = "Algebra Engine";
    ClearTracerEntries();
    if (project != nullptr && project->Atmosphere != nullptr && project->Atmosphere->ConcentrationField != nullptr)
        BackgroundSensor = project->Atmosphere->ConcentrationField->BackgroundSensor;
    AddToProject(true);
    Classify();
}

TLSAlgebraEngine::TLSAlgebraEngine(TProject* project, TLegacyStream& legacy)
    : TModel(project, legacy), Inputs(std::make_unique<TLSAlgebraProjectInputs>(project))
{
    SetIdentity();
    ClearTracerEntries();
    // Older files hold tracer 0 only.
    legacy.ReadDouble(MeanCondition[0]);
    legacy.Skip(4);
    legacy.ReadByte(SolutionStatus[0]);
    legacy.ReadByte(SystemState[0]);
    legacy.Skip(4);
    SolutionStatus[0] = std::min<uint8_t>(SolutionStatus[0], Solved);
    SystemState[0] = std::min<uint8_t>(SystemState[0], static_cast<uint8_t>(LSSystemState::Unique));
    AddLoadedToProject();
}

TLSAlgebraEngine::TLSAlgebraEngine(TProject* project, TProjectStream& stream)
    : TModel(project, stream), Inputs(std::make_unique<TLSAlgebraProjectInputs>(project))
{
    SetIdentity();
    ClearTracerEntries();
    stream.SetClassID(TLSAlgebraEngine::ClassID);
    stream.ReadField(0, MeanCondition.data(), sizeof MeanCondition);
    stream.ReadField(1, SolutionStatus.data(), sizeof SolutionStatus);
    stream.ReadField(2, SystemState.data(), sizeof SystemState);
    stream.ReadField(3, MeanCondition.data(), sizeof MeanCondition);
    stream.ReadField(4, ConditionDeviation.data(), sizeof ConditionDeviation);
    stream.ReadField(5, Sensitivity.data(), sizeof Sensitivity);
    // Codes outside their tables would index past the name tables.
    for (uint8_t& s : SolutionStatus)
        s = std::min<uint8_t>(s, Solved);
    for (uint8_t& s : SystemState)
        s = std::min<uint8_t>(s, static_cast<uint8_t>(LSSystemState::Unique));
    AddLoadedToProject();
}

TLSAlgebraEngine::~TLSAlgebraEngine()
{
    BackgroundSensor = nullptr;
}

void TLSAlgebraEngine::SetInputs(std::unique_ptr<TLSAlgebraInputs> inputs)
{
    if (inputs != nullptr)
        Inputs = std::move(inputs);
}

void TLSAlgebraEngine::ShowPropertiesDialog(bool flag)
{
    // The summary edits nothing: after a completed run, while the pointer tool is locked, it opens too.
    if (Project == nullptr || (Project->MapTool != ToolCode(TMapTool::Pointer) && !flag && !Session().Project.SimulationDone))
        return;
    CurrentDialogService().Execute("TLSAEDataForm", *this, flag);
}

// ---- Channels -----------------------------------------------------------------------------------------

void TLSAlgebraEngine::DefineChannels()
{
    for (int t = 0; t < TracerCount; ++t) {
        const std::string& name = TracerNames()[static_cast<size_t>(t)];
        DataBus->AddChannel(ChannelMode::CalculatedOutput, name + " System state", false);
        DataBus->AddChannel(ChannelMode::CalculatedOutput, name + " Sensitivity", true);
    }
}

int TLSAlgebraEngine::TracerOfChannel(const TDataChannel* channel) const
{
    const int index = channel != nullptr ? DataBus->IndexOf(channel) : -1;
    return index < 0 ? -1 : std::min(index / 2, TracerCount - 1);
}

bool TLSAlgebraEngine::HasChannels(TMapObject* other) const
{
    return other == nullptr || !KindHasTrait(other->Kind, TKindTrait::ReadsDataFile);
}

bool TLSAlgebraEngine::IsValidChannel(TDataChannel* channel) const
{
    return channel != nullptr && DataBus->IndexOf(channel) >= 0;
}

std::string TLSAlgebraEngine::ChannelValue(TDataChannel* channel, bool precise)
{
    const int index = channel != nullptr ? DataBus->IndexOf(channel) : -1;
    if (index < 0) {
        CurrentPrompter().MessageBox(Name + ": attempt to read from invalid channel.", ErrorCaption,
                                     Prompter::Buttons::OK, Prompter::Icon::Error);
        return std::string();
    }
    const int t = TracerOfChannel(channel);
    const size_t i = static_cast<size_t>(t);
    if (index % 2 == 0)
        return SolutionStatus[i] == Inconsistent ? "Inconsistent" : std::string(SystemStateName(GetSystemState(t)));
    return precise ? FormatValuePrecise(Sensitivity[i]) : FormatSignificant(15, Sensitivity[i]);
}

std::string TLSAlgebraEngine::GetChannelText(TDataChannel* channel, TMapObject*)
{
    return ChannelValue(channel, false);
}

std::string TLSAlgebraEngine::GetChannelTextDefault(TDataChannel* channel)
{
    return ChannelValue(channel, true);
}

void TLSAlgebraEngine::FilterMeasuredTracers(TChannelMenu& list) const
{
    TLSAlgebraBackground* background = Inputs->GetBackground();
    TChannelMenu kept;
    for (const TChannelMenuItem& item : list) {
        const int t = TracerOfChannel(item.Channel);
        if (t < 0 || (background != nullptr && background->MeasuresTracer(t)))
            kept.Add(item.Name, item.Channel, item.Tag);
    }
    list = kept;
}

void TLSAlgebraEngine::AddChannelMenuItems(TMapObject* other, TChannelMenu& owner, bool includeConnected, int tag)
{
    TChannelMenu all;
    TModel::AddChannelMenuItems(other, all, includeConnected, tag);
    FilterMeasuredTracers(all);
    for (const TChannelMenuItem& item : all)
        owner.Add(item.Name, item.Channel, item.Tag);
}

void TLSAlgebraEngine::ListChannels(TChannelMenu& list)
{
    TChannelMenu all;
    TModel::ListChannels(all);
    FilterMeasuredTracers(all);
    for (const TChannelMenuItem& item : all)
        list.Add(item.Name, item.Channel, item.Tag);
}

void TLSAlgebraEngine::ListChannelsLinkedTo(TMapObject* other, TChannelMenu& list)
{
    TChannelMenu all;
    TModel::ListChannelsLinkedTo(other, all);
    FilterMeasuredTracers(all);
    for (const TChannelMenuItem& item : all)
        list.Add(item.Name, item.Channel, item.Tag);
}

// ---- Persistence --------------------------------------------------------------------------------------

void TLSAlgebraEngine::Write(TProjectStream& stream) const
{
    TModel::Write(stream);
    stream.SetClassID(TLSAlgebraEngine::ClassID);
    stream.WriteData(0, MeanCondition.data(), sizeof MeanCondition);
    stream.WriteData(1, SolutionStatus.data(), sizeof SolutionStatus);
    stream.WriteData(2, SystemState.data(), sizeof SystemState);
    stream.WriteData(3, MeanCondition.data(), sizeof MeanCondition);
    stream.WriteData(4, ConditionDeviation.data(), sizeof ConditionDeviation);
    stream.WriteData(5, Sensitivity.data(), sizeof Sensitivity);
}

void TLSAlgebraEngine::FinishLegacyRead(TLegacyStream& legacy, int version)
{
    TModel::FinishLegacyRead(legacy, version);
    if (version < 9) {
        DataBus->AddChannel(ChannelMode::CalculatedOutput, "System state", false);
        DataBus->AddChannel(ChannelMode::CalculatedOutput, "Sensitivity", true);
    } else if (ReadObjectEndMark(legacy)) {
        legacy.ReadDouble(ConditionDeviation[0]);
        legacy.ReadDouble(Sensitivity[0]);
    }
    SetValid(false);
}

void TLSAlgebraEngine::FinishLoading()
{
    if (!SetUpDone) {
        // An older file held one tracer, named by its concentration sensors: its results and its two
        // channels belong to that tracer, and the other tracers' channels join them.
        const int v = TracerIndexFromLegacyCode(static_cast<int8_t>(Session().Project.LegacySpeciesCode));
        const size_t to = static_cast<size_t>(v);
        if (v > 0 && v < TracerCount) {
            SolutionStatus[to] = std::exchange(SolutionStatus[0], NotSolved);
            SystemState[to] = std::exchange(SystemState[0], uint8_t{0});
            MeanCondition[to] = std::exchange(MeanCondition[0], 0.0);
            ConditionDeviation[to] = std::exchange(ConditionDeviation[0], 0.0);
            Sensitivity[to] = std::exchange(Sensitivity[0], 0.0);
        }
        if (DataBus->Count() == 2 && v >= 0 && v < TracerCount) {
            const std::string prefix = v > 0 ? TracerNames()[to] + " " : std::string();
            TDataChannel* state = DataBus->GetChannel(0);
            TDataChannel* sensitivity = DataBus->GetChannel(1);
            state->SetLabel(prefix + "System state");
            sensitivity->SetLabel(prefix + "Sensitivity");
            for (int t = 0; t < TracerCount; ++t) {
                if (t == v)
                    continue;
                const std::string& name = TracerNames()[static_cast<size_t>(t)];
                DataBus->AddChannel(ChannelMode::CalculatedOutput, name + " System state", false);
                DataBus->AddChannel(ChannelMode::CalculatedOutput, name + " Sensitivity", true);
            }
            // The later position first: moving the state channel then leaves the pair side by side.
            DataBus->MoveChannel(sensitivity, 2 * v + 1);
            DataBus->MoveChannel(state, 2 * v);
        }
    }
    TModel::FinishLoading();
}

void TLSAlgebraEngine::ResolveLinks()
{
    TModel::ResolveLinks();
    BackgroundSensor = FindMapObjectOfKind(TKind::BGConcentrationSensor);
    if (BackgroundSensor == nullptr && Project != nullptr)
        Project->LoadOK = false;
}

void TLSAlgebraEngine::OnResetRequest()
{
    TModel::OnResetRequest();
    Classify();
}

// ---- Classification -----------------------------------------------------------------------------------

void TLSAlgebraEngine::GatherObjects()
{
    Background = Inputs->GetBackground();
    AreaSources = Inputs->GetAreaSources();
    PointSources = Inputs->GetPointSources();
    Sensors = Inputs->GetSensors();
}

bool TLSAlgebraEngine::BackgroundUnknown(int tracer) const
{
    return Background != nullptr && Background->IsSpeciesUnknown(tracer);
}

TLSAlgebraEngine::TTracerCounts TLSAlgebraEngine::CountTracer(int tracer) const
{
    TTracerCounts c;
    for (const TLSAlgebraSource* s : AreaSources) {
        if (!s->EmitsTracer(tracer))
            continue;
        ++(s->IsRateUnknown() ? c.UnknownAreaSources : c.KnownAreaSources);
    }
    c.AllAreaSources = c.KnownAreaSources + c.UnknownAreaSources;
    c.KnownPointSources = IndependentCount(PointSources, tracer, false);
    c.UnknownPointSources = IndependentCount(PointSources, tracer, true);
    c.AllPointSources = c.KnownPointSources + c.UnknownPointSources;
    c.KnownSources = c.KnownAreaSources + c.KnownPointSources;
    c.UnknownRates = c.UnknownAreaSources + c.UnknownPointSources;
    c.AllSources = c.AllAreaSources + c.AllPointSources;
    for (const TLSAlgebraSensor* s : Sensors) {
        if (!s->MeasuresTracer(tracer))
            continue;
        ++(s->IsUnknownMode() ? c.UnknownSensors : c.MeasuringSensors);
    }
    c.AllSensors = c.MeasuringSensors + c.UnknownSensors;
    c.BackgroundSensors = 1;
    c.KnownBackgrounds = BackgroundUnknown(tracer) ? 0 : 1;
    c.UnknownBackgrounds = 1 - c.KnownBackgrounds;
    return c;
}

void TLSAlgebraEngine::CountUnknowns()
{
    GatherObjects();
    for (int t = 0; t < TracerCount; ++t) {
        const bool measured = Background != nullptr && Background->MeasuresTracer(t);
        Counts[static_cast<size_t>(t)] = measured ? CountTracer(t) : TTracerCounts{};
    }
}

void TLSAlgebraEngine::Classify()
{
    if (ClassifySuspended)
        return;
    CountUnknowns();
    for (int t = 0; t < TracerCount; ++t) {
        if (Background == nullptr || !Background->MeasuresTracer(t))
            continue;
        const TTracerCounts& c = Counts[static_cast<size_t>(t)];
        SystemState[static_cast<size_t>(t)] = static_cast<uint8_t>(
            ClassifySystem(c.UnknownRates, c.UnknownBackgrounds, c.MeasuringSensors, c.UnknownSensors));
        DependentUnknowns[static_cast<size_t>(t)] = false;
        // What the objects were when a solution was refused is gone: the next calculation finds its own.
        Refusal[static_cast<size_t>(t)] = TRefusal::None;
        RefusalReason[static_cast<size_t>(t)].clear();
    }
    SetErrorCode(SystemError, AllUnderdetermined());
    UpdateSystemWarning();
}

bool TLSAlgebraEngine::AllUnderdetermined() const
{
    for (int t = 0; t < TracerCount; ++t)
        if (Background != nullptr && Background->MeasuresTracer(t) &&
            GetSystemState(t) != LSSystemState::Underdetermined)
            return false;
    return true;
}

void TLSAlgebraEngine::UpdateSystemWarning()
{
    // Error 59 speaks for systems that are all under-determined; one of several is a warning, as is a
    // solution the last calculation refused, so that the status window says why.
    const bool allUnder = AllUnderdetermined();
    bool warn = false;
    for (int t = 0; t < TracerCount; ++t) {
        if (Background == nullptr || !Background->MeasuresTracer(t))
            continue;
        const size_t i = static_cast<size_t>(t);
        const TTracerCounts& c = Counts[i];
        const LSSystemState state = GetSystemState(t);
        if (((state == LSSystemState::Nonexistent || state == LSSystemState::Overdetermined) && c.AllSources > 0) ||
            (state == LSSystemState::Unique && c.MeasuringSensors >= 2) || DependentUnknowns[i] ||
            (state == LSSystemState::Underdetermined && !allUnder) || !RefusalReason[i].empty())
            warn = true;
    }
    SetWarningCode(SystemWarning, warn);
}

// ---- Queries ------------------------------------------------------------------------------------------

bool TLSAlgebraEngine::HasSolution(int tracer) const
{
    return tracer >= 0 && tracer < TracerCount && SensorCoverage[static_cast<size_t>(tracer)];
}

uint8_t TLSAlgebraEngine::GetSolutionState(int tracer) const
{
    return tracer >= 0 && tracer < TracerCount ? SolutionStatus[static_cast<size_t>(tracer)] : NotSolved;
}

bool TLSAlgebraEngine::DetectionChecked(int tracer) const
{
    return tracer >= 0 && tracer < TracerCount && CoverageChecked[static_cast<size_t>(tracer)];
}

LSSystemState TLSAlgebraEngine::GetSystemState(int tracer) const
{
    if (tracer < 0 || tracer >= TracerCount)
        return LSSystemState::Nonexistent;
    return static_cast<LSSystemState>(std::min<uint8_t>(SystemState[static_cast<size_t>(tracer)], 3));
}

const TLSAlgebraEngine::TTracerCounts& TLSAlgebraEngine::GetCounts(int tracer) const
{
    return Counts[static_cast<size_t>(std::clamp(tracer, 0, TracerCount - 1))];
}

// ---- Readiness ----------------------------------------------------------------------------------------

bool TLSAlgebraEngine::IsReady() const
{
    const TAtmosphere* atmosphere = Project != nullptr ? Project->Atmosphere : nullptr;
    const TConcentrationField* field = atmosphere != nullptr ? atmosphere->ConcentrationField : nullptr;
    if (field == nullptr)
        return true;
    const TMapObject* backward = field->BackwardModel;
    const TMapObject* forward = field->ForwardModel;
    if (backward == nullptr && forward == nullptr)
        return true;
    return (backward == nullptr || backward->IsValid()) && (forward == nullptr || forward->IsValid());
}

void TLSAlgebraEngine::OnNotReady()
{
    const TClock* clock = Project != nullptr ? Project->Clock : nullptr;
    if (clock != nullptr && clock->StopRequested && !clock->CancelForError)
        return;
    CountUnknowns();
    Refusal.fill(TRefusal::None);
    RefusalReason.fill(std::string());
    for (int t = 0; t < TracerCount; ++t) {
        CurrentTracer = static_cast<uint8_t>(t);
        ClearSolution();
    }
}

// ---- Solution -----------------------------------------------------------------------------------------

void TLSAlgebraEngine::Calculate(float)
{
    const bool modelsValid = IsReady();
    if (Inputs->GetBackground() == nullptr || !Inputs->IsWindModelValid() || !modelsValid) {
        // Nothing was solved: what an earlier solution was refused for says nothing of this step.
        Refusal.fill(TRefusal::None);
        RefusalReason.fill(std::string());
        SetValid(false);
        return;
    }
    CountUnknowns();
    for (int t = 0; t < TracerCount; ++t) {
        if (!Background->MeasuresTracer(t))
            continue;
        const size_t i = static_cast<size_t>(t);
        // A system whose unknowns the last step's data could not tell apart is taken by its counts again:
        // this step's data may tell them apart.
        if (DependentUnknowns[i]) {
            const TTracerCounts& c = Counts[i];
            SystemState[i] = static_cast<uint8_t>(
                ClassifySystem(c.UnknownRates, c.UnknownBackgrounds, c.MeasuringSensors, c.UnknownSensors));
            DependentUnknowns[i] = false;
        }
        SolveTracer(t);
    }
    // The data, not the counts, may have made or unmade an under-determined system or refused a
    // solution: say so as a warning, which leaves the run going (error 59 is for systems that no data can
    // solve).
    UpdateSystemWarning();
}

void TLSAlgebraEngine::SolveTracer(int t)
{
    const size_t i = static_cast<size_t>(t);
    CurrentTracer = static_cast<uint8_t>(t);
    SolutionStatus[i] = NotSolved;
    SolveFailure[i] = LSSolveStatus::Solved;
    Refusal[i] = TRefusal::None;
    RefusalReason[i].clear();
    CoverageChecked[i] = false;
    MismatchedRecords.clear();
    const TTracerCounts& c = Counts[i];
    Unknowns = BuildUnknownList(t);
    MeasuringSensors.clear();
    for (TLSAlgebraSensor* s : Sensors)
        if (!s->IsUnknownMode() && s->MeasuresTracer(t))
            MeasuringSensors.push_back(s);

    if (GetSystemState(t) == LSSystemState::Underdetermined) {
        Refusal[i] = TRefusal::Underdetermined;
        SensorCoverage[i] = false;
        SolutionStatus[i] = Inconsistent;
        ClearSolution();
        return;
    }
    if (c.AllSources == 0 && c.AllSensors == 0) {
        SolutionStatus[i] = NothingToSolve;
        SensorCoverage[i] = UnknownCoverage[i] = true;
        return;
    }
    if (c.UnknownRates == 0 && c.UnknownBackgrounds == 0) {
        // Everything is known: the groups only copy the known rates and predict the unknown-mode sensors.
        SolutionStatus[i] = Solved;
        SensorCoverage[i] = UnknownCoverage[i] = true;
        const TSystem none;
        for (int g = 0; g < LSAlgebraGroupCount; ++g)
            StoreGroupSolution(g, none);
        StoreStatistics();
        StoreBackgroundDeviation();
        return;
    }

    bool ok = true;
    {
        TSystem system;
        ok = BuildSystem(-1, system);
        if (ok) {
            ok = SolveSystem(system);
            if (ok && system.Rank < system.A.cols()) {
                // Every unknown is seen, yet the sensors see some of them only in fixed proportions (two
                // sensors at one place, say): the data determine fewer combinations than there are
                // unknowns, which is an under-determined system, whatever the counts say.
                DependentUnknowns[i] = true;
                SystemState[i] = static_cast<uint8_t>(LSSystemState::Underdetermined);
                Refuse(TRefusal::DependentUnknowns, DependentReason(system.Dependent));
                SensorCoverage[i] = false;
                SolutionStatus[i] = Inconsistent;
                ClearSolution();
                return;
            }
            if (ok || SensorCoverage[i])
                StoreMeanSolution(system);
        }
    }
    for (int g = 0; g < LSAlgebraGroupCount; ++g) {
        // Every group is solved while the sensors see the unknowns, so that an unknown background keeps its
        // value and spread even when some source is seen by no sensor.
        if (!ok && !SensorCoverage[i])
            break;
        TSystem system;
        const bool built = BuildSystem(g, system);
        ok = ok && built;
        if (!built)
            break;
        const bool solved = SolveSystem(system);
        ok = ok && solved;
        if (ok || SensorCoverage[i])
            StoreGroupSolution(g, system);
    }
    if (ok) {
        SolutionStatus[i] = Solved;
        StoreStatistics();
        StoreBackgroundDeviation();
    } else {
        if (SensorCoverage[i])
            StoreBackgroundDeviation();
        SolutionStatus[i] = Inconsistent;
        Refuse(TRefusal::NoFiniteSolution, Name + " found no consistent solution");
        ClearSolution();
    }
}

void TLSAlgebraEngine::Refuse(TRefusal refusal, const std::string& reason)
{
    const size_t i = CurrentTracer;
    if (Refusal[i] != TRefusal::None)
        return;
    Refusal[i] = refusal;
    RefusalReason[i] = reason;
}

std::string TLSAlgebraEngine::DependentReason(const std::vector<Eigen::Index>& columns) const
{
    const std::string sensors = "the " + TracerNames()[CurrentTracer] + " sensors";
    std::vector<std::string> names;
    for (const Eigen::Index col : columns) {
        if (col < 0 || col >= static_cast<Eigen::Index>(Unknowns.size()))
            continue;
        const TUnknown& unknown = Unknowns[static_cast<size_t>(col)];
        names.push_back(unknown.Kind == TUnknown::Type::Background
                            ? "the background " + TracerNames()[CurrentTracer] + " concentration"
                            : UnknownName(unknown));
    }
    if (names.empty())
        return sensors + " see the unknowns only in fixed proportions";
    if (names.size() == 1)
        return names.front() + " is seen too faintly by " + sensors;
    std::string list = names.front();
    for (size_t k = 1; k + 1 < names.size(); ++k)
        list += ", " + names[k];
    return list + " and " + names.back() + " cannot be told apart by " + sensors;
}

std::vector<TLSAlgebraEngine::TUnknown> TLSAlgebraEngine::BuildUnknownList(int tracer) const
{
    std::vector<TUnknown> unknowns;
    for (size_t k = 0; k < AreaSources.size(); ++k) {
        TLSAlgebraSource* s = AreaSources[k];
        if (!s->IsRateUnknown() || !s->EmitsTracer(tracer))
            continue;
        unknowns.push_back(TUnknown{TUnknown::Type::AreaSource, s, static_cast<int>(k), 0, {}});
    }
    for (size_t p = 0; p < PointSources.size(); ++p) {
        TLSAlgebraSource* s = PointSources[p];
        if (!s->IsRateUnknown() || !s->EmitsTracer(tracer))
            continue;
        const int group = s->GetGroupIndex();
        if (group < 1) {
            unknowns.push_back(TUnknown{TUnknown::Type::PointSource, s, static_cast<int>(p), 0, {}});
            continue;
        }
        auto known = std::find_if(unknowns.begin(), unknowns.end(), [group](const TUnknown& u) {
            return u.Kind == TUnknown::Type::Group && u.GroupIndex == group;
        });
        if (known == unknowns.end())
            unknowns.push_back(TUnknown{TUnknown::Type::Group, nullptr, 0, group, {static_cast<int>(p)}});
        else
            known->Members.push_back(static_cast<int>(p));
    }
    if (BackgroundUnknown(tracer))
        unknowns.push_back(TUnknown{TUnknown::Type::Background, nullptr, 0, 0, {}});
    return unknowns;
}

bool TLSAlgebraEngine::Ratio(const TLSAlgebraSensor& sensor, int record, bool area, int position, int group,
                             double& value)
{
    TGroupValues ratios{};
    const bool found =
        area ? sensor.GetAreaRatios(record, position, ratios) : sensor.GetPointRatios(record, position, ratios);
    if (!found)
        return false;
    value = group < 0 ? GroupMean(ratios) : ratios[static_cast<size_t>(group)];
    return true;
}

bool TLSAlgebraEngine::BuildSystem(int group, TSystem& system)
{
    const int t = CurrentTracer;
    const size_t i = static_cast<size_t>(t);
    const std::string& tracer = TracerNames()[i];
    const auto rows = static_cast<Eigen::Index>(MeasuringSensors.size());
    const auto cols = static_cast<Eigen::Index>(Unknowns.size());
    system.A = Eigen::MatrixXd::Zero(rows, cols);
    system.B = Eigen::VectorXd::Zero(rows);
    system.NotFinite.clear();
    const bool backgroundKnown = !BackgroundUnknown(t);
    // A sensor without a record, or whose ratio tables do not match the sources, makes the tracer
    // inconsistent: nothing of it can be solved or kept.
    const auto fail = [&](TRefusal refusal, const std::string& reason) {
        Refuse(refusal, reason);
        SolutionStatus[i] = Inconsistent;
        SensorCoverage[i] = false;
        return false;
    };
    // The first value that is not a number, by the object it comes from: it leaves no finite solution.
    const auto notFinite = [&](double value, const auto& cause) {
        if (!std::isfinite(value) && system.NotFinite.empty())
            system.NotFinite = cause();
    };
    for (Eigen::Index j = 0; j < rows; ++j) {
        const TLSAlgebraSensor& sensor = *MeasuringSensors[static_cast<size_t>(j)];
        const std::string name = sensor.GetDisplayName();
        if (sensor.GetRecordCount() < 1)
            return fail(TRefusal::NoMeasuringPoint, name + " has no measuring point");
        const auto noRatio = [&](const std::string& source) {
            return fail(TRefusal::MissingRatio, name + " holds no LS model results for " + source);
        };
        const double height = sensor.GetRecordHeight(0);
        const double u = Inputs->GetWindSpeed(height);
        // Area-source ratios are divided by the wind speed at the sensor.
        const auto perWind = [&](double ratio) {
            notFinite(u > 0.0 ? u : std::numeric_limits<double>::infinity(),
                      [&] { return "the wind speed at " + name + " is not above zero"; });
            return ratio / u;
        };
        double b = sensor.GetConcentration(t);
        notFinite(b, [&] { return name + " gives a " + tracer + " concentration that is not a number"; });
        if (backgroundKnown) {
            const double background = Background->GetBackgroundConcentration(t, height);
            notFinite(background,
                      [&] { return "the background " + tracer + " concentration at " + name + " is not a number"; });
            b -= background;
        }
        // A given source's share of the concentration: its rate and its ratio must be numbers.
        const auto knownTerm = [&](const TLSAlgebraSource& source, double ratio) {
            notFinite(source.GetEmissionRate(t), [&] {
                return source.GetDisplayName() + " has a given " + tracer + " emission rate that is not a number";
            });
            notFinite(ratio,
                      [&] { return name + " has a ratio for " + source.GetDisplayName() + " that is not a number"; });
        };
        double ratio = 0.0;
        for (size_t k = 0; k < AreaSources.size(); ++k) {
            const TLSAlgebraSource* s = AreaSources[k];
            if (s->IsRateUnknown() || !s->EmitsTracer(t))
                continue;
            if (!Ratio(sensor, 0, true, static_cast<int>(k), group, ratio))
                return noRatio(s->GetDisplayName());
            knownTerm(*s, ratio);
            b -= s->GetEmissionRate(t) * perWind(ratio);
        }
        for (size_t p = 0; p < PointSources.size(); ++p) {
            const TLSAlgebraSource* s = PointSources[p];
            if (s->IsRateUnknown() || !s->EmitsTracer(t))
                continue;
            if (!Ratio(sensor, 0, false, static_cast<int>(p), group, ratio))
                return noRatio(s->GetDisplayName());
            knownTerm(*s, ratio);
            b -= s->GetEmissionRate(t) * ratio;
        }
        system.B(j) = b;
        for (Eigen::Index col = 0; col < cols; ++col) {
            const TUnknown& unknown = Unknowns[static_cast<size_t>(col)];
            double a = 0.0;
            switch (unknown.Kind) {
            case TUnknown::Type::AreaSource:
                if (!Ratio(sensor, 0, true, unknown.Position, group, ratio))
                    return noRatio(UnknownName(unknown));
                a = perWind(ratio);
                break;
            case TUnknown::Type::PointSource:
                if (!Ratio(sensor, 0, false, unknown.Position, group, ratio))
                    return noRatio(UnknownName(unknown));
                a = ratio;
                break;
            case TUnknown::Type::Group:
                for (int member : unknown.Members) {
                    if (!Ratio(sensor, 0, false, member, group, ratio))
                        return noRatio(PointSources[static_cast<size_t>(member)]->GetDisplayName());
                    a += ratio;
                }
                break;
            case TUnknown::Type::Background: a = 1.0; break;
            }
            notFinite(a, [&] { return name + " has a ratio for " + UnknownName(unknown) + " that is not a number"; });
            system.A(j, col) = a;
        }
    }
    return true;
}

std::string TLSAlgebraEngine::UnknownName(const TUnknown& unknown) const
{
    switch (unknown.Kind) {
    case TUnknown::Type::AreaSource:
    case TUnknown::Type::PointSource: return unknown.Source->GetDisplayName();
    case TUnknown::Type::Group: return Inputs->GetGroupDisplayName(unknown.GroupIndex);
    case TUnknown::Type::Background: return Background != nullptr ? Background->GetDisplayName() : "";
    }
    return "";
}

bool TLSAlgebraEngine::SolveSystem(TSystem& system)
{
    const int t = CurrentTracer;
    const size_t i = static_cast<size_t>(t);
    const TLSCoverage coverage = CheckCoverage(system.A, BackgroundUnknown(t));
    SensorCoverage[i] = coverage.SensorCoverage;
    UnknownCoverage[i] = coverage.UnknownCoverage;
    CoverageChecked[i] = coverage.SensorCoverage;
    FirstUncoveredIsBackground[i] = false;
    for (Eigen::Index col = 0; col < coverage.Seen.size(); ++col) {
        const TUnknown& unknown = Unknowns[static_cast<size_t>(col)];
        const bool seen = coverage.Seen(col);
        if (unknown.Kind == TUnknown::Type::Group)
            Inputs->SetGroupDetected(unknown.GroupIndex, t, seen);
        else if (unknown.Source != nullptr)
            unknown.Source->SetDetected(t, seen);
    }
    const std::string& tracer = TracerNames()[i];
    if (coverage.SensorCoverage && !coverage.UnknownCoverage) {
        FirstUncovered[i] = coverage.FirstUncovered;
        const TUnknown& first = Unknowns[static_cast<size_t>(coverage.FirstUncovered)];
        FirstUncoveredIsBackground[i] = first.Kind == TUnknown::Type::Background;
        Refuse(TRefusal::UnknownNotSeen,
               FirstUncoveredIsBackground[i]
                   ? "the unknown background " + tracer + " concentration cannot be determined"
                   : UnknownName(first) + " was not intercepted by any " + tracer + " sensors");
    }
    system.X = Eigen::VectorXd::Zero(system.A.cols());
    system.W = Eigen::VectorXd::Zero(system.A.cols());
    if (!coverage.Succeeded() && !coverage.SensorCoverage) {
        const int row = coverage.FirstBlindRow;
        if (row >= 0 && row < static_cast<int>(MeasuringSensors.size()))
            Refuse(TRefusal::SensorSeesNothing,
                   MeasuringSensors[static_cast<size_t>(row)]->GetDisplayName() + " sees none of the unknowns");
        SolutionStatus[i] = Inconsistent;
        return false;
    }
    const TLSSolution solution = SolveLeastSquares(system.A, system.B);
    if (!solution.IsSolved()) {
        // Nothing of a failed decomposition is kept, the background included.
        SolveFailure[i] = solution.Status;
        const bool decomposed = solution.Status != LSSolveStatus::DecompositionFailed;
        Refuse(TRefusal::NoFiniteSolution,
               !system.NotFinite.empty() ? system.NotFinite
                   : decomposed          ? "the least-squares solution is not a finite number"
                                         : "the least-squares decomposition failed");
        SensorCoverage[i] = false;
        SolutionStatus[i] = Inconsistent;
        return false;
    }
    system.X = solution.X;
    system.W = solution.W;
    system.Rank = solution.Rank;
    system.Dependent = solution.DependentColumns;
    SolutionStatus[i] = coverage.Succeeded() ? Solved : Inconsistent;
    return SolutionStatus[i] == Solved;
}

void TLSAlgebraEngine::StoreMeanSolution(const TSystem& system)
{
    const int t = CurrentTracer;
    const size_t i = static_cast<size_t>(t);
    MeanSystemCondition[i] = ConditionNumber(system.W, Counts[i].UnknownRates > 0);
    for (size_t col = 0; col < Unknowns.size(); ++col) {
        const TUnknown& unknown = Unknowns[col];
        const double x = system.X(static_cast<Eigen::Index>(col));
        switch (unknown.Kind) {
        case TUnknown::Type::AreaSource:
        case TUnknown::Type::PointSource: unknown.Source->SetEmissionRate(t, CutSmall(x, SmallRate)); break;
        case TUnknown::Type::Group:
            for (int member : unknown.Members)
                PointSources[static_cast<size_t>(member)]->SetEmissionRate(t, CutSmall(x, SmallRate));
            break;
        case TUnknown::Type::Background:
            Background->SetConcentration(t, CutSmall(x, SmallConcentration));
            Background->RefreshUnits(t);
            break;
        }
    }
}

void TLSAlgebraEngine::StoreGroupSolution(int group, const TSystem& system)
{
    const int t = CurrentTracer;
    const size_t i = static_cast<size_t>(t);
    GroupConditions[static_cast<size_t>(group)] = ConditionNumber(system.W, Counts[i].UnknownRates > 0);
    bool backgroundSolved = false;
    for (size_t col = 0; col < Unknowns.size(); ++col) {
        const TUnknown& unknown = Unknowns[col];
        const double x =
            static_cast<Eigen::Index>(col) < system.X.size() ? system.X(static_cast<Eigen::Index>(col)) : 0.0;
        switch (unknown.Kind) {
        case TUnknown::Type::AreaSource:
        case TUnknown::Type::PointSource: unknown.Source->SetGroupRate(group, x); break;
        case TUnknown::Type::Group:
            for (int member : unknown.Members)
                PointSources[static_cast<size_t>(member)]->SetGroupRate(group, x);
            break;
        case TUnknown::Type::Background:
            Background->SetGroupValue(group, x);
            Background->NotifyDataChanged();
            backgroundSolved = true;
            break;
        }
    }
    for (TLSAlgebraSource* s : AreaSources)
        if (!s->IsRateUnknown() && s->EmitsTracer(t))
            s->SetGroupRate(group, s->GetEmissionRate(t));
    for (TLSAlgebraSource* s : PointSources)
        if (!s->IsRateUnknown() && s->EmitsTracer(t))
            s->SetGroupRate(group, s->GetEmissionRate(t));
    if (!backgroundSolved)
        Background->SetGroupValue(group, Background->GetConcentration(t));
    PredictConcentrations(group);
}

void TLSAlgebraEngine::PredictConcentrations(int group)
{
    const int t = CurrentTracer;
    const double background = Background->GetGroupValue(group);
    for (TLSAlgebraSensor* sensor : Sensors) {
        if (!sensor->IsUnknownMode() || !sensor->MeasuresTracer(t))
            continue;
        for (int r = 0; r < sensor->GetRecordCount(); ++r) {
            const double u = Inputs->GetWindSpeed(sensor->GetRecordHeight(r));
            const double f = u > 0.0 ? 1.0 / u : CalmFactor;
            double value = background;
            double ratio = 0.0;
            bool complete = true;
            for (size_t k = 0; k < AreaSources.size() && complete; ++k) {
                const TLSAlgebraSource* s = AreaSources[k];
                if (!s->EmitsTracer(t))
                    continue;
                complete = Ratio(*sensor, r, true, static_cast<int>(k), group, ratio);
                value += ratio * s->GetGroupRate(group) * f;
            }
            for (size_t p = 0; p < PointSources.size() && complete; ++p) {
                const TLSAlgebraSource* s = PointSources[p];
                if (!s->EmitsTracer(t))
                    continue;
                complete = Ratio(*sensor, r, false, static_cast<int>(p), group, ratio);
                value += ratio * s->GetGroupRate(group);
            }
            if (!complete) {
                // The record's tables do not match the sources: it stays not calculated.
                const std::pair<TLSAlgebraSensor*, int> entry{sensor, r};
                if (std::find(MismatchedRecords.begin(), MismatchedRecords.end(), entry) == MismatchedRecords.end())
                    MismatchedRecords.push_back(entry);
                sensor->SetRecordCalculated(r, false);
                continue;
            }
            sensor->SetGroupValue(r, group, value);
        }
    }
}

void TLSAlgebraEngine::StoreStatistics()
{
    const int t = CurrentTracer;
    const size_t i = static_cast<size_t>(t);
    const TConditionStatistics c =
        ConditionStatistics(GroupConditions, MeanSystemCondition[i], Counts[i].UnknownRates > 0);
    MeanCondition[i] = c.Mean;
    ConditionDeviation[i] = c.Deviation;
    Sensitivity[i] = c.Sensitivity;

    const auto groupRates = [](const TLSAlgebraSource& s) {
        TGroupValues rates{};
        for (int g = 0; g < LSAlgebraGroupCount; ++g)
            rates[static_cast<size_t>(g)] = s.GetGroupRate(g);
        return rates;
    };
    for (const TUnknown& unknown : Unknowns) {
        if (unknown.Kind == TUnknown::Type::AreaSource) {
            const double rate = unknown.Source->GetEmissionRate(t);
            unknown.Source->SetRateStdDev(
                t, CutRelativeDeviation(GroupDeviation(groupRates(*unknown.Source), rate), rate));
            unknown.Source->SetRateValid(t, true);
        }
    }
    for (const TUnknown& unknown : Unknowns) {
        std::vector<TLSAlgebraSource*> sources;
        if (unknown.Kind == TUnknown::Type::PointSource)
            sources.push_back(unknown.Source);
        if (unknown.Kind == TUnknown::Type::Group)
            for (int member : unknown.Members)
                sources.push_back(PointSources[static_cast<size_t>(member)]);
        for (TLSAlgebraSource* s : sources) {
            s->SetRateStdDev(t, GroupDeviation(groupRates(*s), s->GetEmissionRate(t)));
            s->SetRateValid(t, true);
        }
    }
    for (TLSAlgebraSensor* sensor : Sensors) {
        if (!sensor->MeasuresTracer(t))
            continue;
        if (sensor->IsUnknownMode()) {
            for (int r = 0; r < sensor->GetRecordCount(); ++r) {
                if (std::find(MismatchedRecords.begin(), MismatchedRecords.end(), std::make_pair(sensor, r)) !=
                    MismatchedRecords.end())
                    continue;
                TGroupValues values{};
                for (int g = 0; g < LSAlgebraGroupCount; ++g)
                    values[static_cast<size_t>(g)] = sensor->GetGroupValue(r, g);
                const double mean = CutSmall(GroupMean(values), SmallConcentration);
                sensor->SetRecordConcentration(r, t, mean);
                sensor->SetRecordDeviation(r, t, CutRelativeDeviation(GroupDeviation(values, mean), mean));
                sensor->SetRecordCalculated(r, true);
            }
        }
        sensor->RefreshUnits(t);
    }
    SetValid(true);
}

void TLSAlgebraEngine::StoreBackgroundDeviation()
{
    const int t = CurrentTracer;
    if (!BackgroundUnknown(t))
        return;
    TGroupValues values{};
    for (int g = 0; g < LSAlgebraGroupCount; ++g)
        values[static_cast<size_t>(g)] = Background->GetGroupValue(g);
    const double concentration = Background->GetConcentration(t);
    Background->SetDeviation(t, CutRelativeDeviation(GroupDeviation(values, concentration), concentration));
    Background->RefreshUnits(t);
}

void TLSAlgebraEngine::ClearSolution()
{
    const int t = CurrentTracer;
    const size_t i = static_cast<size_t>(t);
    MeanSystemCondition[i] = UnsetValue;
    MeanCondition[i] = UnsetValue;
    ConditionDeviation[i] = UnsetValue;
    for (TLSAlgebraSource* s : AreaSources) {
        if (!s->IsRateUnknown() || !s->EmitsTracer(t))
            continue;
        s->SetEmissionRate(t, 0.0);
        s->SetRateStdDev(t, 0.0);
        s->SetRateValid(t, false);
    }
    for (TLSAlgebraSource* s : PointSources) {
        if (!s->IsRateUnknown() || !s->EmitsTracer(t))
            continue;
        s->SetEmissionRate(t, 0.0);
        s->SetRateStdDev(t, 0.0);
        s->SetRateValid(t, false);
    }
    if (!SensorCoverage[i] && BackgroundUnknown(t)) {
        Background->SetConcentration(t, 0.0);
        Background->RefreshUnits(t);
    }
    SetValid(false);
}

// ---- Changes of other objects -------------------------------------------------------------------------

template <> TChangeInterest HeardChangesOf<TLSAlgebraEngine>()
{
    TChangeInterest heard = HeardChangesOf<TMapObject>();
    heard.Hear({1, 2, 4, 7, 9, 11, 13, 16, 22, 23, 24, 25, 26, 27, 28, 30, 31, 32, 47, 95});
    return heard;
}

void TLSAlgebraEngine::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TModel::ObjectChanged(sender, code);
    if (sender == nullptr || sender == this || Project == nullptr)
        return;
    if (sender == BackgroundSensor && code == ChangeCode::Removed)
        BackgroundSensor = nullptr;
    if (!Project->NotifyChanges)
        return;
    const auto reclassify = [this] {
        Classify();
        SetValid(false);
    };
    const auto invalidate = [this] { SetValid(false); };
    const bool given = sender->GivenMode == 0;
    switch (static_cast<TKind>(sender->Kind)) {
    case TKind::LSConcentrationSensor:
        if (IsAlgebraKindOneOf(code, {1, 2, 4, 7, 95}))
            reclassify();
        else if ((given && IsAlgebraKindOneOf(code, {24, 27, 47})) || IsAlgebraKindOneOf(code, {13, 16, 25, 30}))
            invalidate();
        break;
    case TKind::BGConcentrationSensor:
        if (IsAlgebraKindOneOf(code, {1, 2, 4, 7, 95})) {
            reclassify();
        } else if (IsAlgebraKindOneOf(code, {24, 27, 47})) {
            const int tracer = sender->CurrentChannelIndex;
            TLSAlgebraBackground* background = Inputs->GetBackground();
            const bool unknownTracer =
                tracer >= 0 && tracer < TracerCount && background != nullptr && background->IsSpeciesUnknown(tracer);
            if (!unknownTracer)
                invalidate();
        }
        break;
    case TKind::SourceColor:
        if (IsAlgebraKindOneOf(code, {1, 2, 4, 7, 95}))
            reclassify();
        else if (given && IsAlgebraKindOneOf(code, {23, 24, 26, 28}))
            invalidate();
        break;
    case TKind::PointSource:
        if (IsAlgebraKindOneOf(code, {1, 2, 4, 7, 22, 95}))
            reclassify();
        else if (code == 11 || (given && IsAlgebraKindOneOf(code, {23, 24, 28})))
            invalidate();
        break;
    case TKind::MapShape:
    case TKind::ImportedImage:
        if (IsAlgebraKindOneOf(code, {1, 2, 4, 31}))
            reclassify();
        else if (IsAlgebraKindOneOf(code, {11, 32}))
            invalidate();
        break;
    case TKind::BackwardLSModel:
    case TKind::ForwardLSModel:
        if (code == 9)
            reclassify();
        break;
    case TKind::PressureField:
    case TKind::TemperatureField:
    case TKind::WindField:
        if (code == 9 && !sender->IsValid())
            invalidate();
        break;
    default: break;
    }
}

// ---- Messages and summary -----------------------------------------------------------------------------

void TLSAlgebraEngine::AppendErrorMessages(TStringList& list) const
{
    if (!ErrorCodes.Has(SystemError))
        return;
    int measured = 0;
    TLSAlgebraBackground* background = Inputs->GetBackground();
    for (int t = 0; t < TracerCount; ++t)
        if (background != nullptr && background->MeasuresTracer(t))
            ++measured;
    list.AddObject(Name +
                       (measured == 1 ? ": system is under-determined; no solution is possible."
                                      : ": all tracer systems are under-determined; no solution is possible."),
                   this);
}

void TLSAlgebraEngine::AppendWarningMessages(TStringList& list) const
{
    TModel::AppendWarningMessages(list);
    if (!WarningCodes.Has(SystemWarning))
        return;
    TLSAlgebraBackground* background = Inputs->GetBackground();
    for (int t = 0; t < TracerCount; ++t)
        if (background != nullptr && background->MeasuresTracer(t))
            list.Add(TracerMessage(t));
}

std::string TLSAlgebraEngine::TracerMessage(int tracer) const
{
    const size_t i = static_cast<size_t>(std::clamp(tracer, 0, TracerCount - 1));
    const std::string line = TracerNames()[i] + " ";
    const LSSystemState state = GetSystemState(tracer);
    if (!RefusalReason[i].empty())
        return line +
            (state == LSSystemState::Underdetermined ? "system is under-determined; " : "solution is inconsistent; ") +
            RefusalReason[i] + ".";
    switch (state) {
    case LSSystemState::Unique: return line + "solution is unique but may be sensitive to input data.";
    case LSSystemState::Nonexistent: return line + "system allows no calculations.";
    case LSSystemState::Underdetermined: return line + "system is under-determined; no solution calculated.";
    case LSSystemState::Overdetermined: return line + "system is over-determined; least-squares solution.";
    }
    return line;
}

std::string TLSAlgebraEngine::NoResultsReason() const
{
    std::string reason;
    for (int t = 0; t < TracerCount; ++t)
        if (Refusal[static_cast<size_t>(t)] != TRefusal::None)
            reason += (reason.empty() ? "" : " ") + TracerMessage(t);
    return reason;
}

void TLSAlgebraEngine::WriteSummary(TStringList& list) const
{
    list.Add(BlankText + Name, HeadingLineTag);
    const TProjectState& run = Session().Project;
    const TAtmosphere* atmosphere = Project != nullptr ? Project->Atmosphere : nullptr;
    const TConcentrationField* field = atmosphere != nullptr ? atmosphere->ConcentrationField : nullptr;
    const TMapObject* backward = field != nullptr ? field->BackwardModel : nullptr;
    const TMapObject* forward = field != nullptr ? field->ForwardModel : nullptr;
    // A model's results are current (recalculation state 0) exactly while it is valid.
    const bool runLoop = run.SimulationRunning || run.SingleStepMode;
    if (runLoop && field != nullptr) {
        if (backward != nullptr && !backward->IsValid())
            list.Add(BlankText + "Awaiting completion of backward LS model", StateLineTag);
        else if (forward != nullptr && !forward->IsValid())
            list.Add(BlankText + "Awaiting completion of forward LS model", StateLineTag);
    }
    const bool completed = run.StepCompleted || run.SimulationDone;
    if (completed) {
        if (backward != nullptr && !backward->IsValid())
            list.Add(BlankText + "Invalid backward LS model run", StateLineTag);
        if (forward != nullptr && !forward->IsValid())
            list.Add(BlankText + "Invalid forward LS model run", StateLineTag);
    }
    TLSAlgebraBackground* background = Inputs->GetBackground();
    if (background == nullptr)
        return;
    int measured = 0;
    for (int t = 0; t < TracerCount; ++t)
        if (background->MeasuresTracer(t))
            ++measured;
    for (int t = 0; t < TracerCount; ++t) {
        if (!background->MeasuresTracer(t))
            continue;
        const size_t i = static_cast<size_t>(t);
        const std::string& tracer = TracerNames()[i];
        const LSSystemState state = GetSystemState(t);
        const bool under = state == LSSystemState::Underdetermined;
        if (measured > 1)
            list.Add(BlankText + tracer + ": ", AlgebraGreenLineTag);
        list.Add(IndentText + "System state: " + std::string(SystemStateName(state)),
                 under ? RedLineTag : PlainLineTag);
        if (completed) {
            if (SolutionStatus[i] == Inconsistent) {
                if (!under)
                    list.Add(IndentText + "Solution is inconsistent", RedLineTag);
                // Why, naming the objects: the words of the status window's line and of the summary.
                const std::string& reason = RefusalReason[i];
                switch (Refusal[i]) {
                case TRefusal::None:
                case TRefusal::Underdetermined: break;
                case TRefusal::UnknownNotSeen:
                    if (FirstUncoveredIsBackground[i])
                        list.Add(IndentText + "Unable to determine unknown background " + tracer + " concentration");
                    else
                        list.Add(IndentText + reason, RedLineTag);
                    break;
                case TRefusal::NoFiniteSolution:
                    list.Add(IndentText + Name + ": " + reason + "; no solution.", RedLineTag);
                    break;
                default: list.Add(IndentText + reason, RedLineTag); break;
                }
            } else if (!under) {
                list.Add(IndentText + "Condition number: " + FormatValue(std::pow(10.0, Sensitivity[i])),
                         AlgebraGreenLineTag);
                list.Add(IndentText + "Sensitivity: " + FormatValuePrecise(Sensitivity[i]) + " (" +
                             std::string(SensitivityName(Sensitivity[i])) + ")",
                         static_cast<int>(Sensitivity[i]) != 0 ? RedLineTag : PlainLineTag);
            }
        } else if (under) {
            list.Add(IndentText + "No solution will be calculated.", AlgebraGreenLineTag);
        } else if (state == LSSystemState::Overdetermined) {
            list.Add(IndentText + "Solution will be least-squares fit", AlgebraGreenLineTag);
        }
    }
}

void TLSAlgebraEngine::Draw(QPainter* painter)
{
    if (painter == nullptr)
        return;
    TCanvas canvas(*painter);
    canvas.Draw(Position.x, Position.y, AlgebraEngineIcon());
}

void TLSAlgebraEngine::DrawIcon(QPainter* painter, const TRect& rect)
{
    if (painter == nullptr)
        return;
    TCanvas canvas(*painter);
    canvas.Draw(rect.left - 4, rect.top - 8, AlgebraEngineIcon());
}
