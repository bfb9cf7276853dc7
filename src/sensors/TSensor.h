#pragma once
// The base of every sensor. A sensor stands at a measurement point of a sensor platform (a tower, a
// truck, a profile, the path of a line sensor, a grid), which owns the points and carries the map
// position; the sensor keeps the link to its platform, its height unit, an offset from the platform
// point and its sensor kind. Its height is the height of location 0 of its platform.
//
// Channel 0 is the height, the last channel is "Enabled"; each kind adds its measured quantities
// between them (DefineChannels: the height, the kind's own channels, then DefineEnabledChannel).
//
// A sensor draws nothing and is never hit by itself: its carrier stands for it on the map. In Measured
// mode (mode byte 0) values come in through its channels; in Unknown mode (1) the models give them.
#include "mapobjects/TMapObject.h"
#include "atmosphere/TSensorInterfaces.h"
#include "sensors/TSensorPlatformInterface.h"

class TMOSurfaceLayerModel;
class TPressureField;
class TTemperatureField;
class TWindField;

#include <set>
#include <string>
#include <vector>

// The unit list a dialog shows for a channel: the names, how many lines are shown, the one selected.
struct TUnitsCombo
{
    std::vector<std::string> Items;
    int DropDownCount = 0;
    int ItemIndex = -1;
};

class TSensor : public TMapObject, public TSensorReadout
{
public:
    // Error 13: the height is zero or negative.
    static constexpr int HeightError = 13;
    // HeightChanged and HeightUnitChanged are the readout's.
    static constexpr uint8_t NewData = 42;
    static inline const std::string EnabledLabel = "Enabled";
    static inline const std::string HeightLabelStart = "Sensor Height (";
    static inline const std::string SensorPropertiesItem = "Sensor &properties...";
    static inline const std::string ModelPendingText = "Model run is incomplete; new results pending";

    // Leaves the platform before the object goes: the platform never holds a freed sensor.
    ~TSensor() override;

    // ---- Virtual operations added by the sensor, in slot order ----
    virtual void SetHeightUnits(int8_t units);
    virtual void SetHeight(double height);
    virtual void SetHeightInUnits(double height);
    virtual bool FillUnitsCombo(TUnitsCombo& combo, TDataChannel* channel, int selector);
    virtual bool SelectUnits(TDataChannel* channel, int selector, int index);
    // Every channel between the height and "Enabled" (label, channel).
    virtual void FillChannelCombo(TChannelMenu& list);
    virtual void NotifyDataChanged();
    virtual void ListChannelsOfKind(TMapObject* other, TChannelMenu& list, bool includeConnected, int tag);
    virtual bool OwnsChannel(TDataChannel* channel, int selector) const;
    virtual double GetValueAt(int channelIndex, int j, int k);
    double GetChannelValueAt(TDataChannel* channel, int j, int k);
    virtual std::string GetChannelCaption(int channelIndex) const;
    virtual std::string GetChannelLabel(int channelIndex) const;
    virtual std::string GetUnitsText(int channelIndex) const;

    // ---- Overrides ----
    void SetSelected(bool selected) override;
    void BuildPopupMenu() override;
    void OnPopupCommand(const TPopupMenuItem& item) override;
    void ShowPropertiesDialog(bool flag) override;
    void DefineChannels() override;
    void OnResetRequest() override;
    TPoint GetPosition() const override;
    void Write(TProjectStream& stream) const override;
    void ResolveLinks() override;
    void AppendErrorMessages(TStringList& list) const override;
    void EditProperties(void* caller, bool flag) override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TSensor>();
    void OnRunEvent(int event, int argument) override;
    void UpdateInfoPanel(TPoint point) override;
    void WriteSummary(TStringList& list) const override;
    void AddChannelMenuItems(TMapObject* other, TChannelMenu& owner, bool includeConnected, int tag) override;
    bool HasChannels(TMapObject* other) const override;
    bool WriteChannel(TDataChannel* channel, const std::string& value) override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    std::string GetChannelTextDefault(TDataChannel* channel) override;

