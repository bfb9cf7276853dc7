#pragma once
// What the LS models share for the whole run of the program: the neutral |L| limit and the shared flag
// that every LS model saves and reads, the models' uniform and Gaussian stream (seed -123, initialised at
// its first use and never reseeded), the precalculated table and the table-index stream. It lives in the
// session's program part; a session reset (tests) gives a fresh one.
#include "dispersion/TGaussianGenerator.h"
#include "dispersion/TRandomTable.h"

#include <cstdint>
#include <functional>

struct TLSClassState
{
    // Catalog matching treats |L| at or above it as neutral (m).
    double NeutralMOLengthLimit = 1000.0;
    bool SharedFlag = true;
    // Generator A and its Gaussian deviates.
    TGaussianGenerator Random{-123};
    TRandomTable Table;
    // Generator B, the index stream of the table; reseeded with 123 whenever the table is built.
    TSubtractiveGenerator TableIndex{123};
    // Available physical memory in bytes before the table is built; empty: AvailablePhysicalMemory().
    std::function<int64_t()> AvailableMemory;
};

TLSClassState& LSClassState();
