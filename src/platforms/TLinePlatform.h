#pragma once
// The platform of the line concentration sensor: the path is the straight line between the carrier's
// start and end points; its locations are the midpoints of equal pieces of the line (neither end
// carries one), their heights spread between a start and an end height.
#include "platforms/TLinearPlatform.h"

class TTwoPointMapObject;

class TLinePlatform : public TLinearPlatform
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 39;
    static constexpr int HeightsDifferWarning = 13;

    TLinePlatform(TProject* project, TMapObject* carrier);
    TLinePlatform(TProject* project, TLegacyStream& legacy);
    TLinePlatform(TProject* project, TProjectStream& stream);
    ~TLinePlatform() override;

    // The carrier's end point (map pixels); the start is the carrier's position.
    void SetEndPoint(TDoublePoint point);
    TDoublePoint GetEndPoint() const;

    void DefineChannels() override;
    void Write(TProjectStream& stream) const override;
    void AppendErrorMessages(TStringList& list) const override;
    void AppendWarningMessages(TStringList& list) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TLinePlatform>();
    void WriteSummary(TStringList& list) const override;
    bool WriteChannel(TDataChannel* channel, const std::string& value) override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    std::string GetChannelTextDefault(TDataChannel* channel) override;
    void CreateLocations() override;
    void UpdateLocations() override;
    void UpdateChannelLabels() override;
    void DistributeLocations() override;
    void SetStartHeightInUnits(double value) override;
    void SetEndHeightInUnits(double value) override;
    void SetLengthUnits(uint8_t units) override;
    double GetPathLength() const override;
    double GetPathLengthInUnits() const override;

private:
    void SetIdentity();
    TTwoPointMapObject* Line() const;
    void UpdateHeightsWarning();
    // The six labels with the current units, in bus order.
    std::vector<std::string> ChannelLabels() const;
    std::string ChannelValue(int index, bool display) const;
};

template <> TChangeInterest HeardChangesOf<TLinePlatform>();
