#pragma once
// The first base below the root: an object with a rectangle on the map, a position in map pixels, a
// shown flag that the View menu switches per layer, and selection by click or rectangle. Drawing the
// outline, dragging and key moves are filled in by the geometry classes; their slots are here.
#include "mapobjects/Tmapobject.h"

#include <vector>

class TMoveableMapObject : public TMapObject
{
public:
    TMoveableMapObject(TProject* project, TPoint position);
    TMoveableMapObject(const TMoveableMapObject& source);
    TMoveableMapObject(TProject* project, TLegacyStream& legacy);
    TMoveableMapObject(TProject* project, TProjectStream& stream);
    ~TMoveableMapObject() override;

    // ---- Added virtual operations, in slot order ----
    virtual void SetShown(bool shown);
    virtual void SetPosition(double x, double y);
    virtual void OnSelectRequest(TMessage& message);
    virtual void OnMouseMove(TMessage& message);
    virtual void OnKeyDown(TMessage& message);
    virtual void OnKeyUp(TMessage& message);
    virtual void DrawFrame(int& left, int& top, int& right, int& bottom);
    virtual void DragTo(TMessage& message);
    virtual TMessage KeyToMoveMessage(const TMessage& key);
    virtual bool IntersectsRect(const TRect& rect) const;
    virtual std::vector<TPoint> GetScreenRects() const;

    // ---- Overrides of the root ----
    void SetSelected(bool selected) override;
    void HandleProjectMessage(TMessage& message) override;
    void HandleMouseMessage(TMessage& message) override;
    void HandleSelectedMessage(TMessage& message) override;
    void CanvasMouseDown(TMessage& message) override;
    void OnButtonDown(TMessage& message) override;
    void CanvasMouseUp(TMessage& message) override;
    void MapResized(int width, int height) override;
    void DrawOutline(bool& alsoWindow) override;
    void UpdateScreenPosition() override;
    void ChangeFinished(uint8_t code) override;
    bool HitTest(int x, int y) const override;
    void Redraw(QPainter* canvas) override;
    void RedrawOutline() override;
    void Write(TProjectStream& stream) const override;
    bool HitTestPoint(TPoint point) const override;

    // The object's rectangle: Position - HotSpot, Width x Height (right and bottom exclusive).
    TRect GetRect() const;

    bool Shown = true;
    bool Moved = false;
    bool Reserved = false;
    int32_t Width = 0;
    int32_t Height = 0;
    TPoint Position;
    TPoint HotSpot;
    TDoublePoint DragOffset;
    TDoublePoint ExactPosition;
    TDoublePoint PreviousPosition;
};
