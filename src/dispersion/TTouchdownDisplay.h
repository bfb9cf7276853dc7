#pragma once
// Touchdowns shown on the map while the backward LS model places or generates them, when the View item
// "Particle &Touchdowns" is ticked: a touchdown that a source received is red, any other light grey. At a
// zoom of 1 the pixel goes into the map bitmap and the window; at any other zoom only the window shows it,
// at the map pixel times the zoom. Where a visible object lies (its region) no touchdown is drawn, so the
// icons and labels stay readable. The project keeps what was shown, so that the map draws it again after
// the step ends, until the next placement or Rewind.
//
// The region of the visible objects is rasterised once per run, the first time a touchdown is shown: the
// test per touchdown is one lookup.
#include <QRgb>

#include <cstdint>
#include <vector>

class TProject;

class TTouchdownDisplay
{
public:
    static constexpr QRgb ReceivedColor = 0xFFFF0000u; // red (0x0000FF as the map files write it)
    static constexpr QRgb OtherColor = 0xFFC0C0C0u; // light grey

    explicit TTouchdownDisplay(TProject& project);

    // Whether touchdowns are to be shown now: the View item is ticked. Asked once per placement or batch.
    bool Wanted() const;
    // Draws the touchdown at map pixel (px, py), unless it lies off the map or under a visible object.
    void Show(int px, int py, bool received);
    // Lets the window show what was drawn since the last call.
    void Flush();

private:
    void BuildCoveredMask();

    TProject& Project;
    bool MaskBuilt = false;
    bool Drawn = false;
    int Width = 0;
    int Height = 0;
    // One byte per map pixel: 1 where a visible object's region lies.
    std::vector<uint8_t> Covered;
};
