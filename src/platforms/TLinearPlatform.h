#pragma once
// A one-dimensional platform whose locations lie along a horizontal path on the map, so that a sensor
// on it measures an average along the path: the base of the line, multi-segment, multi-point and
// multi-path platforms. A concentration sensor on it yields one value, the mean over the locations.
#include "platforms/T1DPlatform.h"

class TLinearPlatform : public T1DPlatform
{
public:
    // Path lengths below this count as this (metres).
    static constexpr double MinimumPathLength = 0.0001;

    ~TLinearPlatform() override;

    // ---- Added virtual operations, in slot order ----
    virtual void SetPathOption(uint8_t on);
    virtual void SetTwoWayPath(uint8_t on);
    virtual void SetLengthUnits(uint8_t units);
    virtual double GetPathLength() const;

    // ---- TSensorPlatformInterface ----
    double GetPathLengthInUnits() const override;
    bool IntegratesPath() const override { return IsPath != 0; }
    std::string GetPathLengthUnitName() const override;
    std::vector<TPathPoint> GetPathPoints() const override;

    // ---- Overrides ----
    std::string GetDisplayName() const override;
    std::string GetQualifiedName() const override;
    std::string GetListName() const override;
    void OnRunEvent(int event, int argument) override;
    // Its path sensor's name heads the platform's summary in the log, as it heads the sensor's summary
    // in the information panel.
    void AppendStatusReport(TStringList& list, bool force) const override;

    double LengthUnitFactorOf() const;

    uint8_t IsPath = 1;
    uint8_t TwoWayPath = 0;
    uint8_t LengthUnit = 2;

protected:
    TLinearPlatform(TProject* project, TMapObject* carrier);
    TLinearPlatform(TProject* project, TLegacyStream& legacy);
    TLinearPlatform(TProject* project, TProjectStream& stream);

    // "Attempt to write data to read-only channel." through the prompter; without a person, once per
    // object and run.
    void RefuseReadOnlyWrite();
    // How the line and multi-segment platforms take the project's changes: the carrier's changes as a
    // sensor platform does, its rename passed on as their own; for other objects, the map grid's unit
    // reaches the channel labels; of their sensors' changes, only adding, removing and a switched mode
    // concern the platform.
    void PathPlatformObjectChanged(TMapObject* sender, uint8_t code);
    // A map-grid conversion of a node: pixels to display units from the map origin, and back.
    TDoublePoint PixelsToMap(TDoublePoint pixels) const;
    TDoublePoint MapToPixels(TDoublePoint map) const;
    double MetresPerPixel() const;
    std::string MapUnitName() const;

private:
    bool ReadOnlyReported = false;
};
