#pragma once
// The surface-layer model's choice of data sources: which speed sensors, profiles, sonic anemometers,
// direction sensors and wind statistics sensors give its parameters, its direction and its turbulence
// statistics. With automatic selection each group is chosen by priority and then follows the map one
// change at a time (what is in use stays unless it went); with manual selection the user's choice stays
// and only a source that went is replaced. It also keeps the model's errors for missing sources and its
// warnings for ignored ones.
//
// It works on the model's source settings and lists and calls the model's setters, so that every choice
// notifies as a choice made in the dialog does. Nothing is chosen while a run is in progress.
#include "mapobjects/TKind.h"

#include <cstdint>
#include <vector>

class TMapObject;
class TMOSurfaceLayerModel;

class TSurfaceLayerSourceSelection
{
public:
    explicit TSurfaceLayerSourceSelection(TMOSurfaceLayerModel& model) : Model(model) {}
    TSurfaceLayerSourceSelection(const TSurfaceLayerSourceSelection&) = delete;
    TSurfaceLayerSourceSelection& operator=(const TSurfaceLayerSourceSelection&) = delete;

    // What a change of one sensor means for the selection.
    struct TSensorEvent
    {
        bool Available = false;
        bool Unavailable = false;
        int StatisticGiven = -1; // 0..2, the statistic that became given
        int StatisticCalculated = -1; // 0..2, the statistic that became calculated
    };

    // ---- The candidates: enabled sensors in the order they joined (TMapObject::JoinOrder), profiles in
    // object-list order; a profile that is arriving comes last ----
    std::vector<TMapObject*> GivenSensors(TKind kind) const;
    // Standard anemometers, then cup anemometers.
    std::vector<TMapObject*> GivenSpeedSensors() const;
    // Profiles fitting the speed (speed or speed-and-temperature fit), and profiles giving Ri.
    std::vector<TMapObject*> SpeedProfileList() const;
    std::vector<TMapObject*> RiProfileList() const;
    std::vector<TMapObject*> StatisticsSensors() const;
    std::vector<TMapObject*> StatisticsSensorsGiving(int component) const;
    // No run in progress (a project without a clock counts as idle).
    bool ClockIdle() const;

    // ---- Choosing ----
    void AutoSelectParameterSources();
    void AutoSelectDirectionSources();
    void AutoSelectStatisticsSources();
    TSensorEvent ClassifyChange(const TMapObject* sensor, uint8_t code) const;
    // The three groups after a change of one sensor (only while idle).
    void OnSensorChanged(TMapObject* sensor, uint8_t code);
    // The groups a sensor of this kind feeds, after its change, then the errors.
    void ReactToSourceChange(TMapObject* sensor, uint8_t code, bool parameters, bool direction, bool statistics);
    void RemoveFromSourceLists(const TMapObject* object);

    // ---- Errors for missing sources, warnings for ignored ones ----
    void UpdateSourceErrors();
    void UpdateIgnoredWarnings();

    // A sensor that announced its arrival and has still to enter the object list.
    TMapObject* Arriving = nullptr;

private:
    std::vector<TMapObject*> EnabledObjects(TKind kind, bool (*accept)(const TMapObject*)) const;
    void SetStatisticSensor(int component, TMapObject* sensor, uint8_t source);
    // The u* path after the selected sensor, profile or sonic went: the next usable source in order.
    void FallBackFromSonic(const TMapObject* gone);
    void UpdateParametersAutomatically(TMapObject* sensor, const TSensorEvent& event);
    void UpdateDirectionAutomatically(TMapObject* sensor, const TSensorEvent& event);
    void UpdateParametersManually(TMapObject* sensor, const TSensorEvent& event);
    void UpdateDirectionManually(TMapObject* sensor, const TSensorEvent& event);
    void UpdateStatisticsManually(TMapObject* sensor, const TSensorEvent& event);

    TMOSurfaceLayerModel& Model;
};
