/*
 * Lays, draws, drags, saves and deletes the cables that join two data channels. A cable made by
 * CreateConnector attaches itself to both channels, works out its course in Route, then enters the
 * session's connector list and the project. A cable read from a file knows just the ids of its
 * channels until ResolveLinks finds them and AttachTo joins them. Values go down through the
 * receiver's WriteValue, requests go up through the sender's ReadValue. Hit testing and grabbing
 * work on SegmentRects, so these must be recomputed whenever Vertices change.
 */
#include "mapobjects/TConnector.h"
#include "mapobjects/EraseFromBack.h"
#include "mapobjects/ListMembership.h"

#include "mapobjects/MapIcons.h"
#include "mapobjects/TCableRoutes.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/TMessageQueue.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// A cable's name is plain.
[[maybe_unused]] const bool ConnectorInterestDeclared = DeclarePlainName(typeid(TConnector));

// Distance of the horizontal run below the lower end of the cable.
constexpr int RunBelowLowerEnd = 15;

// The left and top edges belong to the rectangle, the right and bottom ones do not. The helpers
// below count on this when they add 3 on the far side but subtract only 2 on the near side.
bool RectContains(const TRect& rect, int x, int y)
{
    return rect.left <= x && x < rect.right && rect.top <= y && y < rect.bottom;
}

// Rectangles that merely touch do not intersect: with a.right and b.left both 10, the larger left
// edge equals the smaller right edge and the strict comparison fails. An empty rectangle
// intersects nothing for the same reason.
bool RectsIntersect(const TRect& a, const TRect& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
        std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// Positions read from a damaged file may lie anywhere: offsets from them saturate instead of overflowing.
int32_t Offset(int32_t value, int delta)
{
    // The sum is formed in 64 bits, where it cannot overflow, and clamped afterwards: INT32_MAX -
    // 1 plus 3 gives INT32_MAX.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{value} + delta, INT32_MIN, INT32_MAX));
}

// The square of 5 x 5 pixels around a point, and the hit rectangle of the segment between two points.
TRect AroundPoint(TPoint p)
{
    // For the point (10, 20) this gives left 8, top 18, right 13, bottom 23, which RectContains
    // reads as columns 8 to 12 and rows 18 to 22.
    return TRect{Offset(p.x, -2), Offset(p.y, -2), Offset(p.x, 3), Offset(p.y, 3)};
}

// The ends may come in either order, since the smaller and larger coordinates are picked first. A
// vertical segment from (10, 50) to (10, 20) gives 8, 18, 13, 53; a segment of no length gives the
// same square as AroundPoint.
TRect AroundSegment(TPoint a, TPoint b)
{
    return TRect{Offset(std::min(a.x, b.x), -2), Offset(std::min(a.y, b.y), -2), Offset(std::max(a.x, b.x), 3),
                 Offset(std::max(a.y, b.y), 3)};
}

std::string OwnerDisplayName(const TDataChannel* channel)
{
    if (channel == nullptr || channel->GetOwner() == nullptr)
        return {};
    return channel->GetOwner()->GetDisplayName();
}

} // namespace

// ---- The connector list -----------------------------------------------------------------------------

const std::vector<TMapObject*>& ConnectorList()
{
    return Session().Project.ConnectorList;
}

// A second record of the vector's contents, kept for quick membership tests. Whatever adds to,
// removes from or clears the vector must do the same here, as EnterList, the destructor and
// ClearConnectorList do.
static TListMembership<TMapObject>& ListedConnectors()
{
    static TListMembership<TMapObject> listed;
    return listed;
}

// Callers also use this to learn whether a deletion went through: a destroyed cable has left the
// list. While a new cable is under construction the answer is still false, because EnterList comes
// near the end.
bool IsListedConnector(const TMapObject* object)
{
    return object != nullptr && ListedConnectors().Contains(Session().Project.ConnectorList, object);
}

// Only the references go; no cable is deleted here. A cable destroyed afterwards finds itself
// unlisted and skips the removal in its destructor.
void ClearConnectorList()
{
    Session().Project.ConnectorList.clear();
    ListedConnectors().Clear();
}

