/*
 * Runs the backward model's step: for a sensor point it finds or generates a catalog of
 * touchdowns, lays it over a colour mask of the sources and stores ratios by source and particle
 * group in the point's record. Calculate leads through PrepareRun, CalculateSourceAreas and
 * ProcessSensors, which reaches GetTouchdownCatalog and PlaceTouchdowns. Specifier, Touchdowns and
 * CatalogInHand describe the catalog in use and have to agree. Many settings live in the
 * program-wide struct behind Shared, not in the object. Long work handles events in between, so
 * ContinueFlag is asked again after it.
 */
#include "dispersion/TBackwardLSModel.h"
#include "atmosphere/TSurfaceLayerState.h"

#include "dispersion/ModelIcons.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TCanvas.h"
#include "atmosphere/StabilityClasses.h"
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "atmosphere/TSensorLocation.h"
#include "atmosphere/TWindModel.h"
#include "dispersion/TCatalogManager.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TCompass.h"
#include "mapobjects/TGroundSurface.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/TStringList.h"
#include "mapobjects/Units.h"
#include "platform/DialogService.h"
#include "platform/EventPump.h"
#include "platform/ShellView.h"
#include "platform/TMessageQueue.h"
#include "project/TClock.h"
#include "project/TProject.h"
#include "project/TProjectStatus.h"
#include "project/TSession.h"
#include "project/TSimulationLog.h"
#include "sensors/TConcentrationData.h"
#include "sensors/TLSConcentrationSensor.h"
#include "sensors/TSensorPlatformInterface.h"
#include "shapes/T2DMapObject.h"
#include "shapes/TMapShape.h"
#include "shapes/TProjectColor.h"
#include "shapes/TSourceColor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr int BlueLineTag = 1;
constexpr int GreenLineTag = 4;

// Evaluated as an argument of the base constructor, before this class's own members exist, so it
// works from the project alone. Without a project or an atmosphere the model gets a default point.
TPoint IconPosition(TProject* project)
{
    return project != nullptr && project->Atmosphere != nullptr
        ? project->Atmosphere->GetModelIconPosition(KindCode(TKind::BackwardLSModel))
        : TPoint{};
}

std::string Metres(double z)
{
    return FormatByPattern(z, "0.00") + "m";
}

// A sensor's platform stretches along a line, a profile or a section: standard catalogs do not serve it.
bool OneDimensionalOrSection(const TLSConcentrationSensor& sensor)
{
    const TSensorPlatformInterface* platform = sensor.GetPlatform();
    // A sensor without a platform counts as a single point, so standard catalogs remain open to
    // it.
    const uint8_t layout = platform != nullptr ? platform->GetPlatformKind() : PlatformLayout::Point;
    return layout != PlatformLayout::Point && layout != PlatformLayout::Contour;
}

// The four corners of every drawn shape's bounding rectangle (outline points 0, 2, 4 and 6).
std::vector<TPixel> ShapeCorners(bool outward)
{
    std::vector<TPixel> corners;
    for (const TMapObject* object : Session().Project.Shapes) {
        const auto* shape = dynamic_cast<const T2DMapObject*>(object);
        if (shape == nullptr || object->BeingDestroyed)
            continue;
        constexpr int Index[] = {0, 2, 4, 6};
        constexpr int Dx[] = {-1, 1, 1, -1};
        constexpr int Dy[] = {-1, -1, 1, 1};
        for (int c = 0; c < 4; ++c) {
            const TPoint p = shape->GetOutlinePoint(Index[c]);
            // Outward moves a corner one pixel away from the shape. The tables assume the order
            // top left, top right, bottom right, bottom left with y growing downward: a top left
            // corner at (10, 20) becomes (9, 19), a bottom right one at (30, 40) becomes (31, 41).
            corners.push_back({p.x + (outward ? Dx[c] : 0), p.y + (outward ? Dy[c] : 0)});
        }
    }
    return corners;
}

uint32_t MaskValue(uint32_t fileColor)
{
    // rgb() sets the alpha byte to 0xff, so the result can be compared directly with an opaque
    // pixel of the 32-bit masks.
    return TProjectStream::ColorFromFile(fileColor).rgb();
}

} // namespace

// ---- Construction ----------------------------------------------------------------------------------

TBackwardLSSettings& TBackwardLSModel::Shared()
{
    return Session().Program.BackwardLS;
}

// Replaces the whole shared struct but carries over the two fields that hold the user's own
// defaults. It writes past the setters, so it sends no change notice, asks for no recalculation
// and leaves the warning codes as they were.
void TBackwardLSModel::RestoreFactoryDefaults()
{
    TBackwardLSSettings& s = Shared();
    const bool userDistance = s.DefaultUserTrackingDistance;
    const bool asRequired = s.DefaultPlaceAsRequired;
    s = TBackwardLSSettings{};
    s.DefaultUserTrackingDistance = userDistance;
    s.DefaultPlaceAsRequired = asRequired;
}

void TBackwardLSModel::SetIdentity()
{
    Width = BackwardModelIcon().width();
    Height = BackwardModelIcon().height();
    Kind = KindCode(TKind::BackwardLSModel);
    Layer = 3;
    ClockedKind = ClockedKindCode::BackwardModel;
    BaseName = Name = "Backward LS Model";
}

// The setters keep these two warnings in step with their flags, but the constructors fill the
// shared struct directly, so the warnings are brought into line here afterwards.
void TBackwardLSModel::ApplyWarnings()
{
    SetWarningCode(NoCatalogStorageWarning, !Shared().UseCatalogs);
    SetWarningCode(StandardCatalogsWarning, Shared().StandardCatalogs);
}

void TBackwardLSModel::MakeBitmaps()
{
    // A QImage with a zero side is a null image, so a missing project or an empty map still gets
    // one pixel. Both masks start in the map's base colour, which stands for no source, and have
    // the same size.
    const int width = Project != nullptr ? std::max(1, Project->MapWidth) : 1;
    const int height = Project != nullptr ? std::max(1, Project->MapHeight) : 1;
    const uint32_t base = Project != nullptr && Project->MapSurface != nullptr ? Project->MapSurface->GetMapColor()
                                                                               : Session().Program.BaseMapKeyColor;
    SourceMask = QImage(width, height, QImage::Format_ARGB32);
    SourceMask.fill(TProjectStream::ColorFromFile(base));
    TouchedMask = SourceMask.copy();
}

// Shared tail of the three constructors. It runs after the settings are filled, because the
// warnings are derived from them, and before the model is added to the project, so the project
// receives an object with its kind, name and size already set.
void TBackwardLSModel::FinishConstruction()
{
    SetIdentity();
    ApplyWarnings();
    MakeBitmaps();
}

TBackwardLSModel::TBackwardLSModel(TProject* project) : TLSModel(project, IconPosition(project))
{
    TBackwardLSSettings& s = Shared();
    s.UseCatalogs = Session().Program.Defaults.BackwardLSModel.UseStoredCatalogs;
    ParticleNumber = s.NewParticleNumber;
    // The warning stays off from 10000 to 100000 inclusive: 50000 is quiet, 5000 sets it.
    SetWarningCode(ParticleNumberWarning, ParticleNumber < 10000 || ParticleNumber > 100000);
    GroupNumber = s.NewGroupNumber;
    // The upper bound lies a little above 0.05, so a ratio of 0.05 that carries rounding noise
    // does not raise the warning.
    SetWarningCode(TimeScaleRatioWarning, TimeScaleRatio < 0.01 || TimeScaleRatio > 0.05001);
    FinishConstruction();
    AddToProject(true);
    // Only a newly made model computes the distance here; the two loading constructors take
    // HorizontalTrackingDistance from the file.
    UpdateTrackingDistance();
}

