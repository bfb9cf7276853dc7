/*
 * Ties a project's wind model, physical fields and point platform together under one map object. A
 * new atmosphere creates these parts in its constructor; a loaded one reads only its own settings
 * and the platform's id, and its links stay null until ResolveLinks finds the other objects in the
 * project. From then on the links serve the summary, the background sensor lookup, the info panel
 * refresh and the row of model icons.
 */
#include "atmosphere/TAtmosphere.h"

#include "atmosphere/TAtmosphereParts.h"
#include "atmosphere/TConcentrationField.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "atmosphere/TPhysicalField.h"
#include "atmosphere/TPressureField.h"
#include "atmosphere/TTemperatureField.h"
#include "atmosphere/TWindField.h"
#include "mapobjects/MapIcons.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/DialogService.h"
#include "platform/TPopupMenu.h"
#include "platform/ShellView.h"
#include "project/TProject.h"
#include "mapobjects/ComparisonWriting.h"

namespace {} // namespace

const QImage& TAtmosphere::Icon()
{
    return MapIcon("ATMOSPHERE");
}

void TAtmosphere::SetIdentity()
{
    Kind = KindCode(TKind::Atmosphere);
    Family = FamilyCode::Atmosphere;
    Deletable = false;
    Valid = false;
    Selectable = true;
    InClipRegion = true;
    Width = Icon().width();
    Height = Icon().height();
}

void TAtmosphere::ClearReferences()
{
    // Only forgets the links; none of the objects is deleted here. WindModel and SurfaceLayerModel
    // point to the same object, so both have to be cleared.
    PointPlatform = nullptr;
    ConcentrationField = nullptr;
    MoistureField = nullptr;
    PressureField = nullptr;
    RadiationField = nullptr;
    SoundField = nullptr;
    TemperatureField = nullptr;
    WindField = nullptr;
    SurfaceLayerModel = nullptr;
    WindModel = nullptr;
}

TAtmosphere::TAtmosphere(TProject* project, TPoint position, bool legacy) : TMoveableMapObject(project, position)
{
    // Has to come before UpdateScreenPosition, which computes from the Width and Height set here.
    SetIdentity();
    SensorChecks = false;
    AutoArrangeIcons = true;
    InnerDialogPage = 0;
    BaseName = Name = "Atmosphere";
    UpdateScreenPosition();
    // The fields and the model ask the project for its atmosphere while they are made.
    if (project != nullptr)
        project->Atmosphere = this;
    // An old project file brings its own wind model.
    if (!legacy)
        SurfaceLayerModel = new TMOSurfaceLayerModel(project);
    PointPlatform = NewAtmospherePointPlatform(project, this);
    // The id is what Write saves; the pointer itself is recovered from it by ResolveLinks.
    PointPlatformId = PointPlatform->ObjectId;
    // A second link to the same model, not another object: ArrangeModelIcons places the model
    // through WindModel, while ResolveLinks tests SurfaceLayerModel for completeness.
    WindModel = SurfaceLayerModel;
    ConcentrationField = new TConcentrationField(project, this, legacy);
    PressureField = new TPressureField(project, this, legacy);
    TemperatureField = new TTemperatureField(project, this, legacy);
    WindField = new TWindField(project, this, legacy);
    MoistureField = new TMoistureField(project, this, legacy);
    RadiationField = new TRadiationField(project, this, legacy);
    SoundField = new TSoundField(project, this, legacy);
    AddToProject(true);
}

TAtmosphere::TAtmosphere(TProject* project, TProjectStream& stream) : TMoveableMapObject(project, stream)
{
    // The numbers 0 to 3 are the keys under which Write stores these values for this class.
    // Changing one on one side only would make saved projects read wrongly.
    stream.SetClassID(TAtmosphere::ClassID);
    stream.ReadBoolDefault(0, SensorChecks, false);
    stream.ReadBoolDefault(1, AutoArrangeIcons, true);
    stream.ReadInt32Default(2, InnerDialogPage, 0);
    stream.ReadInt32(3, PointPlatformId);
    // The size is not among the values stored here but taken from the icon, and must be known
    // before UpdateScreenPosition below.
    Width = Icon().width();
    Height = Icon().height();
    // The parts may not have been read yet, so the links start as null and ResolveLinks fills them
    // in.
    ClearReferences();
    if (project != nullptr)
        project->Atmosphere = this;
    UpdateScreenPosition();
    AddLoadedToProject();
}

