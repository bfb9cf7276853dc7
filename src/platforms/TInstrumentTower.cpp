/*
 * Turns the sensor counts of the tower's platform into glyphs on a mast. LayOutGlyphs computes one
 * rectangle per kind slot, HitTest stores the slot under the pointer in HoveredGlyph, and the
 * menu, dialog, list name and summary then address the sensor behind it. The rectangles hold
 * absolute positions, so they are laid out again after a drag, a sensor change, a reset or the
 * resolving of links. The tower also owns a profile built on its platform; loading and reset make
 * one if it is missing.
 */
#include "platforms/TInstrumentTower.h"

#include "atmosphere/TProfile.h"
#include "mapobjects/NamedColors.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/DialogService.h"
#include "platform/ShellView.h"
#include "platforms/TPointPlatform.h"
#include "project/TProject.h"
#include "sensors/SensorKinds.h"
#include "sensors/TSensor.h"

#include <QPainter>

namespace {

// The tower's symbol: a mast 80 pixels high; the position is its foot, 64 pixels below the top.
constexpr int MaskWidth = 24;
constexpr int MaskHeight = 80;

// Offsets for a glyph with one sensor, where y grows downwards and negative values lie above the
// foot. The widening fields apply only from two sensors on, when a count label needs room. Entries
// follow the order of SlotKinds, so the two tables must be changed together.
struct TGlyphGeometry
{
    int Left, Top, Right, Bottom;
    int LeftWiden, RightWiden, TopWiden; // multiples: left moves by -(w + LeftWiden) when set
    bool WidenLeft, WidenRight;
};

// Rectangles relative to the tower position, per slot.
constexpr std::array<TGlyphGeometry, TInstrumentTower::GlyphCount> Glyphs = {{
    {-25, -63, -7, -52, 3, 0, 0, true, false},
    {-29, -47, -5, -37, 2, 0, 1, true, false},
    {-23, -34, -5, -16, 3, 0, 0, true, false},
    {-22, -17, -5, -7, 0, 0, 0, false, false},
    {10, -62, 29, -52, 0, 2, 1, false, true},
    {5, -43, 18, -33, 0, 2, 0, false, true},
    {5, -30, 18, -19, 0, 2, 0, false, true},
    {5, -17, 18, -7, 0, 2, 0, false, true},
}};

// Must use the same font size as DrawLabel, or the left-hand labels and the widened rectangles no
// longer fit the drawn text.
int LabelWidth(const std::string& text)
{
    TFont font;
    font.Size = 8;
    return MeasureTextWidth(font, text);
}

std::string Trim(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    while (!text.empty() && text.front() == ' ')
        text.erase(text.begin());
    return text;
}

} // namespace

void TInstrumentTower::SetIdentity()
{
    Kind = KindCode(TKind::InstrumentTower);
    Deletable = true;
    BaseName = "Instrument Tower";
    // Gives a box of 26 x 82 with the hot spot at (12 + 2, 40 + 24) = (14, 64). The box thus
    // reaches 18 pixels below the position, which leaves room for the legs.
    Width = MaskWidth + 2;
    Height = MaskHeight + 2;
    HotSpot = TPoint{MaskWidth / 2 + 2, MaskHeight / 2 + 24};
    GlyphRects.fill(AbsentRect);
    HoveredGlyph = -1;
}

TInstrumentTower::TInstrumentTower(TProject* project, TPoint position) : TInstrumentPlatform(project, position)
{
    SetIdentity();
    Name = UniqueObjectName(BaseName);
    // The platform must exist before CreateProfile, which passes it to the profile, and before
    // LayOutGlyphs, which counts its sensors.
    SetPlatform(new TPointPlatform(project, this));
    LayOutGlyphs();
    CreateProfile();
    AddToProject(true);
}

TInstrumentTower::TInstrumentTower(const TInstrumentTower& source) : TInstrumentPlatform(source)
{
    SetIdentity();
    Name = UniqueObjectName(BaseName);
    // The base copied the label of the source's sensors, but this tower starts with a platform of
    // its own.
    LabelText.clear();
    SetPlatform(new TPointPlatform(Project, this));
    CreateProfile();
    LayOutGlyphs();
    AddToProject(false);
}

TInstrumentTower::TInstrumentTower(TProject* project, TLegacyStream& legacy) : TInstrumentPlatform(project, legacy)
{
    SetIdentity();
    // A legacy file may hold no name; a stored one is kept as it is.
    Name = Name.empty() ? UniqueObjectName(BaseName) : Name;
    legacy.ReadInt32(ProfileId);
    AddLoadedToProject();
}

