#pragma once
// The physical fields of the atmosphere: invisible map objects that sit at the atmosphere's position and
// each describe one quantity of the air (concentration, moisture, pressure, radiation, sound,
// temperature, wind). The atmosphere creates all seven with the project; each is an ordinary object of
// the object list, written to the project file by itself.
//
// TPhysicalField is the common base. Its constructors do not register the object: the most-derived
// constructor does (AddToProject(true) for a new field, AddLoadedToProject() for one read from a file).
// A derived field selects its own class ID after the base fields and writes or reads its own.
//
// The moisture, radiation and sound fields are placeholders with no data of their own.
#include "mapobjects/TMapObject.h"

#include <cstdint>

class TAtmosphere;

class TPhysicalField : public TMapObject
{
public:
    // ---- Added virtual operation ----
    // The field's data changed (change 42).
    virtual void NotifyDataChanged();

    // ---- Overrides of the root ----
    void Write(TProjectStream& stream) const override;
    // Finds the atmosphere (the first object of kind 59) and takes its screen position.
    void ResolveLinks() override;
    // Takes the atmosphere's screen position when it differs, with change 11 and a repaint.
    void UpdateScreenPosition() override;
    // Follows every move (change 11) of the atmosphere.
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TPhysicalField>();
    bool HasChannels(TMapObject* other) const override;
    // While InUse: one line per channel of mode 0 or 1 (every channel while the field calculates).
    void WriteSummary(TStringList& list) const override;
    ~TPhysicalField() override;

    uint8_t ReservedFlag0 = 0; // field 0
    bool ShowInSummary = true; // field 1: false for moisture, radiation and sound
    bool InUse = false; // field 2: the field has data to report
    uint8_t ReservedFlag3 = 0; // field 3
    uint8_t ReservedFlag4 = 0; // field 4
    int32_t SetupInteger1 = 0; // field 5: set by the field kinds that use it; only stored here
    int32_t SetupInteger2 = 0; // field 6
    TAtmosphere* Atmosphere = nullptr; // not stored; found again by ResolveLinks

protected:
    // A new field belonging to the atmosphere. With `legacy` (a field made while an old project file is
    // read) SetUpDone is false.
    TPhysicalField(TProject* project, TAtmosphere* atmosphere, bool legacy);
    // A field read from the tagged stream: the root record, then class ID 58 fields 0 to 6 (each
    // required). Atmosphere stays null until ResolveLinks.
    TPhysicalField(TProject* project, TProjectStream& stream);

private:
    void SetIdentity(bool legacy);
};

// The three placeholder fields: no data, nothing on clock events, left out of the atmosphere's summary.
class TMoistureField : public TPhysicalField
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 51;
    TMoistureField(TProject* project, TAtmosphere* atmosphere, bool legacy);
    TMoistureField(TProject* project, TProjectStream& stream);
    void Write(TProjectStream& stream) const override;
};

class TRadiationField : public TPhysicalField
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 71;
    TRadiationField(TProject* project, TAtmosphere* atmosphere, bool legacy);
    TRadiationField(TProject* project, TProjectStream& stream);
    void Write(TProjectStream& stream) const override;
};

class TSoundField : public TPhysicalField
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 80;
    TSoundField(TProject* project, TAtmosphere* atmosphere, bool legacy);
    TSoundField(TProject* project, TProjectStream& stream);
    void Write(TProjectStream& stream) const override;
};

template <> TChangeInterest HeardChangesOf<TPhysicalField>();
