#pragma once
// Why the LS algebra engine refused a tracer's solution, in words that name the objects: the first reason
// a calculation finds stands. The same words make the tracer's line among the engine's warnings (the
// status window and the step's log), the summary's lines (the information panel) and the Algebra
// Summary's sentence, so that every window says the same.
#include "dispersion/LSAlgebraSolver.h"

#include <cstdint>
#include <string>
#include <vector>

class TStringList;

class TLSAlgebraRefusal
{
public:
    enum class TKind : uint8_t
    {
        None,
        Underdetermined, // too few measured concentrations for the unknowns: the system state says it
        DependentUnknowns, // the sensors see some unknowns only in fixed proportions
        NoMeasuringPoint, // a measuring sensor has no record
        MissingRatio, // a record holds no ratio for a source the system needs
        SensorSeesNothing, // with an unknown background, a sensor sees no unknown
        UnknownNotSeen, // no sensor sees an unknown
        NoFiniteSolution // the data give no finite least-squares solution
    };

    // Records a refusal unless one was recorded since the last Clear.
    void Refuse(TKind kind, const std::string& reason);
    void Clear();

    TKind Kind = TKind::None;
    // The refusal in words, naming the objects ("Olive Area Source was not intercepted by any CH4
    // sensors"); empty for None and Underdetermined.
    std::string Reason;

    // The reason of a refusal because of dependent unknowns, given the names of the unknowns in those
    // columns (the background's as "the background CH4 concentration").
    static std::string DependentReason(const std::vector<std::string>& names, const std::string& tracer);
    // The tracer's line among the engine's warnings: the system state, or why its solution was refused,
    // or the misfit of its least-squares fit.
    std::string MessageLine(const std::string& tracer, LSSystemState state, const std::string& misfit) const;
    // The summary's lines of a refused solution (after "Solution is inconsistent"): the reason, naming
    // the objects.
    void AppendSummaryLines(TStringList& list, const std::string& engineName, const std::string& tracer,
                            bool firstUncoveredIsBackground) const;
};
