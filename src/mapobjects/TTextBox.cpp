/*
 * Shows lines of text in a framed box on the map and keeps the box as large as its text. Changes
 * of text, font, border or alignment go through UpdateBoxSize, which measures the lines, shifts
 * the box by its alignment and then marks a move or asks for a repaint; the colour setters only
 * mark a change. A data bus value enters through WriteChannel and becomes the only line, and
 * GetChannelText hands the first line back. The stream constructor and Write share the same field
 * numbers, so they have to change together.
 */
#include "mapobjects/TTextBox.h"

#include "mapobjects/MapIcons.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TextLines.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/ShellView.h"
#include "project/TProject.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// A text box's name is plain (it reacts to no change of another object: it overrides no ObjectChanged).
[[maybe_unused]] const bool TextBoxInterestDeclared = DeclarePlainName(typeid(TTextBox));

// The font a stored text box falls back on when its file lacks the font fields.
TFont StoredFontDefault()
{
    TFont font;
    font.Name = "TimesNewRoman";
    font.Size = 10;
    font.Color = Qt::black;
    return font;
}

} // namespace

// ---- Constructors -----------------------------------------------------------------------------------

TTextBox::TTextBox(TProject* project, TPoint position) : TRotatableMapObject(project, position)
{
    Kind = KindCode(TKind::TextBox);
    Family = FamilyCode::TextBox;
    Layer = 18;
    BaseName = TextBoxBaseName;
    Name = UniqueObjectName(BaseName);
    HotSpot = TPoint{0, 0};
    ShowBorder = true;
    Transparent = false;
    Alignment = AlignCentre;
    BackgroundColor = Qt::white;
    BorderColor = Qt::black;
    BorderWidth = 1;
    Lines = {"Text box"};
    InClipRegion = true;
    Font.Name = CurrentShellView().MapFontName();
    Font.Color = Qt::black;
    Font.Size = 10;
    // The width is set to what UpdateBoxSize will compute for this one upright line. With the same
    // width before and after, centring has nothing to shift and the box stays where it was placed.
    Width = 2 * BorderWidth + MeasureTextWidth(Font, FirstLine(), MeasuringDevice()) + 8;
    UpdateBoxSize();
    AddToProject(true);
}

TTextBox::TTextBox(TProject* project, TLegacyStream& legacy) : TRotatableMapObject(project, legacy)
{
    InClipRegion = true;
    legacy.ReadBool(ShowBorder);
    legacy.ReadBool(Transparent);
    legacy.ReadByte(Alignment);
    legacy.ReadColor(BackgroundColor);
    legacy.ReadColor(BorderColor);
    legacy.ReadInt32(BorderWidth);
    // The font goes into a copy first, because the record must be read to its end before it is
    // known whether the values can be used.
    TFont stored = Font;
    int32_t size = stored.Size;
    legacy.ReadColor(stored.Color);
    legacy.ReadInt32(size);
    legacy.ReadString(stored.Name);
    uint8_t italic = 0, bold = 0, underline = 0, strikeOut = 0;
    legacy.ReadByte(italic);
    legacy.ReadByte(bold);
    legacy.ReadByte(underline);
    legacy.ReadByte(strikeOut);
    // This has to come before the font is accepted below: in a project, unreadable lines clear
    // LoadOK, and the box then keeps its present font.
    if (!ReadLegacyTextLines(legacy, Lines))
        Fail();
    ReadObjectEndMark(legacy);
    // A record without its end mark keeps the new font: what was read may not be a font at all.
    if (project == nullptr || project->LoadOK) {
        stored.Size = size;
        stored.Italic = italic != 0;
        stored.Bold = bold != 0;
        stored.Underline = underline != 0;
        stored.StrikeOut = strikeOut != 0;
        Font = stored;
    }
    AddLoadedToProject();
}