// Returns null when the cable is refused. The comparison comes before the null checks, so two null
// channels give the message about a self-connection and not one about a missing end.
TConnector* CreateConnector(TProject* project, TDataChannel* sender, TDataChannel* receiver)
{
    if (sender == receiver) {
        ShowPlainMessage(SelfConnectionText);
        return nullptr;
    }
    if (sender == nullptr) {
        ShowPlainMessage(MissingInputText);
        return nullptr;
    }
    if (receiver == nullptr) {
        ShowPlainMessage(MissingOutputText);
        return nullptr;
    }
    // A channel is fed by one cable at most: only the one that feeds the receiver can be the same.
    if (const TConnector* fed = receiver->InputConnector;
        fed != nullptr && fed->GetSender() == sender && fed->GetReceiver() == receiver && IsListedConnector(fed))
        return nullptr;
    // The constructor attaches, routes and lists the cable and adds it to the project, which holds
    // it from then on; the caller must not delete the returned pointer itself.
    return new TConnector(project, sender, receiver);
}

// The cable may still exist when this returns: nothing is sent without a project, and the project
// may put the deletion off. A caller that needs to know asks IsListedConnector afterwards, as
// TDataChannel::DropConnector does.
void DeleteConnector(TConnector* connector)
{
    if (connector == nullptr)
        return;
    if (!IsListedConnector(connector))
        return;
    // Sent, not posted: the cable is gone (or its deletion waits, when its own code is on the stack)
    // before the request returns.
    if (TProject* project = connector->GetProject())
        project->SendMessage(WM_USER_DELETE_OBJECT, 0, 1, connector);
}

// ---- Construction -----------------------------------------------------------------------------------

void TConnector::SetIdentity()
{
    Kind = KindCode(TKind::Connector);
    BaseName = TypeName;
    Layer = ConnectorLayer;
}

void TConnector::EnterList()
{
    Session().Project.ConnectorList.push_back(this);
    ListedConnectors().Add(this);
}

// The order matters. The channels are attached first, which makes a receiver drop the cable that
// fed it before. Route runs before EnterList, so that no earlier course is recorded for a cable
// that has none.
TConnector::TConnector(TProject* project, TDataChannel* sender, TDataChannel* receiver)
    : TMoveableMapObject(project, TPoint{0, 0})
{
    SetIdentity();
    Name = UniqueObjectName(TypeName);
    Shown = CurrentShellView().IsMenuItemChecked("VDCMI");
    Selectable = Shown;
    DragSegment = 0;
    VertexCount = CableVertexCount;
    SenderId = ReceiverId = 0;
    Sender = sender;
    Receiver = receiver;
    if (Sender != nullptr)
        Sender->AttachOutputConnector(this);
    if (Receiver != nullptr)
        Receiver->AttachInputConnector(this);
    // Route never lifts the horizontal run above the vertices already there, so they must start
    // from a known value. Zeros leave the level to the two ends unless both lie far enough above
    // the top of the map.
    Vertices.fill(TPoint{0, 0});
    Route();
    EnterList();
    AddToProject(true);
}

// Takes over the geometry but neither the channels nor their ids, so the copy transmits nothing
// and Draw leaves it out until it is attached.
TConnector::TConnector(const TConnector& source)
    : TMoveableMapObject(source), AnchorPosition(source.AnchorPosition), Vertices(source.Vertices),
      SegmentRects(source.SegmentRects), HandleRects(source.HandleRects), DragSegment(source.DragSegment),
      VertexCount(source.VertexCount)
{
    ++Session().Project.ConnectorCounter;
    EnterList();
    AddToProject(false);
}

