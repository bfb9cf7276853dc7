#pragma once
// The horizontal grid of a contour or condition-number plot: nx × ny points over the plot's rectangle,
// corners included, at one height. The grid turns with the rectangle about its origin corner.
#include "platforms/T2DPlatform.h"

class TContourPlatform : public T2DPlatform
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 19;
    static constexpr double NewHeight = 1.5;
    static constexpr uint8_t PlotSettingsChanged = 67;
    // How the grid points are marked on the map.
    enum Markers : int32_t { NoMarkers = 0, SmallMarkers = 1, LargeMarkers = 2 };

    TContourPlatform(TProject* project, TMapObject* carrier);
    TContourPlatform(TProject* project, TLegacyStream& legacy);
    TContourPlatform(TProject* project, TProjectStream& stream);
    ~TContourPlatform() override;

    void SetPointMarkers(int32_t markers);

    void Write(TProjectStream& stream) const override;
    void WriteSummary(TStringList& list) const override;
    void SetHeight(double height) override;
    void SetHeightInUnits(double height) override;
    void CreateLocations() override;
    void WriteDataFile() override;
    // One sensor of a kind, as on every platform; the grid of a condition-number plot carries two
    // concentration sensors.
    bool CanAddSensor(uint8_t kind, bool report) override;

    int32_t PointMarkers = SmallMarkers;

private:
    void SetIdentity();
};