TTextBox::TTextBox(TProject* project, TProjectStream& stream) : TRotatableMapObject(project, stream)
{
    InClipRegion = true;
    const TFont fallback = StoredFontDefault();
    stream.SetClassID(TTextBox::ClassID);
    stream.ReadBoolDefault(0, ShowBorder, true);
    stream.ReadBoolDefault(1, Transparent, true);
    stream.ReadByteDefault(2, Alignment, AlignCentre);
    stream.ReadColorDefault(3, BackgroundColor, Qt::white);
    stream.ReadColorDefault(4, BorderColor, Qt::black);
    stream.ReadInt32Default(5, BorderWidth, 1);
    ReadFontFieldsDefault(stream, 6, Font, fallback);
    // Without field 13 the box has no lines at all: FirstLine then gives an empty string, and
    // UpdateBoxSize counts only borders and margins.
    if (!stream.HasField(13))
        Lines.clear();
    else if (!ReadTextLines(stream, TTextBox::ClassID, 13, 14, Lines))
        Fail();
    AddLoadedToProject();
}

TTextBox::~TTextBox() = default;

void TTextBox::Write(TProjectStream& stream) const
{
    TRotatableMapObject::Write(stream);
    // The numbers below count within this class's block, so the block is chosen after the base
    // class has written its own fields. The font starts at 6 and the lines take 13 and 14.
    stream.SetClassID(TTextBox::ClassID);
    stream.WriteBool(0, ShowBorder);
    stream.WriteBool(1, Transparent);
    stream.WriteByte(2, Alignment);
    stream.WriteColor(3, BackgroundColor);
    stream.WriteColor(4, BorderColor);
    stream.WriteInt32(5, BorderWidth);
    WriteFontFields(stream, 6, Font);
    WriteTextLines(stream, TTextBox::ClassID, 13, 14, Lines);
}

void TTextBox::Fail()
{
    if (Project != nullptr)
        Project->LoadOK = false;
}

// ---- Size -------------------------------------------------------------------------------------------

const QImage* TTextBox::MeasuringDevice() const
{
    return Project != nullptr && !Project->MapBitmap.isNull() ? &Project->MapBitmap : nullptr;
}

int TTextBox::LineHeight() const
{
    // The sample has capitals and descenders, so each line gets the same height whatever it
    // contains, and an empty line still takes up a full row.
    return MeasureTextHeight(Font, LineSample, MeasuringDevice());
}

void TTextBox::SetLines(const std::vector<std::string>& lines)
{
    if (lines == Lines)
        return;
    Lines = lines;
    UpdateBoxSize();
    // UpdateBoxSize marks a change only when the box moves or resizes, so new text of the same
    // size would go unmarked without this.
    MarkChanged(BoxChanged, true);
}

void TTextBox::UpdateBoxSize()
{
    const int oldWidth = Width;
    const int oldHeight = Height;
    const TPoint oldPosition = Position;
    const QImage* device = MeasuringDevice();
    int w = 0;
    for (const std::string& line : Lines)
        w = std::max(w, MeasureTextWidth(Font, line, device));
    if (Font.Italic)
        w += MeasureTextWidth(Font, "B", device) / 2;
    Width = 2 * BorderWidth + w + 8;
    Height = LineHeight() * static_cast<int>(Lines.size()) + 2 * BorderWidth + 4;
    // When a box at x 100 grows from 60 to 80, centre alignment moves it to 90 and right alignment
    // to 80, so the middle or the right edge stays put.
    if (Alignment == AlignCentre)
        Position.x = static_cast<int>(std::trunc(Position.x + (oldWidth - Width) * 0.5));
    else if (Alignment == AlignRight)
        Position.x += oldWidth - Width;
    UpdateScreenPosition();
    // A box that keeps its size and place has not moved.
    if (Width != oldWidth || Height != oldHeight || Position != oldPosition)
        MarkChanged(ChangeCode::Moved, true);
    else if (Project != nullptr && Project->NotifyChanges)
        Project->PostMessage(WM_USER_REPAINT);
}

