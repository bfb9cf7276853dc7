#pragma once
// An area object with a small square icon in its far corner (local (W, H)): the base of the contour
// and condition-number plots. While the object is not selected the icon is the part that answers to
// the pointer; the area matters only while it is selected or being resized. The object's screen
// position is the icon's centre.
#include "shapes/T2DMapObject.h"

class QColor;
class TCanvas;

class TIcon2DMapObject : public T2DMapObject
{
public:
    static constexpr int32_t NewIconSize = 32;
    static constexpr double MinimumExtent = 32.0;

    ~TIcon2DMapObject() override;

    void UpdateScreenPosition() override;
    bool HitTest(int x, int y) const override;
    void Write(TProjectStream& stream) const override;
    bool IntersectsRect(const TRect& rect) const override;
    void BuildRegion() override;

    int32_t GetIconSize() const { return IconSize; }
    TPoint GetIconCorner(int index) const { return IconCorners[static_cast<std::size_t>(index & 3)]; }

protected:
    TIcon2DMapObject(TProject* project, int x2, int y2, int x1, int y1);
    TIcon2DMapObject(const TIcon2DMapObject& source);
    TIcon2DMapObject(TProject* project, TLegacyStream& legacy);
    TIcon2DMapObject(TProject* project, TProjectStream& stream);

    // The square inside the icon inset by `inset` pixels on each side, as four map points.
    std::array<TPoint, 4> IconSquare(int inset) const;
    // The red outline of the area (no fill) and the icon with its two inner squares (inset 6 and 12),
    // filled with the three colours when given, else clear.
    void DrawAreaAndIcon(TCanvas& draw, const QColor* fills) const;
    // The two diagonals of a switched-off area.
    void DrawDiagonals(TCanvas& draw) const;

    int32_t IconSize = NewIconSize;
    std::array<TPoint, 4> IconCorners{};
    QRegion IconRegion;

private:
    void BuildIcon();
};
