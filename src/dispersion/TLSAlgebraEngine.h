#pragma once
// A stand-in for the LS algebra engine, which solves for the unknown emission rates (see TModelStandIn.h).
#include "dispersion/TModelStandIn.h"

class TLSAlgebraEngine : public TModelStandIn
{
public:

    explicit TLSAlgebraEngine(TProject* project);
    TLSAlgebraEngine(TProject* project, TLegacyStream& legacy);
    TLSAlgebraEngine(TProject* project, TProjectStream& stream);
};
