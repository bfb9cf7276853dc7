#pragma once
// The multi-path concentration sensor: an open path folded over mirrors, drawn as a chain of nodes. It
// measures nothing itself: its multi-path platform spreads the measuring points along the chain and a
// concentration sensor on the platform holds the gases. Node edits keep the platform and the sensor's
// per-location data in step.
#include "mapobjects/TNPointMapObject.h"

class TMultiPathPlatform;
class TMultiSegmentPlatform;

class TMultiPathSensor : public TNPointMapObject
{
public:
    static constexpr int ConcentrationSensorKind = 2;
    static constexpr uint8_t RedrawChange = 67;

    TMultiPathSensor(TProject* project, const std::vector<TPoint>& nodes, bool editable);
    // A copy gets its own platform, built from its nodes, without a sensor.
    TMultiPathSensor(const TMultiPathSensor& source);
    TMultiPathSensor(TProject* project, TProjectStream& stream);
    ~TMultiPathSensor() override;

    void SyncNodeLists() override;
    void SetSelected(bool selected) override;
    void CanvasMouseDown(TMessage& message) override;
    void CanvasMouseUp(TMessage& message) override;
    void ShowPropertiesDialog(bool flag) override;
    void Draw(QPainter* canvas) override;
    std::string GetListName() const override;
    void DrawIcon(QPainter* canvas, const TRect& rect) override;
    void Write(TProjectStream& stream) const override;
    void ResolveLinks() override;
    void AppendErrorMessages(TStringList& list) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TMultiPathSensor>();
    void WriteSummary(TStringList& list) const override;
    void SetDeletable(bool deletable) override;
    TMapObject* Clone() const override;
    void DeleteNode(int index) override;
    void InsertNode(int index) override;

    void SetShowIndices(bool on);
    void SetShowHeights(bool on);
    TMultiPathPlatform* GetPlatform() const { return Platform; }

    bool Editable = true;
    bool ShowLocations = true;
    bool ShowIndices = true;
    bool ShowHeights = true;
    int32_t PlatformId = 0;

private:
    void SetIdentity();
    TMultiPathPlatform* Platform = nullptr; // owned
};

// The node edits of a chain sensor: the chain's lists first, then the platform told which node went or
// came, then the sensor's records matched to the new locations and change 30.
void DeleteChainNode(TNPointMapObject& chain, TMultiSegmentPlatform* platform, int index);
void InsertChainNode(TNPointMapObject& chain, TMultiSegmentPlatform* platform, int index);
// The node labels ("2 (1.5m)", "2" or "1.5m") above every node, per the two options.
void DrawNodeLabels(QPainter* canvas, const TNPointMapObject& chain, const TMultiSegmentPlatform* platform,
                    bool indices, bool heights);

template <> TChangeInterest HeardChangesOf<TMultiPathSensor>();
