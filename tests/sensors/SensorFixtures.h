#pragma once
// A fresh headless project with its atmosphere, and helpers that place towers and concentration sensors
// and stand in for the sources that arrive later (area sources, point sources, point-source groups).
#include "atmosphere/FieldFixtures.h"
#include "mapobjects/RecordRoundTrip.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TPointPlatform.h"
#include "project/TDataSources.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"
#include "sensors/TBGConcentrationSensor.h"
#include "sensors/TLSConcentrationSensor.h"

#include <set>

namespace vortisan::test {

// A source of kind SourceColor (area), PointSource or PointSourceGroup that emits the species it is
// given; adding or removing one raises change 95 with the species and 1 or 0 in the change detail, as
// sources do.
class TTestEmitter : public TMapObject, public TEmissionReadout
{
public:
    TTestEmitter(TProject* project, TKind kind, std::set<int> species)
        : TMapObject(project), Species(std::move(species))
    {
        Kind = KindCode(kind);
        BaseName = Name = UniqueObjectName("Emitter");
        AddToProject(true);
    }
    bool EmitsSpecies(int species) const override { return Species.contains(species); }
    void SetEmits(int species, bool emits)
    {
        if (emits)
            Species.insert(species);
        else
            Species.erase(species);
        CurrentChannelIndex = species;
        CurrentChannelMode = emits ? 1 : 0;
        MarkChanged(EmittedSpeciesChanged, true);
    }
    std::set<int> Species;
};

// A step is due while steps are left; one is used at pass 2 of each step, as a data device would.
class TStepCounter : public TDataSources, public TMapObject
{
public:
    explicit TStepCounter(TProject* project, int steps = 3) : TMapObject(project), Remaining(steps)
    {
        Kind = 201;
        AddToProject(true);
    }
    bool AnyGeneratorRunning() const override { return Remaining > 0; }
    void OnClockEvent(float, uint8_t pass) override
    {
        if (pass == 2)
            --Remaining;
    }
    int Remaining = 3;
};

class SensorFixture : public FieldFixture
{
protected:
    TInstrumentTower* NewTower(TPoint at = TPoint{300, 300}) { return new TInstrumentTower(Project.get(), at); }
    TLSConcentrationSensor* NewSensor(TSensorPlatformInterface* platform, uint8_t mode = 0)
    {
        return dynamic_cast<TLSConcentrationSensor*>(
            CreateSensorOfKind(SensorKindIndex::Concentration, platform, mode));
    }
    TBGConcentrationSensor& Background()
    {
        return *dynamic_cast<TBGConcentrationSensor*>(Concentration().BackgroundSensor);
    }
    TPointPlatform* AtmospherePlatform() { return dynamic_cast<TPointPlatform*>(Atmosphere().PointPlatform); }
    // One object's record, and the object read back from one.
    template <class Object> std::string Save(Object& object)
    {
        return vortisan::test::WriteRecord(Project.get(), object);
    }
    template <class T> T* Load(const std::string& bytes, bool& loadOK)
    {
        return vortisan::test::ReadRecord<T>(Project.get(), bytes, loadOK);
    }
    static std::vector<std::string> Labels(const TMapObject& object)
    {
        std::vector<std::string> labels;
        for (const TDataChannel* channel : object.GetDataBus().GetChannels())
            labels.push_back(channel->Label);
        return labels;
    }
};

} // namespace vortisan::test