TBackwardLSModel::TBackwardLSModel(TProject* project, TLegacyStream& legacy) : TLSModel(project, legacy)
{
    TBackwardLSSettings& s = Shared();
    // UseCatalogs is not among the fields read below, so it comes from the program's defaults.
    s.UseCatalogs = Session().Program.Defaults.BackwardLSModel.UseStoredCatalogs;
    // The legacy fields carry no numbers: the order of these calls is the file layout, and moving
    // or dropping one would shift everything read after it.
    legacy.Skip(4);
    legacy.ReadBool(s.UserTrackingDistance);
    legacy.ReadBool(s.StandardCatalogs);
    legacy.ReadByte(s.ReservedByte);
    legacy.ReadByte(s.TrackingDistanceUnit);
    legacy.ReadDouble(s.ZcTolerance);
    legacy.ReadDouble(s.ZoTolerance);
    legacy.ReadDouble(s.LTolerance);
    legacy.ReadDouble(s.ExtentValue);
    legacy.ReadDouble(HorizontalTrackingDistance);
    legacy.ReadDouble(s.TrackingDistance);
    s.TrackingDistanceUnit = std::min<uint8_t>(s.TrackingDistanceUnit, 3);
    FinishConstruction();
    AddLoadedToProject();
}

TBackwardLSModel::TBackwardLSModel(TProject* project, TProjectStream& stream) : TLSModel(project, stream)
{
    TBackwardLSSettings& s = Shared();
    // The field numbers below belong to this class ID. Write uses the same ID and the same
    // numbers, so a number keeps its meaning and type in both places or saved projects read back
    // wrongly.
    stream.SetClassID(TBackwardLSModel::ClassID);
    stream.ReadBool(0, s.UserTrackingDistance);
    stream.ReadBool(1, s.StandardCatalogs);
    stream.ReadByte(2, s.ReservedByte);
    stream.ReadByte(3, s.TrackingDistanceUnit);
    stream.ReadDouble(4, s.ZcTolerance);
    stream.ReadDouble(5, s.ZoTolerance);
    stream.ReadDouble(6, s.LTolerance);
    stream.ReadDouble(7, s.ExtentValue);
    stream.ReadDouble(8, HorizontalTrackingDistance);
    stream.ReadDouble(9, s.TrackingDistance);
    stream.ReadBool(10, s.PlaceAsRequired);
    stream.ReadDouble(11, s.SuTolerance);
    stream.ReadDouble(12, s.SvTolerance);
    stream.ReadDouble(13, s.SwTolerance);
    stream.ReadBool(14, s.UseCatalogs);
    // An index beyond the four unit names would read past them.
    s.TrackingDistanceUnit = std::min<uint8_t>(s.TrackingDistanceUnit, 3);
    FinishConstruction();
    AddLoadedToProject();
}

// ParticleNumber and GroupNumber belong to the object, unlike the other settings kept in Shared.
// Saving them here lets the next new model start with the numbers of the last one.
TBackwardLSModel::~TBackwardLSModel()
{
    TBackwardLSSettings& s = Shared();
    s.NewParticleNumber = ParticleNumber;
    s.NewGroupNumber = GroupNumber;
    if (Project != nullptr && Project->NotifyChanges)
        Project->SendMessage(WM_USER_UPDATE_MENUS, 0, 0, this);
}

// Reads the fields that later format versions added, after the base class has read its own. The
// version tests keep an older file from being read past what it holds. For such a file the values
// are set explicitly, because the shared struct may still hold those of a project opened before.
void TBackwardLSModel::FinishLegacyRead(TLegacyStream& legacy, int version)
{
    TLSModel::FinishLegacyRead(legacy, version);
    TBackwardLSSettings& s = Shared();
    const TBackwardLSModelDefaults& d = Session().Program.Defaults.BackwardLSModel;
    if (version >= 15)
        legacy.ReadBool(s.PlaceAsRequired);
    else
        s.PlaceAsRequired = false;
    if (version >= 29) {
        legacy.ReadDouble(s.SuTolerance);
        legacy.ReadDouble(s.SvTolerance);
        legacy.ReadDouble(s.SwTolerance);
    } else {
        // A version 20 file, for example, brings its own PlaceAsRequired but takes these three
        // tolerances from the program's defaults.
        s.SuTolerance = d.SigmaUTolerance;
        s.SvTolerance = d.SigmaVTolerance;
        s.SwTolerance = d.SigmaWTolerance;
    }
}

void TBackwardLSModel::Write(TProjectStream& stream) const
{
    TLSModel::Write(stream);
    // The shared settings are saved with the model, so opening a project replaces the program-wide
    // values with the project's.
    const TBackwardLSSettings& s = Shared();
    stream.SetClassID(TBackwardLSModel::ClassID);
    stream.WriteBool(0, s.UserTrackingDistance);
    stream.WriteBool(1, s.StandardCatalogs);
    stream.WriteByte(2, s.ReservedByte);
    stream.WriteByte(3, s.TrackingDistanceUnit);
    stream.WriteDouble(4, s.ZcTolerance);
    stream.WriteDouble(5, s.ZoTolerance);
    stream.WriteDouble(6, s.LTolerance);
    stream.WriteDouble(7, s.ExtentValue);
    stream.WriteDouble(8, HorizontalTrackingDistance);
    stream.WriteDouble(9, s.TrackingDistance);
    stream.WriteBool(10, s.PlaceAsRequired);
    stream.WriteDouble(11, s.SuTolerance);
    stream.WriteDouble(12, s.SvTolerance);
    stream.WriteDouble(13, s.SwTolerance);
    stream.WriteBool(14, s.UseCatalogs);
}

// ---- Shared settings -------------------------------------------------------------------------------

void TBackwardLSModel::MarkSetting(uint8_t code, bool fullRecalculation)
{
    if (fullRecalculation)
        SetRunState(FullRecalculation);
    MarkChanged(code);
}

namespace {

// Whether a new value of a setting is a change: a double must differ by more than rounding noise.
template <typename T> bool BackwardSettingDiffers(T a, T b)
{
    return a != b;
}
// Overload resolution prefers this function to the template when both arguments are doubles; flags
// and bytes use the template. The limit is absolute, so 0.1 + 0.2 against 0.3 is no change. A NaN
// compares false and is therefore never stored over an existing value.
bool BackwardSettingDiffers(double a, double b)
{
    return std::fabs(a - b) > 1e-8;
}

} // namespace

template <typename T> T TBackwardLSModel::Setting(T TBackwardLSSettings::*field)
{
    return Shared().*field;
}

// Returns true only when the value differed and was written. The setters leave at once on false,
// so assigning the current value again triggers neither a notice nor a recalculation.
template <typename T> bool TBackwardLSModel::StoreSetting(T TBackwardLSSettings::*field, T value)
{
    T& stored = Shared().*field;
    if (!BackwardSettingDiffers(value, stored))
        return false;
    stored = value;
    return true;
}

template <typename T> void TBackwardLSModel::SetModelSetting(T TBackwardLSSettings::*field, T value)
{
    if (StoreSetting(field, value))
        MarkSetting(ModelSettingChanged, true);
}

// Switching catalogs on brings back the user's defaults for standard catalogs and tracking
// distance; switching them off clears both. The flag is stored before the two dependent setters
// run, as these send notices of their own, and CatalogUseChanged goes out last, when all three
// settings agree.
void TBackwardLSModel::SetUseCatalogs(bool b)
{
    if (!StoreSetting(&TBackwardLSSettings::UseCatalogs, b))
        return;
    SetWarningCode(NoCatalogStorageWarning, !b);
    if (b) {
        SetStandardCatalogs(Session().Program.Defaults.BackwardLSModel.UseStandardCatalogs);
        SetUserTrackingDistance(Shared().DefaultUserTrackingDistance);
    } else {
        SetStandardCatalogs(false);
        SetUserTrackingDistance(false);
    }
    MarkSetting(CatalogUseChanged, true);
}

