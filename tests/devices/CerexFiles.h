#pragma once
// The lines of hand-made instrument data files: the standard header and records made from values.
#include <string>
#include <vector>

namespace vortisan::test {

// The 16 standard column headers, comma-separated.
inline std::string CerexStandardHeader()
{
    return "TimeStamp,error_flag,u,v,w,t,u*u,u*v,u*w,v*v,v*w,w*w,u*t,v*t,w*t,t*t";
}

// The 16 standard header fields followed by the given concentration headers.
inline std::vector<std::string> CerexHeaderFields(const std::vector<std::string>& gases)
{
    std::vector<std::string> fields = {"TimeStamp", "error_flag", "u",   "v",   "w",   "t",   "u*u", "u*v",
                                       "u*w",       "v*v",        "v*w", "w*w", "u*t", "v*t", "w*t", "t*t"};
    fields.insert(fields.end(), gases.begin(), gases.end());
    return fields;
}

// A record: time stamp, error flag, the sonic's 14 values of a steady wind, then the concentrations.
inline std::string CerexRecord(const std::string& stamp, const std::string& flag,
                               const std::vector<std::string>& concentrations)
{
    // <u> 3 m/s, <v> 1, <w> 0, <T> 20 C, then the second moments.
    std::string line = stamp + "," + flag + ",3,1,0,20,1.2,0.1,-0.15,0.8,0.01,0.3,0.02,0.01,-0.05,0.2";
    for (const std::string& c : concentrations)
        line += "," + c;
    return line;
}

} // namespace vortisan::test