// The legacy format has no field keys: the values follow one another, and the order of these reads
// is the format itself. The counter is replaced only when it could be read.
TConnector::TConnector(TProject* project, TLegacyStream& legacy) : TMoveableMapObject(project, legacy)
{
    int32_t counter = 0;
    if (legacy.ReadInt32(counter))
        Session().Project.ConnectorCounter = counter;
    legacy.ReadPoint(AnchorPosition);
    legacy.ReadInt32(VertexCount);
    // The stored arrays are as long as the vertex count says; a cable always has six vertices, and any
    // other count would make the reader lose its place in the file.
    if (legacy.Ok && VertexCount != CableVertexCount) {
        legacy.Ok = false;
        if (project != nullptr)
            project->LoadOK = false;
    }
    // Also set after a refused count, so that VertexCount agrees with the fixed arrays in whatever
    // is done with the cable later.
    VertexCount = CableVertexCount;
    legacy.ReadInt32(SenderId);
    legacy.ReadInt32(ReceiverId);
    legacy.ReadStruct(Vertices);
    legacy.ReadStruct(SegmentRects);
    legacy.ReadStruct(HandleRects);
    EnterList();
    AddLoadedToProject();
}

// Keys 0 to 7 must stay paired with those in Write. The class id is set after the base class has
// read its part, because the keys count within the block of one class.
TConnector::TConnector(TProject* project, TProjectStream& stream) : TMoveableMapObject(project, stream)
{
    stream.SetClassID(TConnector::ClassID);
    int32_t counter = 0;
    if (stream.ReadInt32(0, counter))
        Session().Project.ConnectorCounter = counter;
    stream.ReadPoint(1, AnchorPosition);
    stream.ReadInt32(2, VertexCount);
    stream.ReadInt32(3, SenderId);
    stream.ReadInt32(4, ReceiverId);
    stream.ReadStruct(5, Vertices);
    stream.ReadStruct(6, SegmentRects);
    stream.ReadStruct(7, HandleRects);
    // The arrays hold six vertices whatever the file said; only that many are written again.
    VertexCount = CableVertexCount;
    EnterList();
    AddLoadedToProject();
}

// TCableRoutes is called first, while the channels and the course are still in place. Detaching
// comes before leaving the list, so the owners' reactions run while the cable is still listed;
// DropConnector then takes its absence from the list as proof of the deletion.
TConnector::~TConnector()
{
    // A dialog open may give the cable back at Cancel.
    TCableRoutes::BeforeDeleting(*this);
    if (Sender != nullptr)
        Sender->DetachConnector(this);
    if (Receiver != nullptr)
        Receiver->DetachConnector(this);
    Sender = Receiver = nullptr;
    auto& list = Session().Project.ConnectorList;
    if (IsListedConnector(this)) {
        EraseFromBack(list, static_cast<TMapObject*>(this));
        ListedConnectors().Remove(this);
    }
    // The last cable gone: the main window hides its data-connection menu items.
    if (list.empty() && Project != nullptr && Project->NotifyChanges)
        Project->SendMessage(WM_USER_UPDATE_MENUS, 0, 0, this);
}

// ---- The cable's own operations ---------------------------------------------------------------------

bool TConnector::TransmitThroughConnector(const std::string& text)
{
    // The result is the receiver's own, and a receiver that passes values on includes its further
    // cables in it. A refusal far down the line thus comes back to the first sender.
    return Receiver != nullptr && Receiver->WriteValue(text);
}

bool TConnector::RequestFromSender(TMapObject* requester)
{
    return Sender != nullptr && Sender->ReadValue(requester);
}

void TConnector::InvalidateReceiver()
{
    if (Receiver != nullptr)
        Receiver->Invalidate();
}

bool TConnector::JoinsObject(const TMapObject* object) const
{
    if (object == nullptr)
        return false;
    return (Sender != nullptr && Sender->GetOwner() == object) ||
        (Receiver != nullptr && Receiver->GetOwner() == object);
}

bool TConnector::JoinsKind(uint8_t kind) const
{
    const auto ownerHasKind = [kind](const TDataChannel* channel) {
        return channel != nullptr && channel->GetOwner() != nullptr && channel->GetOwner()->Kind == kind;
    };
    return ownerHasKind(Sender) || ownerHasKind(Receiver);
}

bool TConnector::JoinsChannel(const TDataChannel* channel) const
{
    return channel != nullptr && (channel == Sender || channel == Receiver);
}

