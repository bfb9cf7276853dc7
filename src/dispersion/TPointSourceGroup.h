#pragma once
// A point-source group: the point sources that carry one group number share one emission rate per tracer.
// Every member emits the same rate; the group's rate is that rate times the number of members, and the LS
// algebra engine counts the group as one unknown. The user never places a group: it exists while at least
// one point source carries its number, keeps the shared settings of its members in step, shows the group's
// rates and their statistics on channels and writes the group's lines of the point-source report. It is
// neither drawn nor hit on the map; its position follows its first member.
//
// Channels, 209 in all: per tracer t the group emission rate (4t), its confidence interval (4t+1),
// standard deviation (4t+2) and standard deviation / mean (4t+3), then the jet speed (208).
//
// The registry of all groups lives in the session's project state, in order of creation.
#include "project/TTracerSpecies.h"
#include "mapobjects/TMoveableMapObject.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TPointSource;

// What a group keeps of one tracer. The flags are stored bytes (0 or 1); the units index the tables of
// EmissionRateUnits.h.
struct TPointSourceGroupTracer
{
    uint8_t Emits = 0;
    uint8_t Detected = 0;
    uint8_t EngineMark = 0;
    double SourceRate = 0.0; // kg/s, each member's
    double GroupRate = 0.0; // kg/s, all members'
    double ThirdRate = 0.0;
    uint8_t MassUnit = 0;
    uint8_t TimeUnit = 0;

    // The factor from the display units to kg/s.
    double UnitFactor() const;
    // The group rate of that many members at the shared rate.
    void CountMembers(int members) { GroupRate = static_cast<double>(members) * SourceRate; }
    bool operator==(const TPointSourceGroupTracer&) const = default;
};

class TPointSourceGroup : public TMoveableMapObject
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 61;
    static constexpr int JetSpeedChannel = 4 * TracerCount; // 208
    // A member has an error code.
    static constexpr int MemberError = 8;
    inline static const std::string TypeName = "Point Source Group";

    // A new group of the number, made from its first member (which it joins).
    TPointSourceGroup(TProject* project, TPointSource* source, int number);
    TPointSourceGroup(TProject* project, TLegacyStream& legacy);
    TPointSourceGroup(TProject* project, TProjectStream& stream);
    ~TPointSourceGroup() override;

    // ---- Registry ----
    static const std::vector<TPointSourceGroup*>& Groups();
    static TPointSourceGroup* Find(int number);
    // The source joins group `number` (made when there is none); numbers below 1 do nothing.
    static void AddSource(TPointSource* source, int number);
    // The source leaves group `number`; a group left without members is deleted.
    static void RemoveSource(TPointSource* source, int number);
    static int CountEmitting(int tracer);
    static int CountUnknownEmitting(int tracer);
    static int CountMembersEmitting(int tracer);
    static int CountUnknownMembersEmitting(int tracer);
    static void ClearEngineMarks();

    // ---- Overrides, in slot order ----
    void SetGivenMode(uint8_t mode) override;
    void SetDialogPage(int page) override;
    void Draw(QPainter* canvas) override;
    void DefineChannels() override;
    bool HitTest(int x, int y) const override;
    void DrawIcon(QPainter* canvas, const TRect& rect) override;
    void Write(TProjectStream& stream) const override;
    void ResolveLinks() override;
    void FinishLoading() override;
    void AppendErrorMessages(TStringList& list) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TPointSourceGroup>();
    void WriteSummary(TStringList& list) const override;
    void AddChannelMenuItems(TMapObject* other, TChannelMenu& owner, bool includeConnected, int tag) override;
    void ListChannels(TChannelMenu& list) override;
    void ListChannelsLinkedTo(TMapObject* other, TChannelMenu& list) override;
    bool HitTestPoint(TPoint point) const override;
    bool HasChannels(TMapObject* other) const override;
    bool IsValidChannel(TDataChannel* channel) const override;
    bool WriteChannel(TDataChannel* channel, const std::string& value) override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    std::string GetChannelTextDefault(TDataChannel* channel) override;
    bool IntersectsRect(const TRect& rect) const override;

    // ---- Members ----
    void AddMember(TPointSource* source);
    void RemoveMember(TPointSource* source);
    const std::vector<TPointSource*>& Members() const { return MemberList; }
    int MemberCount() const { return static_cast<int>(MemberList.size()); }

    // ---- Per tracer ----
    bool EmitsTracer(int tracer) const;
    void SetDetected(int tracer, bool detected);
    bool IsDetected(int tracer) const;
    void SetEngineMark(int tracer, bool mark);
    bool GetEngineMark(int tracer) const;
    void AddTracer(int tracer, int massUnit, double rateInUnits, int timeUnit);
    void RemoveTracer(int tracer);
    void SetSourceRate(int tracer, double kgPerSecond);
    void SetSourceRateInUnits(int tracer, double value);
    void SetGroupRate(int tracer, double kgPerSecond);
    void SetGroupRateInUnits(int tracer, double value);
    double GetSourceRate(int tracer) const;
    double GetSourceRateInUnits(int tracer) const;
    double GetGroupRate(int tracer) const;
    void SetMassUnit(int tracer, int unit);
    void SetTimeUnit(int tracer, int unit);
    int GetMassUnit(int tracer) const;
    int GetTimeUnit(int tracer) const;

    // ---- Shared settings, passed on to every member ----
    void SetJetRelease(bool release);
    void SetShowGroupIndex(bool show);
    void SetIconSize(int size);
    void SetJetSpeedUnit(int unit);
    void SetJetSpeedInUnits(double value);
    double GetJetSpeedInUnits() const;

    // ---- Statistics of a tracer over the members, in display units ----
    struct TStatistics
    {
        double Rate = 0.0; // first member's rate x member count
        double Deviation = 0.0; // sqrt(sum SD_m^2)
        double Confidence = 0.0; // sqrt(sum (0.75 SD_m)^2)
        double Relative = 0.0; // SD / rate, 0 for a rate below 1e-20
    };
    TStatistics GetStatistics(int tracer) const;
    std::string ChannelLabel(int index) const;

    // ---- Fields, in declaration order ----
    bool JetRelease = false;
    bool ShowGroupIndex = true;
    // Per tracer; a file keeps each field as one array over the tracers.
    std::array<TPointSourceGroupTracer, TracerCount> Tracers{};
    bool Changing = false;
    bool Spare = false;
    int32_t GroupNumber = 1;
    int32_t EnabledMemberCount = 0;
    int32_t TracerCountEmitted = 0;
    double JetSpeed = 0.0;
    uint8_t JetSpeedUnit = 2;
    uint8_t IconSize = 0;

private:
    void SetIdentity();
    void SetTracerDefaults(int tracer);
    void Register();
    void RecountEnabledMembers();
    void CheckMembers();
    void FollowFirstMember();
    int LayoutIndex(const TDataChannel* channel) const;
    std::vector<int> OfferedIndices() const;
    std::string ChannelValue(int index, bool display) const;
    void Fail() const;

    std::vector<TPointSource*> MemberList; // not owned
};

template <> TChangeInterest HeardChangesOf<TPointSourceGroup>();
