#pragma once
// The text of the path panel of the line, multi-path and multi-point sensor dialogs. A pure function:
// no widgets, no project.
#include <string>
#include <string_view>

// " Path = " while the round-trip choice applies, else " Length = "; then the length (at least
// 0.001 m) in the unit named (blank: metres), written by the pattern that suits its size ("0.0##e-"
// above 1000 or below 0.1, "####0.0" above 10, else "#0.0##"), a space and the unit name.
std::string PathPanelText(double lengthMetres, std::string_view unitName, bool roundTripApplies);