// The id is cleared with the pointer because Write falls back on the stored id when the pointer is
// null, and would otherwise save a link to a channel that is gone.
void TConnector::ForgetChannel(const TDataChannel* channel)
{
    if (channel == nullptr)
        return;
    if (Sender == channel) {
        Sender = nullptr;
        SenderId = 0;
    }
    if (Receiver == channel) {
        Receiver = nullptr;
        ReceiverId = 0;
    }
}

// With the sender's object at (100, 50) and the receiver's at (300, 80), the level is 80 + 15 = 95
// and the cable runs (100, 50), (100, 95), (300, 95), (300, 80). Had the run been dragged down to
// 140 before, it would stay at 140. Sideways shifts of the vertical parts are lost here.
void TConnector::Route()
{
    // What may put the ends back keeps the course first (a cable being made has none yet).
    if (IsListedConnector(this))
        TCableRoutes::BeforeRouting(*this);
    // An end without a channel or an owner keeps its former vertex, so a half-connected cable
    // still has a course.
    if (Sender != nullptr && Sender->GetOwner() != nullptr)
        Vertices[0] = Sender->GetOwner()->GetPosition();
    if (Receiver != nullptr && Receiver->GetOwner() != nullptr)
        Vertices[5] = Receiver->GetOwner()->GetPosition();
    Position = Vertices[0];
    // The run lies below the lower end and never moves up by itself.
    int32_t level = Offset(std::max(Vertices[0].y, Vertices[5].y), RunBelowLowerEnd);
    for (int i = 1; i <= 4; ++i)
        level = std::max(level, Vertices[static_cast<std::size_t>(i)].y);
    // Vertices 1 and 4 coincide with the ends, which leaves segments 0 and 4 without length. They
    // are the slack that DragTo draws out into horizontal pieces when a vertical part is pulled
    // sideways.
    Vertices[1] = Vertices[0];
    Vertices[2] = TPoint{Vertices[0].x, level};
    Vertices[3] = TPoint{Vertices[5].x, level};
    Vertices[4] = Vertices[5];
    UpdateSegmentRects();
    HandleRects[0] = AroundPoint(Vertices[0]);
    HandleRects[1] = AroundPoint(Vertices[5]);
    ExactPosition = ToDoublePoint(Position);
    UpdateScreenPosition();
    if (Project != nullptr)
        Project->PostMessage(WM_USER_REPAINT);
}

// Together with SetCourse this is a snapshot of the geometry alone; channels, drag state and
// AnchorPosition are not in it.
TConnector::TCourse TConnector::Course() const
{
    return {Position, ExactPosition, Vertices, SegmentRects, HandleRects};
}

// Restores the stored values without calling Route, which would recompute the bends and could push
// the run down again.
void TConnector::SetCourse(const TCourse& course)
{
    Position = course.Position;
    ExactPosition = course.ExactPosition;
    Vertices = course.Vertices;
    SegmentRects = course.SegmentRects;
    HandleRects = course.HandleRects;
    UpdateScreenPosition();
    if (Project != nullptr)
        Project->PostMessage(WM_USER_REPAINT);
}

// On false neither output is written, even if one of the two ends is known.
bool TConnector::EndPositions(TPoint& first, TPoint& last) const
{
    if (Sender == nullptr || Sender->GetOwner() == nullptr || Receiver == nullptr || Receiver->GetOwner() == nullptr)
        return false;
    first = Sender->GetOwner()->GetPosition();
    last = Receiver->GetOwner()->GetPosition();
    return true;
}

// Segment i joins vertices i and i + 1, so six vertices give five rectangles. Without this call
// after a change of Vertices, the cable would still be hit and grabbed at its old place.
void TConnector::UpdateSegmentRects()
{
    for (std::size_t i = 0; i < SegmentRects.size(); ++i)
        SegmentRects[i] = AroundSegment(Vertices[i], Vertices[i + 1]);
}

// ---- Overrides ---------------------------------------------------------------------------------------

void TConnector::BuildPopupMenu()
{
    if (Project == nullptr)
        return;
    Project->ClearPopupMenu();
    AddArrangeAndZoomItems(); // a cable has no properties of its own
}

