#pragma once
// A stand-in for the forward LS model, which tracks particles from the point sources to the sensors
// (see TModelStandIn.h). Its calculation tracks nothing and reports the model valid: the point sources
// then add nothing to the sensors' concentrations, and the LS algebra engine is not held up by it.
#include "dispersion/TModelStandIn.h"

class TForwardLSModel : public TModelStandIn
{
public:

    explicit TForwardLSModel(TProject* project);
    TForwardLSModel(TProject* project, TLegacyStream& legacy);
    TForwardLSModel(TProject* project, TProjectStream& stream);

    void Calculate(float argument) override;
};
