#pragma once
// A stand-in for the forward LS model, which tracks particles from the point sources to the sensors. The concentration field creates and deletes it as sources and sensors come
// and go, and runs it at pass 29. Until the model arrives it has the model's identity, takes the icon
// position the atmosphere gives its kind, writes and reads the model record, and records the
// calculations it is asked for; the real class replaces it under the same name and kind code.
#include "project/Tmodel.h"

#include <cstdint>
#include <vector>

class TForwardLSModel : public TModel
{
public:
    static constexpr uint8_t KindCode = 12;

    explicit TForwardLSModel(TProject* project);
    TForwardLSModel(TProject* project, TLegacyStream& legacy);
    TForwardLSModel(TProject* project, TProjectStream& stream);

    // Both record the call: a count, the argument, and the kind code in the shared log when one is set.
    void Calculate(float argument) override;
    void OnNotReady() override;

    int CalculateCount = 0;
    int NotReadyCount = 0;
    float LastArgument = 0.0f;
    // Not owned: a log that several models share, so that the order of their calls shows.
    std::vector<uint8_t>* CallLog = nullptr;

private:
    void SetIdentity();
};