void TConnector::ShowPropertiesDialog(bool)
{
    // A cable has no property dialog.
}

bool TConnector::IsVisibleInCurrentMode() const
{
    if (Project == nullptr)
        return true;
    const uint8_t tool = Project->MapTool;
    return tool == TMapTool::Pointer || tool == TMapTool::ObjectInfo || tool == TMapTool::TapeMeasure;
}

bool TConnector::HitTest(int x, int y) const
{
    if (!Visible)
        return false;
    return std::any_of(SegmentRects.begin(), SegmentRects.end(),
                       [x, y](const TRect& rect) { return RectContains(rect, x, y); });
}

// Goes by the geometry alone; Visible, which HitTest asks first, plays no part here.
bool TConnector::IntersectsRect(const TRect& rect) const
{
    return std::any_of(SegmentRects.begin(), SegmentRects.end(),
                       [&rect](const TRect& segment) { return RectsIntersect(segment, rect); });
}

std::string TConnector::GetListName() const
{
    const std::string from = Sender != nullptr ? OwnerDisplayName(Sender) : BlankText;
    return Name + NameSeparatorText + from + " -> " + OwnerDisplayName(Receiver);
}

void TConnector::Write(TProjectStream& stream) const
{
    TMoveableMapObject::Write(stream);
    stream.SetClassID(TConnector::ClassID);
    stream.WriteInt32(0, Session().Project.ConnectorCounter);
    stream.WritePoint(1, AnchorPosition);
    stream.WriteInt32(2, VertexCount);
    // The live channel's id comes first. The stored one serves a cable whose link was not
    // resolved, so that saving does not lose what was read.
    stream.WriteInt32(3, Sender != nullptr ? Sender->Id : SenderId);
    stream.WriteInt32(4, Receiver != nullptr ? Receiver->Id : ReceiverId);
    stream.WriteStruct(5, Vertices);
    stream.WriteStruct(6, SegmentRects);
    stream.WriteStruct(7, HandleRects);
}

void TConnector::FinishLegacyRead(TLegacyStream& legacy, int version)
{
    TMoveableMapObject::FinishLegacyRead(legacy, version);
    // Files older than the view switches showed every cable.
    if (version < 11) {
        Shown = true;
        Selectable = true;
    }
}

void TConnector::ResolveLinks()
{
    AttachTo(FindDataChannelById(SenderId), FindDataChannelById(ReceiverId));
}

// Both attachments are made before the check, so a cable refused here may still hang on the one
// channel that was found. It is then not routed. On success Route keeps a stored run that lies
// lower than the computed level.
void TConnector::AttachTo(TDataChannel* sender, TDataChannel* receiver)
{
    Sender = sender;
    Receiver = receiver;
    if (Sender != nullptr)
        Sender->AttachOutputConnector(this);
    if (Receiver != nullptr)
        Receiver->AttachInputConnector(this);
    // A missing end, or a cable from a channel to itself, which the program never makes: the file is
    // not a valid project.
    if (Sender == nullptr || Receiver == nullptr || Sender == Receiver) {
        if (Project != nullptr)
            Project->LoadOK = false;
        return;
    }
    Route();
}

template <> TChangeInterest HeardChangesOf<TConnector>()
{
    // Only its two ends' moves concern a cable: they reach it alone, not every cable of the project.
    TChangeInterest heard = HeardChangesOf<TMapObject>();
    // This must cover what ObjectChanged reacts to; a new case there needs its code declared here
    // as well.
    heard.HearFromAttached({ChangeCode::Moved});
    return heard;
}

void TConnector::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TMoveableMapObject::ObjectChanged(sender, code);
    if (Project == nullptr || !Project->NotifyChanges || Sender == nullptr || Receiver == nullptr)
        return;
    // The parameter is the map object that changed, the member Sender is a channel, hence the
    // comparison with the channels' owners.
    if (code == ChangeCode::Moved && sender != nullptr &&
        (sender == Sender->GetOwner() || sender == Receiver->GetOwner()))
        Route();
}

