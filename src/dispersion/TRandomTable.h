#pragma once
// The precalculated random numbers of the LS models: a table of 5,000,000 standard normal deviates and
// two profile tables of 500,000 doubles that its consumers fill (mean wind and wind shear by height).
// It takes the cost of the Gaussian draws out of the trajectory loops: a consumer reads three entries
// per time step, starting at indices that its own uniform stream picks (TTableDeviates).
#include "dispersion/TGaussianGenerator.h"

#include <cstdint>
#include <vector>

class TRandomTable
{
public:
    static constexpr int32_t Size = 5000000;
    static constexpr int32_t ProfileSize = 500000;
    // Available physical memory (bytes) at or below which the table is left out.
    static constexpr int64_t MemoryThreshold = 48000000;

    // Fills the table with the next Size deviates of `source`, in order, and allocates both profile
    // tables (zeros).
    void Build(TGaussianGenerator& source);
    // Frees the table and both profile tables.
    void Release();
    bool Exists() const { return !Table.empty(); }

    const double* Values() const { return Table.data(); }
    std::vector<double> WindProfile;
    std::vector<double> ShearProfile;

private:
    std::vector<double> Table;
};

// What drawing a fresh index because the reading would pass the table's end does to the step counter:
// the catalogs' reading starts the count of 10 steps afresh, the forward model's keeps counting.
enum class TIndexWrap : uint8_t
{
    ResetsCounter,
    KeepsCounter
};

// One consumer's reading of the table. A trajectory starts at an index i = trunc(U 4,999,997) drawn from
// the consumer's index stream and takes table[i], table[i+1], table[i+2]; each time step moves on by
// three entries, except that after more than 10 steps, or when the index would pass 4,999,997, a fresh
// index is drawn. The index therefore never passes the table's end. A fresh index after more than 10
// steps always restarts the step counter; one drawn at the table's end does so as `Wrap` says.
template <TIndexWrap Wrap> class TTableReader
{
public:
    static constexpr int32_t LastStart = TRandomTable::Size - 3; // 4,999,997

    TTableReader(const double* table, int32_t indexSeed) : Table(table), Indices(indexSeed) {}

    // The three deviates of a trajectory's start (u', v, w).
    void Start(double& a, double& b, double& c)
    {
        Counter = 0;
        NewIndex();
        Take(a, b, c);
    }

    // The three deviates of a time step (u, v, w).
    void Step(double& a, double& b, double& c)
    {
        if (++Counter > 10) {
            NewIndex();
            Counter = 0;
        } else if (++Index > LastStart) {
            NewIndex();
            if constexpr (Wrap == TIndexWrap::ResetsCounter)
                Counter = 0;
        }
        Take(a, b, c);
    }

    int32_t CurrentIndex() const { return Index; }
    int32_t CurrentCounter() const { return Counter; }

private:
    void NewIndex() { Index = static_cast<int32_t>(Indices.Uniform() * LastStart); }
    void Take(double& a, double& b, double& c)
    {
        a = Table[Index];
        b = Table[Index + 1];
        c = Table[Index + 2];
        Index += 2;
    }

    const double* Table;
    TSubtractiveGenerator Indices;
    int32_t Index = 0;
    int32_t Counter = 0;
};

// The catalogs' reading of the table.
using TTableDeviates = TTableReader<TIndexWrap::ResetsCounter>;
