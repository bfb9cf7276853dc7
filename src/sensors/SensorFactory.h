#pragma once
// The sensor factory: makes a sensor of a sensor kind (one of the records' indices) on a platform, and
// the sensor of a placing tool, by the maker on the kind's record. Kinds whose record makes none are
// refused with a message.
#include <cstdint>
#include <optional>
#include <string>

class TSensor;
class TSensorPlatformInterface;

inline const std::string CannotCreateSensorText = "Internal error: cannot create specified sensor type.";

// The new sensor in the mode (0 Measured, 1 Unknown), or null: silently when the platform refuses the
// kind, with the message box when the kind has no class. It stands no higher than `top` (metres), by
// default the top of the platform's carrier (TSensorPlatformInterface::NewSensorTop).
TSensor* CreateSensorOfKind(int kind, TSensorPlatformInterface* platform, uint8_t mode,
                            std::optional<double> top = std::nullopt);
// The sensor of the placing tool (SensorKindForTool); another tool is refused like an unknown kind.
TSensor* CreateSensorForTool(uint8_t tool, TSensorPlatformInterface* platform, uint8_t mode);
