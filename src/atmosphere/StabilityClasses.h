#pragma once
// Stability classes and the conversions between the ways a user can describe atmospheric stability:
// an Obukhov length L, a Pasquill-Gifford class A..G, a general class "VU".."VS", a present-conditions
// category with a wind speed, or a gradient Richardson number at a height. Also the mapping of Zo and L
// onto the values for which standard touchdown catalogs exist. All functions are stateless.
//
// Lengths are in metres, wind speeds in m/s. L = NeutralMOLength stands for neutral air (infinite L);
// negative L is unstable, positive L stable.

#include <array>
#include <cstdint>
#include <string_view>

// L that stands for neutral stratification throughout the system.
inline constexpr double NeutralMOLength = 100000.0;

// Pasquill-Gifford class indexes (0..6 for A..G); D is neutral.
inline constexpr std::uint8_t PGClassA = 0;
inline constexpr std::uint8_t PGClassD = 3;
inline constexpr std::uint8_t PGClassG = 6;
inline constexpr int PGClassCount = 7;

// Present-conditions category 3, "Overcast N/D", is neutral at every wind speed.
inline constexpr std::uint8_t ConditionsClassOvercast = 3;
inline constexpr int ConditionsClassCount = 6;

// Richardson numbers above this are limited to it before L is derived.
inline constexpr double CriticalRichardsonNumber = 0.19;

// 1/L = a * Zo^b per PG class.
inline constexpr std::array<double, 7> PGClassCoefficientA{-0.1135, -0.0385, -0.0081, 0.0, 0.0081, 0.0385, 0.1135};
inline constexpr std::array<double, 7> PGClassCoefficientB{-0.1025, -0.171, -0.3045, -0.503, -0.3045, -0.171, -0.1025};

// Standard catalog roughness lengths: a Zo up to bound i maps to value i, above the last bound to value 7.
// The bounds are kept as they are: catalogs already made were filed by them.
inline constexpr std::array<double, 7> CatalogZoBounds{0.000316, 0.00147, 0.00316, 0.00681, 0.0147, 0.0316, 0.0681};
inline constexpr std::array<double, 8> CatalogZoValues{0.0001, 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1};

// Standard catalog |L|: up to bound i maps to magnitude i (sign of L kept), above the last to neutral.
inline constexpr std::array<double, 3> CatalogMOLengthBounds{10.0, 40.0, 300.0};
inline constexpr std::array<double, 3> CatalogMOLengthValues{5.0, 20.0, 100.0};

// Names, index = stability mode of the surface-layer model.
inline constexpr std::array<std::string_view, 7> StabilityModeNames{
    "(Present Conditions)", "(General Class)",        "(PG Class)",         "(MO Length, m)",
    "(Richardson Number)",  "(Std. Dev. Wind Angle)", "(Insolation + Wind)"};

// Present-conditions (insolation) categories 0..5, short and long forms.
inline constexpr std::array<std::string_view, 6> ConditionsClassNames{"Bright sun",   "Mod.sun",  "Slight sun",
                                                                      "Overcast N/D", "PC night", "MC night"};
inline constexpr std::array<std::string_view, 6> ConditionsClassLongNames{"Bright sunshine",    "Moderate sunshine",
                                                                          "Slight sunshine",    "Overcast day/night",
                                                                          "Night, > 3/8 cloud", "Night, < 4/8 cloud"};

// General classes 0..6, tokens and long forms.
inline constexpr std::array<std::string_view, 7> GeneralClassTokens{"VU", "MU", "SU", "N", "SS", "MS", "VS"};
inline constexpr std::array<std::string_view, 7> GeneralClassLongNames{
    "very unstable",   "moderately unstable", "slightly unstable", "neutral",
    "slightly stable", "moderately stable",   "very stable"};

// PG class letters 0..6.
inline constexpr std::array<std::string_view, 7> PGClassLetters{"A", "B", "C", "D", "E", "F", "G"};

// Texts of the model's status and data-source lines.
inline constexpr std::string_view DirectlySpecifiedText = "Directly specified";
inline constexpr std::string_view MissingText = " (missing)";
inline constexpr std::string_view DefaultModelText = "Default model";

// L of a PG class over roughness Zo (Zo below 1e-16 counts as 1e-16). Class D, and any class outside
// 0..6, gives NeutralMOLength.
double MOLengthFromPGClass(std::uint8_t pgClass, double zo);

// PG class whose L over Zo lies nearest to moLength; ties go to the lower class. D when no class is
// nearer than the largest double (for example L not a number).
std::uint8_t NearestPGClass(double moLength, double zo);

// As NearestPGClass, but |L| > 999.9 is D.
std::uint8_t PGClassFromMOLength(double moLength, double zo);

// Present-conditions category 0..5 that matches L over Zo at wind speed windSpeed (never 1, "Mod.sun").
std::uint8_t ConditionsClassFromMOLengthAndWind(double moLength, double zo, double windSpeed);

// PG class of a present-conditions category at wind speed windSpeed. Category 3 and any category outside
// 0..5 give D.
std::uint8_t PGClassFromInsolation(std::uint8_t conditionsClass, double windSpeed);

// L from a gradient Richardson number ri at height z; clamped tells whether ri was above the critical
// value and was limited to it. z <= 0 gives NeutralMOLength.
double MOLengthFromRichardson(double ri, double z, bool& clamped);

// Gradient Richardson number at height z for L.
double RichardsonFromMOLength(double moLength, double z);

// Roughness length of the standard touchdown catalog for Zo.
double StandardCatalogZo(double zo);

// L of the standard touchdown catalog for moLength (sign kept, L = 0 counts as positive).
double StandardCatalogMOLength(double moLength);

// Index 0..6 of a general-class token ("VU".."VS", any case, surrounding blanks and control characters
// ignored), or -1.
int GeneralClassFromToken(std::string_view text);

// Index 0..6 of a PG class letter ("A".."G", any case, surrounding blanks ignored), or -1.
int PGClassFromToken(std::string_view text);
