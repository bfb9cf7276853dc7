/*
 * Ties a rectangle on the map to a contour platform that carries its sensors, and to a window that
 * shows the results. New plots and copies create their platform at once; loaded ones hold only its
 * id until ResolveLinks finds it, so the code checks Platform for null. The platform's changes
 * arrive in ObjectChanged, which renews the label when the sensors change and passes each code on
 * to the window. A click or the info panel opens the window, and the clock refreshes it.
 */
#include "platforms/TContourPlot.h"

#include "mapobjects/NamedColors.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/DialogService.h"
#include "platform/ShellView.h"
#include "platform/TPopupMenu.h"
#include "platforms/TContourPlatform.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <QPainter>

namespace {

const std::string ContourDataForm = "TContourPlotDataForm";

// A count shared by all contour plots of the session's project: copying raises it, and each plot
// writes it to the file.
int32_t& Copies()
{
    return Session().Project.KindStates.Of<TKindNumber<TContourPlot>>().Value;
}

} // namespace

void TContourPlot::SetIdentity()
{
    Kind = KindCode(TKind::ContourPlot);
    BaseName = "Contour Plot";
    Layer = 8;
}

TContourPlot::TContourPlot(TProject* project, int x2, int y2, int x1, int y1)
    : TIcon2DMapObject(project, x2, y2, x1, y1)
{
    SetIdentity();
    Name = UniqueObjectName(BaseName);
    // The platform's constructor lays its grid over the carrier right away, so the plot's
    // rectangle has to be set by then; the base constructor has done that.
    Platform = new TContourPlatform(project, this);
    PlatformId = Platform->ObjectId;
    AddToProject(true);
}

TContourPlot::TContourPlot(const TContourPlot& source) : TIcon2DMapObject(source)
{
    SetIdentity();
    // LabelText is not taken over from the source: it describes sensors, and the new platform has
    // none yet.
    ++Copies();
    Platform = new TContourPlatform(Project, this);
    PlatformId = Platform->ObjectId;
    AddToProject(false);
}

TContourPlot::TContourPlot(TProject* project, TLegacyStream& legacy) : TIcon2DMapObject(project, legacy)
{
    SetIdentity();
    // The old format has no field keys, so these reads must stay in this order.
    legacy.ReadInt32(Copies());
    legacy.ReadInt32(PlatformId);
    legacy.ReadString(LabelText);
    AddLoadedToProject();
}

TContourPlot::TContourPlot(TProject* project, TProjectStream& stream) : TIcon2DMapObject(project, stream)
{
    SetIdentity();
    stream.SetClassID(TContourPlot::ClassID);
    // The current count is passed as the default, so a file without this field leaves it as it is.
    stream.ReadInt32Default(0, Copies(), Copies());
    stream.ReadInt32(1, PlatformId);
    stream.ReadStringDefault(2, LabelText, "");
    AddLoadedToProject();
}

TContourPlot::~TContourPlot()
{
    // Platform is cleared first, so that ObjectChanged ignores whatever the platform still reports
    // while it is being deleted.
    TContourPlatform* platform = Platform;
    Platform = nullptr;
    // When the whole project is going down, the platform is left to the project; deleting it here
    // as well could touch an object already gone.
    if (Project == nullptr || Project->Destroying)
        return;
    Window.Close();
    if (platform != nullptr) {
        // The platform must not reach back to a carrier that is half destroyed.
        platform->Carrier = nullptr;
        Project->DeleteObject(platform, true);
    }
}

TMapObject* TContourPlot::Clone() const
{
    return new TContourPlot(*this);
}

void TContourPlot::Write(TProjectStream& stream) const
{
    TIcon2DMapObject::Write(stream);
    stream.SetClassID(TContourPlot::ClassID);
    stream.WriteInt32(0, Copies());
    // The live platform's id wins; the stored one serves only while no platform is linked.
    stream.WriteInt32(1, Platform != nullptr ? Platform->ObjectId : PlatformId);
    stream.WriteString(2, LabelText);
}

void TContourPlot::FinishLegacyRead(TLegacyStream& legacy, int version)
{
    TIcon2DMapObject::FinishLegacyRead(legacy, version);
    // Plots from files older than version 11 are made selectable whatever the base class has read.
    if (version < 11)
        Selectable = true;
}

void TContourPlot::ResolveLinks()
{
    TIcon2DMapObject::ResolveLinks();
    Platform = dynamic_cast<TContourPlatform*>(FindMapObjectById(PlatformId));
    if (Platform == nullptr && Project != nullptr)
        Project->LoadOK = false;
}

// ---- The window and the dialog ----------------------------------------------------------------------

