#pragma once
// A grid of nx × ny locations: every attached sensor is computed at every grid point, so one sensor
// yields a field. The base of the contour platform (a horizontal grid over a plot's rectangle) and of
// the section platform (an upright grid along a line). Location (i, j) has the index i × ny + j. Each
// step's values can be written to the data file as one nx × ny matrix per chosen channel.
#include "platforms/TSensorPlatform.h"

class T2DPlatform : public TSensorPlatform
{
public:
    static constexpr int MinimumSubdivisions = 2;
    static constexpr int MaximumSubdivisions = 100;
    static inline const std::string DefaultPrefix = "Plot_out_";

    ~T2DPlatform() override;

    // Both sizes clamped to 2..100; the locations are made anew and the sensors told (change 30).
    void SetGridSize(int nx, int ny);
    int GetXSubdivisions() const { return XSubdivisions; }
    int GetYSubdivisions() const { return YSubdivisions; }

    void Write(TProjectStream& stream) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<T2DPlatform>();
    void UpdateLocations() override;
    void SaveStepOutput() override;
    bool SavesSelectedData() const override { return true; }
    int LocationIndexOf(const TSensor* sensor, int i, int j) const override;
    TSensorLocation* GetLocation(const TSensor* sensor, int i, int j) override;

    int32_t XSubdivisions = 20;
    int32_t YSubdivisions = 20;

protected:
    T2DPlatform(TProject* project, TMapObject* carrier);
    T2DPlatform(TProject* project, TLegacyStream& legacy);
    T2DPlatform(TProject* project, TProjectStream& stream);

    // Every attached sensor matches its records to the new locations.
    void TellSensorsLocationsChanged();

private:
    // A stored grid size outside 2..100 is a damaged file.
    void CheckStoredGridSize();
};

template <> TChangeInterest HeardChangesOf<T2DPlatform>();
