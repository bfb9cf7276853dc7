#pragma once
// The base of the objects that take part in simulation steps beside the map objects proper: the data
// devices and the models. It adds the activation switch: an object can stay enabled but be inactive for
// the simulation, which it reports as a warning. Each derived class decides what inactivity suppresses;
// an inactive object keeps its channels and still receives clock events.
#include "mapobjects/TMoveableMapObject.h"

#include <cstdint>

// What kind of clocked object a class is (set by each derived constructor).
namespace ClockedKindCode {
constexpr uint8_t Other = 0;
constexpr uint8_t DataSource = 1; // input data file, Cerex data file
constexpr uint8_t WindModel = 2;
constexpr uint8_t BackwardModel = 3;
constexpr uint8_t ForwardModel = 4;
constexpr uint8_t AlgebraEngine = 5;
constexpr uint8_t OutputDevice = 6; // data logger, multimeter
} // namespace ClockedKindCode

class TClockedMapObject : public TMoveableMapObject
{
public:
    // The warning of an inactive object.
    static constexpr int InactiveWarning = 66;

    // The family of constructors; none registers the object (the most-derived class does).
    TClockedMapObject(TProject* project, TPoint position);
    TClockedMapObject(const TClockedMapObject& source);
    TClockedMapObject(TProject* project, TLegacyStream& legacy);
    TClockedMapObject(TProject* project, TProjectStream& stream);
    ~TClockedMapObject() override;

    void SetEnabled(bool enabled) override;
    void Write(TProjectStream& stream) const override;
    void AppendWarningMessages(TStringList& list) const override;

    // Switches the activation; an inactive object carries warning 66 and sends change 66.
    virtual void SetActive(bool active);

    bool Active = true;
    bool EnabledAtSave = true;
    uint8_t ClockedKind = ClockedKindCode::Other;
    // Stored and copied; nothing depends on it.
    float ReservedValue = -1.0f;
};
