#pragma once
// A stand-in for the forward LS model, which tracks particles from the point sources to the sensors
// (see TModelStandIn.h).
#include "dispersion/TModelStandIn.h"

class TForwardLSModel : public TModelStandIn
{
public:

    explicit TForwardLSModel(TProject* project);
    TForwardLSModel(TProject* project, TLegacyStream& legacy);
    TForwardLSModel(TProject* project, TProjectStream& stream);
};
