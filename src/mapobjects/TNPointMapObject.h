#pragma once
// A map object made of a chain of nodes (the multi-path and multi-point sensors; the multi-segment
// platforms read their nodes from it). The user drags single nodes or the whole chain, inserts a node
// halfway between two neighbours and deletes nodes through the popup menu, and rotates and rescales the
// chain with the pivot. Every node keeps its exact, previous and reference position and its drag offset,
// as a two-point object does for its end.
//
// The nodes are the geometry: Position and ExactPosition hold the first node only at creation; the
// root's ScreenPosition follows the first node.
#include "mapobjects/TMultiPointMapObject.h"

#include <vector>

namespace ChangeCode {
constexpr uint8_t NodesEdited = 30;
} // namespace ChangeCode

class TNPointMapObject : public TMultiPointMapObject
{
public:
    static constexpr int MinimumNodeCount = 2; // deletion keeps at least this many
    static constexpr int MaximumNodeCount = 2048; // insertion stops here
    static inline const std::string DeleteNodeItem = "Delete &node";
    static inline const std::string InsertNodeBeforeItem = "Insert node b&efore";
    static inline const std::string InsertNodeAfterItem = "Insert node &after";

    // A new chain through the points (at least one; an empty list gives one node at the origin).
    TNPointMapObject(TProject* project, const std::vector<TPoint>& points);
    TNPointMapObject(const TNPointMapObject& source);
    TNPointMapObject(TProject* project, TProjectStream& stream);
    ~TNPointMapObject() override;

    // ---- Added virtual operations, in slot order ----
    // Completes a new or loaded chain: the per-node lists, segment lengths, handle size, angle.
    virtual void SyncNodeLists();
    virtual void DeleteNode(int index);
    virtual void InsertNode(int index);
    virtual void MoveNode(int index, double x, double y);
    virtual void SetNodes(const std::vector<TDoublePoint>& points);

    // ---- Non-virtual operations ----
    // The bearing from the last exact node to the first.
    double ComputeAngle() const;
    void ComputeSegmentLengths();
    // Exact node i, or (0, 0) outside the chain.
    TDoublePoint GetExactNode(int index) const;
    // The node under the pointer (GrabbedNode; NodeCount when none), with one object selected in the
    // pointer or rescale tool and before the drag has moved anything.
    void PickNode(int x, int y);
    // Moves the grabbed node, or every node when none was grabbed, with the pointer.
    void MoveGrabbedNode(TPoint pointer);

    // ---- Overrides ----
    void CanvasMouseDown(TMessage& message) override;
    void OnButtonDown(TMessage& message) override;
    void TrackMouse(TMessage& message) override;
    void DragTo(TMessage& message) override;
    void SaveGeometry() override;
    void ApplyRotation() override;
    void RescaleAboutPivot() override;
    void SetScaleValue(double& scale) override;
    void RotateTo(double& angle) override;
    bool HitTest(int x, int y) const override;
    bool IntersectsRect(const TRect& rect) const override;
    std::vector<TPoint> GetScreenRects() const override;
    void BuildPopupMenu() override;
    void OnPopupCommand(const TPopupMenuItem& item) override;
    void DrawOutline(bool& alsoWindow) override;
    void UpdateScreenPosition() override;
    void Write(TProjectStream& stream) const override;

    int32_t GrabbedNode = -1;
    int32_t HandleSize = 8;
    int32_t NodeCount = 0;
    std::vector<TPoint> Nodes;
    std::vector<TDoublePoint> ExactNodes;
    std::vector<TDoublePoint> PreviousNodes;
    std::vector<TDoublePoint> ReferenceNodes;
    std::vector<TDoublePoint> NodeDragOffsets;
    std::vector<double> SegmentLengths;

private:
    bool IsNode(int index) const { return index >= 0 && index < NodeCount; }
    void RoundNode(int index) { Nodes[index] = RoundDoublePoint(ExactNodes[index]); }
    // Lays the chain out straight from node `anchor` of `base`, along the bearing `angle`, with the
    // segment lengths of `base` times `factor`, into ExactNodes.
    void StraightenFrom(int anchor, const std::vector<TDoublePoint>& base, double angle, double factor);
};
