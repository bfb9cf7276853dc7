/*
 * Links map shapes to the key of their colour and measures the map area that colour covers.
 * LinkShape finds or makes the key for a shape's colour and class, and a change of membership
 * through AddShape or RemoveShape clears AreaValid. ObjectChanged clears it too when shapes,
 * images or the map grid change, and MeasureAreas sets it again after counting pixels in the
 * bitmap from PaintAreaMask. Shapes and keys point at each other without ownership, so both ends
 * of a link have to be undone together.
 */
#include "shapes/TProjectColor.h"

#include "mapobjects/TMapGrid.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/DialogService.h"
#include "platform/EventPump.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "shapes/TImportedImage.h"
#include "shapes/TMapShape.h"
#include "shapes/TMapSurface.h"
#include "shapes/TSourceColor.h"
#include "shapes/TSurfaceColor.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <climits>

namespace {

struct TKeyColorEntry
{
    std::string_view Name;
    uint32_t Color;
};

// The position is the index that KeyColor and KeyColorName take, so the order matters. Bytes run
// blue, green, red: Teal is 0x808000, with no red.
constexpr std::array<TKeyColorEntry, 10> FixedKeyColors{{
    {"Olive", 0x008080},
    {"Green", 0x008000},
    {"Teal", 0x808000},
    {"Navy", 0x800000},
    {"Purple", 0x800080},
    {"Yellow", 0x00FFFF},
    {"Lime", 0x00FF00},
    {"Aqua", 0xFFFF00},
    {"Blue", 0xFF0000},
    {"Fuchsia", 0xFF00FF},
}};

// DefaultAreaUnit points at index 2 and Write stores the index, so entries cannot be reordered
// freely. The slash is part of the name; labels such as "Area (m^2)" cut it off.
constexpr std::array<std::string_view, 10> AreaUnitNames{"/mm^2", "/cm^2", "/m^2",  "/Ha",   "/km^2",
                                                         "/in^2", "/ft^2", "/yd^2", "/acre", "/mi^2"};

// Change codes of shapes and images that may cover or uncover pixels of any key.
bool ChangesArea(uint8_t code)
{
    return code == ChangeCode::Added || code == ChangeCode::Removed || code == ChangeCode::EnabledSwitched ||
        code == ChangeCode::Moved || code == TProjectColor::ColorClassChanged || code == TProjectColor::ColorChanged;
}

// The key of a colour in a class list, or null.
TProjectColor* FindKey(const std::vector<TMapObject*>& list, uint32_t color)
{
    // A key being destroyed is passed over, so a shape of that colour gets a fresh key instead of
    // a dying one.
    for (TMapObject* object : list)
        if (auto* key = dynamic_cast<TProjectColor*>(object);
            key != nullptr && !key->BeingDestroyed && key->Color == color)
            return key;
    return nullptr;
}

} // namespace

// ---- Tables -----------------------------------------------------------------------------------------

uint32_t TProjectColor::KeyColor(int index)
{
    // Read from the session at each call, so the entry follows the current setting. An index
    // outside 0 to 10 gives 0, which is also the value of black.
    if (index == BaseMapIndex)
        return Session().Program.BaseMapKeyColor;
    if (index < 0 || index >= BaseMapIndex)
        return 0;
    return FixedKeyColors[static_cast<std::size_t>(index)].Color;
}

std::string_view TProjectColor::KeyColorName(int index)
{
    if (index == BaseMapIndex)
        return "Base Map";
    if (index < 0 || index >= BaseMapIndex)
        return "";
    return FixedKeyColors[static_cast<std::size_t>(index)].Name;
}

int TProjectColor::IndexOfColor(uint32_t color)
{
    // The fixed colours are tried first: a base map colour of 0x008000 is reported as 1 (Green),
    // not as 10.
    for (int i = 0; i < KeyColorCount; ++i)
        if (KeyColor(i) == color)
            return i;
    return -1;
}

uint32_t TProjectColor::DeviceColor(uint32_t color)
{
    QImage image(3, 3, QImage::Format_ARGB32);
    image.fill(TProjectStream::ColorFromFile(color));
    return TProjectStream::ColorToFile(QColor(image.pixel(1, 1)));
}

std::string_view TProjectColor::AreaUnitName(int index)
{
    if (index < 0 || index >= AreaUnitCount)
        return AreaUnitNames[DefaultAreaUnit];
    return AreaUnitNames[static_cast<std::size_t>(index)];
}

// ---- Construction -----------------------------------------------------------------------------------

void TProjectColor::SetKeyDefaults()
{
    Deletable = false;
    AreaValid = false;
    PixelCount = 0;
    // 255 does not fit into int8_t and becomes -1.
    Layer = static_cast<int8_t>(255);
    AreaUnit = DefaultAreaUnit;
    Enabled = true;
    // TSourceColor replaces this mode with that of its shape.
    GivenMode = 1;
    Area = 0.0;
}

