/*
 * Runs a forward particle model: particles leave each enabled point source, and the sums they
 * leave in volumes around the sensors' detectors become source-to-sensor ratios in the sensors'
 * records. Calculate is the entry: it builds the wind table, then TrackSourceParticles takes the
 * sources in turn, laying collection volumes in a wind-aligned frame, tracking the particles,
 * normalising the sums and storing them. The order matters, because the volumes, accumulators and
 * CurrentSource are members shared by these steps and reused for the next source. Changes to
 * settings, sources, sensors or the grid raise RecalculationState, and a source's Tracked flag
 * lets a partial run skip work that still holds.
 */
#include "dispersion/TForwardLSModel.h"
#include "atmosphere/TSurfaceLayerState.h"

#include "dispersion/ModelIcons.h"
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "atmosphere/TSensorLocation.h"
#include "atmosphere/TWindModel.h"
#include "dispersion/StreamSeeds.h"
#include "dispersion/TLSClassState.h"
#include "dispersion/TPointSource.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TCompass.h"
#include "mapobjects/TGroundSurface.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/TStringList.h"
#include "mapobjects/Units.h"
#include "platform/DialogService.h"
#include "platform/EventPump.h"
#include "platform/ShellView.h"
#include "platform/TMessageQueue.h"
#include "project/TClock.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "sensors/TConcentrationSensor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

