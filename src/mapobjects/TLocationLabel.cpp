/*
 * Keeps text labels that stand beside a point on the map, from creation or loading through drawing
 * to saving. The constructors fill the fields, then enter the label in a session-wide list or
 * register it with the project. The text's box is cached: MeasureText sets its size from the name
 * and font, UpdateLayout its corner from the position and the two placement flags. Drawing, hit
 * testing and the clip region read that cache, so code that changes the name, font, position or
 * placement must refresh it, size before corner.
 */
#include "mapobjects/TLocationLabel.h"
#include "mapobjects/EraseFromBack.h"
#include "mapobjects/ListMembership.h"

#include "mapobjects/TProjectStream.h"
#include "mapobjects/TextLines.h"
#include "platform/TMessageQueue.h"
#include "platform/ShellView.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <QPainter>

#include <algorithm>

namespace {

// A label's name is plain (it reacts to no change of another object: it overrides no ObjectChanged).
[[maybe_unused]] const bool LocationLabelInterestDeclared = DeclarePlainName(typeid(TLocationLabel));

const QColor Maroon(128, 0, 0);

// The label's starting font: the map window's, in maroon at size 10.
TFont LabelFont()
{
    TFont font;
    font.Name = CurrentShellView().MapFontName();
    font.Size = 10;
    font.Color = Maroon;
    return font;
}

// Goes with the LocationLabels vector and must change with it: JoinLabelList adds to both, the
// destructor takes from both. As a function-local static it is built at the first call.
TListMembership<TMapObject>& ListedLabels()
{
    static TListMembership<TMapObject> listed;
    return listed;
}

} // namespace

const std::vector<TMapObject*>& LocationLabelList()
{
    return Session().Project.LocationLabels;
}

// ---- Constructors -----------------------------------------------------------------------------------

TLocationLabel::TLocationLabel(TProject* project, TPoint position) : TRotatableMapObject(project, position)
{
    Kind = KindCode(TKind::LocationLabel);
    Layer = 7;
    BaseName = LabelBaseName;
    Name = UnspecifiedName;
    // The 11-pixel box is centred on the location: 5 pixels, the hot spot, then 5 more.
    HotSpot = TPoint{5, 5};
    Width = 11;
    Height = 11;
    LabelLeft = false;
    LabelUpper = false;
    ShowMarker = true;
    InClipRegion = true;
    Font = LabelFont();
    // Needs Name and Font, both set above. UpdateLayout then needs the measured size, because text
    // placed left or above is offset by its own width or height.
    MeasureText();
    UpdateLayout();
    JoinLabelList();
    AddToProject(true);
}

// The placement flags are not taken over: the copy starts with its text at the lower right, so the
// corner must be worked out anew, while the measured size still fits the copied font.
// JoinLabelList is not called here; AttachToProject does that.
TLocationLabel::TLocationLabel(const TLocationLabel& source)
    : TRotatableMapObject(source), LabelLeft(false), LabelUpper(false), ShowMarker(source.ShowMarker),
      TextWidth(source.TextWidth), TextHeight(source.TextHeight), Font(source.Font)
{
    HotSpot = source.HotSpot;
    Width = 11;
    Height = 11;
    InClipRegion = true;
    UpdateLayout();
    AddToProject(false);
}

TLocationLabel::TLocationLabel(TProject* project, TLegacyStream& legacy) : TRotatableMapObject(project, legacy)
{
    InClipRegion = true;
    // Legacy fields carry no keys, so the order of these reads is the format. The marker flag,
    // font and description come later, in FinishLegacyRead, which knows the version.
    legacy.ReadBool(LabelLeft);
    legacy.ReadBool(LabelUpper);
    legacy.ReadInt32(TextLeft);
    legacy.ReadInt32(TextTop);
    legacy.ReadInt32(TextWidth);
    legacy.ReadInt32(TextHeight);
    Font = TFont{};
    JoinLabelList();
    AddLoadedToProject();
}

TLocationLabel::TLocationLabel(TProject* project, TProjectStream& stream) : TRotatableMapObject(project, stream)
{
    InClipRegion = true;
    // Chosen after the base class has read its part, so that the keys below refer to this class's
    // block. Keys and types must match Write: the font starts at 7 and the description takes 14
    // and 15.
    stream.SetClassID(TLocationLabel::ClassID);
    stream.ReadBool(0, LabelLeft);
    stream.ReadBool(1, LabelUpper);
    stream.ReadInt32(2, TextLeft);
    stream.ReadInt32(3, TextTop);
    stream.ReadInt32(4, TextWidth);
    stream.ReadInt32(5, TextHeight);
    stream.ReadBool(6, ShowMarker);
    ReadFontFields(stream, 7, Font);
    // An unreadable description marks the project's load as failed, but the label is still listed
    // and registered.
    if (!ReadTextLines(stream, TLocationLabel::ClassID, 14, 15, Description))
        Fail();
    JoinLabelList();
    AddLoadedToProject();
}

