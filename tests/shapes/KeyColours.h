#pragma once
// Key colours by their table names (0x00BBGGRR).
#include <cstdint>

namespace vortisan::test {

inline constexpr std::uint32_t Olive = 0x008080;
inline constexpr std::uint32_t Green = 0x008000;
inline constexpr std::uint32_t Navy = 0x800000;

} // namespace vortisan::test