bool TContourPlot::ShowsResults() const
{
    // Results count as shown only for an enabled plot with at least one sensor, outside edit mode.
    // ShowInInfoPanel and UpdateInfoPanel both rely on this test, so the ordinary panel text and
    // the results window do not compete.
    return Enabled && !PlotsInEditMode() && Platform != nullptr && Platform->GetSensorCount() > 0;
}

void TContourPlot::BuildPopupMenu()
{
    TIcon2DMapObject::BuildPopupMenu();
    AddPopupMenuItem(SeparatorItem, true);
    // The item is listed even without sensors, but then it is disabled.
    AddPopupMenuItem(ViewPlotItem, Platform != nullptr && Platform->GetSensorCount() > 0);
}

void TContourPlot::OnPopupCommand(const TPopupMenuItem& item)
{
    TIcon2DMapObject::OnPopupCommand(item);
    // The command is recognised by its caption, so the text of ViewPlotItem has to keep containing
    // these words.
    if (item.Caption.find("View Plot") != std::string::npos)
        ShowPlotWindow();
}

void TContourPlot::ShowPropertiesDialog(bool flag)
{
    // With a tool other than the pointer a click means something else, so the dialog opens then
    // only if flag forces it.
    if (CurrentTool() == TMapTool::Pointer || flag)
        EditPlotProperties(*this, Platform, nullptr, ContourDataForm);
}

void TContourPlot::EditProperties(void* object, bool)
{
    EditPlotProperties(*this, Platform, object, ContourDataForm);
}

void TContourPlot::OnClockEvent(float time, uint8_t pass)
{
    TIcon2DMapObject::OnClockEvent(time, pass);
    if (pass == 33)
        Window.Refresh();
}

void TContourPlot::OnButtonUp(TMessage&)
{
    Window.OpenOnRelease(*this);
}

void TContourPlot::ShowInInfoPanel(TPoint point)
{
    if (!ShowsResults())
        TIcon2DMapObject::ShowInInfoPanel(point);
}

void TContourPlot::UpdateInfoPanel(TPoint point)
{
    if (ShowsResults())
        Window.OpenOnRelease(*this);
    else
        TIcon2DMapObject::ShowInInfoPanel(point);
}

template <> TChangeInterest HeardChangesOf<TContourPlot>()
{
    TChangeInterest heard;
    // Its plot window follows every change of the platform.
    heard.HearEverything();
    return heard;
}

void TContourPlot::ObjectChanged(TMapObject* sender, uint8_t code)
{
    if (sender == nullptr || sender != Platform)
        return;
    // The label is renewed before the window hears of the change.
    if (code == TSensorPlatform::SensorsChanged)
        LabelText = Platform->GetSensorLabel();
    Window.PlatformChanged(code);
}

void TContourPlot::WriteSummary(TStringList& list) const
{
    WritePlotSummary(list, *this, Platform);
}

// ---- Drawing ----------------------------------------------------------------------------------------

bool TContourPlot::IsVisibleInCurrentMode() const
{
    return TIcon2DMapObject::IsVisibleInCurrentMode() || SensorToolOn(*this);
}

void TContourPlot::Draw(QPainter* canvas)
{
    if (canvas == nullptr)
        return;
    TCanvas draw(*canvas);
    DrawAreaAndIcon(draw, nullptr);
    // Without a platform this gives NoMarkers, which is why the loop below can use Platform
    // unchecked.
    const int markers = Platform != nullptr ? Platform->PointMarkers : TContourPlatform::NoMarkers;
    if (markers == TContourPlatform::SmallMarkers || markers == TContourPlatform::LargeMarkers) {
        const QColor colour = markers == TContourPlatform::SmallMarkers ? Red : QColor(128, 128, 128);
        for (int i = 0; i < Platform->GetLocationCount(); ++i) {
            const TPoint p = Platform->GetLocationPoint(i);
            canvas->setPen(colour);
            canvas->drawPoint(p.x, p.y);
            // Small markers are a single red pixel; large ones are a grey pixel with a box around
            // it, from 2 pixels before the point to 3 past it.
            if (markers == TContourPlatform::LargeMarkers)
                draw.Rectangle(p.x - 2, p.y - 2, p.x + 3, p.y + 3);
        }
    }
    TFont font;
    font.Size = 8;
    font.Color = Red;
    draw.SetFont(font);
    draw.SetBrushClear();
    draw.TextOut(IconCorners[0].x + 3, IconCorners[0].y + 3, LabelText);
    if (!Enabled)
        DrawDiagonals(draw);
}

void TContourPlot::DrawIcon(QPainter* canvas, const TRect& rect)
{
    DrawNestedRectangles(canvas, rect, {0, 3, 6});
}
