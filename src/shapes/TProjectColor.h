#pragma once
// A colour key: the map object that stands for all shapes of one colour and one colour class. An area
// source (TSourceColor, class 0), a surface patch (TSurfaceColor, class 1) or the base map (TMapSurface,
// class 2). The key holds the colour, the list of its shapes and the area those shapes cover on the map,
// which it measures by painting the map's shapes into a bitmap of the map's size and counting the pixels
// of its colour. Keys of classes 0 and 1 come with their first shape and go with their last.
//
// Colours are Windows colour values 0x00BBGGRR here as in the files; they become QColor only to draw.
#include "mapobjects/TMapObject.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TMapShape;
class QImage;

// Colour classes of shapes and keys.
namespace ColorClass {
constexpr uint8_t Source = 0;
constexpr uint8_t Surface = 1;
constexpr uint8_t BaseMap = 2;
} // namespace ColorClass

// Grey: the colour a disabled shape paints.
inline constexpr uint32_t DisabledShapeColor = 0x808080;

class TProjectColor : public TMapObject
{
public:
    static constexpr int KeyColorCount = 11;
    static constexpr int BaseMapIndex = 10;
    static constexpr int AreaUnitCount = 10;
    static constexpr uint8_t DefaultAreaUnit = 2; // "/m^2"
    // Change codes.
    static constexpr uint8_t AreaUnitChanged = 26;
    static constexpr uint8_t ColorClassChanged = 31;
    static constexpr uint8_t ColorChanged = 32;
    static constexpr uint8_t AreaMeasured = 67;

    // The key-colour table: 0 "Olive" .. 9 "Fuchsia", 10 "Base Map" (the current base map colour).
    static uint32_t KeyColor(int index);
    static std::string_view KeyColorName(int index);
    // Index 0..10 of the colour in the table; -1 when absent.
    static int IndexOfColor(uint32_t color);
    static bool IsKeyColor(uint32_t color) { return IndexOfColor(color) >= 0; }
    // The colour the raster produces for a colour: exact here, since the bitmaps are 32-bit.
    static uint32_t DeviceColor(uint32_t color);
    // The per-area unit names "/mm^2" .. "/mi^2".
    static std::string_view AreaUnitName(int index);

    // Attaches the shape to the key of its colour in its colour class (making a source or surface key
    // when none exists), or detaches it (deleting a source or surface key left without shapes). The key,
    // or null when none exists or it was deleted.
    static TProjectColor* LinkShape(TMapShape* shape, bool attach);

    // A new key for a shape's colour, at the shape's position; or for a colour (the base map).
    TProjectColor(TProject* project, TMapShape* shape);
    TProjectColor(TProject* project, uint32_t color);
    TProjectColor(TProject* project, TLegacyStream& legacy);
    TProjectColor(TProject* project, TProjectStream& stream);
    ~TProjectColor() override;

    // ---- Added virtual operations ----
    virtual void SetAreaUnits(uint8_t index);
    virtual double GetAreaInUnits() const;

    // ---- Overrides ----
    void SetEnabled(bool enabled) override;
    void SetSelected(bool selected) override;
    void ShowPropertiesDialog(bool flag) override;
    void UpdateScreenPosition() override;
    void Write(TProjectStream& stream) const override;
    void FinishLegacyRead(TLegacyStream& legacy, int version) override;
    void EditProperties(void* caller, bool flag) override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TProjectColor>();

    // ---- Shapes and area ----
    // Appends the shape unless it is listed; returns its index.
    int AddShape(TMapShape* shape);
    void RemoveShape(TMapShape* shape);
    const std::vector<TMapShape*>& GetShapes() const { return Shapes; }
    // A dialog that may give a shape back to this key holds it for as long as it is open: while held, a
    // source or surface key stays though its last shape leaves. Releasing the last hold deletes such a
    // key if it is still without shapes, as the last shape's leaving would have.
    void Hold() { ++Holds; }
    void Release();
    // Measures the area of the key's colour on the map (see the head of this file).
    void MeasureAreas();
    uint32_t GetColor() const { return Color; }
    uint8_t GetColorClass() const { return ColorClassValue; }
    double GetArea() const { return Area; }
    bool IsAreaValid() const { return AreaValid; }

    // ---- Fields ----
    bool AreaValid = false;
    int32_t PixelCount = 0;
    uint32_t Color = 0;
    uint8_t ColorClassValue = ColorClass::Source;
    uint8_t AreaUnit = DefaultAreaUnit;
    double Area = 0.0;

protected:
    std::vector<TMapShape*> Shapes; // not owned

private:
    void SetKeyDefaults();
    // Whether the key goes with its last shape (a source or surface key, not held).
    bool GoesWhenEmpty() const;
    int Holds = 0;
};

// Paints the map as the models see it into a bitmap of the map's size: the base map colour, then every
// imported image and every shape whose colour class is not a surface, in object-list order.
QImage PaintAreaMask(TProject* project);

template <> TChangeInterest HeardChangesOf<TProjectColor>();
