#pragma once
// The map's mouse and keys: the control's press, drag, release and double click for every tool, the
// keyboard on the map, and the rubber bands drawn while a button is held.
//
// Collaborators: the project it belongs to (its tool, pointer points, zoom, objects and messages,
// reached through a reference), the tool table and the placing gestures of project/TMapTools.h (a
// placing tool's press, drag and release are its placing kind's gesture), and the view's overlay, on
// which the bands are drawn inverting.
//
// Invariants: the press state (the surface under the press, whether drawing is allowed, Shift at the
// press) lives from a press to its release, a point input's to the double click that ends it; the band
// held here is what the overlay shows, until a redraw wipes the overlay (RubberBand then answers with
// none); every band is taken away before the next one is drawn, so that no trace stays after a release.
#include "mapobjects/Units.h"
#include "platform/TMessageQueue.h"
#include "project/TMouseButton.h"
#include "project/TRubberMark.h"

#include <cstdint>
#include <vector>

class TProject;

class TMapInput
{
public:
    explicit TMapInput(TProject& project) : Project(project) {}
    TMapInput(const TMapInput&) = delete;
    TMapInput& operator=(const TMapInput&) = delete;

    // The control's own handling of a mouse or key message (the pointer already in map pixels).
    void ControlMessage(const TMessage& message);

    // The control's mouse handlers: the pointer in map pixels, `keys` the MK_ bits held. A left press or
    // release reaches the objects first.
    void MapMouseDown(TMouseButton button, intptr_t keys, int x, int y);
    void MapMouseMove(intptr_t keys, int x, int y);
    void MapMouseUp(TMouseButton button, intptr_t keys, int x, int y);
    // Ends a point input (poly line, polygon, multi-path and multi-point sensors).
    void MapDblClick();

    // `keys`: the MK_SHIFT and MK_CONTROL bits held with the key.
    void MapKeyDown(intptr_t key, intptr_t keys);
    void SelectNextObject(bool forward, bool ctrl, intptr_t key);

    // Rubber bands, drawn inverting on the view's overlay in control pixels. Each call takes the
    // previous band away first. DrawRubberShape returns its band's rectangle (the one taken away with
    // `eraseOnly`) in map pixels, corners as dragged.
    TRect DrawRubberShape(bool dashed, bool equalSided, intptr_t keys, bool eraseOnly);
    void DrawRubberLine(int width);
    void DrawThinRubberLine();
    void DrawRubberArc(int width);
    // A cross through a point in control pixels, added to the band.
    void DrawCrossMark(TPoint point);
    // A small circle round a map point that stays until the next redraw.
    void DrawCircleMark(TPoint point);
    void EraseRubberBand();
    // The marks of the band now on the overlay (empty after a redraw took it away).
    const std::vector<TRubberMark>& RubberBand();

    // The press state (map pixels unless said otherwise).
    bool SurfaceUnderPress = false;
    bool DrawingAllowed = false;
    bool DoubleClickDone = false;
    bool ShiftAtPress = false;
    int32_t SelectionAtPress = 0;
    TPoint PreviousPointerPos;
    TPoint PressPos;
    TPoint ShapeCorner; // control pixels
    // Whether the pointer has left the point of the last left press: until it has, a move with the button
    // held drags nothing (a person's click or double click often carries such moves).
    bool PointerLeftPress = false;

private:
    void CancelPointInput();
    std::vector<TRubberMark> CrossMarks(TPoint point) const;
    void DrawMarks(const std::vector<TRubberMark>& marks);
    void SetRubberBand(std::vector<TRubberMark> marks);

    TProject& Project;
    std::vector<TRubberMark> Band;
    uint32_t BandGeneration = 0;
    TRect BandRect;
};
