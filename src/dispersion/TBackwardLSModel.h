#pragma once
// A stand-in for the backward LS model, which works back from the concentration sensors to the area
// sources (see TModelStandIn.h).
#include "dispersion/TModelStandIn.h"

class TBackwardLSModel : public TModelStandIn
{
public:

    explicit TBackwardLSModel(TProject* project);
    TBackwardLSModel(TProject* project, TLegacyStream& legacy);
    TBackwardLSModel(TProject* project, TProjectStream& stream);
};
