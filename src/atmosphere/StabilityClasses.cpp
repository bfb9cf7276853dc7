/*
 * Turns descriptions of stability into one another, with L and the PG class index as the meeting
 * points. A class gives L through a power law in Zo; the way back runs that same function for all
 * seven classes and takes the nearest, so both directions share one set of coefficients.
 * Conditions categories are looked up in tables by class and wind speed. An unknown class or
 * category ends as neutral, an unknown token as -1.
 */
#include "atmosphere/StabilityClasses.h"

#include <cmath>
#include <limits>
#include <string>

namespace {

// Row of the insolation tables for a wind speed: below 2, 3, 5, 6 m/s, and 6 m/s or more.
// A speed that is not a number falls into the last row.
int SpeedRow(double windSpeed)
{
    // The tests are strict, so a speed on a limit belongs to the faster row: 2.0 gives row 1.
    if (windSpeed < 2.0)
        return 0;
    if (windSpeed < 3.0)
        return 1;
    if (windSpeed < 5.0)
        return 2;
    if (windSpeed < 6.0)
        return 3;
    return 4;
}

// Trims characters with codes below 33 from both ends and upper-cases ASCII letters.
std::string NormalisedToken(std::string_view text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    // Without the unsigned cast, bytes above 127 would be negative where char is signed and would
    // be trimmed as blanks.
    while (first < last && static_cast<unsigned char>(text[first]) < 33)
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) < 33)
        --last;
    std::string token(text.substr(first, last - first));
    for (char& c : token)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return token;
}

template <std::size_t N> int IndexOfToken(const std::string& token, const std::array<std::string_view, N>& table)
{
    for (std::size_t i = 0; i < N; ++i)
        if (token == table[i])
            return static_cast<int>(i);
    return -1;
}

} // namespace

double MOLengthFromPGClass(std::uint8_t pgClass, double zo)
{
    // A class outside the table (a stored "none") must not index past it; treat it as neutral.
    if (pgClass >= PGClassCount)
        return NeutralMOLength;
    // The exponents are negative, so a zero Zo would give an infinite 1/L; fmax also replaces a
    // NaN by 1e-16.
    const double z = std::fmax(1e-16, zo);
    const double inverse = PGClassCoefficientA[pgClass] * std::pow(z, PGClassCoefficientB[pgClass]);
    // Class D has coefficient 0 and must leave here, before the division. Class A over Zo = 0.1
    // gives 1/L = -0.1437, so L is about -6.96 m.
    if (std::fabs(inverse) <= 1.0 / NeutralMOLength)
        return NeutralMOLength;
    return 1.0 / inverse;
}

std::uint8_t NearestPGClass(double moLength, double zo)
{
    std::uint8_t best = PGClassD;
    double bestDistance = std::numeric_limits<double>::max();
    for (std::uint8_t c = 0; c < PGClassCount; ++c) {
        // The distance is taken in L, not in 1/L: over Zo = 0.1, L = -10 is 3.0 from A (-6.96) and
        // 7.5 from B (-17.5), so A wins.
        const double distance = std::fabs(moLength - MOLengthFromPGClass(c, zo));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = c;
        }
    }
    return best;
}

std::uint8_t PGClassFromMOLength(double moLength, double zo)
{
    // Neutral is stored as 100000, so distance alone would put L = 1000 over Zo = 0.1 in class E
    // (L about 61) instead of D.
    if (std::fabs(moLength) > 999.9)
        return PGClassD;
    return NearestPGClass(moLength, zo);
}

std::uint8_t ConditionsClassFromMOLengthAndWind(double moLength, double zo, double windSpeed)
{
    // Columns: A, B or C, E, F, G; rows by wind speed as in SpeedRow.
    static constexpr std::uint8_t table[5][5] = {
        {0, 2, 4, 4, 5}, {2, 2, 4, 4, 4}, {2, 2, 5, 5, 5}, {2, 2, 3, 3, 3}, {0, 0, 3, 3, 3},
    };
    const std::uint8_t pg = PGClassFromMOLength(moLength, zo);
    if (pg == PGClassD)
        return ConditionsClassOvercast;
    int column = 0;
    switch (pg) {
    case 0: column = 0; break;
    case 1:
    case 2: column = 1; break;
    case 4: column = 2; break;
    case 5: column = 3; break;
    // Only G is left here, because D has already returned.
    default: column = 4; break;
    }
    // Class E at 4 m/s reads row 2, column 2: category 5.
    return table[SpeedRow(windSpeed)][column];
}

std::uint8_t PGClassFromInsolation(std::uint8_t conditionsClass, double windSpeed)
{
    // Columns: categories 0, 1, 2, 4, 5; entries are PG class indexes (A = 0).
    static constexpr std::uint8_t table[5][5] = {
        {0, 1, 1, 5, 5}, {1, 1, 2, 4, 5}, {1, 1, 2, 3, 4}, {2, 2, 3, 3, 3}, {2, 3, 3, 3, 3},
    };
    int column = 0;
    switch (conditionsClass) {
    case 0: column = 0; break;
    case 1: column = 1; break;
    case 2: column = 2; break;
    case 4: column = 3; break;
    case 5: column = 4; break;
    default: return PGClassD; // 3 "Overcast N/D", and no category at all
    }
    return table[SpeedRow(windSpeed)][column];
}

double MOLengthFromRichardson(double ri, double z, bool& clamped)
{
    clamped = ri > CriticalRichardsonNumber;
    if (clamped)
        ri = CriticalRichardsonNumber;
    if (z <= 0.0)
        return NeutralMOLength;
    // The limit of 0.19 keeps 1 - 5 ri at 0.05 or more; beyond 0.2 the sign of L would flip. At z
    // = 2 the limit gives L = 0.526.
    if (ri > 0.0)
        return (1.0 - 5.0 * ri) * z / ri;
    if (ri == 0.0)
        return NeutralMOLength;
    return z / ri;
}

double RichardsonFromMOLength(double moLength, double z)
{
    if (moLength < 0.0)
        return z / moLength;
    // Solves the stable formula above for ri: z = 2 and L = 0.526 give back 0.19.
    return z / (5.0 * z + moLength);
}

double StandardCatalogZo(double zo)
{
    std::size_t i = 0;
    // The negated test sends a NaN to the last value, index 7, which exists because there is one
    // value more than bounds.
    while (i < CatalogZoBounds.size() && !(zo <= CatalogZoBounds[i]))
        ++i;
    return CatalogZoValues[i];
}

double StandardCatalogMOLength(double moLength)
{
    const double magnitude = std::fabs(moLength);
    for (std::size_t i = 0; i < CatalogMOLengthBounds.size(); ++i)
        if (magnitude <= CatalogMOLengthBounds[i])
            return moLength < 0.0 ? -CatalogMOLengthValues[i] : CatalogMOLengthValues[i];
    return NeutralMOLength;
}

int GeneralClassFromToken(std::string_view text)
{
    const std::string token = NormalisedToken(text);
    if (token.size() >= 3)
        return -1;
    return IndexOfToken(token, GeneralClassTokens);
}

int PGClassFromToken(std::string_view text)
{
    const std::string token = NormalisedToken(text);
    if (token.size() >= 2)
        return -1;
    return IndexOfToken(token, PGClassLetters);
}
