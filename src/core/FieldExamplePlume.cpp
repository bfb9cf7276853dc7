// The field example's plume: per period the concentration (ug/m^3) above the background that
// the area source at 50 ug m^-2 s^-1 gives at each sensor, as the forward LS model tracks it
// (200000 particles, a grid of 900 ground-level point sources).
// Made by: build-rel/bench/vortisan_field_example_data 200000 2 > src/core/FieldExamplePlume.cpp
#include "core/FieldExample.h"

const std::array<std::array<double, FieldExampleSensorCount>, FieldExamplePeriods> FieldExamplePlume = {{
    {{193.633, 195.676, 193.581, 0}},
    {{181.922, 191.899, 191.59, 0}},
    {{154.704, 185.081, 185.841, 0}},
    {{118.329, 173.464, 176.239, 0}},
    {{85.013, 158.429, 164.662, 0}},
    {{63.9858, 141.81, 151.745, 0}},
    {{54.3786, 128.986, 139.565, 0}},
    {{54.8962, 121.855, 130.553, 0}},
    {{63.419, 118.317, 123.234, 0}},
    {{78.6104, 115.538, 117.369, 0}},
    {{93.7032, 111.718, 112.002, 0}},
    {{104.356, 110.113, 110.039, 0}},
    {{106.194, 107.319, 106.182, 0}},
    {{109.093, 109.296, 103.625, 0}},
    {{113.684, 113.239, 94.735, 0}},
    {{117.202, 115.42, 78.4878, 0}},
    {{123.238, 118.279, 63.015, 0}},
    {{130.676, 122.241, 55.4069, 0}},
    {{140.77, 130.118, 55.3457, 0}},
    {{150.789, 141.117, 63.6538, 0}},
    {{163.427, 157.133, 84.0421, 0}},
    {{175.414, 172.923, 117.06, 0}},
    {{186.812, 186.116, 156.177, 0}},
    {{191.779, 191.882, 182.055, 0}},
}};