TProjectColor::TProjectColor(TProject* project, TMapShape* shape) : TMapObject(project)
{
    SetKeyDefaults();
    if (shape != nullptr) {
        Color = shape->GetColor();
        ScreenPosition = shape->GetPosition();
    }
}

TProjectColor::TProjectColor(TProject* project, uint32_t color) : TMapObject(project)
{
    SetKeyDefaults();
    Color = color;
    ScreenPosition = TPoint{100, 100};
}

TProjectColor::TProjectColor(TProject* project, TLegacyStream& legacy) : TMapObject(project, legacy)
{
    // The old format is read by position, so the order of the calls is the format. The measured
    // area follows later, in FinishLegacyRead.
    Deletable = false;
    AreaUnit = DefaultAreaUnit;
    uint32_t color = 0;
    if (legacy.ReadUInt32(color))
        Color = color;
    legacy.ReadByte(ColorClassValue);
}

TProjectColor::TProjectColor(TProject* project, TProjectStream& stream) : TMapObject(project, stream)
{
    Deletable = false;
    // Tags start at 0 again for each class, so the class ID has to be set before the first read.
    // The tags match those in Write.
    stream.SetClassID(ClassIDs::TProjectColor);
    uint32_t color = Color;
    if (stream.ReadStruct(0, color))
        Color = color;
    stream.ReadByte(1, ColorClassValue);
    stream.ReadBool(2, AreaValid);
    stream.ReadInt32(3, PixelCount);
    stream.ReadDouble(4, Area);
    stream.ReadByte(5, AreaUnit);
    if (AreaUnit >= AreaUnitCount)
        AreaUnit = DefaultAreaUnit;
}

TProjectColor::~TProjectColor()
{
    // A shape may be linked to another key by now; links that still point here are cleared, so
    // that none is left dangling.
    for (TMapShape* shape : Shapes)
        if (shape->GetColorKey() == this)
            shape->SetColorKey(nullptr);
    Shapes.clear();
}

void TProjectColor::Write(TProjectStream& stream) const
{
    TMapObject::Write(stream);
    stream.SetClassID(ClassIDs::TProjectColor);
    stream.WriteStruct(0, Color);
    stream.WriteByte(1, ColorClassValue);
    stream.WriteBool(2, AreaValid);
    stream.WriteInt32(3, PixelCount);
    stream.WriteDouble(4, Area);
    stream.WriteByte(5, AreaUnit);
}

void TProjectColor::FinishLegacyRead(TLegacyStream& legacy, int version)
{
    TMapObject::FinishLegacyRead(legacy, version);
    // Files from version 8 on carry the measurement; with older ones the area counts as
    // unmeasured.
    if (version >= 8) {
        legacy.ReadBool(AreaValid);
        legacy.ReadInt32(PixelCount);
        legacy.ReadDouble(Area);
    } else {
        AreaValid = false;
        PixelCount = 0;
        Area = 0.0;
    }
}

// ---- Linking shapes ---------------------------------------------------------------------------------

TProjectColor* TProjectColor::LinkShape(TMapShape* shape, bool attach)
{
    if (shape == nullptr)
        return nullptr;
    TProject* project = shape->GetProject();
    auto& state = Session().Project;
    // The key is looked up by the shape's present colour and class. A caller that recolours a
    // shape has to detach it before the change and attach it afterwards, or the old key keeps it
    // listed.
    const uint8_t colorClass = shape->GetColorClass();
    if (colorClass == ColorClass::Source || colorClass == ColorClass::Surface) {
        const bool source = colorClass == ColorClass::Source;
        TProjectColor* key = FindKey(source ? state.AreaSources : state.SurfaceKeys, shape->GetColor());
        if (attach) {
            if (key == nullptr) {
                if (source)
                    key = new TSourceColor(project, shape);
                else
                    key = new TSurfaceColor(project, shape);
            }
            key->AddShape(shape);
            shape->SetColorKey(key);
            // The shape's mode becomes the key's, and TSourceColor::SetGivenMode hands a changed
            // mode on to the other shapes: a calculated shape joining a given source turns the
            // whole source calculated.
            if (source)
                key->SetGivenMode(shape->GivenMode);
            return key;
        }
        if (key == nullptr)
            return nullptr;
        key->RemoveShape(shape);
        if (shape->GetColorKey() == key)
            shape->SetColorKey(nullptr);
        // The emptied key is deleted and null returned, so the caller has no pointer to go on
        // using.
        if (key->Shapes.empty() && key->GoesWhenEmpty()) {
            if (project != nullptr)
                project->DeleteObject(key, true);
            else
                delete key;
            return nullptr;
        }
        return key;
    }
    // Shapes of any other class belong to the map surface, which stays when its last shape leaves.
    TProjectColor* surface = TMapSurface::OfProject(project);
    if (surface == nullptr)
        return nullptr;
    if (attach) {
        surface->AddShape(shape);
        shape->SetColorKey(surface);
    } else {
        surface->RemoveShape(shape);
        if (shape->GetColorKey() == surface)
            shape->SetColorKey(nullptr);
    }
    return surface;
}

