#pragma once
// The surface-type table: 17 descriptions of ground cover with their roughness length Zo (m), shared by
// every project, and the nearest description for a Zo.
#include <array>
#include <string_view>

struct TSurfaceType
{
    std::string_view Description;
    double Zo; // metres

    static constexpr int Count = 17;
    static const std::array<TSurfaceType, Count>& Table();
    // The Zo display units, the one list of them; a Zo unit index is a place in it.
    static constexpr int ZoUnitCount = 7;
    static constexpr std::array<std::string_view, ZoUnitCount> ZoUnitNames{"um", "mm", "cm", "m", "in.", "ft.", "yd."};
    // The name at an index; "cm" outside the list.
    static std::string_view ZoUnitName(int index);
};

// The entry 1..16 whose Zo is nearest to the given Zo on the scale |1 - sqrt(Zo / Zo_i)|, the first on
// ties; "Ice" (0) is never chosen. 0 when Zo is not a number.
int NearestSurfaceType(double zo);
