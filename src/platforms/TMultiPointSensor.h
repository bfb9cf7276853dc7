#pragma once
// The multi-point concentration sensor: several intakes of one analyser, drawn as a chain of nodes. Its
// multi-point platform puts one measuring point on every node, at the node's height; a concentration
// sensor on the platform holds the gases. What it shares with the multi-path sensor is in TChainSensor.
#include "platforms/TChainSensor.h"

class TMultiPointPlatform;

class TMultiPointSensor : public TChainSensor
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 104;
    static constexpr int SymbolSize = 32;

    TMultiPointSensor(TProject* project, const std::vector<TPoint>& nodes, bool editable);
    TMultiPointSensor(TProject* project, TProjectStream& stream);
    ~TMultiPointSensor() override;

    void SyncNodeLists() override;
    void ShowPropertiesDialog(bool flag) override;
    void Draw(QPainter* canvas) override;
    void DrawIcon(QPainter* canvas, const TRect& rect) override;
    void Write(TProjectStream& stream) const override;
    void WriteSummary(TStringList& list) const override;

    TMultiPointPlatform* GetPlatform() const;

protected:
    TMultiSegmentPlatform* OwnPlatformOf(TMapObject* object) const override;

private:
    void SetIdentity();
};
