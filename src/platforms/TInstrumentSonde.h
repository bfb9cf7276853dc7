#pragma once
// The instrument sonde (kind code 21): a balloon carrying a point platform of sensors, 1000 m above the
// ground when new. It has no channels of its own.
#include "platforms/TIconInstrument.h"

class TInstrumentSonde : public TIconInstrument
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 36;
    static constexpr double NewPlatformHeight = 1000.0;

    TInstrumentSonde(TProject* project, TPoint position);
    TInstrumentSonde(const TInstrumentSonde& source);
    TInstrumentSonde(TProject* project, TLegacyStream& legacy);
    TInstrumentSonde(TProject* project, TProjectStream& stream);
    ~TInstrumentSonde() override;

    TMapObject* Clone() const override;

private:
    void SetIdentity();
};
