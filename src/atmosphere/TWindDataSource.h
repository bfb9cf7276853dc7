#pragma once
// Where the surface-layer wind model takes each of its quantities from: the source codes of the model's
// record (one byte each) and of its automatic selection. The model keeps the stored bytes; these names
// are the only place the numbers are written.
#include <cstdint>
#include <type_traits>

// u*: typed in, a given-mode wind-speed sensor, a Richardson-number profile, a speed profile's fit, a
// sonic anemometer.
enum class TUStarSource : uint8_t
{
    Given = 0,
    SpeedSensor = 1,
    RichardsonProfile = 2,
    SpeedProfile = 3,
    Sonic = 4
};
// Zo: the map surface's value, a speed profile's fit, a sonic anemometer.
enum class TZoSource : uint8_t
{
    Given = 0,
    SpeedProfile = 1,
    Sonic = 2
};
// L (the stability): typed in, a Richardson-number profile, a speed profile's fit, a sonic anemometer.
enum class TStabilitySource : uint8_t
{
    Given = 0,
    RichardsonProfile = 1,
    SpeedProfile = 2,
    Sonic = 3
};
// The wind direction: typed in, or the direction sensors.
enum class TDirectionSource : uint8_t
{
    Given = 0,
    Sensors = 1
};
// A standard deviation of the wind: from the ratios, a wind statistics sensor, a sonic anemometer.
enum class TSigmaSource : uint8_t
{
    Ratios = 0,
    StatisticsSensor = 1,
    Sonic = 2
};
// The automatic selection's choice for u*, Zo and L together: typed in, a speed sensor, a Richardson
// profile, a speed profile's full fit (Zo too), a sonic, a speed profile's fit over the given Zo.
enum class TParameterSource : int8_t
{
    Given = 0,
    SpeedSensor = 1,
    RichardsonProfile = 2,
    SpeedProfile = 3,
    Sonic = 4,
    SpeedProfileGivenZo = 5
};

// The stored byte of a source.
template <class TSource> constexpr auto SourceCode(TSource source)
{
    return static_cast<std::underlying_type_t<TSource>>(source);
}

// A stored source byte compared with a named source (either order, and != too).
constexpr bool operator==(uint8_t code, TUStarSource source)
{
    return code == SourceCode(source);
}
constexpr bool operator==(uint8_t code, TZoSource source)
{
    return code == SourceCode(source);
}
constexpr bool operator==(uint8_t code, TStabilitySource source)
{
    return code == SourceCode(source);
}
constexpr bool operator==(uint8_t code, TDirectionSource source)
{
    return code == SourceCode(source);
}
constexpr bool operator==(uint8_t code, TSigmaSource source)
{
    return code == SourceCode(source);
}
constexpr bool operator==(int8_t code, TParameterSource source)
{
    return code == SourceCode(source);
}

// The three sources of u*, Zo and L as one number, for a switch over their combinations.
constexpr int SourceTriple(TUStarSource uStar, TZoSource zo, TStabilitySource stability)
{
    return SourceCode(uStar) * 100 + SourceCode(zo) * 10 + SourceCode(stability);
}
