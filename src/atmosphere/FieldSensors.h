#pragma once
// What the temperature and pressure fields share in following their given-mode sensors: how a change of
// another object concerns them, whether a given sensor has an error, and the summary lines that list the
// sensors in use.
#include "mapobjects/TChangeInterest.h"
#include "mapobjects/TKind.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class TMapObject;
class TStringList;

namespace FieldSensors {

// The style tags of the summary lines: the line that says no sensor is used, and the sensor lines.
constexpr int NoSensorLineTag = 3;
constexpr int SensorLineTag = 4;

// What a field does about a change of another object.
enum class TReaction : uint8_t
{
    None,
    ModelNotValid, // the wind model's results are out of date: so are the field's
    SensorsChanged, // one of the field's sensors came, went, or changed its enabled flag or mode
    NeedsChanged, // a concentration sensor changed what it needs
    CheckErrors, // a calculated-mode sensor's codes changed: look at the given sensors' codes again
    DataChanged, // a given-mode sensor's data or placement changed
};

// Every code to which Classify can answer with a reaction, for the given data codes.
TChangeInterest ClassifiedChanges(std::initializer_list<uint8_t> dataCodes);

// The reaction to change `code` of `sender`. The field's own sensors are those of `sensorKinds`; a
// given-mode sensor's `dataCodes` (and a move, while the atmosphere checks sensors) change its data.
TReaction Classify(const TMapObject* sender, uint8_t code, std::initializer_list<TKind> sensorKinds,
                   std::initializer_list<uint8_t> dataCodes, bool sensorChecks);

// Whether any of the sensors has an error code.
bool AnyHasErrors(const std::vector<TMapObject*>& sensors);

// Carries the reaction out on the field: a change of data (or of the model) makes it not valid; a change
// of its sensors recounts them (`recount`, given the sender) and, for a given-mode sender, makes it not
// valid; a change of needs recounts; CheckErrors sets `errorCode` while one of `givenSensors` has an error.
void Apply(TMapObject& field, TReaction reaction, TMapObject* sender, const std::function<void(TMapObject*)>& recount,
           const std::function<std::vector<TMapObject*>()>& givenSensors, int errorCode);

// "     Using <count> given-mode <letter> sensor(s): " (the count in words below ten), then one line with
// the display name of each sensor without an error code.
void AppendSensorLines(TStringList& list, const std::vector<TMapObject*>& sensors, int count,
                       const std::string& letter);

} // namespace FieldSensors
