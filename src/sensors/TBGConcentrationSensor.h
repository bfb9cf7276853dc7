#pragma once
// The background (upwind) concentration of the project (sensor kind 7, kind code 25). The concentration
// field creates it on the atmosphere's point platform and moves it with SetPlatform; the user cannot
// delete it and edits it on the atmosphere's dialog. It measures every gas that an LS concentration
// sensor, an area source or a point source uses; each gas is given (known) or solved for by the LS
// algebra engine (unknown), so its four channels follow the gas's own unknown flag, not the mode byte.
//
// Channels: four per species i, from index 4i (no height and no "Enabled" channel). No path factor.
#include "sensors/TConcentrationSensor.h"

class TBGConcentrationSensor : public TConcentrationSensor, public TBackgroundSensorReadout
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 8;
    static inline const std::string DefaultName = "Background Concentration";

    TBGConcentrationSensor(TProject* project, TSensorPlatformInterface* platform, uint8_t mode);
    TBGConcentrationSensor(TProject* project, TLegacyStream& legacy);
    TBGConcentrationSensor(TProject* project, TProjectStream& stream);

    // A species made measured computes nothing more: the cables its computed values fed are taken off,
    // and the user is told which inputs lost them.
    void SetSpeciesUnknown(int species, bool unknown);
    bool IsSpeciesUnknown(int species) const;
    // kg/m^3 at the height (m) that the caller gives: mixing ratios convert with the temperature and
    // pressure there.
    double GetBackgroundConcentration(int species, double height) const;
    void AddSpecies(int species, int units, bool unknown, double value, int volumeUnits);
    // Measures exactly the species that some LS sensor or source uses (at least the generic tracer).
    void SyncSpecies();
    // ---- TBackgroundSensorReadout ----
    // Point sources and area sources that emit the species, and LS concentration sensors that measure it.
    int CountSpeciesUsers(int species) const override;
    TMapObject* GetPlatformObject() const override;
    // Moves to the platform (SetPlatform); an object that is no sensor platform leaves it on none.
    void SetPlatformObject(TMapObject* platform) override;

    void DefineChannels() override;
    void OnResetRequest() override;
    void Write(TProjectStream& stream) const override;
    void ResolveLinks() override;
    void EditProperties(void* caller, bool flag) override;
    bool HasChannels(TMapObject* other) const override;
    bool IsValidChannel(TDataChannel* channel) const override;
    void AppendWarningMessages(TStringList& list) const override;
    void WriteSummary(TStringList& list) const override;
    void UpdateGivenData() override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TBGConcentrationSensor>();
    void FinishLoading() override;
    TMapObject* Clone() const override { return nullptr; }

    std::array<uint8_t, TracerCount> SpeciesUnknown{};

protected:
    int FirstChannelOf(int species) const override { return 4 * species; }
    bool SpeciesOfChannel(int index, int& species, int& position) const override;
    bool IsSpeciesComputed(int species) const override;
    double PathFactor() const override { return 1.0; }

private:
    void SetIdentity();
    // Each species' channels follow its unknown flag.
    void LinkChannelFlags();
    // A source that announced itself and is not in the object list yet.
    const TMapObject* Arriving = nullptr;
};

// The number of objects that use the species: emitting sources and measuring LS concentration sensors.
// `arriving` is a source that announced itself but is not in the object list yet.
int CountSpeciesUsers(int species, const TMapObject* arriving = nullptr);

template <> TChangeInterest HeardChangesOf<TBGConcentrationSensor>();
