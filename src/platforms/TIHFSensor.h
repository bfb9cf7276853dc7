#pragma once
// The integrated horizontal flux sensor: a line on the map with a vertical plane standing on it. One
// LS concentration sensor on the plane's section platform gives the modelled concentration at every
// grid point; each step the sensor integrates concentration times the wind across the plane, per gas,
// and offers the fluxes on 52 output channels in the units chosen per gas.
#include "platforms/TVerticalPlot.h"
#include "project/TTracerSpecies.h"

#include <array>

class TConcentrationSensor;
class TAlgebraSolutionReadout;

class TIHFSensor : public TVerticalPlot
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 32;
    static constexpr int ConcentrationSensorKind = 2;
    static constexpr int Kilograms = 4;
    static constexpr int PerSecond = 1;
    static constexpr uint8_t MassUnitChanged = 24;
    static constexpr uint8_t TimeUnitChanged = 28;
    static constexpr std::array<std::string_view, 11> MassUnitNames = {
        "ng", "ug", "mg", "g", "kg", "Tonnes", "oz.", "lb.", "tons", "ppbv", "ppmv"};
    static constexpr std::array<std::string_view, 6> TimeUnitNames = {"/ms", "/s", "/min.", "/hr.", "/day", "/year"};

    TIHFSensor(TProject* project, TPoint start, TPoint end);
    // A copy is a new sensor on the copied line: the original's grid, heights, gases and units, a
    // concentration sensor of its own, and no results yet.
    TIHFSensor(const TIHFSensor& source);
    TIHFSensor(TProject* project, TLegacyStream& legacy);
    TIHFSensor(TProject* project, TProjectStream& stream);
    ~TIHFSensor() override;

    void Draw(QPainter* canvas) override;
    void DefineChannels() override;
    void OnResetRequest() override;
    void OnClockEvent(float time, uint8_t pass) override;
    std::string GetListName() const override;
    void DrawIcon(QPainter* canvas, const TRect& rect) override;
    void Write(TProjectStream& stream) const override;
    void FinishLegacyRead(TLegacyStream& legacy, int version) override;
    void ResolveLinks() override;
    void FinishLoading() override;
    void OnButtonUp(TMessage& message) override;
    void EditProperties(void* object, bool flag) override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TIHFSensor>();
    void ShowInInfoPanel(TPoint point) override;
    void WriteSummary(TStringList& list) const override;
    void AddChannelMenuItems(TMapObject* other, TChannelMenu& owner, bool includeConnected, int tag) override;
    void ListChannels(TChannelMenu& list) override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    std::string GetChannelTextDefault(TDataChannel* channel) override;
    TMapObject* Clone() const override;

    // ---- Per gas (the sensor's dialog) ----
    int GetMassUnits(int species) const;
    int GetTimeUnits(int species) const;
    double GetIHF(int species) const;
    double GetFlux(int species) const;
    bool IsResultValid(int species) const;
    void SetMassUnits(int species, int unit);
    void SetTimeUnits(int species, int unit);
    bool MeasuresSpecies(int species) const;
    void AddSpecies(int species);
    void RemoveSpecies(int species);
    int GetFirstSpecies() const;
    TConcentrationSensor* GetSensor() const { return Sensor; }

    // The integration of one step over every gas; results of gases not measured or not solved become
    // invalid.
    void IntegrateIHF();
    void InvalidateResults();

    int32_t SensorId = 0;
    int32_t ObsoleteId = 0;

private:
    void SetIdentity();
    void SetNewValues();
    // The concentration sensor on the platform, in kg and /m^3 for every gas.
    void CreateConcentrationSensor();
    std::string ChannelLabel(int species) const;
    void RelabelChannel(int species);
    const TAlgebraSolutionReadout* AlgebraEngine() const;
    int SpeciesOfChannel(const TDataChannel* channel) const;
    std::string ChannelValueText(const TDataChannel* channel, bool display) const;

    std::array<uint8_t, TracerCount> ResultValid{};
    std::array<double, TracerCount> Flux{};
    std::array<double, TracerCount> IHF{};
    std::array<int8_t, TracerCount> MassUnit{};
    std::array<int8_t, TracerCount> TimeUnit{};
    TConcentrationSensor* Sensor = nullptr; // not owned: the platform carries it
    bool ReadFromLegacyFile = false;
};

template <> TChangeInterest HeardChangesOf<TIHFSensor>();