bool TProjectColor::GoesWhenEmpty() const
{
    return Holds == 0 && ColorClassValue != ColorClass::BaseMap && this != TMapSurface::OfProject(Project);
}

void TProjectColor::Release()
{
    if (Holds > 0)
        --Holds;
    // Holds nest: with two of them the first Release just counts down, since GoesWhenEmpty needs
    // zero. A key already on its way out is not deleted again.
    if (!Shapes.empty() || !GoesWhenEmpty() || BeingDestroyed || IsDeletionPending())
        return;
    // The object may be gone after either branch, so no member may be used below.
    if (Project != nullptr)
        Project->DeleteObject(this, true);
    else
        delete this;
}

int TProjectColor::AddShape(TMapShape* shape)
{
    // A shape already listed gives its index and leaves the area valid. A new third shape gives 2.
    const auto found = std::find(Shapes.begin(), Shapes.end(), shape);
    if (found != Shapes.end())
        return static_cast<int>(found - Shapes.begin());
    Shapes.push_back(shape);
    AreaValid = false;
    UpdateScreenPosition();
    return static_cast<int>(Shapes.size()) - 1;
}

void TProjectColor::RemoveShape(TMapShape* shape)
{
    std::erase(Shapes, shape);
    AreaValid = false;
    UpdateScreenPosition();
}

void TProjectColor::UpdateScreenPosition()
{
    if (Project == nullptr || !Project->NotifyChanges || Shapes.empty())
        return;
    // The key sits halfway between two outline points of its first shape. The sum is taken in
    // double because two large int32 values could overflow; the cast drops the fraction, so 10 and
    // 15 give 12.
    const TPoint a = Shapes.front()->GetOutlinePoint(0);
    const TPoint b = Shapes.front()->GetOutlinePoint(4);
    ScreenPosition = TPoint{static_cast<int32_t>((static_cast<double>(a.x) + b.x) * 0.5),
                            static_cast<int32_t>((static_cast<double>(a.y) + b.y) * 0.5)};
    MarkChanged(ChangeCode::Moved, true);
}

// ---- Settings ---------------------------------------------------------------------------------------

void TProjectColor::SetAreaUnits(uint8_t index)
{
    if (index == AreaUnit || index >= AreaUnitCount)
        return;
    AreaUnit = index;
    // Set before MarkChanged, so that a listener finds the new unit index here.
    CurrentChannelIndex = index;
    AreaValid = false;
    MarkChanged(AreaUnitChanged, true);
}

double TProjectColor::GetAreaInUnits() const
{
    // Area itself is kept in square metres, so a change of unit needs no conversion of the stored
    // value.
    return Area / AreaUnitFactor(AreaUnitName(AreaUnit));
}

void TProjectColor::SetEnabled(bool enabled)
{
    if (enabled == Enabled)
        return;
    TMapObject::SetEnabled(enabled);
    // The copy keeps the loop valid if switching a shape changes Shapes.
    const std::vector<TMapShape*> shapes = Shapes;
    for (TMapShape* shape : shapes)
        shape->SetEnabled(Enabled);
}

void TProjectColor::SetSelected(bool selected)
{
    if (selected == Selected)
        return;
    // The key does not stay selected: the request goes to its shapes, and Selected is false again
    // so that the next request gets through.
    Selected = false;
    if (!selected)
        return;
    const std::vector<TMapShape*> shapes = Shapes;
    for (TMapShape* shape : shapes)
        shape->SetSelected(true);
}

void TProjectColor::ShowPropertiesDialog(bool flag)
{
    if (Project == nullptr || (!PointerToolOn() && !flag) || Shapes.empty())
        return;
    // The dialog may move the key's last shape away: the key then goes only once the dialog is done.
    TBusy busy(*this);
    DialogOpen = true;
    CurrentDialogService().Execute("TColorDataForm", *Shapes.front(), flag);
    DialogOpen = false;
}

void TProjectColor::EditProperties(void* caller, bool flag)
{
    if (Project == nullptr || (DataConnectorToolOn() && !flag) || Shapes.empty())
        return;
    TBusy busy(*this);
    // Any other caller has to be a TMapObject pointer passed as void*, because the cast cannot
    // check it.
    TMapObject* target = caller == this || caller == nullptr ? Shapes.front() : static_cast<TMapObject*>(caller);
    DialogOpen = true;
    CurrentDialogService().Execute("TColorDataForm", *target, flag);
    DialogOpen = false;
}

