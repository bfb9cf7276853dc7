#pragma once
// A stand-in for the LS algebra engine, which solves for the unknown emission rates (see TModelStandIn.h).
#include "dispersion/TModelStandIn.h"

class TLSAlgebraEngine : public TModelStandIn
{
public:
    static constexpr uint8_t KindCode = 13;

    explicit TLSAlgebraEngine(TProject* project);
    TLSAlgebraEngine(TProject* project, TLegacyStream& legacy);
    TLSAlgebraEngine(TProject* project, TProjectStream& stream);
};
