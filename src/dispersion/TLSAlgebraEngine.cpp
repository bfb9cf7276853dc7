/*
 * Solves, tracer by tracer, the linear system that links unknown source rates and background
 * levels to the concentrations the sensors measured. Classify counts the gathered objects and
 * sorts each measured tracer's system into a state; Calculate recounts, then SolveTracer builds
 * and solves the system once for the mean and once per particle group, storing results through
 * TLSAlgebraResults. Each tracer's record in Tracers holds its counts, state, refusal and misfit,
 * which the warnings, messages and summary read back. Counts must be fresh before a tracer is
 * classified or solved. ObjectChanged decides whether a change elsewhere needs a new
 * classification or only makes the results invalid.
 */
#include "dispersion/TLSAlgebraEngine.h"

#include "dispersion/ModelIcons.h"
#include "dispersion/TLSAlgebraResults.h"
#include "dispersion/TLSAlgebraSystem.h"
#include "dispersion/TPointSource.h"
#include "mapobjects/TCanvas.h"
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "dispersion/TLSAlgebraProjectInputs.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/DialogService.h"
#include "sensors/TBGConcentrationSensor.h"
#include "sensors/TLSConcentrationSensor.h"
#include "shapes/TProjectColor.h"
#include "shapes/TSourceColor.h"
#include "project/TClock.h"
#include "project/TProject.h"
#include "project/TProjectStatus.h"
#include "project/TSession.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>
#include <utility>