void TLocationLabel::FinishLegacyRead(TLegacyStream& legacy, int version)
{
    // The label's own fields end its record: no end-of-object mark follows.
    if (version < 11)
        Shown = true;
    // For version 1 nothing more is read here; the label gets the same marker and font settings as
    // a new one.
    if (version == 1) {
        ShowMarker = true;
        Font.Color = Maroon;
        Font.Size = 10;
        Font.Name = CurrentShellView().MapFontName();
        Description.assign(1, std::string());
        return;
    }
    // The locals start from the present font, and the font is replaced only if the stream is still
    // good after all four reads, so a broken record cannot leave it half changed.
    int32_t size = Font.Size;
    QColor color = Font.Color;
    std::string name = Font.Name;
    legacy.ReadBool(ShowMarker);
    legacy.ReadColor(color);
    legacy.ReadInt32(size);
    legacy.ReadString(name);
    if (legacy.Ok) {
        Font.Color = color;
        Font.Size = size;
        Font.Name = name;
    }
    if (version >= 5) {
        if (!ReadLegacyTextLines(legacy, Description))
            Fail();
    } else {
        // One empty line rather than an empty list: WriteSummary falls back to the name only when
        // the list has no lines at all.
        Description.assign(1, std::string());
    }
    if (version >= 10) {
        uint8_t italic = 0, bold = 0, underline = 0, strikeOut = 0;
        legacy.ReadByte(italic);
        legacy.ReadByte(bold);
        legacy.ReadByte(underline);
        legacy.ReadByte(strikeOut);
        // A non-zero byte switches a style on; a zero byte leaves it as it was.
        Font.Italic = Font.Italic || italic != 0;
        Font.Bold = Font.Bold || bold != 0;
        Font.Underline = Font.Underline || underline != 0;
        Font.StrikeOut = Font.StrikeOut || strikeOut != 0;
    }
    if (!legacy.Ok)
        Fail();
}

TLocationLabel::~TLocationLabel()
{
    auto& labels = Session().Project.LocationLabels;
    // A label that was never listed, such as a copy not yet attached, skips the erase and leaves
    // removed false. The menu message below therefore goes out only when this very label was the
    // last one in the list, and not while the project is being destroyed.
    const bool removed = ListedLabels().Contains(labels, this) && EraseFromBack(labels, static_cast<TMapObject*>(this));
    ListedLabels().Remove(this);
    if (removed && labels.empty() && Project != nullptr && !Project->Destroying && IsRegistered())
        Project->SendMessage(WM_USER_UPDATE_MENUS, 0, 0, this);
}

void TLocationLabel::Write(TProjectStream& stream) const
{
    TRotatableMapObject::Write(stream);
    // Mirrors the stream constructor key for key; a change to one needs the same change in the
    // other.
    stream.SetClassID(TLocationLabel::ClassID);
    stream.WriteBool(0, LabelLeft);
    stream.WriteBool(1, LabelUpper);
    stream.WriteInt32(2, TextLeft);
    stream.WriteInt32(3, TextTop);
    stream.WriteInt32(4, TextWidth);
    stream.WriteInt32(5, TextHeight);
    stream.WriteBool(6, ShowMarker);
    WriteFontFields(stream, 7, Font);
    WriteTextLines(stream, TLocationLabel::ClassID, 14, 15, Description);
}

void TLocationLabel::Fail()
{
    // Only records the failure. Nothing is thrown, so the caller carries on with the label.
    if (Project != nullptr)
        Project->LoadOK = false;
}

void TLocationLabel::JoinLabelList()
{
    auto& labels = Session().Project.LocationLabels;
    // Makes a second call harmless, which AttachToProject relies on for labels that a constructor
    // has already listed.
    if (!ListedLabels().Contains(labels, this)) {
        labels.push_back(this);
        ListedLabels().Add(this);
    }
}

TMapObject* TLocationLabel::Clone() const
{
    return new TLocationLabel(*this);
}

// ---- Layout -----------------------------------------------------------------------------------------

void TLocationLabel::MeasureText()
{
    // The text is measured for the map bitmap when there is one; otherwise the measuring functions
    // get a null device.
    const QImage* device = Project != nullptr && !Project->MapBitmap.isNull() ? &Project->MapBitmap : nullptr;
    TextWidth = MeasureTextWidth(Font, Name, device);
    TextHeight = MeasureTextHeight(Font, Name, device);
}

void TLocationLabel::UpdateLayout()
{
    // Keeps a gap of 10 pixels on either side. With the position at (100, 100) and text of 40 by
    // 12, the corner is (110, 110) at the lower right and (50, 78) at the upper left, where the
    // text ends at x = 90.
    TextLeft = LabelLeft ? Position.x - TextWidth - 10 : Position.x + 10;
    TextTop = LabelUpper ? Position.y - TextHeight - 10 : Position.y + 10;
}

void TLocationLabel::SetLabelLeft(bool left)
{
    if (left == LabelLeft)
        return;
    LabelLeft = left;
    UpdateLayout();
    MarkChanged(LabelChanged, true);
}

void TLocationLabel::SetLabelUpper(bool upper)
{
    if (upper == LabelUpper)
        return;
    LabelUpper = upper;
    UpdateLayout();
    MarkChanged(LabelChanged, true);
}