namespace {

// The concentration field's backward model still has results to compute in this step: the forward
// model runs after it, so its summary says what it is waiting for.
bool ForwardModelAwaitsBackwardModel(const TAtmosphere* atmosphere)
{
    const TConcentrationField* field = atmosphere != nullptr ? atmosphere->ConcentrationField : nullptr;
    // A missing atmosphere, a missing field and a backward model of another type all end as a null
    // pointer here, and the answer is then false, so the summary does not wait for something that
    // will not run.
    const auto* backward = field != nullptr ? dynamic_cast<const TLSModel*>(field->BackwardModel) : nullptr;
    return backward != nullptr && backward->RecalculationState != TLSModel::UpToDate;
}

constexpr int8_t ModelLayer = 11;
// Changes that alter the plume of the one source that sent them. ObjectChanged answers them with a
// partial recalculation, and HeardChangesOf registers them, so a code added here reaches both.
constexpr uint8_t SourcePlumeCodes[] = {TPointSource::HeightChanged, TPointSource::HeightUnitChanged,
                                        TPointSource::JetSpeedChanged, TPointSource::JetAngleChanged,
                                        TPointSource::JetSpeedUnitChanged};
constexpr uint8_t InputErrorSeverity = 2;
constexpr int32_t TrackingWarningDistance = 1000;

TPoint ForwardIconPosition(TProject* project)
{
    return project != nullptr && project->Atmosphere != nullptr
        ? project->Atmosphere->GetModelIconPosition(KindCode(TKind::ForwardLSModel))
        : TPoint{};
}

// The limits themselves are accepted: 0.05 is not outside 0.05 to 0.2. A NaN fails both
// comparisons and so counts as inside.
bool Outside(double x, double low, double high)
{
    return x < low || x > high;
}

bool IsOneOf(uint8_t code, std::initializer_list<uint8_t> codes)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Returns a reference to the session's own defaults, not a copy: TakeClassDefaults reads through
// it and Write changes the stored values through it.
TForwardLSModelDefaults& ClassDefaults()
{
    return Session().Program.Defaults.ForwardLSModel;
}

// Lowest byte first whatever the machine's byte order, so the seeds built from these bytes do not
// depend on the platform. For example, 258 becomes 2, 1, 0, 0.
void PutInt32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Counts from the steady clock's own starting point, so the value is not a time of day; only
// differences between two values have a meaning.
uint32_t TickSeconds()
{
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

} // namespace

// Builds a 16-byte identity from a four-letter tag, the project seed, the step and the source, and
// lets the block number and stream kind select within it. The seed depends on nothing else,
// notably not on the thread that tracks the block, so the same project, step and source draw the
// same numbers again. Changing the byte layout changes the random draws of a run.
int32_t ForwardBlockSeed(uint32_t projectSeed, int32_t step, int32_t sourceId, int32_t block, bool tableIndex)
{
    uint8_t identity[16] = {'F', 'L', 'S', 'M'};
    PutInt32(identity + 4, projectSeed);
    PutInt32(identity + 8, static_cast<uint32_t>(step));
    PutInt32(identity + 12, static_cast<uint32_t>(sourceId));
    return CatalogBlockSeed(identity, static_cast<uint32_t>(block),
                            tableIndex ? CatalogStream::TableIndex : CatalogStream::Gaussian);
}

// Rotates a pixel offset from the source into the wind frame and scales it to metres; z is passed
// on as it is. The second row has its sign turned because of the map's axes, which makes the
// matrix its own inverse apart from the scale, and DrawTrajectory relies on that. With theta 0 and
// 2 m per pixel, the offset (3, 4) becomes X = 6, Y = -8.
TVolumeCentre ToWindFrame(double dx, double dy, double z, double theta, double metresPerPixel)
{
    const double s = std::sin(theta) * metresPerPixel;
    const double c = std::cos(theta) * metresPerPixel;
    return TVolumeCentre{dx * c + dy * s, dx * s - dy * c, z};
}

// ---- Building ----------------------------------------------------------------------------------------

void TForwardLSModel::SetIdentity()
{
    // Shared by the three constructors and run after the base constructor, so these values replace
    // whatever the base left in the same fields, including when the model is loaded.
    Width = ForwardModelIcon().width();
    Height = ForwardModelIcon().height();
    Kind = KindCode(TKind::ForwardLSModel);
    Layer = ModelLayer;
    ClockedKind = ClockedKindCode::ForwardModel;
}

// Must run before a stream constructor reads its optional fields, since the values set here serve
// as the fallbacks for fields the file does not have.
void TForwardLSModel::TakeClassDefaults()
{
    const TForwardLSModelDefaults& d = ClassDefaults();
    FixedCollectionVolume = d.FixedCollectionVolume;
    HalfBoxHeight = d.FixedHalfHeight;
    HalfBoxWidth = d.FixedHalfWidth;
    HalfHeightRatio = d.HalfHeightRatio;
    HalfWidthRatio = d.HalfWidthRatio;
}

void TForwardLSModel::AllocateWindTable()
{
    try {
        // The table keeps this size for the life of the model and is refilled for each run. An
        // empty table is a legal state: BuildWindProfileTable then returns at once and
        // TrackTrajectories hands the surface layer a null pointer.
        WindTable.assign(static_cast<std::size_t>(Forward::WindTableSize), 0.0);
    } catch (const std::bad_alloc&) {
        WindTable.clear(); // the loops take the wind from the formula
    }
}

std::int32_t& TForwardLSModel::DefaultParticleNumber()
{
    // The environment options set it for the run of the program; it is not stored.
    static std::int32_t number = FactoryParticleNumber;
    return number;
}

TForwardLSModel::TForwardLSModel(TProject* project) : TLSModel(project, ForwardIconPosition(project))
{
    SetIdentity();
    BaseName = Name = "Forward LS Model";
    ParticleNumber = DefaultParticleNumber();
    GroupNumber = MaximumGroupNumber;
    ComputeTrackingDistance();
    TakeClassDefaults();
    // Needs the values from TakeClassDefaults, as it tests the current sizes or ratios against
    // their limits.
    CheckWarnings(0.5, 5.0);
    AllocateWindTable();
    // Kept last, so that the model has its sizes, warnings and wind table before the project knows
    // of it.
    AddToProject(true);
}

// The reads follow the byte order of the old format, so none can be moved or left out. The
// collection volume settings are not in this part: the class defaults stand in until
// FinishLegacyRead, which also sets the warnings.
TForwardLSModel::TForwardLSModel(TProject* project, TLegacyStream& legacy) : TLSModel(project, legacy)
{
    SetIdentity();
    int32_t dropped = 0;
    // Read just to move the stream past the four bytes; the value is not kept.
    legacy.ReadInt32(dropped);
    legacy.ReadByte(SpareFlag1);
    legacy.ReadByte(SpareFlag2);
    legacy.ReadDouble(Spare100);
    legacy.ReadDouble(TrackingDistance);
    legacy.ReadDouble(Spare500);
    legacy.ReadDouble(SpareRatio1);
    legacy.ReadDouble(SpareRatio2);
    TakeClassDefaults();
    AllocateWindTable();
    AddLoadedToProject();
}

// The numbers 0 to 11 are the field keys under this class's ID and must agree with those in Write.
// A new field needs a new key, as reusing one would give files already saved another meaning.
TForwardLSModel::TForwardLSModel(TProject* project, TProjectStream& stream) : TLSModel(project, stream)
{
    SetIdentity();
    TakeClassDefaults();
    stream.SetClassID(TForwardLSModel::ClassID);
    stream.ReadByteDefault(0, SpareFlag1, 0);
    stream.ReadByteDefault(1, SpareFlag2, 0);
    stream.ReadDoubleDefault(2, Spare100, 100.0);
    stream.ReadDoubleDefault(3, TrackingDistance, 0.0);
    stream.ReadDoubleDefault(4, Spare500, 500.0);
    stream.ReadDoubleDefault(5, SpareRatio1, 0.05);
    stream.ReadDoubleDefault(6, SpareRatio2, 0.05);
    // From here on each member is passed as its own default, so a file without the field leaves
    // the value that TakeClassDefaults put there a moment ago.
    stream.ReadBoolDefault(7, FixedCollectionVolume, FixedCollectionVolume);
    stream.ReadDoubleDefault(8, HalfBoxHeight, HalfBoxHeight);
    stream.ReadDoubleDefault(9, HalfBoxWidth, HalfBoxWidth);
    stream.ReadDoubleDefault(10, HalfHeightRatio, HalfHeightRatio);
    stream.ReadDoubleDefault(11, HalfWidthRatio, HalfWidthRatio);
    CheckWarnings(0.5, 5.0);
    AllocateWindTable();
    AddLoadedToProject();
}

TForwardLSModel::~TForwardLSModel()
{
    ClearCollectionVolumes();
}

void TForwardLSModel::FinishLegacyRead(TLegacyStream& legacy, int version)
{
    TLSModel::FinishLegacyRead(legacy, version);
    // Files before version 14 hold neither the collection volume fields nor the end mark that
    // follows them. Reading either from such a file would consume bytes that belong to the next
    // object.
    if (version < 14) {
        TakeClassDefaults();
    } else {
        legacy.ReadBool(FixedCollectionVolume);
        legacy.ReadDouble(HalfBoxHeight);
        legacy.ReadDouble(HalfBoxWidth);
        legacy.ReadDouble(HalfHeightRatio);
        legacy.ReadDouble(HalfWidthRatio);
        ReadObjectEndMark(legacy);
    }
    CheckWarnings(0.5, 5.0);
}

// Const for the model but not without effect: besides the stream it updates the program's class
// defaults. Models created afterwards, and files that lack these fields, therefore start from the
// collection volumes of the model saved last.
void TForwardLSModel::Write(TProjectStream& stream) const
{
    TLSModel::Write(stream);
    stream.SetClassID(TForwardLSModel::ClassID);
    stream.WriteByte(0, SpareFlag1);
    stream.WriteByte(1, SpareFlag2);
    stream.WriteDouble(2, Spare100);
    stream.WriteDouble(3, TrackingDistance);
    stream.WriteDouble(4, Spare500);
    stream.WriteDouble(5, SpareRatio1);
    stream.WriteDouble(6, SpareRatio2);
    stream.WriteBool(7, FixedCollectionVolume);
    stream.WriteDouble(8, HalfBoxHeight);
    stream.WriteDouble(9, HalfBoxWidth);
    stream.WriteDouble(10, HalfHeightRatio);
    stream.WriteDouble(11, HalfWidthRatio);
    // The configuration keeps the collection volumes of the model written last.
    TForwardLSModelDefaults& d = ClassDefaults();
    d.FixedCollectionVolume = FixedCollectionVolume;
    d.FixedHalfHeight = HalfBoxHeight;
    d.FixedHalfWidth = HalfBoxWidth;
    d.HalfHeightRatio = HalfHeightRatio;
    d.HalfWidthRatio = HalfWidthRatio;
}

// ---- Settings ----------------------------------------------------------------------------------------

void TForwardLSModel::CheckWarnings(double widthLow, double widthHigh)
{
    // The same two warning codes serve both modes, so the test has to follow the mode in use. The
    // limits passed in concern the fixed half-width alone; the fixed half-height and the two
    // ratios have their limits written here. Sizes are half sizes in metres, ratios are half sizes
    // per metre of distance or height.
    if (FixedCollectionVolume) {
        SetWarningCode(CollectionHeightWarning, Outside(HalfBoxHeight, 0.05, 0.2));
        SetWarningCode(CollectionWidthWarning, Outside(HalfBoxWidth, widthLow, widthHigh));
    } else {
        SetWarningCode(CollectionHeightWarning, Outside(HalfHeightRatio, 0.01, 0.1));
        SetWarningCode(CollectionWidthWarning, Outside(HalfWidthRatio, 0.02, 0.2));
    }
}

void TForwardLSModel::SetFixedCollectionVolume(bool fixed)
{
    if (fixed == FixedCollectionVolume)
        return;
    FixedCollectionVolume = fixed;
    // The stored ratios were collected in volumes of the other kind, so no source's result can be
    // kept and all are tracked again.
    SetRunState(FullRecalculation);
    CheckWarnings(0.5, 2.5);
    MarkChanged(ModelSettingChanged);
}

void TForwardLSModel::SetHalfBoxHeight(double metres)
{
    // A difference below 1e-7 counts as no change. A dialog that hands back the same number after
    // a round trip through text then does not throw away finished results.
    if (std::fabs(metres - HalfBoxHeight) < 1e-7)
        return;
    HalfBoxHeight = metres;
    SetRunState(FullRecalculation);
    // The warning code is shared with the height ratio, so it is touched here just while the fixed
    // size is the one in use; otherwise it would overwrite the ratio's warning.
    if (FixedCollectionVolume)
        SetWarningCode(CollectionHeightWarning, Outside(HalfBoxHeight, 0.05, 0.2));
    MarkChanged(ModelSettingChanged);
}

void TForwardLSModel::SetHalfBoxWidth(double metres)
{
    if (std::fabs(metres - HalfBoxWidth) < 1e-7)
        return;
    HalfBoxWidth = metres;
    SetRunState(FullRecalculation);
    if (FixedCollectionVolume)
        SetWarningCode(CollectionWidthWarning, Outside(HalfBoxWidth, 0.25, 2.5));
    MarkChanged(ModelSettingChanged);
}

void TForwardLSModel::SetHalfHeightRatio(double ratio)
{
    if (std::fabs(ratio - HalfHeightRatio) < 1e-7)
        return;
    HalfHeightRatio = ratio;
    SetRunState(FullRecalculation);
    // The counterpart of the test in SetHalfBoxHeight: with fixed volumes the code belongs to the
    // fixed height and is left alone. SetFixedCollectionVolume tests again when the mode changes.
    if (!FixedCollectionVolume)
        SetWarningCode(CollectionHeightWarning, Outside(HalfHeightRatio, 0.01, 0.1));
    MarkChanged(ModelSettingChanged);
}

void TForwardLSModel::SetHalfWidthRatio(double ratio)
{
    if (std::fabs(ratio - HalfWidthRatio) < 1e-7)
        return;
    HalfWidthRatio = ratio;
    SetRunState(FullRecalculation);
    if (!FixedCollectionVolume)
        SetWarningCode(CollectionWidthWarning, Outside(HalfWidthRatio, 0.02, 0.2));
    MarkChanged(ModelSettingChanged);
}

// ---- Messages, changes, report -------------------------------------------------------------------------

void TForwardLSModel::AppendWarningMessages(TStringList& list) const
{
    TLSModel::AppendWarningMessages(list);
    const std::string name = GetQualifiedName();
    if (FixedCollectionVolume) {
        // The code says that the value is out of range but not on which side, so the text compares
        // it with the lower limit again: a half-height of 0.03 m is "small", one of 0.25 m is
        // "large". If the limits in CheckWarnings change, these comparisons have to follow.
        if (WarningCodes.Has(CollectionHeightWarning))
            list.AddObject(
                name + ": " + (HalfBoxHeight < 0.05 ? "small" : "large") + " fixed collection height specified", this);
        if (WarningCodes.Has(CollectionWidthWarning))
            list.AddObject(name + ": " + (HalfBoxWidth < 0.5 ? "small" : "large") + " fixed collection width specified",
                           this);
    } else {
        if (WarningCodes.Has(CollectionHeightWarning))
            list.AddObject(name + ": " + (HalfHeightRatio < 0.01 ? "small" : "large") +
                               " collection height ratio specified",
                           this);
        if (WarningCodes.Has(CollectionWidthWarning))
            list.AddObject(
                name + ": " + (HalfWidthRatio < 0.02 ? "small" : "large") + " collection width ratio specified", this);
    }
}

// Starts from the codes the base model hears and adds those that ObjectChanged below tests for.
// The two belong together: a code newly handled there should be added here as well.
template <> TChangeInterest HeardChangesOf<TForwardLSModel>()
{
    TChangeInterest heard = HeardChangesOf<TLSModel>();
    heard.Hear({ChangeCode::Moved, ChangeCode::Added, TConcentrationSensor::LocationsChanged,
                TConcentrationSensor::HeightChanged, TConcentrationSensor::HeightUnitChanged, ChangeCode::Removed,
                ChangeCode::EnabledSwitched});
    for (uint8_t code : TMapGrid::SettingCodes)
        heard.Codes.set(code);
    for (uint8_t code : SourcePlumeCodes)
        heard.Codes.set(code);
    return heard;
}

void TForwardLSModel::ObjectChanged(TMapObject* sender, uint8_t code)
{
    // Taken before the base class handles the change, because the base may raise the state itself;
    // the comparison at the end then covers both.
    const uint8_t before = RecalculationState;
    TLSModel::ObjectChanged(sender, code);
    if (sender == nullptr || sender == this)
        return;
    uint8_t state = RecalculationState;
    switch (static_cast<TKind>(sender->Kind)) {
    case TKind::MapGrid:
        // The grid's settings include the scale that turns pixels into metres, so the tracking
        // distance is worked out again. This case does not raise the run state itself.
        if (std::ranges::find(TMapGrid::SettingCodes, code) != std::end(TMapGrid::SettingCodes))
            ComputeTrackingDistance();
        break;
    case TKind::LSConcentrationSensor:
        if (IsOneOf(code, {ChangeCode::Moved, ChangeCode::Added, TConcentrationSensor::LocationsChanged})) {
            state = FullRecalculation;
            ComputeTrackingDistance();
        } else if (IsOneOf(code, {TConcentrationSensor::HeightChanged, TConcentrationSensor::HeightUnitChanged})) {
            // A height change leaves the tracking distance alone, since that is measured on the
            // map plane; the volumes move up or down, though, and every source has to be tracked
            // anew.
            state = FullRecalculation;
        } else if (code == ChangeCode::Removed) {
            // The results of the sensors that remain still hold when one goes, so just the
            // farthest distance is renewed.
            ComputeTrackingDistance();
        }
        break;
    case TKind::PointSource:
        if (code == ChangeCode::Moved) {
            // The maximum keeps a full recalculation that is already pending from being lowered. A
            // partial one leaves the Tracked flags as they stand, so Calculate passes over sources
            // whose flag is still set.
            state = std::max(state, PartialRecalculation);
            ComputeTrackingDistance();
        } else if (IsOneOf(code, {ChangeCode::Added, ChangeCode::Removed, ChangeCode::EnabledSwitched})) {
            // The sensors' records are remade for the new set of sources, and every source's results
            // move to its new place in the list: all are tracked again.
            state = FullRecalculation;
            ComputeTrackingDistance();
        } else if (std::ranges::find(SourcePlumeCodes, code) != std::end(SourcePlumeCodes)) {
            state = std::max(state, PartialRecalculation);
        }
        break;
    default: break;
    }
    // A raised state is a model whose results are no longer current: it runs at the next step.
    if (state != before) {
        // The old state is put back first so that SetRunState sees the real transition from old to
        // new; called with the state already changed by the base, it could take the request for no
        // change.
        RecalculationState = before;
        SetRunState(state);
    }
}

void TForwardLSModel::WriteSummary(TStringList& list) const
{
    list.Add(BlankText + Name + BlankText, HeadingLineTag);
    const TProjectState& run = Session().Project;
    const bool inStep = run.SimulationRunning || run.SingleStepMode;
    const TAtmosphere* atmosphere = Project != nullptr ? Project->Atmosphere : nullptr;
    const std::string s6(6, ' ');
    // While a step is under way the tests go from finished, to waiting for the backward model, to
    // the source being tracked. When none of them holds, as before the first source is taken up,
    // no state line is written at all.
    if (inStep && !run.StepCompleted) {
        if (RecalculationState == UpToDate) {
            list.Add(BlankText + "Run completed.", StateLineTag);
        } else if (ForwardModelAwaitsBackwardModel(atmosphere)) {
            list.Add(BlankText + "Awaiting completion of backward LS model.", StateLineTag);
        } else if (CurrentSource != nullptr) {
            const TWindModel* wind = atmosphere != nullptr ? atmosphere->WindModel : nullptr;
            if (wind == nullptr || !wind->IsValid()) {
                list.Add(BlankText + "Step cancelled due to error", NotEnabledLineTag);
            } else {
                list.Add(BlankText + "Generating trajectories from " + CurrentSource->GetDisplayName(), StateLineTag);
                list.Add(s6 + "L:  " + FormatValue(MOLength) + " m", StateLineTag);
                list.Add(s6 + "Zo:  " + FormatByPattern(Zo, "0.00####") + " m", StateLineTag);
                // The turbulence ratios are listed just when the surface layer state says it is
                // modelled; without that they would not describe the run.
                if (const TSurfaceLayerState layer = SurfaceLayerStateOf(Project); layer.Modelled) {
                    list.Add(s6 + "Su/u*:  " + FormatByPattern(layer.SigmaURatio, "0.00"), StateLineTag);
                    list.Add(s6 + "Sv/u*:  " + FormatByPattern(layer.SigmaVRatio, "0.00"), StateLineTag);
                    list.Add(s6 + "Sw_n/u*:  " + FormatByPattern(layer.SigmaWRatioNeutral, "0.00"), StateLineTag);
                }
            }
        }
    } else if (run.StepCompleted || run.SimulationDone) {
        list.Add(BlankText + "Run completed.", StateLineTag);
    } else {
        // Once under its own heading: the models' common state where the run says nothing.
        WriteStateLine(list);
    }
    WriteParameterLines(list);
    constexpr int Green = 4;
    if (FixedCollectionVolume) {
        list.Add(BlankText + "Using fixed collection volumes:", Green);
        // The members hold half sizes while the summary gives full ones, hence the factor 2 in the
        // four lines: a half-width of 0.5 m is shown as a box 1 m wide.
        list.Add(BlankText + "Box width = " + FormatByPattern(2.0 * HalfBoxWidth, "##0.0## ") +
                     "m (centered on detector)",
                 Green);
        list.Add(BlankText + "Box height = " + FormatByPattern(2.0 * HalfBoxHeight, "##0.0## ") +
                     "m (centered on detector)",
                 Green);
    } else {
        list.Add(BlankText + "Using scaled collection volumes:", Green);
        list.Add(BlankText + "Box width = " + FormatByPattern(2.0 * HalfWidthRatio, "##0.0## ") +
                     "* distance (centered on detector)",
                 Green);
        list.Add(BlankText + "Box height = " + FormatByPattern(2.0 * HalfHeightRatio, "##0.0## ") +
                     "* height (centered on detector)",
                 Green);
    }
    if (UsePrecalculatedRandom)
        list.Add(BlankText + "Using precalculated random numbers.", Green);
}

void TForwardLSModel::ShowPropertiesDialog(bool flag)
{
    if (Project == nullptr || !(PointerToolOn() || flag))
        return;
    // Events go on being handled while the dialog is open, so the model is marked busy, which
    // holds back its deletion until this scope ends.
    TBusy busy(*this);
    CurrentDialogService().Execute("TFLSMDataForm", *this, flag);
}

// ---- The run -------------------------------------------------------------------------------------------

bool TForwardLSModel::Continuing() const
{
    // The run goes on as long as the clock passes events on; a project without a clock has nothing
    // that could stop it. The tracking code asks this again after each round of events, since the
    // answer can change while they are handled.
    const TClock* clock = Project != nullptr ? Project->Clock : nullptr;
    return clock == nullptr || clock->PassEventsOn;
}

bool TForwardLSModel::WindModelIsSurfaceLayer() const
{
    const TAtmosphere* atmosphere = Project != nullptr ? Project->Atmosphere : nullptr;
    // The cast gives null for a missing wind model as well as for one of another type, so both
    // count as no surface layer, and TrackSourceParticles then tracks no particles.
    return atmosphere != nullptr && atmosphere->SurfaceLayerModel != nullptr &&
        dynamic_cast<const TMOSurfaceLayerModel*>(atmosphere->WindModel) != nullptr;
}

void TForwardLSModel::WaitWhilePaused()
{
    ShellView& view = CurrentShellView();
    // The clock is stopped for the length of the pause, so that the elapsed time, and the estimate
    // derived from it, count working time alone. The loop also ends when the run is stopped during
    // the pause.
    view.StopSimulationClock();
    while (Session().Project.SimulationPaused && Continuing())
        if (!CurrentEventPump().WaitAndProcess())
            break; // nothing can ever end the pause: go on rather than hang
    view.StartSimulationClock();
}

// The angle in radians that ToWindFrame and DrawTrajectory share; the two must use the same one or
// the paths would not meet the detectors. Missing parts count as 0. With wind direction and
// compass both 0 the angle is a quarter turn: sine 1, cosine 0, so X runs along increasing map y
// and Y along map x.
double TForwardLSModel::ThetaOfWindFrame() const
{
    const TAtmosphere* atmosphere = Project != nullptr ? Project->Atmosphere : nullptr;
    const double direction =
        atmosphere != nullptr && atmosphere->WindModel != nullptr ? atmosphere->WindModel->GetWindDirection() : 0.0;
    const double compass = Project != nullptr && Project->Compass != nullptr ? Project->Compass->GetAngle() : 0.0;
    return direction + compass + std::numbers::pi / 2.0;
}

void TForwardLSModel::Calculate(float)
{
    const TAtmosphere* atmosphere = Project != nullptr ? Project->Atmosphere : nullptr;
    if (atmosphere == nullptr || atmosphere->WindModel == nullptr || !atmosphere->WindModel->IsValid()) {
        SetValid(false);
        return;
    }
    // Events are pumped while the trajectories run: a deletion of the model waits until the run is over.
    TBusy busy(*this);
    ShellView& view = CurrentShellView();
    RunTickStamp = static_cast<int32_t>(TickSeconds());
    Project->SetStatusMessage("Forward LS Model: Activated.");
    view.SetProgress(0);
    // Just a full recalculation forgets what has been tracked. In a partial one the flags still
    // set are what lets the loop over the sources skip finished work.
    if (RecalculationState == FullRecalculation)
        TPointSource::ClearTrackedFlags();
    // Has to come before the tracking, which hands this table to the surface layer when no
    // precalculated numbers are used.
    BuildWindProfileTable();
    const bool complete = TrackSourceParticles();
    // After a stop the flags of finished sources are cleared too, so the next run begins with the
    // first source. The state is not set to UpToDate on this path, nor when a source failed, so
    // the model remains due.
    if (!Continuing()) {
        TPointSource::ClearTrackedFlags();
    } else if (complete) {
        Project->SetStatusMessage("Forward LS Model: done.");
        view.SetProgress(100);
        SetRunState(UpToDate);
    }
    // A source that could not be tracked keeps the model invalid: its results are missing.
    SetValid(Continuing() && complete);
}

void TForwardLSModel::BuildWindProfileTable()
{
    const TAtmosphere* atmosphere = Project != nullptr ? Project->Atmosphere : nullptr;
    if (WindTable.empty() || atmosphere == nullptr || atmosphere->SurfaceLayerModel == nullptr)
        return;
    const TSurfaceLayerState layer = SurfaceLayerStateOf(Project);
    MOLength = layer.MOLength;
    Zo = layer.Zo;
    // Written as a negated conjunction so that a NaN lands here too. Zeros replace the profile of
    // the previous run, so that no wind from other conditions stays in the table;
    // TrackTrajectories checks the same inputs again through the setup status.
    if (!(std::isfinite(MOLength) && MOLength != 0.0 && Zo > 0.0 && std::isfinite(Zo))) {
        std::fill(WindTable.begin(), WindTable.end(), 0.0);
        return;
    }
    FillForwardWindTable(Zo, MOLength, WindTable);
}

void TForwardLSModel::ClearCollectionVolumes()
{
    // Lower limits above the upper ones describe an empty box: no x satisfies both x >= 1e18 and x
    // <= -1e18. BuildCollectionVolumes replaces them for each source it handles.
    XMin = YMin = ZMin = 1e18;
    XMax = YMax = -1e18;
    ZMax = 0.0;
    Volumes.clear();
    TrackedSources.clear();
}

// False means that a source could not be tracked or was interrupted while being tracked. One
// source's failure does not end the loop; the others still get their results.
bool TForwardLSModel::TrackSourceParticles()
{
    bool complete = true;
    const std::vector<TPointSource*> sources = TPointSource::EnabledSources();
    const bool surfaceLayer = WindModelIsSurfaceLayer();
    // The progress bar and the elapsed-time clock cover the step's sources together: the bar fills once
    // and the clock runs on from one source to the next.
    SourcesToTrack = static_cast<int>(
        std::count_if(sources.begin(), sources.end(), [](const TPointSource* source) { return !source->Tracked; }));
    SourcesTracked = 0;
    ShellView& view = CurrentShellView();
    if (SourcesToTrack > 0) {
        view.StartSimulationClock();
        view.SetRunText(TRunText::EstimatedTime, "T.B.D.");
    }
    for (TPointSource* source : sources) {
        // Leaving here does not set complete to false, so the caller has to ask Continuing once
        // more, as Calculate does, before it takes the results as whole.
        if (!Continuing())
            break;
        CurrentSource = source;
        ClearCollectionVolumes();
        if (source->Tracked)
            continue;
        BuildCollectionVolumes(source);
        ReleaseHeight = source->ReleaseHeight;
        bool tracked = true;
        // With another wind model, or without a detector, there is nothing to track; this is not a
        // failure, and complete keeps its value.
        if (surfaceLayer && !Volumes.empty()) {
            // Both the setting and an existing table are needed. Without the table the run goes on
            // with generated numbers and the model's own wind table.
            const bool precalculated = UsePrecalculatedRandom && LSClassState().Table.Exists();
            tracked = TrackTrajectories(precalculated);
            complete = complete && tracked;
        }
        // A stop during the tracking counts as not tracked, even if the particles were finished,
        // so the flag written through the volumes sends the source round again.
        tracked = tracked && Continuing();
        for (const auto& volume : Volumes)
            volume->Source->Tracked = tracked ? 1 : 0;
        // Failed sources are counted as well, so the next source's share of the progress bar
        // begins where it should.
        ++SourcesTracked;
    }
    // The volumes point to the source and to the sensors' records, which belong to other objects,
    // so they are not kept beyond the run.
    ClearCollectionVolumes();
    if (SourcesToTrack > 0)
        view.ResetSimulationClock();
    return complete;
}

// Makes one volume for each record of each live sensor, placed relative to the source in the wind
// frame. The order of Volumes decides the order of the accumulators, and StoreResults finds a
// detector's sums by its index in this list, so nothing may be inserted or sorted between the two.
void TForwardLSModel::BuildCollectionVolumes(TPointSource* source)
{
    const double theta = ThetaOfWindFrame();
    const double metresPerPixel = Project->MapGrid != nullptr ? Project->MapGrid->GetMetresPerPixel() : 1.0;
    Zo = SurfaceLayerStateOf(Project).Zo;
    const TDoublePoint at = source->GetMapPosition();
    std::vector<TVolumeCentre> centres;
    for (TMapObject* object : Session().Project.LSConcentrationSensors) {
        auto* sensor = dynamic_cast<TConcentrationSensor*>(object);
        if (sensor == nullptr || sensor->BeingDestroyed)
            continue;
        for (int j = 0; j < sensor->GetRecordCount(); ++j) {
            const TSensorLocation location = sensor->GetLocation(j);
            const TVolumeCentre c =
                ToWindFrame(location.x - at.x, location.y - at.y, location.z, theta, metresPerPixel);
            // The constructor takes the height first and the along-frame X last, the reverse of
            // TVolumeCentre's order.
            Volumes.push_back(std::make_unique<TFLSSensorLocation>(source, sensor->GetRecord(j), c.Z, c.Y, c.X));
            centres.push_back(c);
        }
    }
    const TCollectionVolumes box = MakeCollectionVolumes(centres, FixedCollectionVolume, HalfBoxHeight, HalfBoxWidth,
                                                         HalfHeightRatio, HalfWidthRatio, Zo);
    XMin = box.XMin;
    XMax = box.XMax;
    YMin = box.YMin;
    YMax = box.YMax;
    ZMin = box.ZMin;
    ZMax = box.ZMax;
    TrackedSources.push_back(source);
}

void TForwardLSModel::ComputeTrackingDistance()
{
    // While the project holds back change notices, the distance and its warning stay as they are.
    if (Project == nullptr || !Project->NotifyChanges)
        return;
    double farthest = 0.0;
    for (const TPointSource* source : TPointSource::EnabledSources()) {
        const TPoint at = source->Position;
        for (TMapObject* object : Session().Project.LSConcentrationSensors) {
            const auto* sensor = dynamic_cast<const TConcentrationSensor*>(object);
            if (sensor == nullptr || sensor->BeingDestroyed)
                continue;
            for (int j = 0; j < sensor->GetRecordCount(); ++j) {
                const TSensorLocation location = sensor->GetLocation(j);
                // The farthest source-to-detector pair decides, measured in whole map pixels
                // without the height. With 400 pixels at 2.5 m per pixel the distance is 1000 m,
                // which already sets the warning. Without an enabled source or a sensor the result
                // is 0.
                farthest = std::max(
                    farthest, PointDistance(static_cast<int>(location.x), static_cast<int>(location.y), at.x, at.y));
            }
        }
    }
    TrackingDistance = farthest * (Project->MapGrid != nullptr ? Project->MapGrid->GetMetresPerPixel() : 1.0);
    SetWarningCode(TrackingDistanceWarning, TrackingDistance >= TrackingWarningDistance);
}

// Tracks the particles of CurrentSource, using the volumes and release height set just before by
// TrackSourceParticles. It checks the inputs, prepares wind and random numbers, runs the particles
// while events are still handled, and stores the sums if the run came to its end. False means that
// nothing was stored for this source.
bool TForwardLSModel::TrackTrajectories(bool precalculated)
{
    const TAtmosphere* atmosphere = Project->Atmosphere;
    const TSurfaceLayerState layerState = SurfaceLayerStateOf(Project);
    ShellView& view = CurrentShellView();
    Project->SetStatusMessage(Name + ": calculating for z = " + FormatValue(ReleaseHeight) + " m");
    // The share of the step's sources done before this one, and this source's share of the bar.
    const double sources = std::max(1, SourcesToTrack);
    // Sources already finished as a fraction of the step. For the second of four sources this is
    // 0.25, and half of its particles add 0.5 / 4, so the bar stands at 37 percent.
    const double before = std::min(SourcesTracked, SourcesToTrack) / sources;
    view.SetProgress(static_cast<int>(before * 100.0));
    // Without the tables the source's start is where the long work begins: the panel says so.
    if (!precalculated && view.InfoPanelVisible() && view.InfoPanelObject() == this)
        view.UpdateInfo();

    MOLength = layerState.MOLength;
    Stability16 = UnstableProfileFactor / MOLength;
    Stability48 = -StableProfileSlope / MOLength;
    const double zs = ReleaseHeight;
    // Particles are followed a quarter farther than the farthest detector. The precalculated run
    // adds 100 Zo and goes at least 10 release heights: with a release at 2 m, Zo 0.01 m and a
    // distance of 100 m it stops at max(20, 126) = 126 m, the other at 125 m; a release at 20 m
    // raises the first to 200 m.
    const double stop =
        precalculated ? std::max(10.0 * zs, 100.0 * Zo + 1.25 * TrackingDistance) : 1.25 * TrackingDistance;
    const double sigmaU = layerState.SigmaURatio, sigmaV = layerState.SigmaVRatio, a = layerState.SigmaWRatioNeutral;
    const TForwardSetup setup = BuildForwardConstants(TForwardInput{.Zs = zs,
                                                                    .Zo = Zo,
                                                                    .MOLength = MOLength,
                                                                    .SigmaU = sigmaU,
                                                                    .SigmaV = sigmaV,
                                                                    .SigmaWn = a,
                                                                    .TimeScaleRatio = TimeScaleRatio,
                                                                    .SecondRatio = SecondRatio,
                                                                    .StopDistance = stop,
                                                                    .ParticleCount = ParticleNumber,
                                                                    .GroupCount = GroupNumber});
    const TTrajectoryInputStatus status = setup.Status;
    const double windAtSource = atmosphere->WindModel->GetWindSpeed(zs);
    // The friction velocity is derived from the wind speed at the release height and later scales
    // the sums. The test below refuses it when it is zero, negative or not finite.
    const double uStar = ForwardFrictionVelocity(windAtSource, zs, Zo, MOLength);
    if (status != TTrajectoryInputStatus::Valid || !(std::isfinite(uStar) && uStar > 0.0)) {
        // The setup's own status is named first; the wind speed text is what remains when the
        // setup is valid but the friction velocity cannot be used.
        std::string reason = status == TTrajectoryInputStatus::NoCorrelation
            ? "the turbulence statistics do not allow the shear stress (sigma_u sigma_w must exceed u*^2)."
            : status == TTrajectoryInputStatus::BadGeometry
            ? "the release height lies at or below the roughness length."
            : status == TTrajectoryInputStatus::BadMOLength ? "the Obukhov length is not valid."
            : status == TTrajectoryInputStatus::NonPositiveRatio
            ? "a turbulence ratio or the time scale ratio is not a positive number."
            : "the wind speed at the release height is not valid.";
        Project->ReportError(this, TrajectoryInputError,
                             "cannot track " + CurrentSource->GetDisplayName() + ": " + reason, InputErrorSeverity);
        return false;
    }

    const TForwardConstants& k = setup.Constants;
    std::vector<TVolumeCentre> centres;
    centres.reserve(Volumes.size());
    for (const auto& volume : Volumes)
        centres.push_back(TVolumeCentre{volume->X, volume->Y, volume->Z});
    // Built from the centres in the order of Volumes, so index i means the same detector here, in
    // the accumulators and in StoreResults.
    const TCollectionVolumes volumes = MakeCollectionVolumes(centres, FixedCollectionVolume, HalfBoxHeight,
                                                             HalfBoxWidth, HalfHeightRatio, HalfWidthRatio, Zo);
    TLSClassState& shared = LSClassState();
    const double* deviates = nullptr;
    std::unique_ptr<TForwardSurfaceLayer> layer;
    if (precalculated) {
        // The profile tables depend on this source's constants, so they are filled again for each
        // source, while the random numbers beside them stay. The tables belong to the class's
        // shared state, which is one reason to track the sources one after another.
        FillForwardProfileTables(k, shared.Table.WindProfile, shared.Table.ShearProfile);
        layer = std::make_unique<TForwardSurfaceLayer>(k, shared.Table.WindProfile.data(),
                                                       shared.Table.ShearProfile.data());
        deviates = shared.Table.Values();
    } else {
        layer = std::make_unique<TForwardSurfaceLayer>(k, WindTable.empty() ? nullptr : WindTable.data());
    }

    const uint32_t projectSeed = Project->GetRandomSeed();
    // The step number enters the seeds, so successive steps draw different numbers even with the
    // same source and settings.
    const int32_t step = Project->Clock != nullptr ? Project->Clock->GetStepNumber() : 0;
    const int32_t sourceId = CurrentSource->ObjectId;
    const auto seedOfBlock = [&](int32_t block) {
        return ForwardBlockSeed(projectSeed, step, sourceId, block, precalculated);
    };
    // These flags carry a stop or a pause from the event handling in whileWaiting to stopRequested
    // in the particle loops. They are atomic because the two functions may run on different
    // threads.
    std::atomic<bool> cancel{false};
    std::atomic<bool> paused{false};
    const auto stopRequested = [&] {
        // Holds the caller in short sleeps during a pause. The cancel flag is tested too, so that
        // a stop can end the wait.
        while (paused.load() && !cancel.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return cancel.load();
    };
    int reports = 0;
    const auto whileWaiting = [&](double done) {
        // The part of the whole step that is done, also used for the time estimate: elapsed
        // seconds divided by this fraction give the expected total, so 30 s at 0.25 is shown as
        // 120 s. The text is renewed on one report in four to keep it from flickering.
        const double overall = before + done / sources;
        view.SetProgress(static_cast<int>(overall * 100.0));
        // The estimated time of the step's sources from the share of their particles tracked so far.
        if (overall > 0.0 && ++reports % 4 == 0)
            view.SetRunText(TRunText::EstimatedTime,
                            FormatDuration(static_cast<int64_t>(view.ElapsedSimulationSeconds() / overall)));
        // The handlers run here may stop or pause the run, so both conditions are tested after
        // this call and not before it.
        CurrentEventPump().ProcessMessages();
        if (!Continuing())
            cancel.store(true);
        if (Session().Project.SimulationPaused && !cancel.load()) {
            // Raised before the wait and lowered after it, so the particle loops rest for the same
            // time as the event loop.
            paused.store(true);
            WaitWhilePaused();
            paused.store(false);
        }
    };
    // The View item is asked once per source: while it is unticked the particles record no path.
    TForwardTrace trace;
    if (view.IsMenuItemChecked("VTMI")) {
        // Copied once, so the paths of one source share a starting pixel even if the map is
        // scrolled or the source is moved while they are drawn.
        const TPoint origin = CurrentSource->ScreenPosition;
        trace.Draw = [this, origin](const TForwardPath& path) {
            DrawTrajectory(path.Points, origin);
            Project->PaintToScreen();
        };
    }
    const TForwardRunResult result = RunForwardParticles(k, *layer, volumes, deviates, seedOfBlock, ThreadCount,
                                                         Accumulators, stopRequested, whileWaiting, &trace);
    LastStepCount = result.Steps;
    LastCrossingCount = result.Crossings;
    // Sums from an interrupted run are neither normalised nor stored, so the records keep what
    // they held before.
    const bool complete = result.Completed && Continuing();
    if (complete) {
        // Must come before StoreResults, which copies and averages the values as it finds them in
        // Accumulators.
        NormaliseForwardSums(k, volumes, uStar, Accumulators);
        StoreResults();
    }
    Project->PostMessage(WM_USER_REPAINT);
    return complete;
}

void TForwardLSModel::PrepareTrajectoryPens(TCanvas& canvas)
{
    canvas.SetPen(Qt::black, 1, TPenStyle::Solid);
    // The Not mode inverts the pixels under the line, so a path shows on light and dark parts of
    // the map alike; the pen's colour has no influence. Where two lines cross, the pixel turns
    // back.
    canvas.SetPenMode(TPenMode::Not);
}

void TForwardLSModel::DrawTrajectory(std::span<const TForwardPathPoint> points, TPoint source)
{
    if (Project == nullptr || Project->MapBitmap.isNull() || points.empty())
        return;
    // A step's end (x', y') in the wind frame lies on the map at
    //   px = sx + x' cos(theta)/m + y' sin(theta)/m,  py = sy + x' sin(theta)/m - y' cos(theta)/m
    // (theta the wind frame's angle, m metres per pixel), rounded to the nearest pixel.
    const double theta = ThetaOfWindFrame();
    const double m = Project->MapGrid != nullptr ? Project->MapGrid->GetMetresPerPixel() : 1.0;
    // A scale of zero or less is replaced by 1 to avoid dividing by it.
    const double c = std::cos(theta) / (m > 0.0 ? m : 1.0);
    const double s = std::sin(theta) / (m > 0.0 ? m : 1.0);
    // Far points are held where an int can carry them; they lie off the map anyway.
    constexpr double Far = 1.0e6;
    TCanvas canvas(Project->PaintedMap());
    PrepareTrajectoryPens(canvas);
    canvas.MoveTo(source.x, source.y);
    TPoint last = source;
    for (const TForwardPathPoint& p : points) {
        // Undoes ToWindFrame: with theta 0, 2 m per pixel and the source at (100, 100), the point
        // (6, -8) gives x = 100 + 3 and y = 100 + 4, the offset (3, 4) that ToWindFrame would have
        // turned into it. The limits are applied before the rounding, while the value is still a
        // double.
        const TPoint to{RoundHalfAway(std::clamp(source.x + p.X * c + p.Y * s, -Far, Far)),
                        RoundHalfAway(std::clamp(source.y + p.X * s - p.Y * c, -Far, Far))};
        // A line to the pixel the pen is on draws nothing: many short steps end on one pixel.
        if (to.x == last.x && to.y == last.y)
            continue;
        canvas.LineTo(to.x, to.y);
        last = to;
    }
}

void TForwardLSModel::StoreResults()
{
    const auto& enabled = TPointSource::EnabledSources();
    // The source's place among the enabled ones is its row in each record's table. Events are
    // handled during tracking, so the source may have been switched off meanwhile; it then has no
    // row and nothing is stored.
    const auto found = std::find(enabled.begin(), enabled.end(), CurrentSource);
    if (found == enabled.end())
        return;
    const auto s = static_cast<std::size_t>(found - enabled.begin());
    const std::size_t m = Volumes.size();
    const int groups = std::clamp(GroupNumber, int32_t{1}, MaximumGroupNumber);
    // The sums lie group by group, with m volumes in each: volume 1 of group 2 with m = 3 is at 2
    // * 3 + 1 = 7. Too short an array would be read past its end, so nothing is stored then.
    if (Accumulators.size() < static_cast<std::size_t>(groups) * m)
        return;
    // A table made for another set of sources is remade for the sources enabled now, keeping what it
    // holds (a change of that set tracks every source again, so each entry is written anew). Nothing is
    // ever written past a record's room.
    const auto store = [&](TConcentrationData* record, const std::vector<double>& values) {
        if (record == nullptr)
            return;
        const bool fits = enabled.size() <= TConcentrationData::MaxSourceCount;
        if (record->PointSourceRatios.size() != enabled.size() && fits) {
            record->PointSourceRatios.resize(enabled.size());
            record->PointSourceCount = static_cast<int32_t>(enabled.size());
        }
        // Still needed after the resize above, which is skipped when there are more sources than a
        // record can hold; a row beyond the table is then dropped.
        if (s >= record->PointSourceRatios.size())
            return;
        for (int g = 0; g < groups; ++g)
            record->PointSourceRatios[s][static_cast<std::size_t>(g)] = values[static_cast<std::size_t>(g)];
    };
    std::vector<const TConcentrationSensor*> averaged;
    std::vector<double> values(static_cast<std::size_t>(groups));
    for (std::size_t i = 0; i < m; ++i) {
        TConcentrationData* record = Volumes[i]->Record;
        const TConcentrationSensor* sensor = record != nullptr ? record->Sensor : nullptr;
        if (sensor == nullptr)
            continue;
        // Outside the linear layout each location has a record of its own, and its sums go there
        // without averaging.
        if (sensor->PlatformKind != PlatformLayout::Linear) {
            for (int g = 0; g < groups; ++g)
                values[static_cast<std::size_t>(g)] = Accumulators[static_cast<std::size_t>(g) * m + i];
            store(record, values);
            continue;
        }
        // A linear sensor has several volumes but one result. It is worked out when its first
        // volume comes up, and the later ones are passed over here.
        if (std::find(averaged.begin(), averaged.end(), sensor) != averaged.end())
            continue;
        averaged.push_back(sensor);
        const TSensorPlatformInterface* platform = sensor->GetPlatform();
        // The divisor is the platform's number of locations, or the number of records when there
        // is no platform, and at least 1. Four locations with sums 2, 4, 6 and 8 give 20 / 4 = 5.
        const int count = std::max(1, platform != nullptr ? platform->GetLocationCount() : sensor->GetRecordCount());
        for (int g = 0; g < groups; ++g) {
            double sum = 0.0;
            for (std::size_t k = 0; k < m; ++k)
                if (Volumes[k]->Record != nullptr && Volumes[k]->Record->Sensor == sensor)
                    sum += Accumulators[static_cast<std::size_t>(g) * m + k];
            values[static_cast<std::size_t>(g)] = sum / count;
            // The mean also replaces the sum of the sensor's first volume. This cannot disturb a
            // later mean, since the sensor is already in the averaged list and its volumes are not
            // added up again for this group.
            Accumulators[static_cast<std::size_t>(g) * m + i] = values[static_cast<std::size_t>(g)];
        }
        // The mean goes to the sensor's first record alone; the records of its other locations are
        // not written here.
        store(sensor->GetRecord(0), values);
    }
}

void TForwardLSModel::Draw(QPainter* painter)
{
    if (painter == nullptr)
        return;
    TCanvas canvas(*painter);
    // Position is the icon's top left corner, which fits the Width and Height that SetIdentity
    // takes from the same icon.
    canvas.Draw(Position.x, Position.y, ForwardModelIcon());
}

void TForwardLSModel::DrawIcon(QPainter* painter, const TRect& rect)
{
    if (painter == nullptr)
        return;
    TCanvas canvas(*painter);
    canvas.Draw(rect.left - 4, rect.top - 4, ForwardModelIcon());
}