TInstrumentTower::TInstrumentTower(TProject* project, TProjectStream& stream) : TInstrumentPlatform(project, stream)
{
    const std::string name = Name;
    SetIdentity();
    Name = name;
    stream.SetClassID(TInstrumentTower::ClassID);
    // A missing field gives 0, which ResolveLinks takes as no profile; FinishLoading then makes
    // one.
    stream.ReadInt32Default(0, ProfileId, 0);
    AddLoadedToProject();
}

// Runs before the base destructor, so the profile goes while the platform it was built on still
// exists. The member is cleared first, so that a removal notice for the profile finds nothing to
// match.
TInstrumentTower::~TInstrumentTower()
{
    TMapObject* profile = Profile;
    Profile = nullptr;
    if (profile != nullptr && Project != nullptr && !Project->Destroying)
        Project->DeleteObject(profile, true);
}

TMapObject* TInstrumentTower::Clone() const
{
    return new TInstrumentTower(*this);
}

// Needs Platform to be set and Profile to be null, as an earlier profile is not deleted here.
void TInstrumentTower::CreateProfile()
{
    Profile = new TProfile(Project, Platform);
    ProfileId = Profile->ObjectId;
}

TPointPlatform* TInstrumentTower::PointPlatform() const
{
    return dynamic_cast<TPointPlatform*>(Platform);
}

void TInstrumentTower::Write(TProjectStream& stream) const
{
    TInstrumentPlatform::Write(stream);
    stream.SetClassID(TInstrumentTower::ClassID);
    stream.WriteInt32(0, Profile != nullptr ? Profile->ObjectId : ProfileId);
}

void TInstrumentTower::ResolveLinks()
{
    TInstrumentPlatform::ResolveLinks();
    // Unlike a missing platform, a missing profile does not fail the load. An object of another
    // class under this id is dropped as well.
    Profile = ProfileId != 0 ? FindMapObjectById(ProfileId) : nullptr;
    if (dynamic_cast<TProfile*>(Profile) == nullptr)
        Profile = nullptr;
    // The constructors that load a tower have no platform to count sensors on, so this is the
    // first layout there.
    LayOutGlyphs();
}

void TInstrumentTower::FinishLoading()
{
    if (SetUpDone)
        return;
    // Settles a repeated default name. The scan stops at this object, so only towers earlier in
    // the list count, whatever their names, except one shown as "Project Tower". With two towers
    // both called "Instrument Tower 1", the first meets itself and keeps the name; the second
    // meets the first and takes a new one.
    if (Name == "Instrument Tower 1") {
        for (const TMapObject* object : MapObjectList().Items()) {
            if (object == this)
                break;
            if (object->Kind == Kind && object->GetDisplayName() != "Project Tower") {
                Name = UniqueObjectName(BaseName);
                break;
            }
        }
    }
    if (Profile == nullptr)
        CreateProfile();
    TInstrumentPlatform::FinishLoading();
}

void TInstrumentTower::OnResetRequest()
{
    TInstrumentPlatform::OnResetRequest();
    // The profile may have been removed since loading, in which case ObjectChanged has cleared the
    // pointer.
    if (Profile == nullptr)
        CreateProfile();
    LayOutGlyphs();
}

template <> TChangeInterest HeardChangesOf<TInstrumentTower>()
{
    TChangeInterest heard = HeardChangesOf<TInstrumentPlatform>();
    // ObjectChanged needs this code to let go of a removed profile.
    heard.Hear({ChangeCode::Removed});
    return heard;
}

void TInstrumentTower::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TInstrumentPlatform::ObjectChanged(sender, code);
    if (sender == nullptr)
        return;
    if (sender == Platform && code == SensorsChanged)
        LayOutGlyphs();
    // Only the pointer is dropped, as the object is already on its way out. If it stayed, the
    // summary would use a dead object and the destructor would delete it a second time.
    if (sender == Profile && code == ChangeCode::Removed)
        Profile = nullptr;
}

void TInstrumentTower::DragTo(TMessage& message)
{
    TInstrumentPlatform::DragTo(message);
    // The rectangles do not follow the position by themselves; without this, pointing would still
    // find the glyphs at the old place.
    LayOutGlyphs();
}

// ---- Glyphs -----------------------------------------------------------------------------------------

int TInstrumentTower::SensorCountOfKind(int kind) const
{
    return Platform != nullptr ? Platform->GetKindCount(kind) : 0;
}

