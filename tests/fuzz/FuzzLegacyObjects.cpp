// The object part of an old-format project behind a well-formed header. The first byte of the input is
// the format version (taken modulo 32, so that every input is an old format), the rest is the object part
// as it follows the header: the object count, the records, the fix-up bytes and the trailer
// (LegacyProjects.h writes such inputs).
#include "FuzzSession.h"
#include "LegacyProjects.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    vortisan::fuzz::TFuzzSession session;
    const int32_t version = data[0] % TaggedFormatVersion;
    std::istringstream in(vortisan::fuzz::LegacyHeader(version) + vortisan::fuzz::Bytes(data + 1, size - 1),
                          std::ios::binary);
    vortisan::fuzz::OpenAndUse(in);
    return 0;
}
