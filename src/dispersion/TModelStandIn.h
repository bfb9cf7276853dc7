#pragma once
// The common part of the stand-ins for the dispersion models that have not arrived yet (the forward LS
// model), also used by tests as a model that records its calls. The concentration field creates, runs and deletes them; a stand-in takes the
// icon position the atmosphere gives its kind and records the calculations it is asked for, so that the
// field's rules can be followed. Each real model replaces its stand-in under the same name and kind code.
#include "project/TModel.h"

#include <cstdint>
#include <string>
#include <vector>

class TModelStandIn : public TModel
{
public:
    // Both record the call: a count, the argument, and the kind code in the shared log when one is set.
    void Calculate(float argument) override;
    void OnNotReady() override;

    int CalculateCount = 0;
    int NotReadyCount = 0;
    float LastArgument = 0.0f;
    // Not owned: a log that several models share, so that the order of their calls shows.
    std::vector<uint8_t>* CallLog = nullptr;

protected:
    // A new model of the kind at the atmosphere's icon position for it; the derived class registers it.
    TModelStandIn(TProject* project, uint8_t kind, int8_t layer, uint8_t clockedKind, const std::string& name);
    TModelStandIn(TProject* project, TLegacyStream& legacy);
    TModelStandIn(TProject* project, TProjectStream& stream);
};
