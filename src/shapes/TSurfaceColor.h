#pragma once
// A surface key: the shapes of one colour in the surface class (1). They mark patches of ground with
// diagonal hatching; no model reads them, they have no channels, and the masks leave them out.
#include "shapes/TProjectColor.h"

class TSurfaceColor : public TProjectColor
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 84;
    static inline const std::string TypeLabel = "Surface Color";

    TSurfaceColor(TProject* project, TMapShape* shape);
    TSurfaceColor(TProject* project, TLegacyStream& legacy);
    TSurfaceColor(TProject* project, TProjectStream& stream);
    ~TSurfaceColor() override;

    void SetEnabled(bool enabled) override;
    void DefineChannels() override;
    void AppendWarningMessages(TStringList& list) const override;
    void Write(TProjectStream& stream) const override;
    bool WriteChannel(TDataChannel* channel, const std::string& value) override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;

private:
    void EnterList();
};
