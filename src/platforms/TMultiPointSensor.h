#pragma once
// The multi-point concentration sensor: several intakes of one analyser, drawn as a chain of nodes. Its
// multi-point platform puts one measuring point on every node, at the node's height; a concentration
// sensor on the platform holds the gases.
#include "mapobjects/TNPointMapObject.h"

class TMultiPointPlatform;

class TMultiPointSensor : public TNPointMapObject
{
public:
    static constexpr int ConcentrationSensorKind = 2;
    static constexpr uint8_t RedrawChange = 67;
    static constexpr int SymbolSize = 32;

    TMultiPointSensor(TProject* project, const std::vector<TPoint>& nodes, bool editable);
    TMultiPointSensor(TProject* project, TProjectStream& stream);
    ~TMultiPointSensor() override;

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
    void WriteSummary(TStringList& list) const override;
    void SetDeletable(bool deletable) override;
    void DeleteNode(int index) override;
    void InsertNode(int index) override;

    void SetShowIndices(bool on);
    void SetShowHeights(bool on);
    TMultiPointPlatform* GetPlatform() const { return Platform; }

    bool Editable = true;
    bool ShowIndices = true;
    bool ShowHeights = true;
    int32_t PlatformId = 0;

private:
    void SetIdentity();
    TMultiPointPlatform* Platform = nullptr; // owned
};
