#pragma once
// The base of the Lagrangian stochastic dispersion models (backward and forward): the particle number,
// the group number, the time-scale ratio, the closure's second ratio, the choice between just-in-time
// and precalculated random numbers, and the recalculation state. Its class-wide part (TLSClassState)
// holds the models' random streams and the shared precalculated table, which CheckRandomTable builds
// while any model wants it and memory allows.
//
// Only the derived models are placed on the map; this class has no kind code of its own.
#include "project/TModel.h"

#include <cstdint>
#include <optional>
#include <string>

class TLSModel : public TModel
{
public:
    // Status codes.
    static constexpr int TimeScaleRatioError = 61;
    static constexpr int NoSensorsError = 57;
    static constexpr int GroupNumberError = 41;
    static constexpr int ParticleNumberError = 62;
    static constexpr int TimeScaleRatioWarning = 61;
    static constexpr int ParticleNumberWarning = 62;
    static constexpr int TrackingDistanceWarning = 43;
    // Change codes.
    static constexpr uint8_t ParticleNumberChanged = 62;
    static constexpr uint8_t ModelSettingChanged = 41;
    static constexpr uint8_t TimeScaleRatioChanged = 61;
    static constexpr uint8_t RandomNumbersChanged = 117;
    static constexpr uint8_t SensorsChanged = 57;
    static constexpr int32_t MaximumGroupNumber = 10;
    static constexpr int32_t MinimumParticleNumber = 10;
    // Recalculation states.
    static constexpr uint8_t UpToDate = 0;
    static constexpr uint8_t PartialRecalculation = 1;
    static constexpr uint8_t FullRecalculation = 2;

    TLSModel(TProject* project, TPoint position);
    TLSModel(TProject* project, TLegacyStream& legacy);
    TLSModel(TProject* project, TProjectStream& stream);
    // Leaves the list of LS models, then lets the table go when no remaining model wants it.
    ~TLSModel() override;

    // A particle number below 10 is refused with error 62.
    virtual void SetParticleNumber(int32_t n);
    // Only 10 is taken: every per-group array has ten entries. Anything else sets error 41.
    virtual void SetGroupNumber(int32_t n);
    virtual void SetTimeScaleRatio(double x);
    virtual void SetSecondRatio(double x);
    void SetPrecalculatedRandom(bool precalculated);
    void SetRunState(uint8_t state);
    // Every result is out of date (a new wind, a new run): the state is full recalculation and is announced
    // even when it was so already, so that the sensors and sources drop what they hold.
    void DropAllResults();
    // Error 57 again from the LS concentration sensors on the map and the one being added, if any.
    void CheckSensors(const TMapObject* added = nullptr);

    bool IsReady() const override;
    void DefineChannels() override;
    void OnResetRequest() override;
    void Write(TProjectStream& stream) const override;
    void FinishLegacyRead(TLegacyStream& legacy, int version) override;
    void ResolveLinks() override;
    void AppendErrorMessages(TStringList& list) const override;
    void AppendWarningMessages(TStringList& list) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TLSModel>();
    void OnRunEvent(int event, int argument) override;
    void WriteSummary(TStringList& list) const override;
    bool WriteChannel(TDataChannel* channel, const std::string& value) override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    std::string GetChannelTextDefault(TDataChannel* channel) override;

    // The models' shared streams.
    static double GaussianDeviate();
    static double UniformDeviate();
    // Builds the precalculated table when some LS model wants it, it does not exist and more than
    // 48,000,000 bytes of physical memory are available; frees it when no model wants it.
    static void CheckRandomTable();

    bool UsePrecalculatedRandom = false;
    int32_t ParticleNumber = 50000;
    int32_t GroupNumber = MaximumGroupNumber;
    double TimeScaleRatio = 0.02;
    double SecondRatio = 0.5;
    int32_t RunTickStamp = 0;
    uint8_t RecalculationState = FullRecalculation;

protected:
    // The lines the LS models share under their heading and state: particles, time-scale ratio, the
    // source of the wind statistics.
    void WriteParameterLines(TStringList& list) const;
    // Reads a group number other than 10 from a file as 10 (told once in the simulation log at the next
    // run's start) and refuses a particle number below 10 (error 62); the model keeps usable values.
    void CheckLoadedCounts();
    // The group number a file gave when it was not 10, until the log has told so.
    std::optional<int32_t> GroupNumberReadAs;

private:
    void JoinList();
    int ChannelIndex(const TDataChannel* channel) const;
};

// The LS models of the current project, in the order of their construction.
const std::vector<TMapObject*>& LSModelList();
// Enabled LS concentration sensors on the map (error 57 is set while there are none).
int CountLSConcentrationSensors();

template <> TChangeInterest HeardChangesOf<TLSModel>();
