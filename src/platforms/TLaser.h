#pragma once
// The line concentration sensor: an open-path instrument drawn as a line between a start and an end
// point. It measures nothing itself: it owns a line platform that spreads the measuring points along the
// path, and a concentration sensor on that platform holds the gases. The models see the concentration
// sensor and the platform's points.
#include "mapobjects/TTwoPointMapObject.h"

class TLinePlatform;

class TLaser : public TTwoPointMapObject
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 40;
    static constexpr int ConcentrationSensorKind = 2;

    // A new line sensor: placed by the user (userLine 1) or made from an instrument file (0).
    TLaser(TProject* project, uint8_t userLine, TPoint start, TPoint end);
    // A copy gets its own, empty line platform.
    TLaser(const TLaser& source);
    TLaser(TProject* project, TLegacyStream& legacy);
    TLaser(TProject* project, TProjectStream& stream);
    ~TLaser() override;

    void SetSelected(bool selected) override;
    void CanvasMouseDown(TMessage& message) override;
    void ShowPropertiesDialog(bool flag) override;
    void Draw(QPainter* canvas) override;
    // The line from start to end.
    std::vector<TPoint> DrawnLine() const override { return {Position, EndPoint}; }
    bool IsVisibleInCurrentMode() const override;
    std::string GetListName() const override;
    void DrawIcon(QPainter* canvas, const TRect& rect) override;
    void Write(TProjectStream& stream) const override;
    void FinishLegacyRead(TLegacyStream& legacy, int version) override;
    void ResolveLinks() override;
    void AppendErrorMessages(TStringList& list) const override;
    void WriteSummary(TStringList& list) const override;
    void SetDeletable(bool deletable) override;
    TMapObject* Clone() const override;
    void DragTo(TMessage& message) override;

    TLinePlatform* GetPlatform() const { return Platform; }

    uint8_t UserLine = 1;
    int32_t PlatformId = 0;

private:
    void SetIdentity();
    TLinePlatform* Platform = nullptr; // owned
};