TAtmosphere::~TAtmosphere()
{
    // The project's link is cleared only while it still names this object; if another atmosphere
    // has registered itself since, its link survives.
    if (Project != nullptr && Project->Atmosphere == this)
        Project->Atmosphere = nullptr;
    ClearReferences();
}

void TAtmosphere::Write(TProjectStream& stream) const
{
    TMoveableMapObject::Write(stream);
    stream.SetClassID(TAtmosphere::ClassID);
    stream.WriteBool(0, SensorChecks);
    stream.WriteBool(1, AutoArrangeIcons);
    stream.WriteInt32(2, TComparisonWriting::NoSetting(InnerDialogPage));
    stream.WriteInt32(3, PointPlatformId);
}

void TAtmosphere::ResolveLinks()
{
    TMoveableMapObject::ResolveLinks();
    // The platform is found by its saved id, unlike the fields and the model, which are looked up
    // by kind. An id that leads to an object of another kind counts as no platform and makes the
    // load fail below.
    PointPlatform = FindMapObjectById(PointPlatformId);
    if (PointPlatform != nullptr && PointPlatform->Kind != TKind::PointPlatform)
        PointPlatform = nullptr;
    // Each cast gives null both when no object is found and when the one found has another class,
    // so the single completeness test below covers both cases.
    ConcentrationField = dynamic_cast<TConcentrationField*>(FindMapObjectOfKind(TKind::ConcentrationField));
    MoistureField = dynamic_cast<TPhysicalField*>(FindMapObjectOfKind(TKind::MoistureField));
    PressureField = dynamic_cast<TPressureField*>(FindMapObjectOfKind(TKind::PressureField));
    RadiationField = dynamic_cast<TPhysicalField*>(FindMapObjectOfKind(TKind::RadiationField));
    SoundField = dynamic_cast<TPhysicalField*>(FindMapObjectOfKind(TKind::SoundField));
    TemperatureField = dynamic_cast<TTemperatureField*>(FindMapObjectOfKind(TKind::TemperatureField));
    WindField = dynamic_cast<TWindField*>(FindMapObjectOfKind(TKind::WindField));
    SurfaceLayerModel = dynamic_cast<TMOSurfaceLayerModel*>(FindMapObjectOfKind(TKind::MOSurfaceLayerModel));
    WindModel = SurfaceLayerModel;
    const bool complete = PointPlatform != nullptr && ConcentrationField != nullptr && MoistureField != nullptr &&
        PressureField != nullptr && RadiationField != nullptr && SoundField != nullptr && TemperatureField != nullptr &&
        WindField != nullptr && SurfaceLayerModel != nullptr;
    // One missing part is enough to mark the whole load as failed. The links that were found stay
    // set, but no icons are moved.
    if (!complete) {
        if (Project != nullptr)
            Project->LoadOK = false;
        return;
    }
    // This also moves the atmosphere to HomePosition, replacing the position it was loaded with,
    // so the screen position is computed again afterwards.
    ArrangeModelIcons();
    UpdateScreenPosition();
}

void TAtmosphere::UpdateScreenPosition()
{
    // The anchor is the middle of the icon's width, 4 above its lower edge: a 32 by 32 icon at
    // (10, 20) gives (26, 48).
    ScreenPosition = TPoint{Position.x + Width / 2, Position.y + Height - 4};
}

QRegion TAtmosphere::CreateRegion() const
{
    return QRegion(Position.x, Position.y, Width, Height);
}

void TAtmosphere::Draw(QPainter* painter)
{
    if (painter == nullptr)
        return;
    TCanvas canvas(*painter);
    canvas.Draw(Position.x, Position.y, Icon());
}

void TAtmosphere::DrawIcon(QPainter* painter, const TRect& rect)
{
    if (painter == nullptr)
        return;
    TCanvas canvas(*painter);
    canvas.Draw(rect.left - 4, rect.top - 9, Icon());
}

void TAtmosphere::ShowPropertiesDialog(bool flag)
{
    // Without the pointer tool the dialog opens only when flag is true.
    if (Project == nullptr || (!PointerToolOn() && !flag))
        return;
    TBusy busy(*this);
    CurrentDialogService().Execute("TAtmosphereDataForm", *this, flag);
}

void TAtmosphere::EditProperties(void*, bool flag)
{
    TBusy busy(*this);
    ShowPropertiesDialog(flag);
}

void TAtmosphere::BuildPopupMenu()
{
    TMoveableMapObject::BuildPopupMenu();
    AddPopupMenuItem(SeparatorItem, true);
    AddPopupMenuItem(ArrangeModelIconsItem, true);
}