namespace {

constexpr int RedLineTag = 3;
constexpr int AlgebraGreenLineTag = 4;

// A sensitivity is the log10 of a condition number, a positive double: a stored value whose power of ten
// is none (NaN, 1e300, 320, -400) is no result, nor is one whose power falls below the normal doubles
// (-310: 1e-310 keeps only part of its digits, and its log10 is no longer the value stored). It reads as
// none, and the summary tells what was stored.
void CheckStoredSensitivity(TLSAlgebraTracer& tracer)
{
    // A stored 3 gives 1000 and is kept; 320 overflows to infinity and -400 underflows to 0, so
    // each fails one half of the test below. NaN stays NaN and fails the first half.
    const double condition = std::pow(10.0, tracer.Sensitivity);
    if (std::isfinite(condition) && condition >= std::numeric_limits<double>::min())
        return;
    // The refused value is copied before it is overwritten, since WriteSummary quotes it. The 0
    // left behind is the logarithm of 1, so raising 10 to it stays harmless.
    tracer.RefusedSensitivity = tracer.Sensitivity;
    tracer.Sensitivity = 0.0;
}

// NaN and the infinities are put into words because a stream's spelling of them differs between
// platforms. Other values get up to 15 significant digits, so 320 prints as "320" and 1e300 as
// "1e+300".
std::string StoredNumberText(double value)
{
    if (std::isnan(value))
        return "not a number";
    if (std::isinf(value))
        return value > 0.0 ? "infinity" : "minus infinity";
    std::ostringstream text;
    text << std::setprecision(15) << value;
    return text.str();
}

// This runs while the base class is still being constructed, before any member of the engine
// exists, so it works from the project alone. Without a project or atmosphere the icon goes to the
// default point.
TPoint AlgebraIconPosition(TProject* project)
{
    return project != nullptr && project->Atmosphere != nullptr
        ? project->Atmosphere->GetModelIconPosition(KindCode(TKind::LSAlgebraEngine))
        : TPoint{};
}

bool IsAlgebraChangeCodeOneOf(uint8_t code, std::initializer_list<uint8_t> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The tracer's system as its counts of unknowns and measurements make it, with no dependence found yet.
void ClassifyTracerByCounts(TLSAlgebraTracer& tracer)
{
    const TLSAlgebraTracer::TCounts& c = tracer.Counts;
    // The state is kept as a byte, the form in which the project file stores it; GetSystemState
    // turns it back into the enumeration.
    tracer.SystemState = static_cast<uint8_t>(
        ClassifySystem(c.UnknownRates, c.UnknownBackgrounds, c.MeasuringSensors, c.UnknownSensors));
    // The flag is a finding from one step's data, so taking the state from the counts must lower
    // it too; otherwise UpdateSystemWarning would go on warning of a dependence that no longer
    // stands.
    tracer.DependentUnknowns = false;
}
} // namespace

// ---- Construction -------------------------------------------------------------------------------------

void TLSAlgebraEngine::SetIdentity()
{
    // All three constructors call this, because the kind, layer and clocked kind are set by the
    // class and not read here from a file. The size comes from the icon, so it matches the picture
    // that Draw puts on the map.
    Width = AlgebraEngineIcon().width();
    Height = AlgebraEngineIcon().height();
    Kind = KindCode(TKind::LSAlgebraEngine);
    Layer = 5;
    ClockedKind = ClockedKindCode::AlgebraEngine;
}

// For a new engine. The identity and name are set before the engine joins the project, and
// Classify comes last, so that its first error and warning codes describe the objects already
// there.
TLSAlgebraEngine::TLSAlgebraEngine(TProject* project)
    : TModel(project, AlgebraIconPosition(project)), Inputs(std::make_unique<TLSAlgebraProjectInputs>(project))
{
    SetIdentity();
    BaseName = Name = "Algebra Engine";
    if (project != nullptr && project->Atmosphere != nullptr && project->Atmosphere->ConcentrationField != nullptr)
        BackgroundSensor = project->Atmosphere->ConcentrationField->BackgroundSensor;
    AddToProject(true);
    Classify();
}

// The read order is the old file layout: a double, 4 unused bytes, two status bytes, 4 unused
// bytes. Both skips are needed to keep the later reads aligned. The background sensor is linked
// later, in ResolveLinks, and the deviation and sensitivity come in FinishLegacyRead.
TLSAlgebraEngine::TLSAlgebraEngine(TProject* project, TLegacyStream& legacy)
    : TModel(project, legacy), Inputs(std::make_unique<TLSAlgebraProjectInputs>(project))
{
    SetIdentity();
    // Older files hold tracer 0 only.
    TLSAlgebraTracer& first = Tracers[0];
    legacy.ReadDouble(first.MeanCondition);
    legacy.Skip(4);
    legacy.ReadByte(first.SolutionStatus);
    legacy.ReadByte(first.SystemState);
    legacy.Skip(4);
    // A byte above the last known code is lowered to it, so a damaged 200 reads as Solved and
    // cannot index past a table of names.
    first.SolutionStatus = std::min<uint8_t>(first.SolutionStatus, Solved);
    first.SystemState = std::min<uint8_t>(first.SystemState, static_cast<uint8_t>(LSSystemState::Unique));
    AddLoadedToProject();
}

// Column numbers and order mirror Write, and both have to change together. Columns 0 and 3 both
// carry MeanCondition, so that 4 and 5 keep their numbers in the file.
TLSAlgebraEngine::TLSAlgebraEngine(TProject* project, TProjectStream& stream)
    : TModel(project, stream), Inputs(std::make_unique<TLSAlgebraProjectInputs>(project))
{
    SetIdentity();
    stream.SetClassID(TLSAlgebraEngine::ClassID);
    stream.ReadColumn(0, Tracers, &TLSAlgebraTracer::MeanCondition);
    stream.ReadColumn(1, Tracers, &TLSAlgebraTracer::SolutionStatus);
    stream.ReadColumn(2, Tracers, &TLSAlgebraTracer::SystemState);
    stream.ReadColumn(3, Tracers, &TLSAlgebraTracer::MeanCondition);
    stream.ReadColumn(4, Tracers, &TLSAlgebraTracer::ConditionDeviation);
    stream.ReadColumn(5, Tracers, &TLSAlgebraTracer::Sensitivity);
    // Codes outside their tables would index past the name tables.
    for (TLSAlgebraTracer& tracer : Tracers) {
        CheckStoredSensitivity(tracer);
        tracer.SolutionStatus = std::min<uint8_t>(tracer.SolutionStatus, Solved);
        tracer.SystemState = std::min<uint8_t>(tracer.SystemState, static_cast<uint8_t>(LSSystemState::Unique));
    }
    AddLoadedToProject();
}

// The engine only points to the background sensor and does not own it, so nothing is deleted here;
// Inputs is freed by its unique_ptr.
TLSAlgebraEngine::~TLSAlgebraEngine()
{
    BackgroundSensor = nullptr;
}

// Takes ownership. A null is ignored, which keeps Inputs non-null for the methods that use it
// without a check. Objects still holds what the former inputs gave until the next CountUnknowns or
// GatherObjects.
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

// ---- Persistence --------------------------------------------------------------------------------------

void TLSAlgebraEngine::Write(TProjectStream& stream) const
{
    TModel::Write(stream);
    stream.SetClassID(TLSAlgebraEngine::ClassID);
    stream.WriteColumn(0, Tracers, &TLSAlgebraTracer::MeanCondition);
    stream.WriteColumn(1, Tracers, &TLSAlgebraTracer::SolutionStatus);
    stream.WriteColumn(2, Tracers, &TLSAlgebraTracer::SystemState);
    stream.WriteColumn(3, Tracers, &TLSAlgebraTracer::MeanCondition);
    stream.WriteColumn(4, Tracers, &TLSAlgebraTracer::ConditionDeviation);
    stream.WriteColumn(5, Tracers, &TLSAlgebraTracer::Sensitivity);
}

// Files before version 9 have no engine channels, so the pair is added here, in the order state,
// sensitivity that FinishLoading expects. From version 9 on, the two extra numbers are read only
// if the end mark is found. The results are then marked invalid, so they count as not current.
void TLSAlgebraEngine::FinishLegacyRead(TLegacyStream& legacy, int version)
{
    TModel::FinishLegacyRead(legacy, version);
    if (version < 9) {
        DataBus->AddChannel(ChannelMode::CalculatedOutput, "System state", false);
        DataBus->AddChannel(ChannelMode::CalculatedOutput, "Sensitivity", true);
    } else if (ReadObjectEndMark(legacy)) {
        legacy.ReadDouble(Tracers[0].ConditionDeviation);
        legacy.ReadDouble(Tracers[0].Sensitivity);
        CheckStoredSensitivity(Tracers[0]);
    }
    SetValid(false);
}

void TLSAlgebraEngine::FinishLoading()
{
    if (!SetUpDone) {
        // An older file held one tracer, named by its concentration sensors: its results and its two
        // channels belong to that tracer, and the other tracers' channels join them.
        const int v = TracerIndexFromLegacyCode(static_cast<int8_t>(Session().Project.LegacySpeciesCode));
        // The index is converted before v is checked, so a negative v gives a huge number here;
        // each use below sits behind a range test.
        const size_t to = static_cast<size_t>(v);
        // Tracer 0 needs no move, as its results already lie in its own record. For a higher v
        // each exchange hands the value over and leaves tracer 0 unsolved and empty in the same
        // step, so no result shows up under two tracers.
        if (v > 0 && v < TracerCount) {
            TLSAlgebraTracer& from = Tracers[0];
            TLSAlgebraTracer& into = Tracers[to];
            into.SolutionStatus = std::exchange(from.SolutionStatus, NotSolved);
            into.SystemState = std::exchange(from.SystemState, uint8_t{0});
            into.MeanCondition = std::exchange(from.MeanCondition, 0.0);
            into.ConditionDeviation = std::exchange(from.ConditionDeviation, 0.0);
            into.Sensitivity = std::exchange(from.Sensitivity, 0.0);
            into.RefusedSensitivity = std::exchange(from.RefusedSensitivity, std::nullopt);
        }
        // Exactly two channels marks the single-tracer layout; any other count is left alone,
        // which also keeps the pairs from being added twice. Here v may be 0: its labels then get
        // no prefix, and the other tracers' pairs are still added.
        if (DataBus->Count() == 2 && v >= 0 && v < TracerCount) {
            const std::string prefix = v > 0 ? TracerNames()[to] + " " : std::string();
            TDataChannel* state = DataBus->GetChannel(0);
            TDataChannel* sensitivity = DataBus->GetChannel(1);
            state->SetLabel(prefix + "System state");
            sensitivity->SetLabel(prefix + "Sensitivity");
            // The other tracers are appended in index order behind the old pair. Only that pair is
            // then out of place: it belongs at positions 2v and 2v + 1, so for v = 2 at 4 and 5,
            // after the pairs of tracers 0 and 1.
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
    // The project's own names of the user gases, read with it.
    RelabelTracerChannels();
    TModel::FinishLoading();
}

// Pointers to other map objects can only be found once those objects are loaded. A project without
// a background sensor cannot supply the engine, so its load is reported as failed through LoadOK.
void TLSAlgebraEngine::ResolveLinks()
{
    TModel::ResolveLinks();
    BackgroundSensor = FindMapObjectOfKind(TKind::BGConcentrationSensor);
    if (BackgroundSensor == nullptr && Project != nullptr)
        Project->LoadOK = false;
}

// Classifying anew also drops the refusals and misfits of the earlier run, so a reset project does
// not go on showing them.
void TLSAlgebraEngine::OnResetRequest()
{
    TModel::OnResetRequest();
    Classify();
}

// ---- Classification -----------------------------------------------------------------------------------

void TLSAlgebraEngine::GatherObjects()
{
    Objects.Gather(*Inputs);
}

// Gathering comes first because Measures and Count both answer from the gathered objects. A tracer
// that is not measured gets zero counts, so nothing of an earlier setup lingers in its record.
void TLSAlgebraEngine::CountUnknowns()
{
    GatherObjects();
    for (int t = 0; t < TracerCount; ++t)
        Tracers[static_cast<size_t>(t)].Counts = Objects.Measures(t) ? Objects.Count(t) : TTracerCounts{};
}

// ClassifySuspended lets a caller hold this work back; the counts and states then stay as they
// were. Tracers that are not measured are skipped, and their old state does no harm here because
// AllUnderdetermined and UpdateSystemWarning skip them too.
void TLSAlgebraEngine::Classify()
{
    if (ClassifySuspended)
        return;
    CountUnknowns();
    for (int t = 0; t < TracerCount; ++t) {
        if (!Objects.Measures(t))
            continue;
        TLSAlgebraTracer& tracer = Tracers[static_cast<size_t>(t)];
        ClassifyTracerByCounts(tracer);
        // What the objects were when a solution was refused, or a reading left off its fit, is gone: the
        // next calculation finds its own.
        tracer.Refusal.Clear();
        tracer.ClearMisfit();
    }
    SetErrorCode(SystemError, AllUnderdetermined());
    UpdateSystemWarning();
}

// One measured tracer in another state is enough for false. With no tracer measured the loop finds
// no exception and the answer is true, so the system error is raised in that case as well.
bool TLSAlgebraEngine::AllUnderdetermined() const
{
    for (int t = 0; t < TracerCount; ++t)
        if (Objects.Measures(t) && GetSystemState(t) != LSSystemState::Underdetermined)
            return false;
    return true;
}

void TLSAlgebraEngine::UpdateSystemWarning()
{
    // Error 59 speaks for systems that are all under-determined; one of several is a warning, as is a
    // solution the last calculation refused or a reading its fit leaves far off, so that the status window
    // says why.
    const bool allUnder = AllUnderdetermined();
    bool warn = false;
    for (int t = 0; t < TracerCount; ++t) {
        if (!Objects.Measures(t))
            continue;
        const TLSAlgebraTracer& tracer = Tracers[static_cast<size_t>(t)];
        const TTracerCounts& c = tracer.Counts;
        const LSSystemState state = GetSystemState(t);
        // A unique system warns only with two or more measuring sensors, and an absent or
        // over-determined one only if it has sources. With three measured tracers of which one is
        // under-determined, that one warns; if all three are, this term stays quiet and the error
        // speaks instead. Dependent unknowns, a refusal with a reason or a misfit warn in whatever
        // state the system is.
        if (((state == LSSystemState::Nonexistent || state == LSSystemState::Overdetermined) && c.AllSources > 0) ||
            (state == LSSystemState::Unique && c.MeasuringSensors >= 2) || tracer.DependentUnknowns ||
            (state == LSSystemState::Underdetermined && !allUnder) || !tracer.Refusal.Reason.empty() ||
            !tracer.Misfit.empty())
            warn = true;
    }
    SetWarningCode(SystemWarning, warn);
}

// ---- Queries ------------------------------------------------------------------------------------------

bool TLSAlgebraEngine::HasSolution(int tracer) const
{
    return tracer >= 0 && tracer < TracerCount && Tracers[static_cast<size_t>(tracer)].SensorCoverage;
}

uint8_t TLSAlgebraEngine::GetSolutionState(int tracer) const
{
    return tracer >= 0 && tracer < TracerCount ? Tracers[static_cast<size_t>(tracer)].SolutionStatus : NotSolved;
}

bool TLSAlgebraEngine::DetectionChecked(int tracer) const
{
    return tracer >= 0 && tracer < TracerCount && Tracers[static_cast<size_t>(tracer)].CoverageChecked;
}

std::string TLSAlgebraEngine::MisfitText(int tracer) const
{
    return tracer >= 0 && tracer < TracerCount ? Tracers[static_cast<size_t>(tracer)].MisfitText() : std::string();
}

// An empty string means there is no misfit, and LogMisfits relies on that to skip the tracer.
std::string TLSAlgebraEngine::MisfitMessage(int tracer) const
{
    return MisfitText(tracer).empty() ? std::string() : Name + ": " + TracerMessage(tracer);
}

// The cap at 3 keeps the stored byte within the enumeration before the cast. An unknown index
// counts as a system that does not exist.
LSSystemState TLSAlgebraEngine::GetSystemState(int tracer) const
{
    if (tracer < 0 || tracer >= TracerCount)
        return LSSystemState::Nonexistent;
    return static_cast<LSSystemState>(std::min<uint8_t>(Tracers[static_cast<size_t>(tracer)].SystemState, 3));
}

// A reference must refer to something, so a bad index is clamped instead of refused: -1 yields the
// counts of tracer 0. The reference follows the live record and changes with the next
// CountUnknowns.
const TLSAlgebraEngine::TTracerCounts& TLSAlgebraEngine::GetCounts(int tracer) const
{
    return Tracers[static_cast<size_t>(std::clamp(tracer, 0, TracerCount - 1))].Counts;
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
    // A stop that was requested without an error leaves the last results standing. A stop caused
    // by an error goes on and clears them.
    if (clock != nullptr && clock->StopRequested && !clock->CancelForError)
        return;
    // Clearing works through the gathered objects, so they are gathered again first; otherwise it
    // could act on a list from before an object was added or removed.
    CountUnknowns();
    for (TLSAlgebraTracer& tracer : Tracers) {
        tracer.Refusal.Clear();
        tracer.ClearMisfit();
    }
    for (int t = 0; t < TracerCount; ++t)
        ClearSolution(t);
}

// A lighter form of Classify that removes only what the data of a run brought about. It sorts
// again only the tracers whose state came from dependent unknowns, leaves solutions and the valid
// flag alone, and does not heed ClassifySuspended. If no tracer carries such a verdict it returns
// before touching counts or codes.
void TLSAlgebraEngine::ForgetRunVerdicts()
{
    const auto left = [](const TLSAlgebraTracer& tracer) {
        return tracer.DependentUnknowns || tracer.Refusal.Kind != TRefusal::None || !tracer.Refusal.Reason.empty() ||
            !tracer.Misfit.empty();
    };
    if (std::none_of(Tracers.begin(), Tracers.end(), left))
        return;
    CountUnknowns();
    for (TLSAlgebraTracer& tracer : Tracers) {
        // This must precede any later look at the state: the solve had overwritten it with
        // under-determined, and only the fresh counts can bring back, say, a unique system.
        if (tracer.DependentUnknowns)
            ClassifyTracerByCounts(tracer);
        tracer.Refusal.Clear();
        tracer.ClearMisfit();
    }
    SetErrorCode(SystemError, AllUnderdetermined());
    UpdateSystemWarning();
}

// ---- Solution -----------------------------------------------------------------------------------------

void TLSAlgebraEngine::Calculate(float)
{
    const bool modelsValid = IsReady();
    if (Inputs->GetBackground() == nullptr || !Inputs->IsWindModelValid() || !modelsValid) {
        // Nothing was solved: what an earlier solution was refused for says nothing of this step.
        for (TLSAlgebraTracer& tracer : Tracers) {
            tracer.Refusal.Clear();
            tracer.ClearMisfit();
        }
        SetValid(false);
        return;
    }
    CountUnknowns();
    for (int t = 0; t < TracerCount; ++t) {
        if (!Objects.Measures(t))
            continue;
        TLSAlgebraTracer& tracer = Tracers[static_cast<size_t>(t)];
        // A system whose unknowns the last step's data could not tell apart is taken by its counts again:
        // this step's data may tell them apart.
        if (tracer.DependentUnknowns)
            ClassifyTracerByCounts(tracer);
        SolveTracer(t);
    }
    // The data, not the counts, may have made or unmade an under-determined system, refused a solution or
    // left a reading far off: say so as a warning, which leaves the run going (error 59 is for systems that
    // no data can solve).
    UpdateSystemWarning();
    // Logging comes after all tracers are solved, so the lines for one step stand together.
    LogMisfits();
}

// Takes one tracer from a clean slate to a final status. Three early exits handle systems that
// cannot be solved, have nothing in them or have no unknown rate or background. Otherwise the mean
// system is solved first, since its rank shows whether the unknowns can be told apart, and the
// groups follow. CountUnknowns must have run before, because the counts and object lists are taken
// as they are.
void TLSAlgebraEngine::SolveTracer(int t)
{
    TLSAlgebraTracer& tracer = Tracers[static_cast<size_t>(t)];
    CurrentTracer = static_cast<uint8_t>(t);
    tracer.SolutionStatus = NotSolved;
    tracer.SolveFailure = LSSolveStatus::Solved;
    tracer.Refusal.Clear();
    tracer.ClearMisfit();
    tracer.CoverageChecked = false;
    const TLSAlgebraTracer::TCounts& c = tracer.Counts;
    const std::vector<TLSAlgebraUnknown> unknowns = Objects.List(t);
    const std::vector<TLSAlgebraSensor*> rows = Objects.MeasuringSensors(t);
    TLSAlgebraResults results(Objects, t, tracer, unknowns, rows);
    // Refused exits go through this, so that stored results are cleared and the engine is marked
    // invalid together.
    const auto clear = [&] {
        results.Clear();
        SetValid(false);
    };

    // The counts alone rule out a solution, so no matrix is built. The refusal carries a kind but
    // no reason text, which is why NoResultsReason tests the kind.
    if (GetSystemState(t) == LSSystemState::Underdetermined) {
        tracer.Refusal.Refuse(TRefusal::Underdetermined, std::string());
        tracer.SensorCoverage = false;
        tracer.SolutionStatus = Inconsistent;
        clear();
        return;
    }
    // With neither sources nor sensors, both coverage flags are raised, as there is nothing left
    // uncovered. The valid flag is not touched on this path.
    if (c.AllSources == 0 && c.AllSensors == 0) {
        tracer.SolutionStatus = NothingToSolve;
        tracer.SensorCoverage = tracer.UnknownCoverage = true;
        return;
    }
    if (c.UnknownRates == 0 && c.UnknownBackgrounds == 0) {
        // Everything is known: the groups only copy the known rates and predict the unknown-mode sensors.
        tracer.SolutionStatus = Solved;
        tracer.SensorCoverage = tracer.UnknownCoverage = true;
        // This system is neither built nor solved; it is there only because StoreGroup takes one.
        // With two given sources and one sensor in unknown mode, each group just gets the given
        // rates and the reading they predict.
        const TLSAlgebraSystem none(Objects, t, unknowns, rows);
        for (int g = 0; g < LSAlgebraGroupCount; ++g)
            results.StoreGroup(g, none);
        results.StoreStatistics();
        SetValid(true);
        results.StoreBackgroundDeviation();
        return;
    }

    // The braces end the life of the mean system before the loop over groups, so only one system
    // is held at a time.
    bool ok = true;
    {
        TLSAlgebraSystem system(Objects, t, unknowns, rows);
        // Group -1 asks for the system over all groups together, whose solution goes to StoreMean;
        // the loop further down passes the real group numbers from 0.
        ok = system.Build(-1, tracer);
        if (ok) {
            ok = system.Solve(tracer);
            // The rank is the number of independent combinations the readings fix, the columns the
            // number of unknowns. With three unknowns and two of four sensors always reading alike
            // in proportion, a rank of 2 against 3 columns ends the solve here. The test needs
            // Solve to have run, as it reads the rank afterwards.
            if (ok && system.Rank < system.A.cols()) {
                // Every unknown is seen, yet the sensors see some of them only in fixed proportions (two
                // sensors at one place, say): the data determine fewer combinations than there are
                // unknowns, which is an under-determined system, whatever the counts say.
                tracer.DependentUnknowns = true;
                tracer.SystemState = static_cast<uint8_t>(LSSystemState::Underdetermined);
                tracer.Refusal.Refuse(TRefusal::DependentUnknowns, system.DependentReason());
                tracer.SensorCoverage = false;
                tracer.SolutionStatus = Inconsistent;
                clear();
                return;
            }
            // A failed build or solve is still stored when the sensors cover the unknowns, for the
            // same reason as in the loop over groups.
            if (ok || tracer.SensorCoverage)
                results.StoreMean(system);
        }
    }
    for (int g = 0; g < LSAlgebraGroupCount; ++g) {
        // Every group is solved while the sensors see the unknowns, so that an unknown background keeps its
        // value and spread even when some source is seen by no sensor.
        if (!ok && !tracer.SensorCoverage)
            break;
        TLSAlgebraSystem system(Objects, t, unknowns, rows);
        const bool built = system.Build(g, tracer);
        // Build is called on its own line and combined afterwards: written as ok && Build(...), an
        // earlier failure would skip the call. Once ok is false it stays false, so one failing
        // group refuses the whole solution.
        ok = ok && built;
        // A group that cannot be built ends the loop, since there is nothing to solve. A failed
        // solve does not: with coverage, the remaining groups are still worked through.
        if (!built)
            break;
        const bool solved = system.Solve(tracer);
        ok = ok && solved;
        if (ok || tracer.SensorCoverage)
            results.StoreGroup(g, system);
    }
    if (ok) {
        tracer.SolutionStatus = Solved;
        // Only an over-determined fit leaves residuals: a unique one meets every reading.
        if (GetSystemState(t) == LSSystemState::Overdetermined)
            results.StoreMisfit();
        // The statistics draw on the groups stored above, so they come after the loop and only
        // when every group succeeded.
        results.StoreStatistics();
        SetValid(true);
        results.StoreBackgroundDeviation();
    } else {
        // The mean and the groups may have been stored despite the failure, so a covered
        // background still gets its deviation before the tracer is refused.
        if (tracer.SensorCoverage)
            results.StoreBackgroundDeviation();
        tracer.SolutionStatus = Inconsistent;
        tracer.Refusal.Refuse(TRefusal::NoFiniteSolution, Name + " found no consistent solution");
        clear();
    }
}

// Clears a tracer without solving it, so the lists of unknowns and sensors are empty. The index is
// not checked and must lie between 0 and TracerCount - 1, as in the loop of OnNotReady.
void TLSAlgebraEngine::ClearSolution(int tracer)
{
    CurrentTracer = static_cast<uint8_t>(tracer);
    const std::vector<TLSAlgebraUnknown> none;
    const std::vector<TLSAlgebraSensor*> rows;
    TLSAlgebraResults(Objects, tracer, Tracers[static_cast<size_t>(tracer)], none, rows).Clear();
    SetValid(false);
}

// Without a project or a status window there is nowhere to write, and the call does nothing.
// Otherwise each tracer with a misfit adds one line.
void TLSAlgebraEngine::LogMisfits() const
{
    if (Project == nullptr || Project->ProjectStatus == nullptr)
        return;
    for (int t = 0; t < TracerCount; ++t)
        if (const std::string line = MisfitMessage(t); !line.empty())
            Project->ProjectStatus->AddLogLine(line);
}

// ---- Changes of other objects -------------------------------------------------------------------------

template <> TChangeInterest HeardChangesOf<TLSAlgebraEngine>()
{
    // The interest starts from what every map object hears and adds the engine's own codes. A new
    // code handled in ObjectChanged has to be heard here as well in order to arrive.
    TChangeInterest heard = HeardChangesOf<TMapObject>();
    heard.Hear({TConcentrationField::TracerNameChanged,
                ChangeCode::Added,
                ChangeCode::Removed,
                ChangeCode::EnabledSwitched,
                ChangeCode::GivenModeSwitched,
                ChangeCode::ValidSwitched,
                ChangeCode::Moved,
                TLSConcentrationSensor::HeightChanged,
                TLSConcentrationSensor::HeightUnitChanged,
                TPointSource::GroupIndexChanged,
                TSourceColor::RateChanged,
                TLSConcentrationSensor::ConcentrationUnitChanged,
                TLSConcentrationSensor::PathSettingsChanged,
                TSourceColor::AreaUnitChanged,
                TLSConcentrationSensor::VolumeUnitChanged,
                TSourceColor::TimeUnitChanged,
                TLSConcentrationSensor::LocationsChanged,
                TProjectColor::ColorClassChanged,
                TProjectColor::ColorChanged,
                TLSConcentrationSensor::NewConcentration,
                TLSConcentrationSensor::SpeciesAddedOrRemoved});
    return heard;
}

// Sorts each change by its effect. Changes in which objects or unknowns exist call for reclassify;
// changes in the numbers of an input only invalidate. Changes to values the engine itself solves
// for are left alone, since they are its output.
void TLSAlgebraEngine::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TModel::ObjectChanged(sender, code);
    if (sender == nullptr || sender == this || Project == nullptr)
        return;
    // This stands before the NotifyChanges test on purpose: even while notifications are off, a
    // removed sensor must not leave a dangling pointer. Renaming tracers is likewise handled
    // first, because labels have to follow the names at any time.
    if (sender == BackgroundSensor && code == ChangeCode::Removed)
        BackgroundSensor = nullptr;
    if (code == TConcentrationField::TracerNameChanged && sender->Kind == TKind::ConcentrationField) {
        RelabelTracerChannels();
        return;
    }
    if (!Project->NotifyChanges)
        return;
    // Classify refreshes counts, states and codes and drops old refusals; the results are then
    // marked invalid, since they belong to the former system.
    const auto reclassify = [this] {
        Classify();
        SetValid(false);
    };
    const auto invalidate = [this] { SetValid(false); };
    // Mode 0 marks an object whose value is given by the user. Only then is its rate or reading an
    // input to the system.
    const bool given = sender->GivenMode == 0;
    // An object joins or leaves the system, or switches between given and solved.
    const bool membership = IsAlgebraChangeCodeOneOf(
        code, {ChangeCode::Added, ChangeCode::Removed, ChangeCode::EnabledSwitched, ChangeCode::GivenModeSwitched});
    // A concentration sensor's reading, or the units it is read in.
    const bool reading =
        IsAlgebraChangeCodeOneOf(code,
                                 {TConcentrationSensor::ConcentrationUnitChanged,
                                  TConcentrationSensor::VolumeUnitChanged, TConcentrationSensor::NewConcentration});
    // Where an LS sensor measures.
    const bool location = IsAlgebraChangeCodeOneOf(
        code,
        {TLSConcentrationSensor::HeightChanged, TLSConcentrationSensor::HeightUnitChanged,
         TLSConcentrationSensor::PathSettingsChanged, TLSConcentrationSensor::LocationsChanged});
    switch (static_cast<TKind>(sender->Kind)) {
    case TKind::LSConcentrationSensor:
        // A sensor's reading matters only when it is given, but its place matters in either mode:
        // a sensor in unknown mode has its concentration predicted for that place.
        if (membership || code == TLSConcentrationSensor::SpeciesAddedOrRemoved)
            reclassify();
        else if ((given && reading) || location)
            invalidate();
        break;
    case TKind::BGConcentrationSensor:
        if (membership || code == TBGConcentrationSensor::SpeciesAddedOrRemoved) {
            reclassify();
        } else if (reading) {
            // The reading that changed belongs to the sensor's current channel. If the background
            // of that tracer is unknown, the value is something the engine solves for, and a new
            // one does not make the solution out of date. A channel outside the tracer range
            // invalidates.
            const int tracer = sender->CurrentChannelIndex;
            TLSAlgebraBackground* background = Inputs->GetBackground();
            const bool unknownTracer =
                tracer >= 0 && tracer < TracerCount && background != nullptr && background->IsSpeciesUnknown(tracer);
            if (!unknownTracer)
                invalidate();
        }
        break;
    case TKind::SourceColor:
        if (membership || code == TSourceColor::SpeciesAdded)
            reclassify();
        else if (given &&
                 IsAlgebraChangeCodeOneOf(code,
                                          {TSourceColor::RateChanged, TSourceColor::MassUnitChanged,
                                           TSourceColor::AreaUnitChanged, TSourceColor::TimeUnitChanged}))
            invalidate();
        break;
    // Moving a source changes how the sensors see it whether its rate is given or solved, so a
    // move invalidates in both modes; rate and unit changes count only for a given rate.
    case TKind::PointSource:
        if (membership || code == TPointSource::GroupIndexChanged || code == TPointSource::TracerAdded)
            reclassify();
        else if (code == ChangeCode::Moved ||
                 (given &&
                  IsAlgebraChangeCodeOneOf(
                      code, {TPointSource::RateChanged, TPointSource::MassUnitChanged, TPointSource::TimeUnitChanged})))
            invalidate();
        break;
    case TKind::MapShape:
    case TKind::ImportedImage:
        // The shapes paint the area sources: a shape's colour key makes it part of one source or another.
        if (code == ChangeCode::Added || code == ChangeCode::Removed || code == ChangeCode::EnabledSwitched ||
            code == TProjectColor::ColorClassChanged)
            reclassify();
        else if (code == ChangeCode::Moved || code == TProjectColor::ColorChanged)
            invalidate();
        break;
    case TKind::BackwardLSModel:
    case TKind::ForwardLSModel:
        // A switch in either direction reclassifies, so refusals and misfits based on the model's
        // former results go too.
        if (code == ChangeCode::ValidSwitched)
            reclassify();
        break;
    case TKind::PressureField:
    case TKind::TemperatureField:
    case TKind::WindField:
        // Only a field turning invalid matters here; one that becomes valid again leaves the
        // engine's state as it is.
        if (code == ChangeCode::ValidSwitched && !sender->IsValid())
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

// The single warning code covers all tracers, so once it is set every measured tracer gives its
// line, not only the one that raised it.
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

// The status window, the log and NoResultsReason share this text, so they word a case alike. The
// index is clamped for the two arrays.
std::string TLSAlgebraEngine::TracerMessage(int tracer) const
{
    const size_t i = static_cast<size_t>(std::clamp(tracer, 0, TracerCount - 1));
    return Tracers[i].Refusal.MessageLine(TracerNames()[i], GetSystemState(tracer), Tracers[i].MisfitText());
}

std::string TLSAlgebraEngine::NoResultsReason() const
{
    std::string reason;
    // The kind is tested, not the reason, because a refusal for an under-determined system has no
    // reason text. Several tracers' messages are joined by single spaces.
    for (int t = 0; t < TracerCount; ++t)
        if (Tracers[static_cast<size_t>(t)].Refusal.Kind != TRefusal::None)
            reason += (reason.empty() ? "" : " ") + TracerMessage(t);
    return reason;
}

// Writes the engine's heading, the state of the LS models, then a block for each measured tracer.
// Before a step is completed a block tells what kind of solution to expect; afterwards it tells
// what came of it.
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
    // During a run only one waiting line appears, with the backward model first. After completion
    // the two models are reported separately, so both lines can appear.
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
    // The count is needed before the loop, because tracer names are shown as headings only when
    // there is more than one.
    int measured = 0;
    for (int t = 0; t < TracerCount; ++t)
        if (background->MeasuresTracer(t))
            ++measured;
    for (int t = 0; t < TracerCount; ++t) {
        if (!background->MeasuresTracer(t))
            continue;
        const TLSAlgebraTracer& record = Tracers[static_cast<size_t>(t)];
        const std::string& tracer = TracerNames()[static_cast<size_t>(t)];
        const LSSystemState state = GetSystemState(t);
        const bool under = state == LSSystemState::Underdetermined;
        if (measured > 1)
            list.Add(BlankText + tracer + ": ", AlgebraGreenLineTag);
        list.Add(IndentText + "System state: " + std::string(SystemStateName(state)),
                 under ? RedLineTag : PlainLineTag);
        if (completed) {
            if (record.SolutionStatus == Inconsistent) {
                if (!under)
                    list.Add(IndentText + "Solution is inconsistent", RedLineTag);
                // Why, naming the objects: the words of the status window's line and of the summary.
                record.Refusal.AppendSummaryLines(list, Name, tracer, record.FirstUncoveredIsBackground);
            } else if (!under && record.RefusedSensitivity) {
                list.Add(IndentText + "Sensitivity: the project file gave " +
                             StoredNumberText(*record.RefusedSensitivity) +
                             ", which is no condition number's logarithm; none is shown",
                         RedLineTag);
            } else if (!under) {
                // The sensitivity is the base-10 logarithm of the condition number: 2 shows as a
                // condition number of 100. From 1 in size, a condition number of 10, the
                // sensitivity line turns red.
                list.Add(IndentText + "Condition number: " + FormatValue(std::pow(10.0, record.Sensitivity)),
                         AlgebraGreenLineTag);
                list.Add(IndentText + "Sensitivity: " + FormatValuePrecise(record.Sensitivity) + " (" +
                             std::string(SensitivityName(record.Sensitivity)) + ")",
                         std::fabs(record.Sensitivity) >= 1.0 ? RedLineTag : PlainLineTag);
                if (!record.Misfit.empty()) {
                    // Two lines, so that the panel shows them whole.
                    std::string cause = record.MisfitCause;
                    // The cast to unsigned char is needed because toupper is undefined for
                    // negative values, which a plain char can hold for letters outside ASCII. The
                    // empty test guards front().
                    if (!cause.empty())
                        cause.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(cause.front())));
                    list.Add(IndentText + record.Misfit, RedLineTag);
                    list.Add(IndentText + cause, RedLineTag);
                }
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
    // The picture keeps its full size and is shifted to sit in the list cell: for a cell whose
    // corner is at (20, 30) it is drawn from (16, 22).
    canvas.Draw(rect.left - 4, rect.top - 8, AlgebraEngineIcon());
}