int TInstrumentTower::MeasuredCountOfKind(int kind) const
{
    return Platform != nullptr ? Platform->GetMeasuredKindCount(kind) : 0;
}

// Here n counts all sensors of the kind and m the measured ones; the rest carry a question mark.
// Three sensors give "(3)" when all are measured, "(3?)" when none is, and "(1, 2?)" when one is.
std::string TInstrumentTower::CountLabel(int kind) const
{
    const int n = SensorCountOfKind(kind);
    const int m = MeasuredCountOfKind(kind);
    if (n >= 2) {
        if (m == 0)
            return "(" + std::to_string(n) + "?)";
        if (m == n)
            return "(" + std::to_string(m) + ")";
        return "(" + std::to_string(m) + ", " + std::to_string(n - m) + "?)";
    }
    if (n == 1)
        return m == 0 ? "?" : "";
    return {};
}

std::string TInstrumentTower::SymbolLabel(int kind) const
{
    const int n = SensorCountOfKind(kind);
    const int m = MeasuredCountOfKind(kind);
    const std::string symbol(SensorKindSymbol(kind));
    if (n == 0)
        return {};
    if (m == 0)
        return symbol + "?" + (n > 1 ? " (" + std::to_string(n) + ") " : "");
    std::string label = symbol + (m > 1 ? " (" + std::to_string(m) + ") " : "");
    // Trim removes the space after the closing bracket so that the comma follows directly. With
    // symbol C, five sensors and two of them measured, "C (2) " becomes "C (2), C? (3) ".
    if (m < n)
        label = Trim(label) + ", " + symbol + "?" + (n - m > 1 ? " (" + std::to_string(n - m) + ") " : "");
    return label;
}

void TInstrumentTower::LayOutGlyphs()
{
    const TPoint p = Position;
    for (int slot = 0; slot < GlyphCount; ++slot) {
        const int kind = SlotKinds[static_cast<std::size_t>(slot)];
        const int n = SensorCountOfKind(kind);
        TRect& rect = GlyphRects[static_cast<std::size_t>(slot)];
        if (n == 0) {
            // This rectangle has equal left and right edges, so no x can pass the test in HitTest.
            rect = AbsentRect;
            continue;
        }
        const TGlyphGeometry& g = Glyphs[static_cast<std::size_t>(slot)];
        rect = TRect{p.x + g.Left, p.y + g.Top, p.x + g.Right, p.y + g.Bottom};
        if (n > 1) {
            // For two sensors of kind 0 and a label 20 pixels wide, the left edge moves from -25
            // to -25 - (20 + 3) = -48. For kind 13 the right edge moves from 29 to 29 + 20 + 2 =
            // 51 and the top from -62 to -63. Kind 10 has no widening and keeps its size.
            const int w = LabelWidth(CountLabel(kind));
            if (g.WidenLeft)
                rect.left -= w + g.LeftWiden;
            if (g.WidenRight)
                rect.right += w + g.RightWiden;
            rect.top -= g.TopWiden;
        }
    }
}

// Null unless the hovered kind has exactly one sensor. The count is taken now, so a sensor added
// or removed since the last HitTest is taken into account.
TSensor* TInstrumentTower::HoveredSensor() const
{
    if (HoveredGlyph < 0 || HoveredGlyph >= GlyphCount || Platform == nullptr)
        return nullptr;
    const int kind = SlotKinds[static_cast<std::size_t>(HoveredGlyph)];
    return SensorCountOfKind(kind) == 1 ? Platform->FindSensorOfKind(kind) : nullptr;
}

// Although const, this sets the mutable HoveredGlyph, on which the menu, dialog, list name and
// summary depend. They therefore act on the glyph found by the latest test.
bool TInstrumentTower::HitTest(int x, int y) const
{
    const TRect box = GetRect();
    const bool inBox = Visible && x >= box.left + 3 && x < box.right - 1 && y >= box.top && y < box.bottom;
    if (Platform == nullptr || Platform->GetSensorCount() == 0) {
        HoveredGlyph = -1;
        return inBox;
    }
    // Remembered before the reset, to tell below whether the pointer has entered or left a glyph.
    const bool wasHovered = HoveredGlyph >= 0;
    HoveredGlyph = -1;
    for (int slot = 0; slot < GlyphCount; ++slot) {
        const TRect& r = GlyphRects[static_cast<std::size_t>(slot)];
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
            HoveredGlyph = slot;
            break;
        }
    }
    const bool onGlyph = HoveredGlyph >= 0;
    // A glyph with several sensors does not single one out, so the hover is cleared. onGlyph was
    // taken before, so the point still counts as a hit on the tower.
    if (onGlyph && SensorCountOfKind(SlotKinds[static_cast<std::size_t>(HoveredGlyph)]) > 1)
        HoveredGlyph = -1;
    // Glyphs stick out beyond the box, so hitting one is enough by itself.
    const bool hit = inBox || onGlyph;
    // The hint is renewed when the hover state switches between none and some, not on each call.
    // It must come after HoveredGlyph is final, because GetListName reads it.
    if (wasHovered != (HoveredGlyph >= 0) && hit)
        CurrentShellView().ShowMapHint(GetListName());
    return hit;
}