void TTextBox::SetBorder(bool show)
{
    if (show == ShowBorder)
        return;
    ShowBorder = show;
    // The border's width counts in the size even when the border is hidden, so this call normally
    // keeps the size and leads to a repaint at most.
    UpdateBoxSize();
}

void TTextBox::SetTransparent(bool transparent)
{
    if (transparent == Transparent)
        return;
    Transparent = transparent;
    UpdateBoxSize();
}

void TTextBox::SetBorderWidth(int width)
{
    if (width == BorderWidth)
        return;
    BorderWidth = width;
    UpdateBoxSize();
}

void TTextBox::SetAlignment(uint8_t alignment)
{
    if (alignment == Alignment)
        return;
    Alignment = alignment;
    UpdateBoxSize();
}

void TTextBox::SetFont(const TFont& font)
{
    Font = font;
    UpdateBoxSize();
}

void TTextBox::SetBackgroundColor(const QColor& color)
{
    if (color == BackgroundColor)
        return;
    BackgroundColor = color;
    MarkChanged(BoxChanged, true);
}

void TTextBox::SetBorderColor(const QColor& color)
{
    if (color == BorderColor)
        return;
    BorderColor = color;
    MarkChanged(BoxChanged, true);
}

// ---- Overrides --------------------------------------------------------------------------------------

void TTextBox::Draw(QPainter* painter)
{
    if (painter == nullptr)
        return;
    TCanvas canvas(*painter);
    if (Transparent)
        canvas.SetBrushClear();
    else
        canvas.SetBrush(BackgroundColor);
    canvas.SetPenMode(TPenMode::Copy);
    // Only the pen is cleared for a hidden border, because the rectangle call must still fill the
    // background.
    canvas.SetPen(BorderColor, BorderWidth, ShowBorder ? TPenStyle::Solid : TPenStyle::Clear);
    canvas.Rectangle(Position.x, Position.y, Position.x + Width, Position.y + Height);
    canvas.SetFont(Font);
    const int h = canvas.TextHeight(LineSample);
    // Every line starts at the same left margin, whatever the alignment.
    for (std::size_t i = 0; i < Lines.size(); ++i)
        canvas.TextOut(Position.x + BorderWidth + 4, Position.y + BorderWidth + h * static_cast<int>(i) + 2, Lines[i]);
}

void TTextBox::DrawOutline(bool& alsoWindow)
{
    TMoveableMapObject::DrawOutline(alsoWindow);
}

void TTextBox::DefineChannels()
{
    DataBus->AddChannel(0, TextChannelLabel, false);
}

void TTextBox::UpdateScreenPosition()
{
    ScreenPosition = TPoint{Position.x + Width / 2, Position.y + Height + 2};
}

void TTextBox::DrawIcon(QPainter* painter, const TRect& rect)
{
    const QImage& glyph = MapIcon("TEXTBOXTOOL");
    if (painter == nullptr || glyph.isNull())
        return;
    TCanvas canvas(*painter);
    canvas.Draw(rect.left, rect.top - 2, glyph);
}

void TTextBox::WriteSummary(TStringList& list) const
{
    list.Add("  " + Name, StateLineTag);
}

bool TTextBox::WriteChannel(TDataChannel*, const std::string& value)
{
    // The value replaces all lines, whichever channel is passed. SetLines is bypassed, so
    // BoxChanged is not marked; telling the project is left to UpdateBoxSize.
    Lines.assign(1, value);
    UpdateBoxSize();
    return true;
}

std::string TTextBox::GetChannelText(TDataChannel* channel, TMapObject*)
{
    // An empty box answers with an empty string. The error and MissingValueText are for a null
    // channel or one that is not this box's text channel.
    if (channel != nullptr && channel == GetChannel(0))
        return FirstLine();
    if (Project != nullptr)
        Project->ReportError(this, 1, "", 0);
    return MissingValueText;
}

std::string TTextBox::GetChannelTextDefault(TDataChannel*)
{
    return FirstLine();
}