    // ---- TSensorReadout ----
    // Metres: z of location 0 of the platform (0 without one).
    double GetHeight() const override;
    TSensorLocation GetLocation(int index) const override;

    // ---- Non-virtual operations ----
    double GetHeightInUnits() const;
    std::string GetHeightUnitName() const;
    void SetOffsetDistance(double distance);
    void SetOffsetAngle(double angle);
    double GetOffsetDistance() const { return OffsetDistance; }
    double GetOffsetAngle() const { return OffsetAngle; }
    // Moves the sensor to another platform: detached from the old one, added to the new one (change 11).
    void SetPlatform(TSensorPlatformInterface* platform);
    TSensorPlatformInterface* GetPlatform() const { return Platform; }
    // The platform's carrier, or null.
    TMapObject* GetCarrier() const;
    TDataChannel* GetHeightChannel() const { return HeightChannel; }
    TDataChannel* GetEnabledChannel() const { return EnabledChannel; }
    double GetMaxLocationHeight() const;
    // The platform's location i, or null.
    TSensorLocation* GetLocationRecord(int index) const;
    void DefineEnabledChannel();
    // The platform forgets the sensor when the platform goes first: the link is cut, not followed.
    void ForgetPlatform() { Platform = nullptr; }
    // A message box of a channel write (a value refused): shown each time at rest; during a run shown
    // once per sensor and run, so that an unattended run is not held up once per step.
    void ReportChannelMessage(const std::string& text);

    int32_t PlatformId = 0;
    double OffsetDistance = 0.0;
    double OffsetAngle = 0.0;
    uint8_t SensorKind = SensorKindIndexNone;
    uint8_t PlatformKind = 0;
    int8_t HeightUnits = 2;
    // The carrying platform; not owned. Set it through SetPlatform.
    TSensorPlatformInterface* Platform = nullptr;

protected:
    // A sensor in Unknown mode (its value derived from a physical field) goes invalid when that field,
    // of kind `field`, does. Its class hears ChangeCode::ValidSwitched and calls this from ObjectChanged.
    void FollowFieldValidity(const TMapObject* sender, uint8_t code, TKind field);
    static constexpr uint8_t SensorKindIndexNone = 255;
    // A new sensor on the platform in the mode (when the platform lets the mode be chosen).
    TSensor(TProject* project, TSensorPlatformInterface* platform, uint8_t mode);
    TSensor(const TSensor& source);
    TSensor(TProject* project, TLegacyStream& legacy);
    TSensor(TProject* project, TProjectStream& stream);
    // The height channel (index 0).
    void DefineHeightChannel();
    bool IsEnabledChannel(const TDataChannel* channel) const { return channel != nullptr && channel == EnabledChannel; }
    // Applies a text written to the "Enabled" channel; false when it is refused.
    bool WriteEnabledChannel(const std::string& value);
    // The project's run is active or paused.
    static bool SimulationBusyOrPaused();
    std::string HeightText(bool display) const;
    // The information panel is refreshed when it shows this sensor or its carrier.
    void RefreshInfoPanel();
    // The fields of the project's atmosphere, or null.
    TWindField* GetWindField() const;
    TTemperatureField* GetTemperatureField() const;
    TPressureField* GetPressureField() const;
    TMOSurfaceLayerModel* GetSurfaceLayerModel() const;
    // The wind field exists and is valid.
    bool IsWindFieldValid() const;
    // Project error 1 (a channel that is not the sensor's), without a run stop.
    void ReportInvalidChannel();
    // The platform's location 0 (null without one).
    TSensorLocation* FirstLocation() const { return GetLocationRecord(0); }

    TDataChannel* HeightChannel = nullptr;
    TDataChannel* EnabledChannel = nullptr;

private:
    // Texts already shown during the current run.
    std::set<std::string> RunMessagesShown;
};

template <> TChangeInterest HeardChangesOf<TSensor>();
