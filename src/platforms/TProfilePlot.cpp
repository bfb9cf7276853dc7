/*
 * Puts a profile plot on the map and serves its results as data channels and in a plot window. The
 * plot carries a TProfilePlatform, which holds the sensors and locations; the plot itself keeps
 * the channels, the picture and the window. Channel 0 gives the location heights and the later
 * ones the sensor channels, with one value per location. When the platform reports new sensors or
 * locations, ObjectChanged brings the channels up to date first and refreshes the window last.
 */
#include "platforms/TProfilePlot.h"

#include "mapobjects/NamedColors.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TProjectStream.h"
#include "platform/DialogService.h"
#include "platforms/InstrumentPictures.h"
#include "platforms/TProfilePlatform.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "sensors/SensorKinds.h"
#include "sensors/TSensor.h"

#include <QPainter>

#include <algorithm>

namespace {

// One number shared by all profile plots of the session. It is returned by reference so that the
// file constructors can read straight into it.
int32_t& Counter()
{
    return Session().Program.KindStates.Of<TKindNumber<TProfilePlot>>().Value;
}

} // namespace

void TProfilePlot::SetIdentity()
{
    Kind = KindCode(TKind::ProfilePlot);
    Deletable = true;
    BaseName = "Profile Plot";
    const QImage& profile = InstrumentPicture("PROFILESYMBOL");
    const QImage& mask = InstrumentPicture("LOCNMASK");
    Width = profile.width();
    // The profile symbol stands above the location marker and overlaps it by 4 pixels.
    Height = profile.height() + InstrumentPicture("LOCNSYMBOL").height() - 4;
    // Matches the offsets in Draw: a mask of 20 by 20 pixels gives (12, 37), just what Draw
    // subtracts from the position for the upper picture. Change the two together, or the plot will
    // be drawn away from the point where it is picked up.
    HotSpot = TPoint{mask.width() / 2 + 2, mask.height() / 2 + 27};
}

TProfilePlot::TProfilePlot(TProject* project, TPoint position) : TInstrumentPlatform(project, position)
{
    SetIdentity();
    Name = UniqueObjectName(BaseName);
    // The platform is in place before the plot joins the project, so whoever hears of the new plot
    // finds it complete.
    SetPlatform(new TProfilePlatform(project, this));
    AddToProject(true);
}

TProfilePlot::TProfilePlot(const TProfilePlot& source) : TInstrumentPlatform(source)
{
    ++Counter();
    SetIdentity();
    Name = UniqueObjectName(BaseName);
    LabelText.clear();
    // The copy does not share the source's platform: it gets a fresh one with the default ten
    // locations, and its own name and an empty label.
    SetPlatform(new TProfilePlatform(Project, this));
    AddToProject(false);
    // The copied channels carry the source's count; the new platform has its own.
    DataBus->SetValueCounts(static_cast<uint16_t>(ProfileLocationCount()));
}

TProfilePlot::TProfilePlot(TProject* project, TLegacyStream& legacy) : TInstrumentPlatform(project, legacy)
{
    // Read by position, directly after the base part; the window bounds come later in the record,
    // in FinishLegacyRead. Each plot loaded overwrites the shared number, so the last one read
    // stays.
    legacy.ReadInt32(Counter());
    SetIdentity();
    AddLoadedToProject();
}

TProfilePlot::TProfilePlot(TProject* project, TProjectStream& stream) : TInstrumentPlatform(project, stream)
{
    SetIdentity();
    stream.SetClassID(TProfilePlot::ClassID);
    // The current number is also the default, so a file without this field leaves it unchanged.
    stream.ReadInt32Default(0, Counter(), Counter());
    Window.ReadBounds(stream, 1);
    AddLoadedToProject();
}

TProfilePlot::~TProfilePlot()
{
    // The window goes first: it may still read the platform.
    Window.Free();
}

TMapObject* TProfilePlot::Clone() const
{
    return new TProfilePlot(*this);
}

TProfilePlatform* TProfilePlot::GetProfilePlatform() const
{
    return dynamic_cast<TProfilePlatform*>(Platform);
}

int TProfilePlot::ProfileLocationCount() const
{
    // Never below 1, even without a platform or locations, so the channels are not given a count
    // of zero.
    return Platform != nullptr ? std::max(Platform->GetLocationCount(), 1) : 1;
}

// ---- File -------------------------------------------------------------------------------------------