void TBackwardLSModel::SetStandardCatalogs(bool b)
{
    if (!StoreSetting(&TBackwardLSSettings::StandardCatalogs, b))
        return;
    SetWarningCode(StandardCatalogsWarning, b);
    MarkSetting(StandardCatalogsChanged, true);
}

void TBackwardLSModel::SetUserTrackingDistance(bool b)
{
    if (!StoreSetting(&TBackwardLSSettings::UserTrackingDistance, b))
        return;
    MarkChanged(ModelSettingChanged);
    UpdateTrackingDistance();
}

void TBackwardLSModel::SetPlaceAsRequired(bool b)
{
    SetModelSetting(&TBackwardLSSettings::PlaceAsRequired, b);
}

// Refuses an index beyond the four unit names. The stored distance stays in metres, so a new unit
// changes how the number reads, not how far particles are tracked.
void TBackwardLSModel::SetTrackingDistanceUnit(uint8_t index)
{
    if (index > 3 || !StoreSetting(&TBackwardLSSettings::TrackingDistanceUnit, index))
        return;
    SetRunState(FullRecalculation);
    UpdateTrackingDistance();
    MarkChanged(ModelSettingChanged);
}

void TBackwardLSModel::SetTrackingDistance(double metres)
{
    if (!StoreSetting(&TBackwardLSSettings::TrackingDistance, metres))
        return;
    // HorizontalTrackingDistance is derived from this setting, so it is brought up to date before
    // the change is announced.
    UpdateTrackingDistance();
    MarkSetting(ModelSettingChanged, true);
}

void TBackwardLSModel::SetTrackingDistanceInUnits(double v)
{
    // The factor is metres per unit: with a unit of 1000 m, 1.5 is stored as 1500, and
    // GetTrackingDistanceInUnits divides it back to 1.5.
    SetTrackingDistance(v * LengthUnitFactor(TrackingDistanceUnitNames[GetTrackingDistanceUnit()]));
}

double TBackwardLSModel::GetTrackingDistanceInUnits() const
{
    return Shared().TrackingDistance / LengthUnitFactor(TrackingDistanceUnitNames[GetTrackingDistanceUnit()]);
}

// Tolerances decide which listed catalog may stand in for the conditions asked for. A new value
// can lead to a different catalog, so this setter and the ones below ask for a full recalculation.
void TBackwardLSModel::SetZcTolerance(double x)
{
    SetModelSetting(&TBackwardLSSettings::ZcTolerance, x);
}
void TBackwardLSModel::SetZoTolerance(double x)
{
    SetModelSetting(&TBackwardLSSettings::ZoTolerance, x);
}
void TBackwardLSModel::SetLTolerance(double x)
{
    SetModelSetting(&TBackwardLSSettings::LTolerance, x);
}
void TBackwardLSModel::SetSuTolerance(double x)
{
    SetModelSetting(&TBackwardLSSettings::SuTolerance, x);
}
void TBackwardLSModel::SetSvTolerance(double x)
{
    SetModelSetting(&TBackwardLSSettings::SvTolerance, x);
}
void TBackwardLSModel::SetSwTolerance(double x)
{
    SetModelSetting(&TBackwardLSSettings::SwTolerance, x);
}

bool TBackwardLSModel::GetUseCatalogs() const
{
    return Setting(&TBackwardLSSettings::UseCatalogs);
}
bool TBackwardLSModel::GetStandardCatalogs() const
{
    return Setting(&TBackwardLSSettings::StandardCatalogs);
}
bool TBackwardLSModel::GetUserTrackingDistance() const
{
    return Setting(&TBackwardLSSettings::UserTrackingDistance);
}
bool TBackwardLSModel::GetPlaceAsRequired() const
{
    return Setting(&TBackwardLSSettings::PlaceAsRequired);
}
uint8_t TBackwardLSModel::GetTrackingDistanceUnit() const
{
    // Clamped on reading as well as on loading, because callers use the result directly as an
    // index into TrackingDistanceUnitNames.
    return std::min<uint8_t>(Setting(&TBackwardLSSettings::TrackingDistanceUnit), 3);
}
double TBackwardLSModel::GetTrackingDistance() const
{
    return Setting(&TBackwardLSSettings::TrackingDistance);
}
double TBackwardLSModel::GetZcTolerance() const
{
    return Setting(&TBackwardLSSettings::ZcTolerance);
}
double TBackwardLSModel::GetZoTolerance() const
{
    return Setting(&TBackwardLSSettings::ZoTolerance);
}
double TBackwardLSModel::GetLTolerance() const
{
    return Setting(&TBackwardLSSettings::LTolerance);
}
double TBackwardLSModel::GetSuTolerance() const
{
    return Setting(&TBackwardLSSettings::SuTolerance);
}
double TBackwardLSModel::GetSvTolerance() const
{
    return Setting(&TBackwardLSSettings::SvTolerance);
}
double TBackwardLSModel::GetSwTolerance() const
{
    return Setting(&TBackwardLSSettings::SwTolerance);
}

// ---- Map object behaviour --------------------------------------------------------------------------

void TBackwardLSModel::ShowPropertiesDialog(bool flag)
{
    if (Project == nullptr || (!PointerToolOn() && !flag))
        return;
    CurrentDialogService().Execute("TBLSMDataForm", *this, flag);
}

// The masks are indexed by map pixel, so both are remade at the new size before the sources are
// painted again. Earlier results refer to the old pixels, hence the full recalculation.
void TBackwardLSModel::MapResized(int width, int height)
{
    TLSModel::MapResized(width, height);
    if (!SourceMask.isNull())
        MakeBitmaps();
    CalculateSourceAreas();
    SetRunState(FullRecalculation);
}

void TBackwardLSModel::OnResetRequest()
{
    TLSModel::OnResetRequest();
    UpdateTrackingDistance();
}

void TBackwardLSModel::OnRunEvent(int event, int argument)
{
    TLSModel::OnRunEvent(event, argument);
    if (event == RunEvent::Initialised)
        if (TCatalogManager* manager = CurrentCatalogManager())
            manager->NewRun();
}

void TBackwardLSModel::OnClockEvent(float time, uint8_t pass)
{
    TLSModel::OnClockEvent(time, pass);
    // Without stored catalogs nothing is kept between steps: every step recomputes every point.
    if (pass == 28 && !Shared().UseCatalogs)
        SetRunState(FullRecalculation);
}

// Adds the codes that ObjectChanged acts on to those the base class hears. The two lists belong
// together: a new case there needs its code here.
template <> TChangeInterest HeardChangesOf<TBackwardLSModel>()
{
    TChangeInterest heard = HeardChangesOf<TLSModel>();
    heard.Hear({ChangeCode::Added, ChangeCode::Removed, ChangeCode::EnabledSwitched, ChangeCode::Moved,
                TLSConcentrationSensor::HeightChanged, TLSConcentrationSensor::HeightUnitChanged,
                TLSConcentrationSensor::LocationsChanged, TProjectColor::ColorClassChanged, TProjectColor::ColorChanged,
                ChangeCode::Activation});
    for (uint8_t code : TMapGrid::SettingCodes)
        heard.Codes.set(code);
    return heard;
}

