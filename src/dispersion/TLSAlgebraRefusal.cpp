/*
 * Holds the reason why a tracer got no solution and turns it into sentences for the messages and
 * the summary. Refuse stores a kind and its words, and further calls are ignored until Clear, so
 * Clear has to come before a new calculation. MessageLine and AppendSummaryLines then only read
 * that state.
 */
#include "dispersion/TLSAlgebraRefusal.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TStringList.h"

namespace {

// The summary's line kind of a reason: red.
constexpr int RefusalRedLineTag = 3;

} // namespace

void TLSAlgebraRefusal::Refuse(TKind kind, const std::string& reason)
{
    if (Kind != TKind::None)
        return;
    Kind = kind;
    Reason = reason;
}

void TLSAlgebraRefusal::Clear()
{
    Kind = TKind::None;
    Reason.clear();
}

std::string TLSAlgebraRefusal::DependentReason(const std::vector<std::string>& names, const std::string& tracer)
{
    const std::string sensors = "the " + tracer + " sensors";
    // The empty list has to be handled first, because front() and back() below need at least one
    // name.
    if (names.empty())
        return sensors + " see the unknowns only in fixed proportions";
    if (names.size() == 1)
        return names.front() + " is seen too faintly by " + sensors;
    std::string list = names.front();
    // The loop stops before the last name, which is joined by "and": A, B and C give "A, B and C",
    // while two names skip the loop and give "A and B".
    for (size_t k = 1; k + 1 < names.size(); ++k)
        list += ", " + names[k];
    return list + " and " + names.back() + " cannot be told apart by " + sensors;
}

std::string TLSAlgebraRefusal::MessageLine(const std::string& tracer, LSSystemState state,
                                           const std::string& misfit) const
{
    const std::string line = tracer + " ";
    // A stored reason outranks the system state: even a Unique state then reads "solution is
    // inconsistent", and the misfit is left out.
    if (!Reason.empty())
        return line +
            (state == LSSystemState::Underdetermined ? "system is under-determined; " : "solution is inconsistent; ") +
            Reason + ".";
    switch (state) {
    case LSSystemState::Unique: return line + "solution is unique but may be sensitive to input data.";
    case LSSystemState::Nonexistent: return line + "system allows no calculations.";
    case LSSystemState::Underdetermined: return line + "system is under-determined; no solution calculated.";
    case LSSystemState::Overdetermined:
        return line + "system is over-determined; least-squares solution" + (misfit.empty() ? "" : "; " + misfit) + ".";
    }
    // Reached only for a state outside the four cases; the line then holds just the tracer and a
    // space.
    return line;
}

void TLSAlgebraRefusal::AppendSummaryLines(TStringList& list, const std::string& engineName, const std::string& tracer,
                                           bool firstUncoveredIsBackground) const
{
    // None and Underdetermined add no line, as they carry no reason to print.
    switch (Kind) {
    case TKind::None:
    case TKind::Underdetermined: break;
    case TKind::UnknownNotSeen:
        // For the background this fixed sentence replaces Reason and is added without the red tag.
        if (firstUncoveredIsBackground)
            list.Add(IndentText + "Unable to determine unknown background " + tracer + " concentration");
        else
            list.Add(IndentText + Reason, RefusalRedLineTag);
        break;
    case TKind::NoFiniteSolution:
        list.Add(IndentText + engineName + ": " + Reason + "; no solution.", RefusalRedLineTag);
        break;
    // Every other kind prints its reason as it stands, and so would a newly added kind without a
    // case of its own.
    default: list.Add(IndentText + Reason, RefusalRedLineTag); break;
    }
}