void TLocationLabel::SetShowMarker(bool show)
{
    if (show == ShowMarker)
        return;
    // No new layout is needed: the text keeps its place whether or not the marker is drawn.
    ShowMarker = show;
    MarkChanged(LabelChanged, true);
}

void TLocationLabel::SetFont(const TFont& font)
{
    Font = font;
    MeasureText();
    UpdateLayout();
    MarkChanged(LabelChanged, true);
}

// ---- Overrides --------------------------------------------------------------------------------------

void TLocationLabel::Draw(QPainter* painter)
{
    if (painter == nullptr)
        return;
    TCanvas canvas(*painter);
    const int x = Position.x;
    const int y = Position.y;
    if (ShowMarker) {
        canvas.SetBrush(Qt::white);
        canvas.SetPen(QColor(255, 0, 0));
        canvas.Rectangle(x - 4, y - 4, x + 5, y + 5);
        canvas.Line(x - 4, y, x + 5, y);
        canvas.Line(x, y - 4, x, y + 5);
    }
    canvas.SetBrushClear();
    canvas.SetPenMode(TPenMode::Copy);
    canvas.SetFont(Font);
    canvas.TextOut(TextLeft, TextTop, Name);
}

void TLocationLabel::DrawOutline(bool& alsoWindow)
{
    // With the marker hidden, only the frame around the text is drawn.
    if (ShowMarker)
        TRotatableMapObject::DrawOutline(alsoWindow);
    int left = TextLeft - 2;
    int top = TextTop - 2;
    int right = TextLeft + TextWidth + 3;
    int bottom = TextTop + TextHeight + 3;
    if (TCanvas* map = MapCanvas()) {
        // The pen inverts what lies beneath, so drawing the same frame again removes it. The box
        // must not change between the two calls.
        map->SetPenMode(TPenMode::Not);
        map->SetPen(Qt::black, 1, TPenStyle::Solid);
        map->SetBrushClear();
        map->Rectangle(left, top, right, bottom);
    }
    if (alsoWindow)
        DrawFrame(left, top, right, bottom);
}

void TLocationLabel::SetName(const std::string& name)
{
    if (name == Name)
        return;
    // The base class stores the name first, since MeasureText reads Name.
    TRotatableMapObject::SetName(name);
    MeasureText();
    UpdateLayout();
    if (Project != nullptr)
        Project->PostMessage(WM_USER_REPAINT);
}

bool TLocationLabel::HitTest(int x, int y) const
{
    if (TRotatableMapObject::HitTest(x, y))
        return true;
    // Text counts as hit only while the label is visible, and all four edges belong to the box.
    return Visible && TextLeft <= x && x <= TextLeft + TextWidth && TextTop <= y && y <= TextTop + TextHeight;
}

void TLocationLabel::DrawIcon(QPainter* painter, const TRect& rect)
{
    if (painter == nullptr)
        return;
    TCanvas canvas(*painter);
    const int l = rect.left;
    const int t = rect.top;
    canvas.SetBrush(Qt::white);
    canvas.SetPen(QColor(255, 0, 0));
    canvas.Rectangle(l + 3, t + 3, l + 17, t + 17);
    canvas.Line(l + 10, t + 3, l + 10, t + 17);
    canvas.Line(l + 3, t + 10, l + 17, t + 10);
}

void TLocationLabel::WriteSummary(TStringList& list) const
{
    if (Description.empty()) {
        list.Add(" " + Name + " label ", StateLineTag);
        return;
    }
    for (const std::string& line : Description)
        list.Add(" " + line + " ", StateLineTag);
}

QRegion TLocationLabel::CreateRegion() const
{
    const int x = Position.x;
    const int y = Position.y;
    // Covers x - 4 to x + 4, the marker's square. The extra pixel on the text box takes in the
    // right and bottom edges that HitTest accepts.
    QRegion region(QRect(x - 4, y - 4, 9, 9));
    return region.united(QRegion(QRect(TextLeft, TextTop, TextWidth + 1, TextHeight + 1)));
}

void TLocationLabel::SetPosition(double x, double y)
{
    if (!DoublePointsDiffer(TDoublePoint{x, y}, ExactPosition))
        return;
    // The base class must move the label first, because UpdateLayout works from Position. The
    // overrides below keep the same order.
    TRotatableMapObject::SetPosition(x, y);
    UpdateLayout();
}

void TLocationLabel::DragTo(TMessage& message)
{
    TRotatableMapObject::DragTo(message);
    UpdateLayout();
}

void TLocationLabel::AttachToProject(TMessage& message)
{
    TRotatableMapObject::AttachToProject(message);
    UpdateLayout();
    JoinLabelList();
}

void TLocationLabel::ApplyRotation()
{
    // Only the location turns about the group; the text stays level and its box is placed again
    // beside the new position.
    TRotatableMapObject::ApplyRotation();
    UpdateLayout();
}

void TLocationLabel::RescaleAboutPivot()
{
    TRotatableMapObject::RescaleAboutPivot();
    UpdateLayout();
}