// Sorts a change by what it makes stale: a sensor change affects that sensor's points, while a
// change of sources, shapes or the grid's activation affects all results. Changes that can move
// the farthest corner, or alter the map scale, also renew the tracking distance.
void TBackwardLSModel::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TLSModel::ObjectChanged(sender, code);
    if (sender == nullptr || sender == this)
        return;
    switch (static_cast<TKind>(sender->Kind)) {
    case TKind::LSConcentrationSensor:
        if (code == ChangeCode::Added || code == ChangeCode::Moved || code == TLSConcentrationSensor::HeightChanged ||
            code == TLSConcentrationSensor::HeightUnitChanged || code == TLSConcentrationSensor::LocationsChanged) {
            // Only the changed sensor's results are out of date.
            if (auto* sensor = dynamic_cast<TLSConcentrationSensor*>(sender);
                sensor != nullptr && code != ChangeCode::Added)
                sensor->SetCalculated(false);
            // The state is only ever raised here, so a pending full recalculation is not reduced
            // to a partial one. It is assigned directly because SetRunState would make the other
            // sensors drop results that still hold.
            if (RecalculationState < PartialRecalculation)
                RecalculationState = PartialRecalculation;
            SetValid(false);
            UpdateTrackingDistance();
        } else if (code == ChangeCode::Removed) {
            // Taking a sensor away leaves the remaining results valid; only the largest distance
            // may shrink.
            UpdateTrackingDistance();
        }
        break;
    case TKind::SourceColor:
        // The enabled sources index every ratio table: a source that comes, goes or is switched makes the
        // sensors remake their tables, which must be filled again.
        if (code == ChangeCode::Added || code == ChangeCode::Removed || code == ChangeCode::EnabledSwitched)
            SetRunState(FullRecalculation);
        break;
    case TKind::MapShape:
    case TKind::ImportedImage:
        if (code == ChangeCode::Added || code == ChangeCode::Removed || code == ChangeCode::EnabledSwitched ||
            code == ChangeCode::Moved || code == TProjectColor::ColorClassChanged ||
            code == TProjectColor::ColorChanged) {
            // Shapes and images decide which pixels belong to a source, so every placement made on
            // the old mask is out of date.
            SetRunState(FullRecalculation);
            UpdateTrackingDistance();
        }
        break;
    case TKind::MapGrid:
        // A grid setting can change the metres per pixel, and with it the distance derived from
        // pixels.
        if (std::ranges::find(TMapGrid::SettingCodes, code) != std::end(TMapGrid::SettingCodes))
            UpdateTrackingDistance();
        if (code == ChangeCode::Activation)
            SetRunState(FullRecalculation);
        break;
    default:
        // A data file of the project that changes its file is a new data source.
        if (code == ChangeCode::Activation && KindHasTrait(sender->Kind, TKindTrait::ProjectDataFile))
            SetRunState(FullRecalculation);
        break;
    }
}

void TBackwardLSModel::AppendWarningMessages(TStringList& list) const
{
    TLSModel::AppendWarningMessages(list);
    const std::string name = GetQualifiedName();
    if (WarningCodes.Has(NoCatalogStorageWarning))
        list.AddObject(name + ": using only exact touchdown catalogs; not storing catalogs.", this);
    if (WarningCodes.Has(StandardCatalogsWarning))
        list.AddObject(name + ": using standard touchdown catalogs.", this);
}

void TBackwardLSModel::WriteSummary(TStringList& list) const
{
    const TProjectState& run = Session().Project;
    const TBackwardLSSettings& s = Shared();
    list.Add(BlankText + Name + ":", HeadingLineTag);
    const bool runLoop = run.SimulationRunning || run.SingleStepMode;
    if (runLoop) {
        const TAtmosphere* atmosphere = Project != nullptr ? Project->Atmosphere : nullptr;
        // Calculate gives up early when the wind model is missing or invalid; this test lets the
        // summary report that as a cancelled step instead of showing a placement that is not
        // taking place.
        const bool windValid =
            atmosphere != nullptr && atmosphere->WindModel != nullptr && atmosphere->WindModel->IsValid();
        // Generation is asked about first because it happens inside a step that is still
        // unfinished; the tests after it would describe it as placing touchdowns.
        if (Generating)
            list.Add(BlankText + "Generating TD catalog for " + Metres(Specifier.Zc) + ":", BlueLineTag);
        else if (RecalculationState == UpToDate)
            list.Add("Run completed.", BlueLineTag);
        else if (windValid)
            list.Add(CalculatingAreas ? BlankText + "Calculating area of sources."
                                      : BlankText + "Placing touchdowns at " + Metres(Specifier.Zc) + ":",
                     BlueLineTag);
        else
            list.Add(BlankText + "Step cancelled due to error", NotEnabledLineTag);
        const int tag = s.StandardCatalogs ? BlueLineTag : PlainLineTag;
        const std::string six = "      ";
        list.Add(six + "L:  " + FormatValue(Specifier.MOLength) + " m", tag);
        list.Add(six + "Zo:  " + FormatByPattern(Specifier.Zo, "0.00####") + " m", tag);
        list.Add(six + "Su/u*:  " + FormatByPattern(Specifier.SigmaU, "0.00"), tag);
        list.Add(six + "Sv/u*:  " + FormatByPattern(Specifier.SigmaV, "0.00"), tag);
        list.Add(six + "Sw_n/u*:  " + FormatByPattern(Specifier.SigmaWn, "0.00"), tag);
    } else if (run.StepCompleted || run.SimulationDone) {
        list.Add(BlankText + "Run completed.", BlueLineTag);
    } else {
        // Once under its own heading: the models' common state where the run says nothing.
        WriteStateLine(list);
    }
    WriteParameterLines(list);
    const char* unit = TrackingDistanceUnitNames[GetTrackingDistanceUnit()];
    list.Add(BlankText + "HTD = " + FormatByPattern(HorizontalTrackingDistance / LengthUnitFactor(unit), "##0.0") +
             " " + unit);
    list.Add(BlankText +
                 (!s.UseCatalogs           ? "Not storing catalogs"
                      : s.StandardCatalogs ? "Using standard catalogs"
                                           : "User-defined catalogs"),
             BlueLineTag);
    if (UsePrecalculatedRandom)
        list.Add(BlankText + "Using precalculated random numbers.", GreenLineTag);
}

// Finds the largest distance in pixels between a sensor point and a shape corner, converts it to
// metres and adds a tenth. At 2 m per pixel a farthest corner 400 pixels away gives 880 m; one 500
// pixels away gives 1100 m and sets the warning. Without sensors or shapes the result is 0.
// Nothing is done while the project has its notices off.
void TBackwardLSModel::UpdateTrackingDistance()
{
    if (Project == nullptr || !Project->NotifyChanges)
        return;
    const std::vector<TPixel> corners = ShapeCorners(false);
    double d = 0.0;
    for (const TMapObject* object : TLSConcentrationSensor::AllSensors()) {
        const auto* sensor = dynamic_cast<const TLSConcentrationSensor*>(object);
        if (sensor == nullptr || object->BeingDestroyed)
            continue;
        for (int i = 0; i < sensor->GetRecordCount(); ++i) {
            // Every record of a sensor counts, since the points of one platform can lie far apart
            // on the map.
            const TSensorLocation location = sensor->GetLocation(i);
            for (const TPixel& corner : corners)
                d = std::max(
                    d, PointDistance(static_cast<int>(location.x), static_cast<int>(location.y), corner.X, corner.Y));
        }
    }
    const double scale = Project->MapGrid != nullptr ? Project->MapGrid->GetMetresPerPixel() : 1.0;
    HorizontalTrackingDistance = d * scale * 1.1;
    // The user's distance can only lengthen the computed one, so tracking still reaches the
    // farthest shape.
    if (Shared().UserTrackingDistance)
        HorizontalTrackingDistance = std::max(HorizontalTrackingDistance, Shared().TrackingDistance);
    // The status window is refreshed only when the warning appears or disappears, not on each new
    // distance.
    const bool before = WarningCodes.Has(TrackingDistanceWarning);
    SetWarningCode(TrackingDistanceWarning, HorizontalTrackingDistance > 1000.0);
    if (before != WarningCodes.Has(TrackingDistanceWarning) && Project->ProjectStatus != nullptr)
        Project->ProjectStatus->RefreshStatusWindow();
}

// Copies the folder and file name alone; the conditions already in Specifier stay as they are.
void TBackwardLSModel::SetCatalogFile(const TCatalogSpecifier& catalog)
{
    Specifier.Folder = catalog.Folder;
    Specifier.FileName = catalog.FileName;
}

