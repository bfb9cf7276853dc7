#pragma once
// Temperature units as the windows show them. A channel's name keeps "C" and "F" for degrees Celsius
// and Fahrenheit, as files and connections know it; the lists of channels show "°C" and "°F", as the
// dialogs do. Kelvin has no degree sign.
#include <string>

// The name with a degree sign before each "C" or "F" that stands as a unit: right after an opening
// parenthesis and before a closing one or a blank ("(C)", "(F m/s)", "((C)^2)"). UTF-8 in and out.
std::string ChannelNameShown(const std::string& name);
