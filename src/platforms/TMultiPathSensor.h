#pragma once
// The multi-path concentration sensor: an open path folded over mirrors, drawn as a chain of nodes. It
// measures nothing itself: its multi-path platform spreads the measuring points along the chain and a
// concentration sensor on the platform holds the gases. Node edits keep the platform and the sensor's
// per-location data in step (TChainSensor); this sensor adds the measuring points drawn on the map.
#include "platforms/TChainSensor.h"

class TMultiPathPlatform;

class TMultiPathSensor : public TChainSensor
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 101;
    TMultiPathSensor(TProject* project, const std::vector<TPoint>& nodes, bool editable);
    // A copy gets its own platform, built from its nodes, without a sensor.
    TMultiPathSensor(const TMultiPathSensor& source);
    TMultiPathSensor(TProject* project, TProjectStream& stream);
    ~TMultiPathSensor() override;

    void SyncNodeLists() override;
    void ShowPropertiesDialog(bool flag) override;
    void Draw(QPainter* canvas) override;
    void DrawIcon(QPainter* canvas, const TRect& rect) override;
    void Write(TProjectStream& stream) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TMultiPathSensor>();
    void WriteSummary(TStringList& list) const override;
    TMapObject* Clone() const override;

    TMultiPathPlatform* GetPlatform() const;

    bool ShowLocations = true;

protected:
    TMultiSegmentPlatform* OwnPlatformOf(TMapObject* object) const override;

private:
    void SetIdentity();
};

template <> TChangeInterest HeardChangesOf<TMultiPathSensor>();