void TProfilePlot::Write(TProjectStream& stream) const
{
    TInstrumentPlatform::Write(stream);
    stream.SetClassID(TProfilePlot::ClassID);
    stream.WriteInt32(0, Counter());
    // The bounds start at key 1 because key 0 holds the shared number; the constructor reads them
    // from the same key.
    Window.WriteBounds(stream, 1);
}

void TProfilePlot::FinishLegacyRead(TLegacyStream& legacy, int version)
{
    // The bounds belong to the record, before its end mark.
    if (version >= 13) {
        legacy.ReadInt32(Window.Stored.Left);
        legacy.ReadInt32(Window.Stored.Top);
        legacy.ReadInt32(Window.Stored.Width);
        legacy.ReadInt32(Window.Stored.Height);
        BoundsPresent = 1;
    }
    TInstrumentPlatform::FinishLegacyRead(legacy, version);
}

void TProfilePlot::AfterLinksResolved()
{
    TInstrumentPlatform::AfterLinksResolved();
    if (Platform == nullptr)
        return;
    // Channels that came from the file are kept, and only an empty bus is defined anew. The value
    // count is set in both cases, since it has to follow the platform's locations.
    if (DataBus->Count() == 0)
        DefineChannels();
    DataBus->SetValueCounts(static_cast<uint16_t>(ProfileLocationCount()));
}

// ---- Channels ---------------------------------------------------------------------------------------

void TProfilePlot::DefineChannels()
{
    if (Platform == nullptr)
        return;
    const std::string unit(UnitName(HeightUnitNames, Platform->HeightUnit));
    // Puts the height channel first and the sensor channels after it. GetChannelText relies on
    // this order when it turns a channel index into a sensor channel.
    DefinePlotChannels(*this, *Platform, {"Height (" + unit + ")"}, false, ProfileLocationCount());
}

bool TProfilePlot::HasChannels(TMapObject* other) const
{
    return PlotServesDevice(other);
}

bool TProfilePlot::WriteChannel(TDataChannel*, const std::string&)
{
    // Reports success but stores nothing: the channel texts are worked out from the platform on
    // each request.
    return true;
}

std::string TProfilePlot::GetChannelText(TDataChannel* channel, TMapObject* requester)
{
    const char delimiter = PlotDelimiter(requester);
    const int n = Platform != nullptr ? Platform->GetLocationCount() : 0;
    const int k = DataBus->IndexOf(channel);
    std::vector<double> values;
    if (k == 0 && Platform != nullptr) {
        for (int i = 0; i < n; ++i)
            values.push_back(Platform->GetLocationHeightInUnits(i));
        return JoinPlotValues(values, delimiter);
    }
    if (k >= 1 && Platform != nullptr) {
        const std::vector<TPlotEntry> entries = PlotSensorChannels(*Platform, false);
        // Channel 0 is the height, so sensor entries start one later: channel 3 is entry 2. The
        // bounds test covers a bus that has more channels than the platform now offers.
        const auto entry = static_cast<std::size_t>(k - 1);
        if (entry < entries.size() && SensorChannelValues(*Platform, entries[entry].Channel, 0, n - 1, values))
            return JoinPlotValues(values, delimiter);
    }
    // Reached without a platform, for an index that fits no entry, or when the values cannot be
    // had. The requester still gets a text for n values, so its columns keep their length.
    if (Project != nullptr)
        Project->ReportError(this, 1, "", 0);
    return MissingPlotValues(n, delimiter);
}

// ---- Window and run ---------------------------------------------------------------------------------

void TProfilePlot::ShowPlotWindow()
{
    Window.Show(*this);
}

void TProfilePlot::OnClockEvent(float time, uint8_t pass)
{
    // The instrument's info-panel refresh is not wanted: the window shows the results.
    TRotatableMapObject::OnClockEvent(time, pass);
    // The window is refreshed in pass 33 only, and only if it exists; a plot that was never opened
    // costs nothing here.
    if (pass == 33 && Window.Get() != nullptr)
        Window.Get()->UpdateResults();
}

void TProfilePlot::OnRunEvent(int event, int argument)
{
    TInstrumentPlatform::OnRunEvent(event, argument);
    if (Project != nullptr && Project->NotifyChanges)
        Window.PassRunEvent(event);
}

template <> TChangeInterest HeardChangesOf<TProfilePlot>()
{
    TChangeInterest heard = HeardChangesOf<TInstrumentPlatform>();
    // Its plot window follows every change of the platform.
    heard.HearEverything();
    return heard;
}

