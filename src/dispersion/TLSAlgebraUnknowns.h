#pragma once
// The objects of one LS algebra calculation, taken from its inputs, and what they make of each tracer:
// the counts that classify its system, its unknowns in column order (each unknown-rate area source,
// each unknown-rate point source of no group, each group once, then an unknown background) and its
// measuring sensors in row order.
#include "dispersion/TLSAlgebraInputs.h"
#include "dispersion/TLSAlgebraTracer.h"

#include <string>
#include <vector>

// One column of a tracer's system.
struct TLSAlgebraUnknown
{
    enum class Type : uint8_t
    {
        AreaSource,
        PointSource,
        Group,
        Background
    };
    Type Kind = Type::AreaSource;
    TLSAlgebraSource* Source = nullptr; // area or point source
    int Position = 0; // index of an area or point source in its enabled list
    int GroupIndex = 0; // a group's number
    std::vector<int> Members; // a group's unknown-rate members (point positions)
};

class TLSAlgebraUnknowns
{
public:
    // Takes the objects from the inputs, which stay the source of group names and detected flags.
    void Gather(TLSAlgebraInputs& inputs);

    // The background sensor measures the tracer.
    bool Measures(int tracer) const;
    bool BackgroundUnknown(int tracer) const;
    TLSAlgebraTracer::TCounts Count(int tracer) const;
    std::vector<TLSAlgebraUnknown> List(int tracer) const;
    // The sensors whose readings give the rows: not in Unknown mode, measuring the tracer.
    std::vector<TLSAlgebraSensor*> MeasuringSensors(int tracer) const;
    // The name the messages give an unknown.
    std::string Name(const TLSAlgebraUnknown& unknown) const;

    TLSAlgebraInputs* Inputs = nullptr;
    TLSAlgebraBackground* Background = nullptr;
    std::vector<TLSAlgebraSource*> AreaSources;
    std::vector<TLSAlgebraSource*> PointSources;
    std::vector<TLSAlgebraSensor*> Sensors;
};
