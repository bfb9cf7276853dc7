/*
 * Keeps a plot on the line between two map points together with the section platform it owns and
 * its results window. A plot made on the map or copied builds its platform at once, while a plot
 * read from a stream holds only the platform's id until ResolveLinks turns that id into the
 * pointer. From then on changes of the platform and clock events are passed on to the window. A
 * null platform is a normal state during loading and destruction, so the methods here test for it.
 */
#include "platforms/TVerticalPlot.h"

#include "mapobjects/NamedColors.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platforms/TSectionPlatform.h"
#include "project/TProject.h"

#include <QPainter>

void TVerticalPlot::SetIdentity()
{
    // Every constructor runs this after the base constructor, so these values replace whatever the
    // base class set or read for them.
    Width = Height = IconBox;
    HotSpot = TPoint{IconBox / 2, IconBox / 2};
    GivenModeAllowed = false;
    Layer = 8;
}

TVerticalPlot::TVerticalPlot(TProject* project, TPoint start, TPoint end) : TTwoPointMapObject(project, start, end)
{
    SetIdentity();
    HandleSize = EndHandleSize;
    GivenMode = 1;
    Platform = new TSectionPlatform(project, this);
    PlatformId = Platform->ObjectId;
}

TVerticalPlot::TVerticalPlot(const TVerticalPlot& source) : TTwoPointMapObject(source)
{
    SetIdentity();
    // SetIdentity has just put back the plain icon box, so the source's size and hot spot have to
    // be copied after it.
    Width = source.Width;
    Height = source.Height;
    HotSpot = source.HotSpot;
    HandleSize = source.HandleSize;
    DrawLocations = source.DrawLocations;
    Platform = new TSectionPlatform(Project, this);
    PlatformId = Platform->ObjectId;
}

TVerticalPlot::TVerticalPlot(TProject* project, TLegacyStream& legacy) : TTwoPointMapObject(project, legacy)
{
    SetIdentity();
    HandleSize = EndHandleSize;
    // Only the id can be taken here. Platform stays null until ResolveLinks looks the id up.
    legacy.ReadInt32(PlatformId);
    legacy.ReadString(LabelText);
}

TVerticalPlot::TVerticalPlot(TProject* project, TProjectStream& stream) : TTwoPointMapObject(project, stream)
{
    SetIdentity();
    stream.SetClassID(ClassIDs::TVerticalPlot);
    stream.ReadInt32(0, PlatformId);
    stream.ReadStringDefault(1, LabelText, "");
    stream.ReadByteDefault(2, DrawLocations, 0);
}

TVerticalPlot::~TVerticalPlot()
{
    // The member is cleared before the window closes and the platform is deleted, so a change
    // notice arriving meanwhile finds no platform to match. The local copy keeps the pointer for
    // the deletion below.
    TSectionPlatform* platform = Platform;
    Platform = nullptr;
    Window.Close();
    // When the whole project is being destroyed, the plot leaves the platform alone and does not
    // call back into the project.
    if (platform == nullptr || Project == nullptr || Project->Destroying)
        return;
    // The platform must not point back to a plot that is already half destroyed.
    platform->Carrier = nullptr;
    Project->DeleteObject(platform, true);
}

void TVerticalPlot::Write(TProjectStream& stream) const
{
    TTwoPointMapObject::Write(stream);
    stream.SetClassID(ClassIDs::TVerticalPlot);
    // Before the links are resolved there is no platform to ask, so the id that was read is
    // written back unchanged.
    stream.WriteInt32(0, Platform != nullptr ? Platform->ObjectId : PlatformId);
    stream.WriteString(1, LabelText);
    stream.WriteByte(2, DrawLocations);
}

void TVerticalPlot::ResolveLinks()
{
    TTwoPointMapObject::ResolveLinks();
    // The cast gives null both when nothing has this id and when the id belongs to an object of
    // another class. Either way the load is marked as failed.
    Platform = dynamic_cast<TSectionPlatform*>(FindMapObjectById(PlatformId));
    if (Platform == nullptr && Project != nullptr)
        Project->LoadOK = false;
}

void TVerticalPlot::SetDrawLocations(bool on)
{
    // Setting the present state again sends no change notice. A stored byte other than 0 counts as
    // on.
    if (on == (DrawLocations != 0))
        return;
    DrawLocations = on ? 1 : 0;
    MarkChanged(PlotSettingsChanged, true);
}

// ---- The window, the dialog and the summary ---------------------------------------------------------

bool TVerticalPlot::ShowsResults() const
{
    // These conditions decide whether a click leads to the results window or to the ordinary info
    // panel, see ShowInInfoPanel and UpdateInfoPanel.
    return Enabled && !PlotsInEditMode() && Platform != nullptr && Platform->GetSensorCount() > 0;
}