void TAtmosphere::OnPopupCommand(const TPopupMenuItem& item)
{
    TMoveableMapObject::OnPopupCommand(item);
    // The command is recognised by its caption, so this must be the same constant that
    // BuildPopupMenu adds.
    if (item.Caption == ArrangeModelIconsItem)
        ArrangeModelIcons();
}

void TAtmosphere::OnClockEvent(float, uint8_t pass)
{
    // The info panel is refreshed on two passes of a clock event only, and then just when it is
    // visible and shows the atmosphere or its point platform.
    if (pass != 6 && pass != 30)
        return;
    ShellView& view = CurrentShellView();
    if (!view.InfoPanelVisible())
        return;
    const TMapObject* shown = view.InfoPanelObject();
    if (shown != nullptr && (shown == this || shown == PointPlatform))
        view.UpdateInfo();
}

void TAtmosphere::WriteSummary(TStringList& list) const
{
    list.Add(BlankText + Name + NameSeparatorText, HeadingLineTag);
    if (ConcentrationField != nullptr)
        ConcentrationField->WriteSummary(list);
    if (WindField != nullptr)
        WindField->WriteSummary(list);
    // Pressure and temperature appear only when InUse is set, the three fields after them by
    // ShowInSummary; concentration and wind need only exist. The casts give the braced list one
    // element type.
    for (TPhysicalField* field :
         {static_cast<TPhysicalField*>(PressureField), static_cast<TPhysicalField*>(TemperatureField)})
        if (field != nullptr && field->InUse)
            field->WriteSummary(list);
    for (TPhysicalField* field : {MoistureField, RadiationField, SoundField})
        if (field != nullptr && field->ShowInSummary)
            field->WriteSummary(list);
}

void TAtmosphere::SetInnerDialogPage(int32_t page)
{
    // Choosing the current page again stops here, so it does not mark the project object as
    // changed.
    if (page == InnerDialogPage)
        return;
    InnerDialogPage = page;
    // The background sensor follows the inner page only while the atmosphere's own dialog is on
    // page 0.
    if (TMapObject* sensor = GetBackgroundSensor(); sensor != nullptr && DialogPage == 0)
        sensor->SetDialogPage(page);
    MarkChanged(ChangeCode::DialogPage, true);
}

TMapObject* TAtmosphere::GetBackgroundSensor() const
{
    // With a concentration field its link is the answer even when null; the search by kind is used
    // only while there is no field.
    if (ConcentrationField != nullptr)
        return ConcentrationField->BackgroundSensor;
    return FindMapObjectOfKind(TKind::BGConcentrationSensor);
}

TPoint TAtmosphere::GetModelIconPosition(uint8_t kind) const
{
    const TPoint base{HomePosition.x + ModelIconSpacing, HomePosition.y};
    int offset = 5 * ModelIconSpacing;
    switch (static_cast<TKind>(kind)) {
    case TKind::MOSurfaceLayerModel: offset = 0; break;
    case TKind::LSAlgebraEngine: offset = ModelIconSpacing; break;
    case TKind::BackwardLSModel: offset = 2 * ModelIconSpacing; break;
    case TKind::ForwardLSModel:
        // The forward model moves one place further right when a backward model exists: four
        // spacings from base instead of three.
        offset = FindMapObjectOfKind(TKind::BackwardLSModel) != nullptr ? 4 * ModelIconSpacing : 3 * ModelIconSpacing;
        break;
    default: break;
    }
    return TPoint{base.x + offset, base.y};
}

void TAtmosphere::ArrangeModelIcons()
{
    // While the project is being destroyed, no object is looked up or moved.
    if (Project != nullptr && Project->Destroying)
        return;
    SetPosition(HomePosition.x, HomePosition.y);
    double x = HomePosition.x;
    // The order of this array is the order of the icons from left to right.
    TMapObject* models[] = {WindModel, FindMapObjectOfKind(TKind::LSAlgebraEngine),
                            FindMapObjectOfKind(TKind::BackwardLSModel), FindMapObjectOfKind(TKind::ForwardLSModel)};
    for (TMapObject* model : models) {
        auto* moveable = dynamic_cast<TMoveableMapObject*>(model);
        // A model that does not exist is skipped before x advances, so the row has no gaps:
        // without an algebra engine the backward model stands two spacings from home, directly
        // after the wind model.
        if (moveable == nullptr)
            continue;
        x += ModelIconSpacing;
        moveable->SetPosition(x, HomePosition.y);
    }
}
