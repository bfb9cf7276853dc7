#pragma once
// What the LS algebra engine reads and writes of the other objects: the area and point sources, the LS
// concentration sensors, the background concentration sensor, the point-source groups and the wind
// model. The engine works only through these interfaces, so that it can be run on any set of objects
// (the project's, or test doubles); TLSAlgebraProjectInputs gives it the project's.
//
// Units are the objects' internal ones: concentrations in kg/m^3, area-source rates in kg m^-2 s^-1,
// point-source rates in kg/s, heights in m, wind speeds in m/s. Tracers are indices 0..51, particle groups
// 0..9.
#include "dispersion/LSAlgebraSolver.h"

#include <string>
#include <vector>

// An enabled area source or point source.
class TLSAlgebraSource
{
public:
    virtual ~TLSAlgebraSource() = default;
    // The name the information panel shows for it.
    virtual std::string GetDisplayName() const = 0;
    virtual bool EmitsTracer(int tracer) const = 0;
    // The source's rates are solved for (given-mode byte 1), not given.
    virtual bool IsRateUnknown() const = 0;
    // The point-source group number; below 1 for a source in no group (and for every area source).
    virtual int GetGroupIndex() const { return 0; }
    virtual double GetEmissionRate(int tracer) const = 0;
    virtual void SetEmissionRate(int tracer, double rate) = 0;
    virtual void SetRateStdDev(int tracer, double deviation) = 0;
    // The area source's rate-calculated flag, the point source's rate-valid flag.
    virtual void SetRateValid(int tracer, bool valid) = 0;
    virtual void SetDetected(int tracer, bool detected) = 0;
    // The per-group solutions (one array, for the tracer solved last).
    virtual double GetGroupRate(int group) const = 0;
    virtual void SetGroupRate(int group, double rate) = 0;
};

// An enabled LS concentration sensor with its data records, one per measuring point.
class TLSAlgebraSensor
{
public:
    virtual ~TLSAlgebraSensor() = default;
    // The name the summary lists it by.
    virtual std::string GetDisplayName() const { return {}; }
    virtual bool MeasuresTracer(int tracer) const = 0;
    // In Unknown mode: the sensor receives predicted concentrations instead of giving measured ones.
    virtual bool IsUnknownMode() const = 0;
    virtual int GetRecordCount() const = 0;
    // The measured concentration of record 0.
    virtual double GetConcentration(int tracer) const = 0;
    // A concentration (kg/m^3) as the sensor shows it, with its unit ("1.20e3 ug/m^3").
    virtual std::string ConcentrationText(int tracer, double concentration) const = 0;
    // The height of the measuring point of a record.
    virtual double GetRecordHeight(int record) const = 0;
    // The ratios of concentration to emission rate of a record, one per group, for the area source at
    // position `source` of the enabled area sources (divided by the wind speed they give s/m) or the point
    // source at position `source` of the enabled point sources (s/m^3). False, and `ratios` untouched, when
    // the record or its table has no such entry.
    virtual bool GetAreaRatios(int record, int source, TGroupValues& ratios) const = 0;
    virtual bool GetPointRatios(int record, int source, TGroupValues& ratios) const = 0;
    // The per-group predictions of a record (one array, for the tracer solved last).
    virtual double GetGroupValue(int record, int group) const = 0;
    virtual void SetGroupValue(int record, int group, double value) = 0;
    virtual void SetRecordConcentration(int record, int tracer, double concentration) = 0;
    virtual void SetRecordDeviation(int record, int tracer, double deviation) = 0;
    virtual void SetRecordCalculated(int record, bool calculated) = 0;
    virtual void RefreshUnits(int tracer) = 0;
};

// The project's background concentration sensor; its record 0 holds the background.
class TLSAlgebraBackground
{
public:
    virtual ~TLSAlgebraBackground() = default;
    virtual std::string GetDisplayName() const = 0;
    virtual bool MeasuresTracer(int tracer) const = 0;
    // The background of the tracer is solved for rather than given.
    virtual bool IsSpeciesUnknown(int tracer) const = 0;
    // The given background at a height.
    virtual double GetBackgroundConcentration(int tracer, double height) const = 0;
    virtual double GetConcentration(int tracer) const = 0;
    virtual void SetConcentration(int tracer, double concentration) = 0;
    virtual void SetDeviation(int tracer, double deviation) = 0;
    virtual double GetGroupValue(int group) const = 0;
    virtual void SetGroupValue(int group, double value) = 0;
    virtual void RefreshUnits(int tracer) = 0;
    virtual void NotifyDataChanged() = 0;
};

class TLSAlgebraInputs
{
public:
    virtual ~TLSAlgebraInputs() = default;
    // Null when the project has no background sensor.
    virtual TLSAlgebraBackground* GetBackground() = 0;
    // The enabled area sources and point sources, in the order of their class-wide enabled lists: a
    // source's position is its index into every ratio table.
    virtual std::vector<TLSAlgebraSource*> GetAreaSources() = 0;
    virtual std::vector<TLSAlgebraSource*> GetPointSources() = 0;
    // The enabled LS concentration sensors, the measuring ones in the order of their measured list.
    virtual std::vector<TLSAlgebraSensor*> GetSensors() = 0;
    virtual bool IsWindModelValid() const = 0;
    virtual double GetWindSpeed(double height) const = 0;
    // The detected flag of a point-source group and the name it shows.
    virtual void SetGroupDetected(int groupIndex, int tracer, bool detected) = 0;
    virtual std::string GetGroupDisplayName(int groupIndex) const = 0;
};