// Builds the conditions a catalog must meet for height z from the present state of the surface
// layer. It replaces Specifier as a whole, including the file name of the catalog used before, so
// it runs before a search and not while Specifier still describes the touchdowns in hand.
void TBackwardLSModel::PrepareCatalogSpecifier(double z)
{
    const TBackwardLSSettings& s = Shared();
    const TSurfaceLayerState layer = SurfaceLayerStateOf(Project);
    TCatalogSpecifier wanted;
    wanted.ParticleCount = ParticleNumber;
    wanted.TimeScaleRatio = TimeScaleRatio;
    wanted.Zc = z;
    wanted.Zo = s.StandardCatalogs ? StandardCatalogZo(layer.Zo) : layer.Zo;
    wanted.MOLength = s.StandardCatalogs ? StandardCatalogMOLength(layer.MOLength) : layer.MOLength;
    wanted.TrackingDistance = HorizontalTrackingDistance;
    wanted.ExtentValue = s.ExtentValue;
    // With standard catalogs, the class and the U and V ratios below follow from the replaced
    // length and roughness, not from the measured ones, so the specifier agrees with itself.
    // Without a modelled layer the three sigma values keep the defaults of TCatalogSpecifier.
    wanted.PGClass = PGClassFromMOLength(wanted.MOLength, wanted.Zo);
    if (layer.Modelled) {
        wanted.SigmaU = layer.SigmaURatioFor(wanted.MOLength);
        wanted.SigmaV = layer.SigmaVRatioFor(wanted.MOLength);
        wanted.SigmaWn = layer.SigmaWRatioNeutral;
    }
    wanted.SecondRatio = SecondRatio;
    Specifier = wanted;
}

// ---- The run ---------------------------------------------------------------------------------------

bool TBackwardLSModel::ContinueFlag() const
{
    return Project != nullptr && Project->Clock != nullptr && Project->Clock->PassEventsOn && !StepFailed;
}

// The tolerance is relative to the point's height. With stored catalogs it is the user's setting,
// otherwise a fixed value, since the catalogs are then made for this run's own points.
double TBackwardLSModel::HeightTolerance() const
{
    return Shared().UseCatalogs ? Shared().ZcTolerance : OwnCatalogHeightTolerance;
}

void TBackwardLSModel::FailStep(const std::string& text)
{
    // The touchdowns go together with their flag, so no later point is placed from a catalog that
    // was only partly read. StepFailed then makes ContinueFlag false, which ends the loops above
    // without storing anything more.
    Touchdowns.clear();
    CatalogInHand = false;
    Generating = false;
    StepFailed = true;
    const std::string message = GetQualifiedName() + text;
    CurrentShellView().AddLogLine(message);
    if (Project != nullptr) {
        Project->SetStatusMessage(message);
        // The project's last error names the model and the reason: the output files' line for the
        // abandoned step repeats it.
        Project->ReportError(this, StepErrorCode, message, 0);
        if (Project->Clock != nullptr)
            Project->Clock->RequestStop(true);
    }
}

// Performs one step. The model becomes valid only if the step ran to its end; after a stop or
// failure the recalculation state stays as it was, so the next run takes up the points not yet
// calculated.
void TBackwardLSModel::Calculate(float)
{
    const TAtmosphere* atmosphere = Project != nullptr ? Project->Atmosphere : nullptr;
    const TWindModel* wind = atmosphere != nullptr ? atmosphere->WindModel : nullptr;
    if (wind == nullptr || !wind->IsValid()) {
        SetValid(false);
        return;
    }
    // Cleared before any work, as a failure left from the last step would keep ContinueFlag false
    // and end this one at once.
    StepFailed = false;
    // The touchdowns of the last placement give way to this one's.
    if (Project->ClearTouchdownMarks())
        Project->RedrawMap();
    // Exists only while this call runs; PlaceTouchdowns and OnTouchdownsGenerated test for it
    // before they show marks.
    Display.emplace(*Project);
    Project->SetStatusMessage("Backward LS Model: Activated.");
    Project->SetProgress(0);
    PrepareRun();
    if (RecalculationState == FullRecalculation)
        CalculateSourceAreas();
    // Sensors are processed only with a wind model of this type; with another one the step ends
    // without placing touchdowns.
    if (dynamic_cast<const TMOSurfaceLayerModel*>(wind) != nullptr)
        ProcessSensors();
    // The catalog is not carried into the next step, whose wind conditions may differ: with the
    // flag down, the first point there has to fetch again.
    Touchdowns = {};
    CatalogInHand = false;
    Display.reset();
    const bool finished = ContinueFlag();
    if (finished) {
        Project->SetStatusMessage("Backward LS Model: done.");
        Project->SetProgress(100);
        // Set quietly: the sensors hear of a new recalculation state as a reason to drop their results.
        RecalculationState = UpToDate;
    }
    SetValid(finished);
}

// Takes wind direction, compass angle and map scale once for the step, so its points are all laid
// out by the same values even if the user changes something while events are handled.
void TBackwardLSModel::PrepareRun()
{
    RunTickStamp = static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
    const TAtmosphere* atmosphere = Project->Atmosphere;
    WindDirection = atmosphere->WindModel->GetWindDirection();
    CompassAngle = Project->Compass != nullptr ? Project->Compass->GetAngle() : 0.0;
    MetresPerPixel = Project->MapGrid != nullptr ? Project->MapGrid->GetMetresPerPixel() : 1.0;
    // 50000 particles in 15 groups give 3333 per group after rounding; zero groups give 0 instead
    // of a division by zero.
    ParticlesPerGroup = GroupNumber > 0 ? RoundHalfAway(static_cast<double>(ParticleNumber) / GroupNumber) : 0;
}

// Measures only those enabled sources whose area is no longer valid, then repaints the mask in any
// case, because shapes may have changed without touching a source's area.
void TBackwardLSModel::CalculateSourceAreas()
{
    if (Project == nullptr)
        return;
    const std::vector<TMapObject*> sources = TSourceColor::EnabledSources();
    for (TMapObject* object : sources) {
        auto* source = dynamic_cast<TSourceColor*>(object);
        if (source == nullptr || source->IsAreaValid())
            continue;
        CalculatingAreas = true;
        Project->SetStatusMessage("BLS Model: calculating area source areas");
        // Lets the status message appear before the measuring starts.
        CurrentEventPump().ProcessMessages();
        source->MeasureAreas();
    }
    CalculatingAreas = false;
    // PlaceTouchdowns reads the pixels as 32-bit values, so the format has to be ARGB32 whatever
    // the painting returned.
    SourceMask = PaintAreaMask(Project).convertToFormat(QImage::Format_ARGB32);
    if (TouchedMask.size() != SourceMask.size())
        TouchedMask = SourceMask.copy();
}

// The value of a mask pixel that belongs to no source. It is made from the same colour as in
// MakeBitmaps; a different one would make bare ground look like a source.
uint32_t TBackwardLSModel::BaseMaskValue() const
{
    return MaskValue(Project->MapSurface != nullptr ? Project->MapSurface->GetMapColor()
                                                    : Session().Program.BaseMapKeyColor);
}

void TBackwardLSModel::ClearTouchedBitmap()
{
    if (TouchedMask.size() != SourceMask.size())
        TouchedMask = QImage(SourceMask.size(), QImage::Format_ARGB32);
    TouchedMask.fill(BaseMaskValue());
}

