#pragma once
// The passes of a simulation step. A step is ClockPassCount passes, 0 first; in each, the objects that act
// in it hear the clock event (OnClockEvent) in list order. Which passes a kind acts in is said on its
// record (TKindRecord::InClockPasses), as a set of one bit per pass.
#include <cstdint>

constexpr int ClockPassCount = 38;

// The passes in which the information panel refreshes the object it shows, whatever its kind.
constexpr uint8_t InfoPanelPass = 3;
constexpr uint8_t LateInfoPanelPass = 36;
// The last pass: the step ends, and each object that changed in it clears its change set.
constexpr uint8_t StepEndPass = 37;

// Beside the passes, the run events (OnRunEvent) reach the objects of the classes that answer them: the
// root's answer does nothing, and an object that keeps it hears none. In a set of what an object
// hears they take the place after the last pass.
constexpr uint8_t RunEventSlot = ClockPassCount;

// One bit per pass, and the run events' bit.
using TClockPassSet = uint64_t;
static_assert(RunEventSlot < 64, "a pass set holds one bit per pass and one for the run events");

constexpr TClockPassSet ClockPassBit(uint8_t pass)
{
    return pass <= RunEventSlot ? TClockPassSet{1} << pass : 0;
}

// Every pass and the run events: what an object of a class no record names hears.
constexpr TClockPassSet EveryClockEvent = (ClockPassBit(RunEventSlot) << 1) - 1;

constexpr bool InClockPassSet(TClockPassSet passes, uint8_t pass)
{
    return (passes & ClockPassBit(pass)) != 0;
}

constexpr bool IsInfoPanelPass(uint8_t pass)
{
    return pass == InfoPanelPass || pass == LateInfoPanelPass;
}
