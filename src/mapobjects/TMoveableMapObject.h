#pragma once
// The first base below the root: an object with a rectangle on the map, a position in map pixels, a
// shown flag that the View menu switches per layer, selection by click, Shift+click and rectangle,
// dragging with the mouse, nudging with Ctrl and the arrow keys, and the inverting outline of a selected
// object.
//
// Mouse messages reach the object in map pixels (the view has divided the zoom out), the pointer in
// lParam (LParamX, LParamY) and the buttons and Ctrl and Shift in wParam. Key messages carry the virtual
// key in wParam and the Ctrl and Shift bits in lParam.
//
// Outlines: the selection marks are drawn in pen mode "not" (each pixel inverted, so that drawing twice
// erases) on the map bitmap while the project draws the map, and, when asked for, on the project's window
// overlay, where map pixels are multiplied by the zoom. Either canvas may be absent; the drawing on it
// then does not happen. See Outline canvases below.
#include "mapobjects/TMapObject.h"
#include "platform/TMessageQueue.h"

#include <utility>
#include <vector>

class TCanvas;

// What a file may give for a position, hot spot or size, in map pixels: the largest map (12,000) and a
// margin of one such map on every side. Rectangles, centres and the squared distances of the hit tests
// of values this size stay well inside int.
inline constexpr int32_t FileCoordinateLimit = 24000;
// Both coordinates within ±FileCoordinateLimit (and finite).
bool IsFileCoordinate(TPoint point);
bool IsFileCoordinate(TDoublePoint point);
// 0..FileCoordinateLimit.
bool IsFileSize(int32_t size);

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
    // The outline rectangle (map pixels) on the window canvas, scaled by the zoom.
    virtual void DrawFrame(int& left, int& top, int& right, int& bottom);
    virtual void DragTo(TMessage& message);
    virtual TMessage KeyToMoveMessage(const TMessage& key);
    virtual bool IntersectsRect(const TRect& rect) const;
    // The points that stand for the object when a group is rotated or rescaled (copies).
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

    // Whether the position, hot spot, size and offsets lie within what a file may give.
    bool HasFileGeometry() const;
    // The object's rectangle: Position - HotSpot, Width x Height (right and bottom exclusive).
    TRect GetRect() const;
    // The exact position in map pixels.
    TDoublePoint GetMapPosition() const { return ExactPosition; }
    // Four tick marks around a point on the map bitmap, with the pen the outline left there; with
    // `alsoWindow` the same marks on the window canvas, scaled by the zoom.
    void DrawCrossMarks(TPoint point, bool alsoWindow);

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

protected:
    // Puts zeros in place of a position, hot spot, size or offset that a file gave out of bounds.
    void ForgetFileGeometry();

    // ---- Outline canvases ----
    // The map bitmap's canvas while the project draws the map, else null.
    TCanvas* MapCanvas() const;
    // The project's window overlay (control pixels: map pixels times the zoom), where marks drawn during a
    // drag invert the shown map; null when nothing of the map is visible.
    TCanvas* WindowCanvas() const;
    // The zoom factor of the window canvas.
    float WindowZoom() const;
    // Sets a canvas to the pen of the outlines: mode "not", solid, of the width, no fill.
    static void SetInvertingPen(TCanvas& canvas, int width = 1);
    // Inverts the border of the box (right and bottom outside) on the map bitmap and, with `alsoWindow`,
    // draws it on the window canvas through DrawFrame.
    void InvertFrame(int left, int top, int right, int bottom, bool alsoWindow);
    // Moves the object so that it keeps its DragOffset from the pointer, with Position held inside
    // [0, map size - object size] (the rectangle too while HotSpot is (0, 0)); the exact position
    // follows the whole pixel.
    void DragClamped(TPoint pointer);
    // The pointer of a mouse message, in map pixels.
    static TPoint MessagePoint(const TMessage& message)
    {
        return TPoint{LParamX(message.LParam), LParamY(message.LParam)};
    }
    // Whether Ctrl or Shift were held with a mouse message (wParam) or a key message (lParam).
    static bool MouseCtrl(const TMessage& message) { return (message.WParam & MK_CONTROL) != 0; }
    static bool MouseShift(const TMessage& message) { return (message.WParam & MK_SHIFT) != 0; }
    static bool KeyCtrl(const TMessage& message) { return (message.LParam & MK_CONTROL) != 0; }
    static bool KeyShift(const TMessage& message) { return (message.LParam & MK_SHIFT) != 0; }
    // The project's current map tool (0 without a project).
    uint8_t CurrentTool() const;
    int32_t SelectionCount() const;
};

// ---- Geometry of the outline marks ----
// The outline rectangle of the window canvas for a rectangle in map pixels at zoom z, and its pen width.
TRect ZoomedFrameRect(int left, int top, int right, int bottom, float zoom);
int ZoomedPenWidth(float zoom);
// The four tick lines of the cross marks around (x, y), at zoom 1 on the map bitmap or scaled for the
// window canvas; each line as (from, to) with `to` exclusive.
std::vector<std::pair<TPoint, TPoint>> CrossMarkLines(TPoint point);
std::vector<std::pair<TPoint, TPoint>> ZoomedCrossMarkLines(TPoint point, float zoom);
