#pragma once
// The tracer indices the tests name gases by: their places in DefaultTracerNames.
namespace vortisan::test {

inline constexpr int CH4 = 1;
inline constexpr int CO2 = 4;
inline constexpr int N2O = 13;

} // namespace vortisan::test
