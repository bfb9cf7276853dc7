/*
 * Decides how a field follows changes of other objects, in two steps: Classify turns a sender and
 * change code into a reaction without touching the field, and Apply carries that reaction out.
 * ClassifiedChanges gives the codes worth listening to, and AppendSensorLines writes the sensors
 * in use to a summary.
 */
#include "atmosphere/FieldSensors.h"

#include "atmosphere/TConcentrationField.h"
#include "atmosphere/TSensorInterfaces.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TMapObject.h"

#include <algorithm>

namespace FieldSensors {

// Must stay in step with Classify: a code handled there but absent here is not among the changes
// asked for. Moved is included even though Classify ignores it while sensorChecks is false.
TChangeInterest ClassifiedChanges(std::initializer_list<uint8_t> dataCodes)
{
    TChangeInterest heard;
    heard.Hear({ChangeCode::ValidSwitched, ChangeCode::Added, ChangeCode::Removed, ChangeCode::EnabledSwitched,
                ChangeCode::GivenModeSwitched, ChangeCode::ErrorSetChanged, ChangeCode::Moved,
                TConcentrationReadout::ConcentrationUnitChanged});
    for (uint8_t code : dataCodes)
        heard.Codes.set(code);
    return heard;
}

TReaction Classify(const TMapObject* sender, uint8_t code, std::initializer_list<TKind> sensorKinds,
                   std::initializer_list<uint8_t> dataCodes, bool sensorChecks)
{
    const auto among = [](uint8_t value, std::initializer_list<uint8_t> values) {
        return std::find(values.begin(), values.end(), value) != values.end();
    };
    // Only the model's turn to not valid matters; its becoming valid again gives no reaction.
    if (sender->Kind == TKind::MOSurfaceLayerModel)
        return code == ChangeCode::ValidSwitched && !sender->IsValid() ? TReaction::ModelNotValid : TReaction::None;
    if (std::find(sensorKinds.begin(), sensorKinds.end(), sender->Kind) != sensorKinds.end()) {
        // Tested before the mode, so these four codes count for given and calculated sensors
        // alike.
        if (among(code,
                  {ChangeCode::Added, ChangeCode::Removed, ChangeCode::EnabledSwitched, ChangeCode::GivenModeSwitched}))
            return TReaction::SensorsChanged;
        // GivenMode 0 is given mode. A calculated sensor's data changes stop here, so they do not
        // make the field not valid.
        if (sender->GivenMode != 0)
            return code == ChangeCode::ErrorSetChanged ? TReaction::CheckErrors : TReaction::None;
        if (among(code, dataCodes) || (code == ChangeCode::Moved && sensorChecks))
            return TReaction::DataChanged;
        return TReaction::None;
    }
    if ((sender->Kind == TKind::LSConcentrationSensor || sender->Kind == TKind::BGConcentrationSensor) &&
        among(code,
              {ChangeCode::Added, ChangeCode::Removed, ChangeCode::EnabledSwitched,
               TConcentrationReadout::ConcentrationUnitChanged}))
        return TReaction::NeedsChanged;
    return TReaction::None;
}

bool AnyHasErrors(const std::vector<TMapObject*>& sensors)
{
    return std::any_of(sensors.begin(), sensors.end(),
                       [](const TMapObject* sensor) { return !sensor->ErrorCodes.Empty(); });
}

// The sender is read for SensorsChanged, so it must not be null there. The given sensors are
// collected only for CheckErrors, whose flag is false once none of them has an error.
void Apply(TMapObject& field, TReaction reaction, TMapObject* sender, const std::function<void(TMapObject*)>& recount,
           const std::function<std::vector<TMapObject*>()>& givenSensors, int errorCode)
{
    switch (reaction) {
    case TReaction::ModelNotValid:
    case TReaction::DataChanged: field.SetValid(false); break;
    case TReaction::SensorsChanged:
        recount(sender);
        if (sender->GivenMode == 0)
            field.SetValid(false);
        break;
    case TReaction::NeedsChanged: recount(sender); break;
    case TReaction::CheckErrors: field.SetErrorCode(errorCode, AnyHasErrors(givenSensors())); break;
    case TReaction::None: break;
    }
}

void AppendSensorLines(TStringList& list, const std::vector<TMapObject*>& sensors, int count, const std::string& letter)
{
    // A count of 3 takes its word from NumberWords, 12 is written as digits; the bounds keep the
    // index within 0 to 9.
    const std::string countText =
        count >= 0 && count < 10 ? NumberWords[static_cast<std::size_t>(count)] : std::to_string(count);
    list.Add(IndentText + "Using " + countText + " given-mode " + letter + " sensor" + (count > 1 ? "s" : "") +
                 NameSeparatorText,
             SensorLineTag);
    for (const TMapObject* sensor : sensors)
        if (sensor->ErrorCodes.Empty())
            list.Add(IndentText + IndentText + sensor->GetDisplayName(), SensorLineTag);
}

} // namespace FieldSensors