void TConnector::WriteSummary(TStringList& list) const
{
    list.Add(BlankText + Name, HeadingLineTag);
    if (Sender != nullptr && Receiver != nullptr) {
        list.Add(BlankText + "Sender: " + OwnerDisplayName(Sender) + NameSeparatorText + Sender->Label, PlainLineTag);
        list.Add(BlankText + "Receiver: " + OwnerDisplayName(Receiver) + NameSeparatorText + Receiver->Label,
                 PlainLineTag);
    } else {
        list.Add(BlankText + NotConnectedText, PlainLineTag);
    }
}

TMapObject* TConnector::Clone() const
{
    return new TConnector(*this);
}

// ---- Drawing and dragging ---------------------------------------------------------------------------

void TConnector::CanvasMouseDown(TMessage& message)
{
    TMoveableMapObject::CanvasMouseDown(message);
    // DragTo measures the shift of the whole cable from this point, so it has to be set at each
    // press.
    AnchorPosition = Position;
}

// The first segment hit wins where rectangles overlap at a corner. On a freshly routed cable a
// press on an end square finds segment 0 or 4, neither of which DragTo moves.
void TConnector::OnButtonDown(TMessage& message)
{
    TMoveableMapObject::OnButtonDown(message);
    const TPoint pointer = MessagePoint(message);
    DragSegment = NoSegment;
    for (std::size_t i = 0; i < SegmentRects.size(); ++i)
        if (RectContains(SegmentRects[i], pointer.x, pointer.y)) {
            DragSegment = static_cast<int32_t>(i);
            break;
        }
}

void TConnector::Draw(QPainter* painter)
{
    if (painter == nullptr || Sender == nullptr || Receiver == nullptr)
        return;
    TCanvas canvas(*painter);
    const QColor grey(128, 128, 128);
    canvas.SetPenMode(TPenMode::Copy);
    canvas.SetPen(grey, 3);
    canvas.SetBrush(grey);
    canvas.Polyline(Vertices);
    canvas.SetPen(grey, 1);
    for (const TRect& handle : HandleRects)
        canvas.Rectangle(handle.left, handle.top, handle.right, handle.bottom);
    const bool output = Sender->Mode == ChannelMode::Output || Sender->Mode == ChannelMode::CalculatedOutput;
    canvas.SetPen(output ? QColor(0, 255, 0) : QColor(0, 255, 255), 1);
    canvas.Polyline(Vertices);
}

// The pen inverts what lies beneath, so drawing the same outline a second time takes it away
// again. The vertices must not change between the two calls.
void TConnector::DrawOutline(bool& alsoWindow)
{
    if (Sender == nullptr || Receiver == nullptr)
        return;
    if (TCanvas* map = MapCanvas()) {
        map->SetPenMode(TPenMode::Not);
        map->SetPen(Qt::black, 5);
        map->SetBrushClear();
        map->Polyline(Vertices);
    }
    if (alsoWindow) {
        int left = 0, top = 0, right = 0, bottom = 0;
        DrawFrame(left, top, right, bottom);
    }
}

// The four parameters are ignored; the frame follows from the vertices. Coordinates are cut, not
// rounded: at zoom 1.5 an x of 101 becomes 151. The pen stays at least 1 pixel wide however small
// the zoom.
void TConnector::DrawFrame(int&, int&, int&, int&)
{
    TCanvas* window = WindowCanvas();
    if (window == nullptr)
        return;
    const float zoom = WindowZoom();
    std::array<TPoint, CableVertexCount> zoomed{};
    for (std::size_t i = 0; i < Vertices.size(); ++i)
        zoomed[i] = TPoint{static_cast<int>(std::trunc(Vertices[i].x * static_cast<double>(zoom))),
                           static_cast<int>(std::trunc(Vertices[i].y * static_cast<double>(zoom)))};
    window->SetPenMode(TPenMode::Not);
    window->SetPen(Qt::black, std::max(1, RoundSingle(zoom)));
    window->SetBrushClear();
    window->Polyline(zoomed);
}

