#pragma once
// A point source: tracer gas released at one point of the map and one height. Per tracer it either has a
// given emission rate, or (rate-unknown flag, the given-mode byte, set) its rate is solved by the LS
// algebra engine. Point sources with the same group number form a point-source group, which shares one
// rate per tracer. A source may carry a jet (speed, azimuth, altitude), which is kept, edited and shown
// on channels but used by no computation.
//
// Units inside: rates in kg/s, heights in m, jet speed in m/s, angles in radians. The unit bytes are
// indices into the tables of EmissionRateUnits.h and only choose what channels, dialogs and reports show.
//
// Channels, 215 in all: per tracer t four channels 4t .. 4t+3 (emission rate, confidence interval,
// standard deviation, standard deviation / mean), then the source height (208), the X and Y coordinate
// (209, 210), the jet speed, azimuth and altitude (211 .. 213) and "Enabled" (214).
//
// The class-wide lists (all sources, the enabled ones, the enabled ones with given and with unknown rates)
// live in the session's project state; the forward model and the LS algebra engine index a source by its
// position in the list of enabled sources.
#include "atmosphere/TSensorInterfaces.h"
#include "mapobjects/TRotatableMapObject.h"
#include "project/TTracerSpecies.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TPointSourceGroup;

// What a point source keeps of one tracer. The flags are stored bytes (0 or 1); the units index the
// tables of EmissionRateUnits.h.
struct TPointSourceTracer
{
    uint8_t RateValid = 0;
    uint8_t Active = 0;
    uint8_t Detected = 0;
    double EmissionRate = 0.0; // kg/s
    double RateStdDev = 0.0; // kg/s
    uint8_t MassUnit = 0;
    uint8_t TimeUnit = 0;

    // The factor from the display units to kg/s.
    double UnitFactor() const;
    bool operator==(const TPointSourceTracer&) const = default;
};