void TInstrumentTower::Draw(QPainter* painter)
{
    if (painter == nullptr)
        return;
    TCanvas canvas(*painter);
    const TRect box = GetRect();
    const int x = Position.x;
    const int y = Position.y;
    // The mast and its legs.
    canvas.SetPenMode(TPenMode::Copy);
    canvas.SetPen(Qt::black, 1, TPenStyle::Solid);
    // The mast ends at the position. The legs part from it 20 pixels higher and run down to the
    // bottom of the box.
    canvas.Line(x, box.top + 2, x, y);
    canvas.Line(x - 6, box.bottom - 2, x, y - 20);
    canvas.Line(x + 6, box.bottom - 2, x, y - 20);
    canvas.SetPen(Red, 1, TPenStyle::Solid);
    // The same eight kinds as SlotKinds in another order. Kind 6 has no case of its own below and
    // is drawn by the default branch, so a new kind needs its own case.
    static constexpr std::array<int, GlyphCount> DrawOrder = {0, 10, 12, 13, 11, 2, 4, 6};
    for (int kind : DrawOrder) {
        if (SensorCountOfKind(kind) == 0)
            continue;
        // Kinds 0, 12, 11 and 13 have a drawn shape and need only the count; kinds 10, 2, 4 and 6
        // are shown by their symbol text.
        const std::string count = CountLabel(kind);
        const std::string symbol = SymbolLabel(kind);
        switch (kind) {
        case 0:
            canvas.Line(x - 5, y - 52, x - 18, y - 52);
            canvas.Line(x - 18, y - 56, x - 18, y - 48);
            // Labels on the left start at their own width from a fixed end, here x - 29, so longer
            // text grows away from the mast.
            DrawLabel(painter, TPoint{x - LabelWidth(count) - 29, y - 65}, count);
            break;
        case 12:
            canvas.Line(x - 5, y - 38, x - 18, y - 38);
            canvas.Ellipse(x - 22, y - 42, x - 16, y - 38);
            canvas.Ellipse(x - 22, y - 38, x - 16, y - 34);
            DrawLabel(painter, TPoint{x - LabelWidth(count) - 32, y - 50}, count);
            break;
        case 11:
            canvas.Line(x - 5, y - 26, x - 20, y - 26);
            canvas.Line(x - 20, y - 32, x - 20, y - 20);
            DrawLabel(painter, TPoint{x - LabelWidth(count) - 27, y - 32}, count);
            break;
        case 10:
            canvas.Line(x - 11, y - 12, x - 4, y - 12);
            DrawLabel(painter, TPoint{x - LabelWidth(symbol) - 9, y - 18}, symbol);
            break;
        case 13:
            canvas.Line(x + 5, y - 52, x + 18, y - 52);
            canvas.Line(x + 18, y - 52, x + 28, y - 56);
            canvas.Line(x + 18, y - 52, x + 28, y - 48);
            DrawLabel(painter, TPoint{x + 31, y - 65}, count);
            break;
        case 2:
            canvas.Line(x + 5, y - 38, x + 11, y - 38);
            DrawLabel(painter, TPoint{x + 11, y - 44}, symbol);
            break;
        case 4:
            canvas.Line(x + 5, y - 25, x + 11, y - 25);
            DrawLabel(painter, TPoint{x + 10, y - 31}, symbol);
            break;
        default:
            canvas.Line(x + 5, y - 12, x + 11, y - 12);
            DrawLabel(painter, TPoint{x + 11, y - 18}, symbol);
            break;
        }
    }
    // A red frame of 25 x 25 around the foot marks a disabled tower or one with at least one
    // disabled sensor. The clear brush keeps the frame from covering the mast.
    if (!Enabled || (Platform != nullptr && Platform->EnabledSensorCount != Platform->GetSensorCount())) {
        canvas.SetBrushClear();
        canvas.SetPen(Red, 1, TPenStyle::Solid);
        canvas.Rectangle(x - 12, y - 12, x + 13, y + 13);
    }
}

