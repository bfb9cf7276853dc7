#pragma once
// Old-format projects as the legacy_objects target takes them (a version byte, then the object part that
// follows the header): the objects every project owns, each record spelled out as the old reader takes
// it, then the fix-up bytes of the version and the trailer. The project opens; every object after the
// first has records before it that must read whole, so an input reaches the object it damages.
//
// vortisan_fuzz_seeds writes the sound project for several versions as the target's seeds;
// vortisan_fuzz_reproducers writes the damaged projects of LegacyDamagedProjects() into
// tests/fuzz/reproducers/legacy_objects; LegacyReproducersTest checks that each still stops at its
// damaged record and opens when that record is made sound.
#include "project/LegacyProjectBytes.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TKindRegistry.h"
#include "project/TProjectFile.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vortisan::fuzz {

// The label and the header of an old version: category flags from version 11, the owner and save-date
// texts from version 17.
inline std::string LegacyHeader(int32_t version)
{
    test::TLegacyBytes w;
    w.Text(ProjectTypeLabel);
    w.Value(version);
    w.Value(int32_t{800}); // map width
    w.Value(int32_t{600}); // map height
    w.Value(uint8_t{0}); // locked
    w.Value(1.0f); // zoom
    w.Value(int32_t{1}); // line width
    w.Value(uint8_t{0}); // output mode
    w.Value(int32_t{0}); // scroll position
    w.Value(int32_t{0});
    if (version >= 11)
        for (int i = 0; i < 9; ++i)
            w.Value(uint8_t{1});
    if (version >= 17) {
        w.Text("Owner");
        w.Text("2001-01-01 00:00:00");
    }
    return w.Bytes;
}

// The geometry of a moveable object's record: its size, place and hot spot.
struct TLegacyGeometry
{
    int32_t Width = 20;
    int32_t Height = 20;
    TPoint Position{};
    TPoint HotSpot{10, 10};
};

// One project: the target's input, and where in it the moveable part of each kind's record ends.
struct TLegacyProject
{
    std::string Input;
    std::map<uint8_t, std::size_t> MoveablePartEnd;
};

