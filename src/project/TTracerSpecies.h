#pragma once
// The one table of tracer gases: every object that measures, emits or solves for a gas names it by its
// tracer index 0..51 and keeps per-gas data in arrays of 52 entries. The default names and molecular
// weights are fixed; the current ones belong to the project state of the session, so that they return to
// the defaults whenever a project is created, opened or closed. Only the user species 37..51 ever take
// other names or weights; the concentration field renames them, keeps the weights and saves both.
#include <array>
#include <string>
#include <string_view>

inline constexpr int TracerCount = 52;
inline constexpr bool IsTracerIndex(int species)
{
    return species >= 0 && species < TracerCount;
}
// The first of the user species "Gas1".."Gas5", "Particulate1".."Particulate10".
inline constexpr int FirstUserTracer = 37;
// Indices 0..41 are gases; from here on particulates, which need no molecular weight.
inline constexpr int FirstParticulateTracer = 42;

using TTracerNameTable = std::array<std::string, TracerCount>;
using TMolecularWeightTable = std::array<double, TracerCount>;

// The default names and molecular weights (g/mol), in species order.
inline constexpr std::array<std::string_view, TracerCount> DefaultTracerNames = {
    "Tracer",
    "CH4",
    "Cl2",
    "CO",
    "CO2",
    "CS2",
    "H2O",
    "H2S",
    "H2SO4",
    "HCl",
    "HCN",
    "HF",
    "Hg",
    "N2O",
    "NH3",
    "NO",
    "NO2",
    "O2",
    "O3",
    "SO2",
    "1,3 Butadiene (C4H6)",
    "Acetaldehyde (CH3CHO)",
    "Acrolein (C3H4O)",
    "Butane",
    "Butanol",
    "Ethane (C2H6)",
    "Ethanol (C2H5OH)",
    "EthylBenzene (C8H10)",
    "Formaldehyde (HCHO)",
    "Isoprene (C5H8)",
    "Methanol (CH3OH)",
    "Propane (C3H8)",
    "Propanol (C3H8O)",
    "Toluene (C7H8)",
    "m-Xylene (C8H10)",
    "o-Xylene (C8H10)",
    "p-Xylene (C8H10)",
    "Gas1",
    "Gas2",
    "Gas3",
    "Gas4",
    "Gas5",
    "Particulate1",
    "Particulate2",
    "Particulate3",
    "Particulate4",
    "Particulate5",
    "Particulate6",
    "Particulate7",
    "Particulate8",
    "Particulate9",
    "Particulate10",
};

inline constexpr TMolecularWeightTable DefaultMolecularWeights = {
    28.964,  16.0431, 70.906,  27.9931, 43.9972, 76.14, 18.0091, 34.076, 98.0734, 36.461, 27.03,  20.0064, 200.59,
    44.0067, 17.0307, 29.9998, 46.05,   31.9988, 47.98, 64.06,   54.09,  44.06,   56.1,   58.123, 74.12,   30.07,
    46.07,   106.16,  30.03,   68.11,   32.042,  44.1,  60.09,   92.13,  106.16,  106.16, 106.16, 0.0,     0.0,
    0.0,     0.0,     0.0,     0.0,     0.0,     0.0,   0.0,     0.0,    0.0,     0.0,    0.0,    0.0,     0.0,
};

// The default names as a table of the current names' type.
TTracerNameTable MakeDefaultTracerNames();

// The current tables of a project; a new value holds the defaults.
struct TTracerTables
{
    TTracerNameTable Names = MakeDefaultTracerNames();
    TMolecularWeightTable MolecularWeights = DefaultMolecularWeights;
};

// The current names and molecular weights (the session's project state).
TTracerNameTable& TracerNames();
TMolecularWeightTable& MolecularWeights();

// Copies the default names and weights over the current ones (all 52 entries).
void ResetTracerTables();

// The tracer index of a species code of old project files (a signed byte of the older 14-value
// scheme); any other code is the generic tracer 0.
int TracerIndexFromLegacyCode(int legacyCode);
