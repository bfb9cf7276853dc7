#pragma once
// The platform of the multi-path concentration sensor (an open path folded over mirrors): a set number
// of locations spread evenly in horizontal distance along the whole chain, from the first node to the
// last, both included; heights follow the node heights linearly along each segment.
#include "platforms/TMultiSegmentPlatform.h"

class TMultiPathPlatform : public TMultiSegmentPlatform
{
public:
    TMultiPathPlatform(TProject* project, TMapObject* carrier);
    TMultiPathPlatform(TProject* project, TProjectStream& stream);
    ~TMultiPathPlatform() override;

    void DefineChannels() override;
    void AppendErrorMessages(TStringList& list) const override;
    void WriteSummary(TStringList& list) const override;
    bool WriteChannel(TDataChannel* channel, const std::string& value) override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    std::string GetChannelTextDefault(TDataChannel* channel) override;
    void CreateLocations() override;
    void DistributeLocations() override;
    void SetNodeHeight(int index, double metres) override;

protected:
    int ChannelsAfterNodes() const override { return 1; }

private:
    void SetIdentity();
    bool IsCountChannel(const TDataChannel* channel) const;
};
