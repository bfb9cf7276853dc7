#pragma once
// The platform of a transect plot (kind code 71): a row of sensor locations from the plot's start
// point to its end point, on the straight line or on the half circle over it, with heights running from
// a start height to an end height. It keeps the results chart's options and a sample range that limits
// what the plot's channels deliver, and writes the per-step transect output file.
#include "platforms/T1DPlatform.h"

class TTwoPointMapObject;

class TTransectPlatform : public T1DPlatform
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 99;
    static constexpr uint8_t PlotSettingsChanged = 67;
    static constexpr int NewLocationCount = 30;
    static constexpr double NewHeight = 1.5;
    static constexpr double MinimumLength = 0.0001;
    static inline const std::string DefaultPrefix = "TransectPlot_out_";

    TTransectPlatform(TProject* project, TMapObject* carrier, bool arc);
    TTransectPlatform(TProject* project, TProjectStream& stream);
    ~TTransectPlatform() override;

    void Write(TProjectStream& stream) const override;
    void AppendErrorMessages(TStringList& list) const override;
    void WriteSummary(TStringList& list) const override;
    void SetLocationCount(int count) override;
    void CreateLocations() override;
    void UpdateLocations() override;
    void SaveStepOutput() override;
    void WriteDataFile() override;
    void DistributeLocations() override;

    void SetShowMarkers(uint8_t on);
    void SetShowLines(uint8_t on);
    void SetShowLabels(uint8_t on);
    void SetYFromZero(uint8_t on);
    void SetFirstSample(int32_t index);
    void SetLastSample(int32_t index);
    // The number of locations in the sample range.
    int GetSampleCount() const { return LastSample - FirstSample + 1; }

    // Length of the transect in metres (at least 0.0001 m), and in the length unit.
    double GetLength() const;
    double GetLengthInUnits() const;
    double LengthUnitFactorOf() const;
    std::string GetLengthUnitName() const;
    // Start and end in map coordinates; setting them moves the carrier's points.
    TDoublePoint GetStartPoint() const;
    TDoublePoint GetEndPoint() const;
    void SetStartPoint(TDoublePoint point);
    void SetEndPoint(TDoublePoint point);
    // Straight distance of location i from the start point, in the length unit.
    double GetLocationDistance(int index) const;
    // Location i in map coordinates.
    TDoublePoint GetLocationMapPoint(int index) const;

    uint8_t ShowMarkers = 1;
    uint8_t ShowLines = 1;
    uint8_t ShowLabels = 0;
    uint8_t YFromZero = 0;
    uint8_t Arc = 0;
    int32_t FirstSample = 0;
    int32_t LastSample = NewLocationCount - 1;
    uint8_t LengthUnit = 2;

private:
    void SetIdentity();
    TTwoPointMapObject* Line() const;
    // The start and end in map pixels (the carrier's exact points).
    TDoublePoint StartPixel() const;
    TDoublePoint EndPixel() const;
    // Keeps the sample range within the locations.
    void ClampSampleRange();
    void SetOption(uint8_t& option, uint8_t on);
};
