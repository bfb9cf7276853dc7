#pragma once
// The common base of the map objects that appear as one icon and carry sensors (tower, truck, sonde,
// profile plot, condition-number tower). The icon holds no sensors itself: it owns a sensor platform,
// made by the concrete constructor, whose carrier it is. It shows the symbol, the label, the name in
// lists, the dialog and the information-panel summary.
#include "mapobjects/TRotatableMapObject.h"

#include <string>

class TSensorPlatform;

class TInstrumentPlatform : public TRotatableMapObject
{
public:
    static constexpr uint8_t SensorsChanged = 57;

    ~TInstrumentPlatform() override;

    void ShowPropertiesDialog(bool flag) override;
    void OnClockEvent(float time, uint8_t pass) override;
    bool IsVisibleInCurrentMode() const override;
    std::string GetDisplayName() const override;
    void Write(TProjectStream& stream) const override;
    void FinishLegacyRead(TLegacyStream& legacy, int version) override;
    void ResolveLinks() override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TInstrumentPlatform>();
    void WriteSummary(TStringList& list) const override;
    void ListChannelsLinkedTo(TMapObject* other, TChannelMenu& list) override;
    bool HasChannels(TMapObject* other) const override;
    TMapObject* Clone() const override = 0;

    TSensorPlatform* GetPlatform() const { return Platform; }
    // Draws the label text in red at the point.
    void DrawLabel(QPainter* canvas, TPoint at, const std::string& text) const;

    int32_t PlatformId = 0;
    std::string LabelText;
    // Whether Ctrl is held down now (the display name is then the object's own).
    static bool CtrlHeld();

protected:
    TInstrumentPlatform(TProject* project, TPoint position);
    TInstrumentPlatform(const TInstrumentPlatform& source);
    TInstrumentPlatform(TProject* project, TLegacyStream& legacy);
    TInstrumentPlatform(TProject* project, TProjectStream& stream);
    // Takes a newly made platform as the owned one.
    void SetPlatform(TSensorPlatform* platform);

    TSensorPlatform* Platform = nullptr; // owned
};

template <> TChangeInterest HeardChangesOf<TInstrumentPlatform>();
