#pragma once
// The platform of the profile plot: a vertical profile of computed values at the plot's position, ten
// locations from 1 m to 10 m as made, written each step to a data file in the profile layout (one row
// per location, one column per chosen channel).
#include "platforms/T1DPlatform.h"

class TProfilePlatform : public T1DPlatform
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 65;
    static constexpr int SavingWarning = 29;
    static constexpr uint8_t PlotSettingsChanged = 67;
    static inline const std::string DefaultPrefix = "ProfilePlot_out_";

    TProfilePlatform(TProject* project, TMapObject* carrier);
    TProfilePlatform(TProject* project, TLegacyStream& legacy);
    TProfilePlatform(TProject* project, TProjectStream& stream);
    ~TProfilePlatform() override;

    void SetShowMarkers(uint8_t on);
    void SetShowLines(uint8_t on);
    void SetShowLabels(uint8_t on);
    double GetSpacingInUnits() const;

    void Write(TProjectStream& stream) const override;
    void FinishLegacyRead(TLegacyStream& legacy, int version) override;
    bool SavesSelectedData() const override { return true; }
    void WriteSummary(TStringList& list) const override;
    void SaveStepOutput() override;
    void WriteDataFile() override;

    uint8_t ShowMarkers = 1;
    uint8_t ShowLines = 1;
    uint8_t ShowLabels = 0;

private:
    void SetIdentity();
};