void TInstrumentTower::DrawIcon(QPainter* painter, const TRect& rect)
{
    if (painter == nullptr)
        return;
    TCanvas canvas(*painter);
    canvas.SetBrush(Qt::white);
    // Only the left and top of the rectangle are used; the icon is 20 x 20 whatever its size.
    canvas.FillRect(TRect{rect.left, rect.top, rect.left + 20, rect.top + 20});
    canvas.SetPen(Qt::black, 1, TPenStyle::Solid);
    canvas.Line(rect.left + 10, rect.top + 2, rect.left + 10, rect.top + 18);
    canvas.Line(rect.left + 5, rect.top + 18, rect.left + 10, rect.top + 8);
    canvas.Line(rect.left + 15, rect.top + 18, rect.left + 10, rect.top + 8);
}

// ---- Menus, dialogs, names and summary --------------------------------------------------------------

void TInstrumentTower::BuildPopupMenu()
{
    // A hovered single sensor shows its own menu in place of the tower's. If the hovered kind has
    // lost its sensors since the last HitTest, no menu is built.
    if (HoveredGlyph >= 0 && HoveredGlyph < GlyphCount) {
        const int kind = SlotKinds[static_cast<std::size_t>(HoveredGlyph)];
        if (TSensor* sensor = HoveredSensor()) {
            sensor->BuildPopupMenu();
            return;
        }
        if (SensorCountOfKind(kind) == 0)
            return;
    }
    TInstrumentPlatform::BuildPopupMenu();
    // Right below the tower's properties.
    InsertPopupMenuItem(1, SeparatorItem, true);
    // Inserted after the separator, so that it lands right below it.
    InsertPopupMenuItem(2, ProfileItem, true);
}

void TInstrumentTower::OnPopupCommand(const TPopupMenuItem& item)
{
    // The item is recognised by its caption, so ProfileItem must keep the word "Profile" unbroken:
    // an ampersand inside it would stop the match.
    if (item.Caption.find("Profile") != std::string::npos) {
        TBusy busy(*this);
        CurrentDialogService().Execute("TSensorProfileForm", *this, true);
        return;
    }
    TInstrumentPlatform::OnPopupCommand(item);
}

void TInstrumentTower::ShowPropertiesDialog(bool flag)
{
    if (HoveredGlyph >= 0 && HoveredGlyph < GlyphCount) {
        TSensor* sensor = HoveredSensor();
        // The hovered kind no longer has exactly one sensor, so no dialog opens, not even the
        // tower's.
        if (sensor == nullptr)
            return;
        // Both marks are set only while the sensor's dialog call runs.
        SensorDialogFlag = 1;
        DialogOpen = true;
        // As a double click on the sensor would: its own dialog, whatever the sensor's visibility.
        sensor->ShowPropertiesDialog(true);
        DialogOpen = false;
        SensorDialogFlag = 0;
        return;
    }
    TInstrumentPlatform::ShowPropertiesDialog(flag);
}

std::string TInstrumentTower::GetListName() const
{
    // A lone sensor is named in brackets after the tower, hovered or not. With several, a hovered
    // glyph gives just the sensor's list name, which HitTest shows as the hint.
    if (Platform != nullptr && Platform->GetSensorCount() == 1)
        return Name + " (" + Platform->GetSensor(0)->GetListName() + ")";
    if (HoveredGlyph >= 0 && HoveredGlyph < GlyphCount && Platform != nullptr)
        if (const TSensor* sensor = Platform->FindSensorOfKind(SlotKinds[static_cast<std::size_t>(HoveredGlyph)]))
            return sensor->GetListName();
    return Name;
}

void TInstrumentTower::WriteSummary(TStringList& list) const
{
    // For a hovered single sensor the summary is limited to it. Otherwise the profile's part
    // follows the base summary, even where that one stopped early at a disabled tower.
    if (const TSensor* sensor = HoveredSensor()) {
        list.Add(" " + Name + ": ", HeadingLineTag);
        sensor->WriteSummary(list);
        return;
    }
    TInstrumentPlatform::WriteSummary(list);
    if (Profile != nullptr)
        Profile->WriteSummary(list);
}
