#pragma once
// What the multi-path and the multi-point concentration sensors share: a chain of nodes that owns a
// multi-segment platform (built with the sensor, deleted with it, found again by its id on loading),
// the node edits that keep the platform and the concentration sensor's per-location records in step,
// the node labels with their two options, the measure panel while selected, the list name and the
// deletable flag passed on to platform and sensor.
// Collaborators: the platform of the kind (each sensor builds its own and says which kind it accepts
// on loading), the concentration sensor on that platform (sensor 0), PathSensorParts for the symbol,
// list name and measure panel.
// Invariant: Platform is the sensor's own platform or null (a copy never shares the original's); after
// loading, PlatformId names it until ResolveLinks finds it.
#include "mapobjects/TNPointMapObject.h"

class TMultiSegmentPlatform;

class TChainSensor : public TNPointMapObject
{
public:
    static constexpr int ConcentrationSensorKind = 2;
    static constexpr uint8_t RedrawChange = 67;

    void SetSelected(bool selected) override;
    // The path from node to node.
    std::vector<TPoint> DrawnLine() const override { return Nodes; }
    void CanvasMouseDown(TMessage& message) override;
    void CanvasMouseUp(TMessage& message) override;
    std::string GetListName() const override;
    void ResolveLinks() override;
    void AppendErrorMessages(TStringList& list) const override;
    void SetDeletable(bool deletable) override;
    // The chain's lists first, then the platform told which node went or came, then the sensor's
    // records matched to the new locations and change 30.
    void DeleteNode(int index) override;
    void InsertNode(int index) override;

    void SetShowIndices(bool on);
    void SetShowHeights(bool on);

    bool Editable = true;
    bool ShowIndices = true;
    bool ShowHeights = true;
    int32_t PlatformId = 0;

protected:
    TChainSensor(TProject* project, const std::vector<TPoint>& nodes, bool editable);
    // The copy keeps the options, not the platform: its own is made by the copy.
    TChainSensor(const TChainSensor& source);
    TChainSensor(TProject* project, TProjectStream& stream);

    // A new sensor's platform: kept, the sensor joins the project, then the concentration sensor is made on
    // the platform.
    void AttachNewPlatform(TMultiSegmentPlatform* platform);
    // A copy's platform: kept, the copy joins the project.
    void AttachCopiedPlatform(TMultiSegmentPlatform* platform);
    // The platform leaves the project with the sensor (not while the whole project is destroyed).
    void DeletePlatform();
    // The object loaded under PlatformId when it is a platform of this sensor's kind, else null.
    virtual TMultiSegmentPlatform* OwnPlatformOf(TMapObject* object) const = 0;
    // "start" and "end", the node labels and the frames of a disabled sensor.
    void DrawEndsAndLabels(QPainter* canvas) const;

    TMultiSegmentPlatform* Platform = nullptr; // owned
};
