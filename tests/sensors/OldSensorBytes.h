#pragma once
// A sensor record of the old sequential format, written byte by byte for tests.
#include "mapobjects/Strings.h"
#include "mapobjects/TMapObject.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace vortisan::test {

// A sensor as an old file holds it, byte by byte: the root's part with its channels, the sensor's part,
// then what the class adds.
struct TOldSensorBytes
{
    std::string Bytes;
    template <class T> void Value(T value) { Bytes.append(reinterpret_cast<const char*>(&value), sizeof value); }
    void Text(const std::string& text)
    {
        std::ostringstream out;
        WriteStreamString(out, text);
        Bytes += out.str();
    }
    void Root(int32_t id, uint8_t kind, const std::string& name,
              const std::vector<std::pair<int32_t, std::string>>& channels)
    {
        Value('V');
        for (bool flag : {true, false, true, false, true, true, false, false, false, true})
            Value(static_cast<uint8_t>(flag));
        for (int32_t number : {0, 0, 0, 1, 500, id, 0})
            Value(number);
        Value(kind);
        Value(uint8_t{1}); // family
        Value(int8_t{8}); // layer
        Value(uint8_t{0}); // Measured
        Bytes.append(4 * 9, '\0');
        Value(TPoint{100, 100});
        Text(name);
        Text(name);
        Value(static_cast<int32_t>(channels.size()));
        for (const auto& [channelId, label] : channels) {
            Value(int32_t{400});
            Value(channelId);
            Value(uint8_t{1});
            Value(uint8_t{0});
            Value(static_cast<uint8_t>(label.rfind("Sensor", 0) == 0 || label == "Enabled" ? 0 : 1));
            Text(label);
        }
    }
    void Sensor(uint8_t sensorKind, int32_t platformId)
    {
        Value(sensorKind);
        Value(uint8_t{0}); // layout
        Value(uint8_t{2}); // height unit
        Value(0.0);
        Value(0.0);
        Value(platformId);
    }
};

} // namespace vortisan::test
