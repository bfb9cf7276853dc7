#pragma once
// The north indicator: the project's one compass rose, which the user turns to the map's orientation.
// The dispersion models read its angle to relate wind directions to directions on the map. The
// project creates it and owns it; it cannot be deleted.
#include "mapobjects/TMoveableMapObject.h"

class QImage;

class TCompass : public TMoveableMapObject
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 13;
    static constexpr uint8_t AngleChanged = 45;
    static inline const std::string CompassName = "North Indicator";

    TCompass(TProject* project, TPoint position);
    TCompass(TProject* project, TLegacyStream& legacy);
    TCompass(TProject* project, TProjectStream& stream);
    ~TCompass() override;

    // The orientation in radians, clockwise on the map; changes smaller than 1e-8 are ignored.
    void SetAngle(double angle);
    double GetAngle() const { return Angle; }
    // The point turned by the angle about the rose's centre, rounded half away from zero.
    TPoint RotateAboutCentre(TPoint point) const;
    // The list icon (the rose in small).
    static const QImage& Icon();

    void CanvasResized(int width, int height) override;
    void Draw(QPainter* canvas) override;
    bool HitTest(int x, int y) const override;
    void DrawIcon(QPainter* canvas, const TRect& rect) override;
    void WriteSummary(TStringList& list) const override;
    QRegion CreateRegion() const override;
    void Write(TProjectStream& stream) const override;

    double Angle = 0.0;
    double CosAngle = 1.0;
    double SinAngle = 0.0;

private:
    void FinishRead();
};
