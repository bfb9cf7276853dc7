#pragma once
// The measurement tower (kind code 19): an icon carrying a point platform of sensors at one map
// position and several heights. It draws a glyph on the mast for each kind of wind, concentration,
// temperature and pressure sensor it carries, with counts; pointing at a glyph addresses the one sensor
// behind it. Each tower owns a surface-layer profile (kind 68).
#include "platforms/TInstrumentPlatform.h"

#include <array>
#include <string>

class TPointPlatform;
class TSensor;

class TInstrumentTower : public TInstrumentPlatform
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 37;
    static constexpr int GlyphCount = 8;
    // The sensor kind of each glyph slot.
    static constexpr std::array<int, GlyphCount> SlotKinds = {0, 12, 11, 10, 13, 2, 4, 6};
    static constexpr TRect AbsentRect{-1000, -1000, -1000, -1000};
    static inline const std::string ProfileItem = "Profile &Calculations...";

    TInstrumentTower(TProject* project, TPoint position);
    TInstrumentTower(const TInstrumentTower& source);
    TInstrumentTower(TProject* project, TLegacyStream& legacy);
    TInstrumentTower(TProject* project, TProjectStream& stream);
    ~TInstrumentTower() override;

    void BuildPopupMenu() override;
    void OnPopupCommand(const TPopupMenuItem& item) override;
    void ShowPropertiesDialog(bool flag) override;
    void Draw(QPainter* canvas) override;
    void OnResetRequest() override;
    bool HitTest(int x, int y) const override;
    std::string GetListName() const override;
    void DrawIcon(QPainter* canvas, const TRect& rect) override;
    void Write(TProjectStream& stream) const override;
    void ResolveLinks() override;
    void FinishLoading() override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TInstrumentTower>();
    void WriteSummary(TStringList& list) const override;
    TMapObject* Clone() const override;
    void DragTo(TMessage& message) override;

    // The glyph labels of a kind: "(2)", "(1, 1?)", "?" for the wind glyphs; "C (2), C?" for the others.
    std::string CountLabel(int kind) const;
    std::string SymbolLabel(int kind) const;
    // Recomputes the glyph rectangles around the current position.
    void LayOutGlyphs();
    // The sensor of a hovered glyph whose kind has exactly one sensor, else null.
    TSensor* HoveredSensor() const;

    uint8_t SensorDialogFlag = 0;
    int32_t ProfileId = 0;
    mutable int32_t HoveredGlyph = -1;
    std::array<TRect, GlyphCount> GlyphRects;
    TMapObject* Profile = nullptr; // owned

private:
    void SetIdentity();
    void CreateProfile();
    TPointPlatform* PointPlatform() const;
    int SensorCountOfKind(int kind) const;
    int MeasuredCountOfKind(int kind) const;
};

template <> TChangeInterest HeardChangesOf<TInstrumentTower>();