// Walks through the sensors and calculates the enabled ones that are out of date. Sensors still
// marked as calculated are passed over, which is what makes a partial recalculation cheap.
void TBackwardLSModel::ProcessSensors()
{
    ClearTouchedBitmap();
    PointsDone = 0;
    PointTotal = TLSConcentrationSensor::CountEnabledRecords();
    // The counters are reset together with the touched mask: a pixel is counted when it first
    // turns red, so clearing only one of the two would give wrong counts.
    for (TMapObject* object : TSourceColor::AllSources())
        if (auto* source = dynamic_cast<TSourceColor*>(object))
            source->TouchedPixels = 0;
    const std::vector<TMapObject*> sensors = TLSConcentrationSensor::AllSensors();
    for (TMapObject* object : sensors) {
        if (!ContinueFlag())
            break;
        if (Session().Project.SimulationPaused)
            Project->WaitWhilePaused();
        auto* sensor = dynamic_cast<TLSConcentrationSensor*>(object);
        if (sensor == nullptr || object->BeingDestroyed)
            continue;
        if (sensor->Enabled && !sensor->Calculated) {
            // A linear platform yields one average over its points, so its points cannot be stored
            // one by one as for the other layouts.
            if (sensor->PlatformKind == PlatformLayout::Linear)
                ProcessAveragedLocations(*sensor);
            else
                ProcessSensorLocations(*sensor);
        }
        // The sensor is done when every record is; a stopped or failed step leaves the rest for the next run.
        bool all = sensor->GetRecordCount() > 0;
        for (int i = 0; i < sensor->GetRecordCount(); ++i)
            all = all && sensor->GetRecord(i)->Calculated;
        sensor->Calculated = ContinueFlag() && all;
        if (FindMapObjectOfKind(TKind::Camera) == nullptr)
            Project->PostMessage(WM_USER_REPAINT);
    }
    // Marked catalogs are deleted only after the last sensor, since a later sensor at a similar
    // height may still use one.
    if (!Shared().UseCatalogs)
        if (TCatalogManager* manager = CurrentCatalogManager())
            manager->DeleteMarkedCatalogs();
    if (FindMapObjectOfKind(TKind::Camera) == nullptr)
        Project->PostMessage(WM_USER_REPAINT);
}

// The outer loop looks for the next point that still needs a catalog; the inner one uses that
// catalog for all later points of similar height. With heights 1, 2 and 1 m and a small tolerance,
// the first catalog serves points 0 and 2 and the second serves point 1, so two catalogs do for
// three points.
void TBackwardLSModel::ProcessSensorLocations(TLSConcentrationSensor& sensor)
{
    const std::size_t sources = TSourceColor::EnabledSources().size();
    std::vector<double> sums(static_cast<std::size_t>(GroupNumber) * sources, 0.0);
    const double t = HeightTolerance();
    const int count = sensor.GetRecordCount();
    for (int i = 0; i < count && ContinueFlag(); ++i) {
        TConcentrationData* record = sensor.GetRecord(i);
        const double zi = sensor.GetLocation(i).z;
        // A point is served by the catalog in hand when its height is close enough; else it fetches its own
        // (also when a resumed run comes to it without any catalog in hand).
        if (!record->Calculated && (!CatalogInHand || !(std::fabs(zi - Specifier.Zc) / zi <= t)))
            if (!GetTouchdownCatalog(sensor, sensor.GetLocation(i)))
                return;
        if (!CatalogInHand)
            continue;
        for (int j = i; j < count && ContinueFlag(); ++j) {
            if (Session().Project.SimulationPaused)
                Project->WaitWhilePaused();
            TConcentrationData* target = sensor.GetRecord(j);
            const TSensorLocation location = sensor.GetLocation(j);
            if (target->Calculated || !(std::fabs(location.z - Specifier.Zc) / location.z <= t))
                continue;
            std::fill(sums.begin(), sums.end(), 0.0);
            if (!PlaceTouchdowns(location.x, location.y, sums))
                return;
            StoreResults(*target, sums);
            ++PointsDone;
            if (PointTotal > 0)
                Project->SetProgress(RoundHalfAway(PointsDone * 100.0 / PointTotal));
        }
        // The catalog is only marked here, not deleted, because the following points and sensors
        // may still need it.
        if (!Shared().UseCatalogs)
            if (TCatalogManager* manager = CurrentCatalogManager()) {
                // Only a catalog made in this program run may go: one the user kept stays.
                for (std::size_t k = 0; k < manager->GeneratedCount(); ++k)
                    if (manager->GeneratedCatalog(k).GetFileName() == Specifier.GetFileName()) {
                        manager->MarkCatalogForDeletion(Specifier);
                        break;
                    }
            }
    }
}

// Works like ProcessSensorLocations but keeps the sums of each point apart until the whole
// platform is placed, then stores one average. Progress is tracked in a local list, because the
// records' own flags may be set only once the average exists.
void TBackwardLSModel::ProcessAveragedLocations(TLSConcentrationSensor& sensor)
{
    const std::size_t sources = TSourceColor::EnabledSources().size();
    const int count = sensor.GetRecordCount();
    if (count == 0)
        return;
    // Only record 0 keeps the average: the sums of points done in an earlier, stopped run are gone, so
    // the whole platform is placed again.
    for (int i = 0; i < count; ++i)
        sensor.GetRecord(i)->Calculated = false;
    std::vector<std::vector<double>> sums(static_cast<std::size_t>(count),
                                          std::vector<double>(static_cast<std::size_t>(GroupNumber) * sources, 0.0));
    std::vector<bool> placed(static_cast<std::size_t>(count), false);
    const double t = HeightTolerance();
    for (int i = 0; i < count && ContinueFlag(); ++i) {
        const double zi = sensor.GetLocation(i).z;
        if (!placed[static_cast<std::size_t>(i)] && (!CatalogInHand || !(std::fabs(zi - Specifier.Zc) / zi <= t)))
            if (!GetTouchdownCatalog(sensor, sensor.GetLocation(i)))
                return;
        if (!CatalogInHand)
            continue;
        for (int j = i; j < count && ContinueFlag(); ++j) {
            if (Session().Project.SimulationPaused)
                Project->WaitWhilePaused();
            const TSensorLocation location = sensor.GetLocation(j);
            if (placed[static_cast<std::size_t>(j)] || !(std::fabs(location.z - Specifier.Zc) / location.z <= t))
                continue;
            if (!PlaceTouchdowns(location.x, location.y, sums[static_cast<std::size_t>(j)]))
                return;
            placed[static_cast<std::size_t>(j)] = true;
            ++PointsDone;
            if (PointTotal > 0)
                Project->SetProgress(RoundHalfAway(PointsDone * 100.0 / PointTotal));
        }
    }
    // An average over part of the platform would be wrong, so a stopped run stores nothing and
    // leaves all records uncalculated.
    if (!ContinueFlag() || !std::ranges::all_of(placed, [](bool b) { return b; }))
        return;
    AverageLocations(sensor, sums);
    // AverageOverPlatform leaves its result in the first vector, and record 0 is the one that
    // keeps it.
    StoreResults(*sensor.GetRecord(0), sums[0]);
    // The other records hold no ratios of their own. They are flagged so that ProcessSensors can
    // count the sensor as done, but only if storing into record 0 succeeded.
    for (int i = 1; i < count && sensor.GetRecord(0)->Calculated; ++i)
        sensor.GetRecord(i)->Calculated = true;
}

void TBackwardLSModel::AverageLocations(TLSConcentrationSensor& sensor, std::vector<std::vector<double>>& sums) const
{
    const TWindModel* wind = Project->Atmosphere->WindModel;
    std::vector<double> speeds;
    // The speeds are gathered in the order of the sums, one for the height of each point, since
    // the two lists are matched by index.
    for (std::size_t j = 0; j < sums.size(); ++j)
        speeds.push_back(wind->GetWindSpeed(sensor.GetLocation(static_cast<int>(j)).z));
    AverageOverPlatform(sums, speeds);
}