class TPointSource : public TRotatableMapObject, public TEmissionReadout
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 60;
    static constexpr int8_t LayerCode = 9;
    // The particle groups of the LS models; the engine solves each group once.
    static constexpr int GroupCount = 10;

    // Status codes.
    static constexpr int HeightError = 13;
    static constexpr int JetSpeedError = 44;
    static constexpr int ZeroRateWarning = 23;
    // The label of the "Enabled" channel and the report line of a source whose solution is inconsistent.
    static inline const std::string EnabledLabel = "Enabled";
    static inline const std::string InconsistentText = "Solution inconsistent; see LS Algebra Engine";

    // Change codes raised.
    static constexpr uint8_t HeightChanged = 13;
    static constexpr uint8_t HeightUnitChanged = 16;
    static constexpr uint8_t GroupIndexChanged = 22;
    static constexpr uint8_t RateChanged = 23;
    static constexpr uint8_t MassUnitChanged = 24;
    static constexpr uint8_t TimeUnitChanged = 28;
    static constexpr uint8_t JetReleaseChanged = 33;
    static constexpr uint8_t SolvedRatesChanged = 42;
    static constexpr uint8_t JetSpeedChanged = 44;
    static constexpr uint8_t JetAngleChanged = 45;
    static constexpr uint8_t JetSpeedUnitChanged = 46;
    static constexpr uint8_t ShowGroupIndexChanged = 48;
    static constexpr uint8_t IconSizeChanged = 67;
    static constexpr uint8_t TracerAdded = TEmissionReadout::EmittedSpeciesChanged;
    static constexpr uint8_t TracerRemoved = 96;

    // Channel layout.
    static constexpr int HeightChannel = 4 * TracerCount; // 208
    static constexpr int XChannel = HeightChannel + 1; // 209
    static constexpr int YChannel = HeightChannel + 2; // 210
    static constexpr int JetSpeedChannel = HeightChannel + 3; // 211
    static constexpr int JetAzimuthChannel = HeightChannel + 4;
    static constexpr int JetAltitudeChannel = HeightChannel + 5;
    static constexpr int EnabledChannelIndex = HeightChannel + 6; // 214

    // Icon sizes.
    static constexpr uint8_t LargeIcon = 0;
    static constexpr uint8_t SmallIcon = 1;
    static constexpr uint8_t TinyIcon = 2;

    // A new source at the map point, with given (0) or unknown (1) rates.
    TPointSource(TProject* project, TPoint position, uint8_t rateUnknown);
    TPointSource(const TPointSource& source);
    TPointSource(TProject* project, TLegacyStream& legacy);
    TPointSource(TProject* project, TProjectStream& stream);
    ~TPointSource() override;

    // ---- Overrides, in slot order ----
    void SetEnabled(bool enabled) override;
    void SetGivenMode(uint8_t mode) override;
    void ShowPropertiesDialog(bool flag) override;
    void Draw(QPainter* canvas) override;
    void DefineChannels() override;
    void OnResetRequest() override;
    std::string GetListName() const override;
    void DrawIcon(QPainter* canvas, const TRect& rect) override;
    void Write(TProjectStream& stream) const override;
    void FinishLegacyRead(TLegacyStream& legacy, int version) override;
    void ResolveLinks() override;
    void FinishLoading() override;
    void AppendErrorMessages(TStringList& list) const override;
    void AppendWarningMessages(TStringList& list) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TPointSource>();
    void WriteSummary(TStringList& list) const override;
    void AddChannelMenuItems(TMapObject* other, TChannelMenu& owner, bool includeConnected, int tag) override;
    void ListChannels(TChannelMenu& list) override;
    void ListChannelsLinkedTo(TMapObject* other, TChannelMenu& list) override;
    bool IsValidChannel(TDataChannel* channel) const override;
    bool WriteChannel(TDataChannel* channel, const std::string& value) override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    std::string GetChannelTextDefault(TDataChannel* channel) override;
    TMapObject* Clone() const override;
    void SetPosition(double x, double y) override;

    // ---- Setters; each marks its change only when the value changes ----
    void SetHeight(double metres);
    void SetHeightInUnits(double value);
    double GetHeightInUnits() const;
    void SetHeightUnits(int index);
    void SetEmissionRate(int tracer, double kgPerSecond);
    void SetEmissionRateInUnits(int tracer, double value);
    double GetEmissionRate(int tracer) const;
    double GetEmissionRateInUnits(int tracer) const;
    // Indices outside the rate-unit tables are refused.
    void SetMassUnit(int tracer, int index);
    void SetTimeUnit(int tracer, int index);
    int GetMassUnit(int tracer) const;
    int GetTimeUnit(int tracer) const;
    // The tracer becomes active with the units and (for given rates) the rate in those units; a source
    // that emitted only tracer 0 gives it up for another tracer.
    void AddTracer(int tracer, int massUnit, int timeUnit, double rateInUnits);
    void RemoveTracer(int tracer);
    bool EmitsTracer(int tracer) const;
    // The background concentration sensor counts the sources of each gas through this.
    bool EmitsSpecies(int species) const override { return EmitsTracer(species); }
    int FirstActiveTracer() const;
    void SetGroupIndex(int index);
    void SetShowGroupIndex(bool show);
    void SetIconSize(int size);
    void SetJetRelease(bool release);
    void SetJetSpeed(double metresPerSecond);
    void SetJetSpeedInUnits(double value);
    double GetJetSpeedInUnits() const;
    void SetJetSpeedUnits(int index);
    void SetJetAltitude(double radians);
    void SetJetAzimuth(double radians);

    // Plain accessors for the LS algebra engine and the report.
    void SetRateValid(int tracer, bool valid);
    bool IsRateValid(int tracer) const;
    void SetDetected(int tracer, bool detected);
    bool IsDetected(int tracer) const;
    void SetRateStdDev(int tracer, double kgPerSecond);
    double GetRateStdDev(int tracer) const;
    double GetRateStdDevInUnits(int tracer) const;
    double GetGroupSolution(int group) const;
    void SetGroupSolution(int group, double rate);
    bool IsRateUnknown() const { return GivenMode != 0; }
    TPointSourceGroup* GetGroup() const { return Group; }
    TDataChannel* GetEnabledChannel() const { return EnabledChannel; }

    // ---- Class-wide ----
    static const std::vector<TPointSource*>& AllSources();
    static const std::vector<TPointSource*>& EnabledSources();
    static const std::vector<TPointSource*>& GivenSources();
    static const std::vector<TPointSource*>& UnknownSources();
    static void AddToLists(TPointSource* source, bool toAll, bool toEnabled);
    static void RemoveFromLists(TPointSource* source, bool fromAll);
    static void ClearTrackedFlags();
    // Enabled sources emitting the tracer; a group counts once in the Independent variants.
    static int CountEmitting(int tracer);
    static int CountUnknownEmitting(int tracer);
    static int CountIndependent(int tracer);
    static int CountIndependentUnknown(int tracer);
    static int CountIndependentGiven(int tracer);
    // The k-th enabled source of the given-rate or unknown-rate list that emits the tracer, or null.
    static TPointSource* GetGivenEmitting(int tracer, int k);
    static TPointSource* GetUnknownEmitting(int tracer, int k);
    // Draws every source's symbol shifted by the offset (a result window's copy of the map).
    static void DrawAllAtOffset(QPainter* canvas, TPoint offset);
    // The mask ("and") and symbol ("or") pictures of an icon size.
    static const QImage& IconMask(int size);
    static const QImage& IconSymbol(int size);

    // The tracer of a tracer channel (index below 208), or -1.
    static int TracerOfChannelIndex(int index) { return index >= 0 && index < HeightChannel ? index / 4 : -1; }
    // The label of a channel of the layout for the current names and units.
    std::string ChannelLabel(int index) const;
    // Recomputes the icon rectangle and hot spot for the icon size.
    void UpdateIconGeometry();

    // ---- Fields, in declaration order ----
    uint8_t Tracked = 0;
    // Per tracer; a file keeps each field as one array over the tracers.
    std::array<TPointSourceTracer, TracerCount> Tracers{};
    bool JetRelease = false;
    bool ShowGroupIndex = true;
    int32_t LegacyRecordVersion = 1;
    int32_t GroupIndex = 0;
    int32_t ActiveTracerCount = 0;
    double ReleaseHeight = 10.0;
    double JetSpeed = 0.0;
    double JetAltitude = 0.0;
    double JetAzimuth = 0.0;
    uint8_t IconSize = LargeIcon;
    uint8_t HeightUnit = 2;
    uint8_t JetSpeedUnit = 2;
    std::array<double, GroupCount> GroupSolutions{};
    // The detail of the last change: the tracer, and the new rate in display units or the new unit index.
    int32_t ChangeTracer = 0;
    double ChangeValue = 0.0;

private:
    friend class TPointSourceGroup;
    void SetIdentity();
    void SetTracerDefaults(int tracer);
    void CheckZeroRates();
    void CheckHeight();
    void NotifyGroupOfErrors();
    void RelabelChannel(int index);
    void DisconnectChannel(int index);
    void DisconnectTracerChannels(int tracer);
    TDataChannel* ChannelAt(int index) const;
    // The channel's index in the layout: its bus index for tracer and fixed channels, EnabledChannelIndex
    // for "Enabled", -1 for a channel of no known place.
    int LayoutIndex(const TDataChannel* channel) const;
    bool PassesTracerFilter(int index) const;
    // The channels the listing operations walk, before "Enabled".
    std::vector<int> OfferedIndices() const;
    std::string ChannelValue(int index, bool display) const;
    void CreateEnabledChannel();
    double GridX() const;
    double GridY() const;
    void Fail() const;

    TPointSourceGroup* Group = nullptr;
    TDataChannel* EnabledChannel = nullptr;
};

template <> TChangeInterest HeardChangesOf<TPointSource>();
