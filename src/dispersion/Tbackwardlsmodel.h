#pragma once
// A stand-in for the backward LS model, which works back from the concentration sensors to the area sources. The concentration field creates and deletes it as sources and sensors come
// and go, and runs it at pass 29. Until the model arrives it has the model's identity, takes the icon
// position the atmosphere gives its kind, writes and reads the model record, and records the
// calculations it is asked for; the real class replaces it under the same name and kind code.
#include "project/Tmodel.h"

#include <cstdint>
#include <vector>

class TBackwardLSModel : public TModel
{
public:
    static constexpr uint8_t KindCode = 11;

    explicit TBackwardLSModel(TProject* project);
    TBackwardLSModel(TProject* project, TLegacyStream& legacy);
    TBackwardLSModel(TProject* project, TProjectStream& stream);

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