// The owned objects of an old project of the version (below 32), each at its usual place; the record of
// `damagedKind` (0: none) takes the geometry `damage`.
inline TLegacyProject LegacyOwnedObjects(int32_t version, uint8_t damagedKind = 0, const TLegacyGeometry& damage = {})
{
    test::TLegacyBytes w;
    TLegacyProject project;
    w.Value(static_cast<uint8_t>(version));
    w.Value(int32_t{6}); // the object count
    int32_t id = 0;
    // The kind byte, the map object's part, then the moveable part of the geometry.
    const auto moveable = [&](TKind kind, int8_t layer, const std::string& name, TPoint position) {
        const uint8_t code = KindCode(kind);
        TLegacyGeometry g{20, 20, position, {10, 10}};
        if (code == damagedKind)
            g = damage;
        w.Value(code);
        w.Layer = layer;
        w.MapObjectPart(code, ++id, name, g.Position, {});
        for (bool flag : {true, false, false}) // shown, moved, reserved
            w.Value(static_cast<uint8_t>(flag));
        w.Value(g.Width);
        w.Value(g.Height);
        w.Value(g.Position);
        w.Value(g.HotSpot);
        w.Value(TDoublePoint{0.0, 0.0}); // drag offset
        w.Value(TDoublePoint{double(g.Position.x), double(g.Position.y)});
        project.MoveablePartEnd[code] = w.Bytes.size();
    };
    // A project saved its objects in the order of its list, by layer; the fix-ups follow the same order.

    // The map surface (layer 1) is a colour key: the map object's part, its colour, then its own part.
    const uint8_t surface = KindCode(TKind::MapSurface);
    w.Value(surface);
    w.Layer = 1;
    w.MapObjectPart(surface, ++id, "Map Surface", TPoint{0, 0}, {{++w.ChannelIdCounter, 0, "Zo (m)"}});
    w.Value(uint32_t{0x00FFFFFF}); // white
    w.Value(uint8_t{2}); // the base map's colour class
    w.Value(int32_t{800});
    w.Value(int32_t{600});
    w.Value(uint8_t{1}); // Zo by value
    w.Value(uint8_t{2}); // Zo in m
    w.Value(uint8_t{0}); // surface type
    w.Value(0.01); // Zo
    w.Value(TRect{0, 0, 800, 600});

    moveable(TKind::MapGrid, 5, "Map Grid", TPoint{0, 0});
    w.Value(int32_t{800}); // extent
    w.Value(int32_t{600});
    w.Value(int32_t{100}); // spacing in pixels
    w.Value(int8_t{0}); // distance unit: m
    // Spacing in the unit, units per pixel, spacing in m, m per pixel, spacing in pixels.
    for (double value : {100.0, 1.0, 100.0, 1.0, 100.0})
        w.Value(value);

    moveable(TKind::Compass, 10, "Compass", TPoint{80, 80});
    for (double value : {0.0, 1.0, 0.0}) // angle, its cosine and sine
        w.Value(value);

    moveable(TKind::Clock, 12, "Project Clock", TPoint{68, 22});
    w.Value(uint8_t{0}); // run initialised
    w.Value(uint8_t{0}); // stop requested
    for (int i = 0; i < 7; ++i) // the program's run flags: at rest
        w.Value(static_cast<uint8_t>(i == 0 ? 1 : 0));
    for (double time : {3600.0, 0.0, 60.0}) // end time, time, time step
        w.Value(time);

    moveable(TKind::ProjectStatus, 16, "Project Status", TPoint{770, 2});
    w.Value(uint8_t{0}); // simulation ready
    w.Value(int32_t{0}); // model count

    moveable(TKind::RotationPoint, 17, "Rotation Point", TPoint{300, 300});
    // Base angle, change, angle, its cosine and sine, base scale, scale ratio, scale.
    for (double value : {0.0, 0.0, 0.0, 1.0, 0.0, 1.0, 1.0, 1.0})
        w.Value(value);

    // The fix-ups: from version 8 an end mark each, the map surface's (a colour key's) followed by its
    // area: not valid, no pixels, no area.
    if (version > 7)
        for (int i = 0; i < 6; ++i) {
            w.Value('V');
            if (i == 0) {
                w.Value(uint8_t{0});
                w.Value(int32_t{0});
                w.Value(0.0);
            }
        }
    // The trailer: a byte, then the version text.
    w.Value(uint8_t{0});
    w.Text("2.0.9.7");
    project.Input = w.Bytes;
    return project;
}

// The old versions whose owned objects are the seeds: the first with end marks, the first with category
// flags, the first with the owner's texts, the camera's stamps, and the last.
inline const std::vector<int32_t> LegacySeedVersions{8, 11, 17, 20, 31};

struct TLegacyDamagedProject
{
    std::string FileName;
    std::string What;
    TKind Kind;
    TLegacyGeometry Damage;
    TLegacyGeometry Sound;
};

inline std::vector<TLegacyDamagedProject> LegacyDamagedProjects()
{
    const int32_t nearLimit = std::numeric_limits<int32_t>::max() - 40;
    return {
        {"map-grid-origin-near-the-int-limit.legacy",
         "the map grid placed near the int limits: its hit test",
         TKind::MapGrid,
         {20, 20, TPoint{nearLimit, -nearLimit}, {10, 10}},
         {20, 20, TPoint{0, 0}, {10, 10}}},
        {"object-rectangle-near-the-int-limit.legacy",
         "the rotation point's position, hot spot and size near the int limits: its rectangle",
         TKind::RotationPoint,
         {nearLimit, nearLimit, TPoint{nearLimit, nearLimit}, {-nearLimit, -nearLimit}},
         {20, 20, TPoint{300, 300}, {10, 10}}},
    };
}

// The version of the damaged projects.
inline constexpr int32_t LegacyReproducerVersion = 31;

inline TLegacyProject LegacyDamagedProjectBytes(const TLegacyDamagedProject& damaged, bool sound = false)
{
    return LegacyOwnedObjects(LegacyReproducerVersion, KindCode(damaged.Kind), sound ? damaged.Sound : damaged.Damage);
}

} // namespace vortisan::fuzz