void TVerticalPlot::ShowPlotWindow()
{
    Window.Show(*this);
}

void TVerticalPlot::ShowPropertiesDialog(bool flag)
{
    if (CurrentTool() == TMapTool::Pointer || flag)
        EditProperties(this, flag);
}

void TVerticalPlot::EditProperties(void* object, bool)
{
    EditPlotProperties(*this, Platform, object, "TVerticalPlotDataForm");
}

void TVerticalPlot::OnClockEvent(float time, uint8_t pass)
{
    TTwoPointMapObject::OnClockEvent(time, pass);
    if (pass == 33)
        Window.Refresh();
}

void TVerticalPlot::OnButtonUp(TMessage&)
{
    Window.OpenOnRelease(*this);
}

void TVerticalPlot::ShowInInfoPanel(TPoint point)
{
    // With results to show, nothing happens here, because UpdateInfoPanel opens the window
    // instead.
    if (!ShowsResults())
        TTwoPointMapObject::ShowInInfoPanel(point);
}

void TVerticalPlot::UpdateInfoPanel(TPoint point)
{
    if (ShowsResults())
        Window.OpenOnRelease(*this);
    else
        TTwoPointMapObject::ShowInInfoPanel(point);
}

void TVerticalPlot::AppendErrorMessages(TStringList& list) const
{
    if (!ErrorCodes.Has(13))
        return;
    // The start height is tested first, so a plot with both heights at zero is reported for its
    // start only. A start height of 2 gives the message about the end.
    const bool startZero = Platform == nullptr || Platform->GetStartHeightInUnits() < 1e-8;
    list.AddObject(Name + (startZero ? ": start height is zero." : ": end height is zero."), this);
}

void TVerticalPlot::WriteSummary(TStringList& list) const
{
    WritePlotSummary(list, *this, Platform);
}

// ---- Drawing ----------------------------------------------------------------------------------------

void TVerticalPlot::Draw(QPainter* canvas)
{
    if (canvas == nullptr)
        return;
    TCanvas draw(*canvas);
    draw.SetPen(Red, 1, TPenStyle::Solid);
    draw.SetBrushClear();
    const TPoint start = Position;
    const TPoint end = EndPoint;
    // Three nested squares mark each end. Around x = 100 they run from 97 to 104, from 94 to 107
    // and from 91 to 110.
    for (const TPoint p : {start, end})
        for (int n = 1; n <= 3; ++n)
            draw.Rectangle(p.x - 3 * n, p.y - 3 * n, p.x + 3 * n + 1, p.y + 3 * n + 1);
    draw.Line(start.x, start.y, end.x, end.y);
    if (DrawLocations != 0 && Platform != nullptr)
        for (int c = 0; c < Platform->XSubdivisions; ++c) {
            // Stepping by YSubdivisions picks one location per column, since the rows of a column
            // lie above the same map point. With 4 columns of 5 rows the indexes are 0, 5, 10 and
            // 15.
            const TPoint p = Platform->GetLocationPoint(c * Platform->YSubdivisions);
            draw.Rectangle(p.x - 2, p.y - 2, p.x + 3, p.y + 3);
        }
    TFont font;
    font.Size = 8;
    font.Color = Red;
    draw.SetFont(font);
    draw.TextOut(start.x + 12, start.y + 12, "start");
    draw.TextOut(end.x + 12, end.y + 12, "end");
    draw.TextOut(start.x + 12, start.y - 20, LabelText);
    // A disabled plot gets a frame one pixel outside its icon box at both ends. With the 32 box
    // and hot spot 16, an end at x = 100 is framed from 83 to 117.
    if (!Enabled)
        for (const TPoint p : {start, end})
            draw.Rectangle(p.x - HotSpot.x - 1, p.y - HotSpot.y - 1, p.x - HotSpot.x + Width + 1,
                           p.y - HotSpot.y + Height + 1);
}

template <> TChangeInterest HeardChangesOf<TVerticalPlot>()
{
    // The set starts from what every map object hears and is then widened. ObjectChanged sorts out
    // the senders that are not the platform.
    TChangeInterest heard = HeardChangesOf<TMapObject>();
    // Its plot window follows every change of the platform.
    heard.HearEverything();
    return heard;
}

void TVerticalPlot::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TTwoPointMapObject::ObjectChanged(sender, code);
    // The null test matters because Platform can be null too, and a null sender would then count
    // as the platform.
    if (sender != nullptr && sender == Platform)
        Window.PlatformChanged(code);
}
