/*
 * Holds the roughness table as one constant array and searches it from front to back. The distance
 * is a ratio, so a gap counts relative to the entry's own Zo and not in metres.
 */
#include "shapes/TSurfaceType.h"

#include <cmath>
#include <limits>

const std::array<TSurfaceType, TSurfaceType::Count>& TSurfaceType::Table()
{
    static constexpr std::array<TSurfaceType, Count> table{{
        {"Ice", 0.00001},
        {"Firm Snow", 0.0001},
        {"Sand", 0.0003},
        {"Loose Snow", 0.001},
        {"Lawn", 0.003},
        {"Bare Soil", 0.01},
        {"Fallow", 0.015},
        {"Short Grass", 0.023},
        {"Alfalfa", 0.026},
        {"Tall Grass", 0.1},
        {"Mustard", 0.12},
        {"Potatoes", 0.12},
        {"Wheat", 0.15},
        {"Corn", 0.8},
        {"Shrubs", 1.3},
        {"Low Forest", 2.0},
        {"Tall Forest", 5.0},
    }};
    return table;
}

std::string_view TSurfaceType::ZoUnitName(int index)
{
    if (index < 0 || index >= ZoUnitCount)
        return ZoUnitNames[2];
    return ZoUnitNames[static_cast<std::size_t>(index)];
}

int NearestSurfaceType(double zo)
{
    int best = 0;
    double smallest = std::numeric_limits<double>::max();
    const auto& table = TSurfaceType::Table();
    for (int i = 1; i < TSurfaceType::Count; ++i) {
        const double zi = table[static_cast<std::size_t>(i)].Zo;
        // The quotient equals sqrt(zo / zi). For zo = 0.05, Alfalfa (0.026) gives 0.387 and Tall
        // Grass (0.1) gives 0.293, so Tall Grass wins. A negative zo gives NaN, which fails the
        // comparison and leaves 0.
        const double distance = std::fabs(1.0 - std::sqrt(zi * zo) / zi);
        if (distance < smallest) {
            smallest = distance;
            best = i;
        }
    }
    return best;
}