// Turns the flat sums into the record's table of sources by groups. After a stop the record stays
// untouched and keeps its uncalculated state.
void TBackwardLSModel::StoreResults(TConcentrationData& record, const std::vector<double>& sums) const
{
    if (!ContinueFlag())
        return;
    const std::size_t sources = TSourceColor::EnabledSources().size();
    const std::size_t groups = static_cast<std::size_t>(GroupNumber);
    // The sums were made for the sources of this run; a set that changed meanwhile makes the run stale
    // (the change asks for a full recalculation), so they index nothing now.
    if (sums.size() != groups * sources || groups > static_cast<std::size_t>(GroupCount)) {
        record.Calculated = false;
        return;
    }
    // A table made for another set of sources is remade for the sources of this run, which the sums hold
    // in full: the ratios are stored, never dropped.
    if (record.AreaSourceRatios.size() != sources) {
        record.AreaSourceRatios.assign(sources, TGroupValues{});
        record.AreaSourceCount = static_cast<int32_t>(sources);
    }
    // The sums run through all sources of one group before the next group: with 3 sources, group 2
    // of source 1 is at 2 * 3 + 1 = 7.
    for (std::size_t k = 0; k < sources; ++k)
        for (std::size_t g = 0; g < groups; ++g)
            record.AreaSourceRatios[k][g] = sums[g * sources + k];
    record.Calculated = true;
}

// Brings a catalog for the point's height into Touchdowns, either a listed one within the
// tolerances or a new one. It returns true only when the catalog is in hand and the step may go
// on; on false the caller leaves without storing, whether the cause was a failure or a stop.
bool TBackwardLSModel::GetTouchdownCatalog(const TLSConcentrationSensor& sensor, const TSensorLocation& point)
{
    const double z = point.z;
    if (!ContinueFlag()) {
        Generating = false;
        return false;
    }
    const TBackwardLSSettings& s = Shared();
    PrepareCatalogSpecifier(z);
    TCatalogManager* manager = CurrentCatalogManager();
    if (manager == nullptr) {
        FailStep(": no touchdown catalogs are available.");
        return false;
    }
    TCatalogTolerances tolerances;
    // Standard catalogs are matched with fixed tolerances, except for the height, where the user's
    // value applies. Sensors that stretch along a line or section use the user's tolerances
    // throughout.
    if (s.UseCatalogs && s.StandardCatalogs && !OneDimensionalOrSection(sensor)) {
        tolerances = StandardCatalogTolerances;
        tolerances.Zc = s.ZcTolerance;
    } else if (s.UseCatalogs) {
        // The values are matched by position: height, roughness and length, then Sw before Su and
        // Sv. Swapping two would still compile.
        tolerances = {s.ZcTolerance, s.ZoTolerance, s.LTolerance, s.SwTolerance, s.SuTolerance, s.SvTolerance};
    } else {
        const double e = ExactCatalogTolerance;
        tolerances = {e, e, e, e, e, e};
    }
    // A listed catalog found damaged when it is read is dropped (from the lists and the disc) and the search
    // goes on: another listed catalog, else a new one. Each round drops one listed catalog, so the rounds
    // end; a catalog just generated that cannot be read fails the step.
    const std::size_t rounds = manager->StoredCount() + manager->DiscCount() + 1;
    TCatalogSpecifier header;
    std::string origin;
    for (std::size_t round = 0;; ++round) {
        // The round before left the dropped catalog's file name, and perhaps its conditions, in
        // Specifier, so the request is built afresh.
        if (round > 0)
            PrepareCatalogSpecifier(z);
        // Generating is the member that WriteSummary shows and GenerateCatalogFor resets; the
        // local copy remembers how the catalog came about for the checks further down.
        Generating = !manager->FindCatalog(Specifier, tolerances);
        const bool generated = Generating;
        if (!generated)
            origin = manager->FoundCatalogOrigin(Specifier);
        // The panel says what the model does through the long work that follows.
        ShellView& view = CurrentShellView();
        if (view.InfoPanelVisible() && view.InfoPanelObject() == this)
            view.UpdateInfo();
        if (Generating && !GenerateCatalogFor(*manager, point))
            return false;
        if (generated)
            origin = "made now";
        Generating = false;
        Project->SetStatusMessage("BLS Model: placing touchdowns at " + Metres(Specifier.Zc));
        // Specifier already describes the new catalog while Touchdowns still holds the old one.
        // Both are put out of use before events are handled, so nothing can combine the two.
        Touchdowns = {};
        CatalogInHand = false;
        CurrentEventPump().ProcessMessages();
        header = Specifier;
        // The file must be the catalog that was listed (or made) and serve what was asked for.
        const TCatalogFileStatus status = manager->ReadCatalogForUse(Specifier, tolerances, header, Touchdowns);
        if (status == TCatalogFileStatus::Valid)
            break;
        Touchdowns = {};
        std::string reason = CatalogFileStatusText(status);
        manager->DropDamagedCatalog(Specifier.GetFileName(), reason);
        // A damaged catalog that was just generated is not tried again, as the next attempt could
        // go the same way without end.
        if (generated || round + 1 >= rounds) {
            if (reason.ends_with('.'))
                reason.pop_back();
            FailStep(": touchdown catalog " + Specifier.FileName + " cannot be read (" + reason + ").");
            return false;
        }
        if (!ContinueFlag())
            return false;
    }
    // The header describes the catalog actually read, whose height may differ from the one asked
    // for within the tolerance. The callers compare later points with this height. Folder and file
    // name are taken over from the search result.
    header.Folder = Specifier.Folder;
    header.FileName = Specifier.FileName;
    Specifier = header;
    CatalogInHand = true;
    // Which catalog serves the period, and whether this run made it: two catalogs of the same
    // conditions differ by their own sampling error, which every period using one of them shares.
    if (SimulationLogOn())
        CurrentShellView().AddLogLine(GetQualifiedName() + ": touchdown catalog \"" + Specifier.GetFileName() +
                                      "\" for " + Metres(z) + ", " + origin + ".");
    CurrentEventPump().ProcessMessages();
    return ContinueFlag();
}

// Generates a catalog for the conditions in Specifier and enters its file name there. False means
// that the step was stopped or has been failed with a message.
bool TBackwardLSModel::GenerateCatalogFor(TCatalogManager& manager, const TSensorLocation& point)
{
    Project->SetStatusMessage(std::string(Shared().UseCatalogs ? "BLS Model: generating TD catalog for "
                                                               : "BLS Model: generating touchdowns for ") +
                              Metres(point.z));
    const std::size_t before = manager.GeneratedCount();
    // The new touchdowns are shown laid out for the point that asked for them.
    GenerationFrame = MakePlacementFrame(WindDirection, CompassAngle, MetresPerPixel, point.x, point.y);
    GeneratedShown = 0;
    GenerationBatches = 0;
    // The manager has one callback, so the present one is saved, still called from within the new
    // one, and put back after the generation. The new one finds the model through its argument
    // instead of capturing it.
    auto previous = manager.TouchdownsGenerated;
    manager.TouchdownsGenerated = [previous](TMapObject* model, std::span<const TTouchdown> batch, int32_t trajectory) {
        if (auto* requester = dynamic_cast<TBackwardLSModel*>(model))
            requester->OnTouchdownsGenerated(batch);
        if (previous)
            previous(model, batch, trajectory);
    };
    const auto outcome = manager.GenerateCatalog(Specifier, this);
    manager.TouchdownsGenerated = std::move(previous);
    Generating = false;
    // A generation that failed (it may have stopped the step itself) is named; one cancelled by Stop is not.
    const bool failed =
        outcome == TTouchdownGenerator::Outcome::Failed || outcome == TTouchdownGenerator::Outcome::Refused;
    // A failure may itself have stopped the clock, so it is excluded here; otherwise it would pass
    // for a stop by the user and go unreported.
    if (!failed && !ContinueFlag()) {
        Touchdowns = {};
        CatalogInHand = false;
        return false;
    }
    // Completion alone is not enough: the manager must also list one more catalog than before,
    // since the last entry is taken below as the new one.
    if (outcome != TTouchdownGenerator::Outcome::Completed || manager.GeneratedCount() <= before) {
        // The generator's own reason, when it gave one ("error while generating touchdowns: ...").
        std::string why = manager.Generator().LastMessage;
        const std::string lead = "error while generating touchdowns: ";
        if (why.starts_with(lead))
            why.erase(0, lead.size());
        if (why.ends_with('.'))
            why.pop_back();
        FailStep(": the touchdown catalog could not be generated" + (why.empty() ? std::string() : " (" + why + ")") +
                 ".");
        return false;
    }
    SetCatalogFile(manager.GeneratedCatalog(manager.GeneratedCount() - 1));
    return true;
}

