#pragma once
// The platform of the multi-point concentration sensor: one location on every node of the chain
// (separate air intakes whose samples are averaged), each at its node's height.
#include "platforms/TMultiSegmentPlatform.h"

class TMultiPointPlatform : public TMultiSegmentPlatform
{
public:
    TMultiPointPlatform(TProject* project, TMapObject* carrier);
    TMultiPointPlatform(TProject* project, TProjectStream& stream);
    ~TMultiPointPlatform() override;

    void CreateLocations() override;

private:
    void SetIdentity();
};