void TProfilePlot::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TInstrumentPlatform::ObjectChanged(sender, code);
    // The base class has heard the change by now. The rest is skipped while notices are off or the
    // plot is being destroyed, when channels and window must not be touched.
    if (sender == nullptr || Project == nullptr || !Project->NotifyChanges || BeingDestroyed)
        return;
    if (sender == Platform && code == SensorsChanged)
        DefineChannels();
    if (sender == Platform && code == TSensorPlatform::LocationsChanged) {
        // The counts are corrected before the change is passed on, so that listeners reading the
        // channels get the new number of values.
        DataBus->SetValueCounts(static_cast<uint16_t>(ProfileLocationCount()));
        MarkChanged(TSensorPlatform::LocationsChanged, true);
    }
    RefreshPlotWindow(Window.Get(), sender, code, Platform, false);
}

// ---- Menus, dialogs and the information panel -------------------------------------------------------

void TProfilePlot::BuildPopupMenu()
{
    TInstrumentPlatform::BuildPopupMenu();
    AddPopupMenuItem(SeparatorItem, true);
    AddPopupMenuItem(ViewPlotItem, Platform != nullptr && Platform->GetSensorCount() > 0);
}

void TProfilePlot::OnPopupCommand(const TPopupMenuItem& item)
{
    TInstrumentPlatform::OnPopupCommand(item);
    // The command is recognised by its caption, so a new wording of the menu item must keep "View
    // Plot" or the window will no longer open.
    if (item.Caption.find("View Plot") != std::string::npos)
        ShowPlotWindow();
}

void TProfilePlot::ShowPropertiesDialog(bool flag)
{
    // With the flag set the dialog opens whatever tool is active; otherwise the pointer tool must
    // be on.
    if (Platform == nullptr || (!flag && !PointerToolOn()))
        return;
    TBusy busy(*this);
    CurrentDialogService().Execute(DialogForm, *Platform, true);
}

void TProfilePlot::EditProperties(void* caller, bool)
{
    if (Platform == nullptr)
        return;
    // The sensor is chosen from the caller before the dialog opens, so the dialog starts with that
    // selection. The busy mark lasts until Execute returns.
    SelectPlatformSensor(*Platform, caller);
    TBusy busy(*this);
    CurrentDialogService().Execute(DialogForm, *Platform, true);
}

void TProfilePlot::ShowInInfoPanel(TPoint point)
{
    if (!ShowPlotForInfo(*this, Window, Platform))
        TInstrumentPlatform::ShowInInfoPanel(point);
}

void TProfilePlot::UpdateInfoPanel(TPoint point)
{
    // The panel shows the instrument summary once results exist, else what every object shows.
    TMapObject::ShowInInfoPanel(point);
}

// ---- Drawing ----------------------------------------------------------------------------------------

void TProfilePlot::Draw(QPainter* painter)
{
    if (painter == nullptr)
        return;
    const int x = Position.x;
    const int y = Position.y;
    // The marker is drawn second, so it covers the foot of the profile symbol where the two
    // overlap.
    painter->drawImage(x - 12, y - 37, InstrumentPicture("PROFILESYMBOL"));
    DrawMaskedPicture(painter, x - 10, y - 10, InstrumentPicture("LOCNMASK"), InstrumentPicture("LOCNSYMBOL"));
    DrawLabel(painter, TPoint{x + 7, y + 7}, LabelText);
    if (!Enabled) {
        // A disabled plot gets a red frame one pixel outside its rectangle, with a clear brush so
        // the picture stays visible.
        const TRect box = GetRect();
        TCanvas canvas(*painter);
        canvas.SetBrushClear();
        canvas.SetPen(Red, 1, TPenStyle::Solid);
        canvas.Rectangle(box.left - 1, box.top - 1, box.right + 1, box.bottom + 1);
    }
}

void TProfilePlot::DrawIcon(QPainter* painter, const TRect& rect)
{
    if (painter != nullptr)
        painter->drawImage(rect.left - 3, rect.top - 7, InstrumentPicture("PROFILESYMBOL"));
}

void TProfilePlot::OnSelectRequest(TMessage& message)
{
    // A plot hidden from selection comes back, with its category shown, when it is asked for by name.
    if (!Selectable) {
        Selectable = true;
        if (Project != nullptr)
            Project->SetCategoryVisible(this, true);
    }
    // The low byte is taken as signed, so 0xFF becomes -1. Group 0 addresses every kind; a request
    // for a group other than 0 or the plots' own deselects this plot even when WParam is set.
    const int group = static_cast<int8_t>(message.LParam & 0xFF);
    SetSelected(message.WParam != 0 && (group == 0 || group == PlotSelectionGroup));
}