// Lays the touchdowns in hand out around one sensor point and counts them on the source mask by
// source and group. The sums are replaced only on success, so a stopped or failed placement hands
// the caller no partial result.
bool TBackwardLSModel::PlaceTouchdowns(double x, double y, std::vector<double>& sums)
{
    CurrentEventPump().ProcessMessages();
    CurrentShellView().SetRunText(TRunText::EstimatedTime, " ");
    if (!ContinueFlag())
        return false;
    TPlacementFrame frame = MakePlacementFrame(WindDirection, CompassAngle, MetresPerPixel, x, y);
    if (Shared().PlaceAsRequired) {
        // The angles are in radians: a wind direction of 1.5 pi with a compass angle of 0 gives
        // phi = pi, so cosine -1 and sine 0. The limit is taken from corners moved one pixel
        // outward, which keeps the shapes' own edge pixels inside it.
        const double phi = WindDirection + CompassAngle - 0.5 * std::numbers::pi;
        frame.LimitUpwind = true;
        frame.CosPhi = std::cos(phi);
        frame.SinPhi = std::sin(phi);
        const std::vector<TPixel> corners = ShapeCorners(true);
        frame.UpwindLimit = UpwindLimit(corners, frame.CosPhi, frame.SinPhi);
    }
    const std::vector<TMapObject*>& enabled = TSourceColor::EnabledSources();
    std::vector<uint32_t> colors;
    std::vector<TSourceColor*> sources;
    for (TMapObject* object : enabled) {
        auto* source = dynamic_cast<TSourceColor*>(object);
        // Null is kept in the list too: the index has to remain the source's place among the
        // enabled sources, as the sums, colours and HitSources all use it.
        sources.push_back(source);
        // A source that is no colour key names no pixel.
        colors.push_back(source != nullptr ? MaskValue(source->GetColor()) : 0u);
    }
    const uint32_t base = BaseMaskValue();
    TSourceMaskView view;
    // The view borrows the pixels and the colour list without copying them, so it is valid only as
    // long as SourceMask and colors stay as they are.
    view.Pixels = reinterpret_cast<const uint32_t*>(std::as_const(SourceMask).constBits());
    view.Width = SourceMask.width();
    view.Height = SourceMask.height();
    // The stride counts pixels, not bytes: a row of 400 bytes holds 100 of them.
    view.Stride = static_cast<int>(SourceMask.bytesPerLine() / 4);
    view.BaseColor = base;
    view.SourceColors = colors;
    // The View item is asked once per placement: the marks cost nothing while it is unticked.
    const bool show = Display.has_value() && Display->Wanted();
    // Within the point's placement too, Pause holds it and Stop ends it: a large catalog takes seconds.
    PlacedShare = 0.0;
    // Called by the placement with the share done so far; returning false cancels it.
    const auto between = [this](double done) {
        PlacedShare = done;
        CurrentEventPump().ProcessMessages();
        if (Session().Project.SimulationPaused && ContinueFlag())
            Project->WaitWhilePaused();
        return ContinueFlag();
    };
    TPlacementResult result =
        PlaceTouchdownsOnMask(Touchdowns, frame, view, ParticleNumber, GroupNumber, Threads, nullptr, show, between);
    PlacedShare = 1.0;
    // A cancelled placement ends quietly only if the step was really stopped. Any other outcome
    // short of Done fails the step with a message.
    if (result.Status == TPlacementStatus::Cancelled && !ContinueFlag())
        return false;
    if (result.Status != TPlacementStatus::Done) {
        FailStep(": touchdowns could not be placed.");
        return false;
    }
    if (show) {
        for (const TTouchdownMark& mark : result.Marks)
            Display->Show(mark.X, mark.Y, mark.Received);
        Display->Flush();
    }
    // The touched-pixel counters, in the order of the touchdowns.
    if (TouchedMask.size() == SourceMask.size()) {
        auto* touched = reinterpret_cast<uint32_t*>(TouchedMask.bits());
        const int touchedStride = static_cast<int>(TouchedMask.bytesPerLine() / 4);
        const uint32_t red = MaskValue(TouchedColor);
        // An offset counts pixels row by row in the source mask: with a stride of 100, offset 250
        // is row 2, column 50. The position is split and put together again because the touched
        // mask may have its own stride.
        for (std::size_t h = 0; h < result.HitPixels.size(); ++h) {
            const uint32_t offset = result.HitPixels[h];
            const uint32_t px = offset % static_cast<uint32_t>(view.Stride);
            const uint32_t py = offset / static_cast<uint32_t>(view.Stride);
            uint32_t& pixel = touched[py * static_cast<uint32_t>(touchedStride) + px];
            // A pixel counts once however often it is hit. As the mask is cleared once per run of
            // ProcessSensors, this holds across all its points and sensors.
            if (pixel == red)
                continue;
            pixel = red;
            if (TSourceColor* source = sources[result.HitSources[h]])
                ++source->TouchedPixels;
        }
    }
    if (!ContinueFlag())
        return false;
    sums = std::move(result.Sums);
    return true;
}

// Called for each batch while a catalog is being generated. It updates the time estimate and shows
// where the touchdowns would fall for the point that asked, but adds nothing to the sums; the
// placement does that once the catalog is read back.
void TBackwardLSModel::OnTouchdownsGenerated(std::span<const TTouchdown> batch)
{
    // The estimated time of the catalog, from the share of its particles done so far.
    ShellView& shell = CurrentShellView();
    if (!batch.empty() && Specifier.ParticleCount > 0 && ++GenerationBatches % 4 == 0) {
        // The estimate is for the whole duration, not the time left: 50 s elapsed at 25 percent
        // give 200 s. It is renewed on every fourth batch and skipped at 0 percent, where the
        // division would fail.
        const double progress = 100.0 * batch.back().ParticleIndex / Specifier.ParticleCount;
        if (progress > 0.0)
            shell.SetRunText(TRunText::EstimatedTime,
                             FormatDuration(RoundHalfAway(shell.ElapsedSimulationSeconds() * 100.0 / progress)));
    }
    if (!Display.has_value() || !Display->Wanted() || SourceMask.isNull())
        return;
    const uint32_t base = BaseMaskValue();
    for (const TTouchdown& t : batch) {
        if (!ContinueFlag())
            break;
        const TPixel p = TouchdownPixel(GenerationFrame, t.X, t.Y);
        // Touchdowns can fall outside the map, where the mask has no pixel to read. Inside it, a
        // pixel that differs from the base colour is shown as received by a source.
        if (p.X >= 0 && p.Y >= 0 && p.X < SourceMask.width() && p.Y < SourceMask.height())
            Display->Show(p.X, p.Y, SourceMask.pixel(p.X, p.Y) != base);
        // Pause is looked at on every 200th touchdown, so a large batch can be held partway
        // through without the check burdening each mark.
        if (++GeneratedShown % 200 == 0 && Session().Project.SimulationPaused)
            Project->WaitWhilePaused();
    }
    Display->Flush();
}

void TBackwardLSModel::Draw(QPainter* painter)
{
    if (painter == nullptr)
        return;
    TCanvas canvas(*painter);
    canvas.Draw(Position.x, Position.y, BackwardModelIcon());
}

// Only the left and top of the rectangle are used; its right and bottom do not limit or scale the
// picture.
void TBackwardLSModel::DrawIcon(QPainter* painter, const TRect& rect)
{
    if (painter == nullptr)
        return;
    TCanvas canvas(*painter);
    canvas.Draw(rect.left - 4, rect.top - 8, BackwardModelIcon());
}