void TConnector::DrawIcon(QPainter* painter, const TRect& rect)
{
    if (painter == nullptr || rect.Width() <= 0 || rect.Height() <= 0)
        return;
    const QColor mapColour = Project != nullptr ? Project->MapColor : QColor(255, 255, 208);
    // The icon is made apart, so that its olive background can be flooded with the map colour.
    QImage icon(rect.Width(), rect.Height(), QImage::Format_ARGB32);
    icon.fill(mapColour);
    const QImage& cable = MapIcon("CABLEICON");
    {
        TCanvas canvas(icon);
        if (!cable.isNull())
            canvas.Draw(0, 0, cable);
    }
    const QRgb olive = qRgb(128, 128, 0);
    // An icon of fewer than 20 rows has no second seed, which valid() catches. The colour test
    // skips a seed that the first fill has already reached.
    for (const QPoint seed : {QPoint(1, 1), QPoint(1, 19)})
        if (icon.valid(seed) && icon.pixel(seed) == olive)
            FloodFillSurface(icon, seed.x(), seed.y(), mapColour.rgb());
    TCanvas canvas(*painter);
    canvas.Draw(rect.left, rect.top, icon);
}

void TConnector::OnSelectRequest(TMessage& message)
{
    if (!Shown) {
        SetShown(true);
        if (Project != nullptr)
            Project->SetCategoryVisible(this, true);
    }
    // The low byte of LParam names the layer asked for. With WParam 1, the codes 0 and 15 select
    // the cable, while a code of 3 deselects it; WParam 0 always deselects.
    const int code = static_cast<int>(message.LParam & 0xFF);
    SetSelected(message.WParam != 0 && (code == 0 || code == ConnectorLayer));
}

void TConnector::DragTo(TMessage& message)
{
    if (!PointerToolOn())
        return;
    const int maxX = Project->MapWidth - Width - 1;
    const int maxY = Project->MapHeight - Height - 1;
    const TPoint pointer = MessagePoint(message);
    if (Project->GetSelectionCount() == 1) {
        const int x = ClampInt(pointer.x, 1, maxX);
        const int y = ClampInt(pointer.y, 1, maxY);
        // Segments 1 and 3 are the vertical parts and move sideways, segment 2 is the run and
        // moves up or down. Both vertices of the segment move together, which keeps the corners
        // right-angled; the ends stay on their objects.
        switch (DragSegment) {
        case 1: Vertices[1].x = Vertices[2].x = x; break;
        case 2: Vertices[2].y = Vertices[3].y = y; break;
        case 3: Vertices[3].x = Vertices[4].x = x; break;
        default: return;
        }
        UpdateSegmentRects();
        return;
    }
    const TMapObject* from = Sender != nullptr ? Sender->GetOwner() : nullptr;
    const TMapObject* to = Receiver != nullptr ? Receiver->GetOwner() : nullptr;
    // A cable with only one end in the selection is left to Route, which ObjectChanged calls when
    // that object reports its move.
    if (from == nullptr || to == nullptr || !from->Selected || !to->Selected)
        return;
    // The whole group is dragged: the cable moves along, every vertex kept inside the map.
    const int x = ClampInt(static_cast<int>(std::trunc(pointer.x - DragOffset.x)), 1, maxX);
    const int y = ClampInt(static_cast<int>(std::trunc(pointer.y - DragOffset.y)), 1, maxY);
    Position = TPoint{x, y};
    Vertices[0] = Position;
    // The shift counts from the last position handled, not from the press: from anchor (100, 50)
    // to (110, 45) it is (10, -5). The anchor moves up below; otherwise the next message would add
    // the same distance again.
    const TPoint shift{Position.x - AnchorPosition.x, Position.y - AnchorPosition.y};
    for (std::size_t i = 1; i < Vertices.size(); ++i)
        Vertices[i] = TPoint{ClampInt(Vertices[i].x + shift.x, 1, maxX), ClampInt(Vertices[i].y + shift.y, 1, maxY)};
    ExactPosition = ToDoublePoint(Position);
    AnchorPosition = Position;
    UpdateScreenPosition();
    UpdateSegmentRects();
}