template <> TChangeInterest HeardChangesOf<TProjectColor>()
{
    TChangeInterest heard = HeardChangesOf<TMapObject>();
    // A code that ObjectChanged starts to handle belongs in this list as well.
    heard.Hear({ChangeCode::Added, ChangeCode::Removed, ChangeCode::EnabledSwitched, ChangeCode::Moved,
                TProjectColor::ColorClassChanged, TProjectColor::ColorChanged, TMapGrid::UnitChanged,
                TMapGrid::ScaleChanged, TMapGrid::SpacingChanged});
    return heard;
}

void TProjectColor::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TMapObject::ObjectChanged(sender, code);
    if (sender == nullptr || sender == this)
        return;
    // A change to any shape counts, not just to the key's own, since a foreign shape can cover or
    // uncover pixels of this colour.
    if ((sender->Kind == TKind::MapShape || sender->Kind == TKind::ImportedImage) && ChangesArea(code)) {
        AreaValid = false;
        if (sender->Kind == TKind::MapShape)
            UpdateScreenPosition();
    } else if (sender->Kind == TKind::MapGrid &&
               (code == TMapGrid::UnitChanged || code == TMapGrid::ScaleChanged || code == TMapGrid::SpacingChanged)) {
        AreaValid = false;
    }
}

// ---- Area measurement -------------------------------------------------------------------------------

QImage PaintAreaMask(TProject* project)
{
    if (project == nullptr)
        return {};
    QImage mask(std::max(1, project->MapWidth), std::max(1, project->MapHeight), QImage::Format_ARGB32);
    const uint32_t base =
        project->MapSurface != nullptr ? project->MapSurface->GetMapColor() : Session().Program.BaseMapKeyColor;
    mask.fill(TProjectStream::ColorFromFile(base));
    QPainter painter(&mask);
    // Smoothed edges would hold mixed colours that match no key, and those pixels would be lost
    // from the count.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Drawing in list order lets a later object hide an earlier one, so a pixel counts for one
    // colour at most. The copy protects the loop against changes to the list.
    const std::vector<TMapObject*> objects = MapObjectList().Items();
    for (TMapObject* object : objects) {
        if (object->BeingDestroyed)
            continue;
        // The images, and the shapes but those painted in a surface colour.
        if (dynamic_cast<const TImportedImage*>(object) != nullptr)
            object->Draw(&painter);
        else if (const auto* shape = dynamic_cast<const TMapShape*>(object);
                 shape != nullptr && shape->GetColorClass() != ColorClass::Surface)
            object->Draw(&painter);
    }
    painter.end();
    return mask;
}

void TProjectColor::MeasureAreas()
{
    if (Project == nullptr || !Project->NotifyChanges)
        return;
    // The event pump in the loop can run code that removes this key's shapes; as with the dialogs,
    // the key must outlast the work.
    TBusy busy(*this);
    // The box of the key's shapes, held to the map: a shape may reach beyond it.
    int minX = INT_MAX, minY = INT_MAX, maxX = 0, maxY = 0;
    // Without shapes the minima stay at INT_MAX, so the counting loops do not run and the count is
    // 0.
    for (const TMapShape* shape : Shapes)
        for (int i = 0; i < 8; ++i) {
            const TPoint p = shape->GetOutlinePoint(i);
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
    // Painted once before the count, so events handled meanwhile do not alter the pixels being
    // counted.
    const QImage mask = PaintAreaMask(Project);
    minX = std::max(minX, 0);
    minY = std::max(minY, 0);
    maxX = std::min(maxX, mask.width() - 1);
    maxY = std::min(maxY, mask.height() - 1);
    const QRgb wanted = TProjectStream::ColorFromFile(Color).rgb();
    using Clock = std::chrono::steady_clock;
    constexpr auto PumpInterval = std::chrono::milliseconds(33);
    auto lastPump = Clock::now();
    int32_t count = 0;
    for (int x = minX; x <= maxX; ++x) {
        for (int y = minY; y <= maxY; ++y)
            if (mask.pixel(x, y) == wanted)
                ++count;
        // The window stays responsive during a long count, without spending the count in the event loop.
        if (Clock::now() - lastPump >= PumpInterval) {
            CurrentEventPump().ProcessMessages();
            lastPump = Clock::now();
        }
    }
    PixelCount = count;
    const double metresPerPixel = Project->MapGrid != nullptr ? Project->MapGrid->GetMetresPerPixel() : 1.0;
    // 250 pixels at 2 metres per pixel give 250 * 2 * 2 = 1000 square metres. Without a grid a
    // pixel counts as one metre wide.
    Area = count * metresPerPixel * metresPerPixel;
    AreaValid = true;
    MarkChanged(AreaMeasured, true);
}
