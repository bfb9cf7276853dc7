#pragma once
// Old-format (version 10) project files built byte by byte for tests: the record of a map object with
// its channels and moveable part, the clock's record, the file header, and stand-ins for the other
// owned objects, which are written as blocks of filler so that only the records under test are spelled
// out field by field.
#include "mapobjects/Strings.h"
#include "mapobjects/TCompass.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TMoveableMapObject.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TProjectStream.h"
#include "mapobjects/TRotationPoint.h"
#include "project/TClock.h"
#include "project/TProjectFile.h"
#include "project/TProjectStatus.h"
#include "shapes/TMapSurface.h"

#include <array>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace vortisan::test {

// An object read from an old file with nothing of its own beyond the moveable part.
class TLegacyProbe : public TMoveableMapObject
{
public:
    TLegacyProbe(TProject* project, TLegacyStream& legacy) : TMoveableMapObject(project, legacy)
    {
        AddLoadedToProject();
    }
};

// Little-endian bytes of an old project file.
struct TLegacyBytes
{
    std::string Bytes;
    // What every object record written by Object carries besides its own arguments.
    bool GivenModeAllowed = false;
    int32_t IdCounter = 40;
    int32_t ChannelIdCounter = 100;
    int32_t DialogPage = 0;
    int8_t Layer = -1;

    template <class T> void Value(T value) { Bytes.append(reinterpret_cast<const char*>(&value), sizeof value); }
    void Text(const std::string& text)
    {
        std::ostringstream out;
        WriteStreamString(out, text);
        Bytes += out.str();
    }
    struct TChannel
    {
        int32_t Id;
        uint8_t Mode;
        std::string Label;
    };
    // The kind byte, the map object's part (with its channels) and the moveable part.
    void Object(uint8_t kind, int32_t id, const std::string& name, TPoint position,
                const std::vector<TChannel>& channels, uint8_t givenMode = 0)
    {
        Value(kind);
        MapObjectPart(kind, id, name, position, channels, givenMode);
        MoveablePart(position);
    }
    // The map object's part of a record, from its start mark to its channels.
    void MapObjectPart(uint8_t kind, int32_t id, const std::string& name, TPoint position,
                       const std::vector<TChannel>& channels, uint8_t givenMode = 0)
    {
        Value('V'); // start mark
        // Deletable, selectable, not-enabled notice, (unused), given mode allowed, enabled, dialog open,
        // (unused), modified, valid
        for (bool flag : {true, true, true, false, GivenModeAllowed, true, false, false, false, true})
            Value(static_cast<uint8_t>(flag));
        // Error, warning and notice counts, dialog page, the id counter, the object id, (unused)
        for (int32_t number : {0, 0, 0, DialogPage, IdCounter, id, 0})
            Value(number);
        Value(kind);
        Value(uint8_t{0}); // family
        Value(Layer);
        Value(givenMode);
        Bytes.append(4 * 9, '\0'); // error, warning, notice and change codes: none
        Value(position); // screen position
        Text(name); // base name
        Text(name); // name
        Value(static_cast<int32_t>(channels.size()));
        for (const TChannel& channel : channels) {
            Value(ChannelIdCounter);
            Value(channel.Id);
            Value(uint8_t{1}); // numeric
            Value(uint8_t{0}); // bad
            Value(channel.Mode);
            Text(channel.Label);
        }
    }
    void MoveablePart(TPoint position)
    {
        for (bool flag : {true, false, false}) // shown, moved, reserved
            Value(static_cast<uint8_t>(flag));
        Value(int32_t{20}); // width
        Value(int32_t{20}); // height
        Value(position);
        Value(TPoint{10, 10}); // hot spot
        Value(TDoublePoint{0.0, 0.0}); // drag offset
        Value(TDoublePoint{double(position.x), double(position.y)});
    }
    // The clock's record: its moveable part, then the two bytes of its own run state, seven bytes of
    // the program's run flags and the end time, time and time step.
    void Clock(int32_t id, double endTime, double time, double timeStep)
    {
        Object(KindCode(TKind::Clock), id, "Project Clock", TPoint{68, 22}, {});
        Value(uint8_t{1}); // run initialised: the file was saved mid-run
        Value(uint8_t{0}); // stop requested
        // At rest, running, single step, step completed, paused, done, (unused): a paused run
        for (uint8_t flag : {0, 1, 1, 1, 1, 0, 0})
            Value(flag);
        Value(endTime);
        Value(time);
        Value(timeStep);
    }
    // The label and the version-10 header, without category flags and texts; the object count follows.
    void VersionTenHeader()
    {
        Text(ProjectTypeLabel);
        Value(int32_t{10}); // format version
        Value(int32_t{800}); // map width
        Value(int32_t{600}); // map height
        Value(uint8_t{0}); // locked
        Value(1.0f); // zoom
        Value(int32_t{1}); // line width
        Value(uint8_t{0}); // output mode
        Value(int32_t{0}); // scroll position x
        Value(int32_t{0}); // scroll position y
    }
};

// A map surface whose trailing part is only the check byte: the stand-in's record holds no area data.
class TMapSurfaceStandIn : public TMapSurface
{
public:
    using TMapSurface::TMapSurface;
    void FinishLegacyRead(TLegacyStream& legacy, int version) override
    {
        TMapObject::FinishLegacyRead(legacy, version);
    }
};

// The owned objects of an old file, in the order a project holds them. The clock's record is real, so
// that every object after it is read only when the clock takes exactly its own bytes; the others are
// each a block of filler as long as the smallest real object.
struct TLegacyOwnedStandIns
{
    static constexpr std::array<uint8_t, 6> Kinds{2, 3, 6, 7, 9, 10};
    static constexpr std::size_t Filler = 120;
    // What the clock's record holds: its id, an end time of an hour, a time of two minutes, steps of one.
    static constexpr int32_t ClockId = 30;
    static constexpr double ClockEndTime = 3600.0;
    static constexpr double ClockTime = 120.0;
    static constexpr double ClockTimeStep = 60.0;

    static void Register()
    {
        auto& factory = TKindRegistry::Instance();
        const auto owned = [&factory](uint8_t kind, std::function<TMapObject*(TProject*)> make) {
            factory.RegisterTestKind(kind, {}, [make](TProject* p, TLegacyStream& s) -> TMapObject* {
                return s.Skip(Filler) ? make(p) : nullptr;
            });
        };
        owned(2, [](TProject* p) { return new TProjectStatus(p, TPoint{770, 2}); });
        owned(6, [](TProject* p) { return new TMapSurfaceStandIn(p, 800, 600); });
        owned(7, [](TProject* p) { return new TRotationPoint(p, TPoint{100, 100}); });
        owned(9, [](TProject* p) { return new TMapGrid(p, 800, 600); });
        owned(10, [](TProject* p) { return new TCompass(p, TPoint{8, 18}); });
    }
    static void Remove()
    {
        for (uint8_t kind : Kinds)
            TKindRegistry::Instance().RemoveTestKind(kind);
    }
    static void Write(TLegacyBytes& w)
    {
        for (uint8_t kind : Kinds) {
            if (kind == KindCode(TKind::Clock)) {
                w.Clock(ClockId, ClockEndTime, ClockTime, ClockTimeStep);
                continue;
            }
            w.Value(kind);
            w.Bytes.append(Filler, '\0');
        }
    }
};

} // namespace vortisan::test
