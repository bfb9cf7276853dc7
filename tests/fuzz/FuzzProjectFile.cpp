// A whole project file, of either format: the label, the header and the objects.
#include "FuzzSession.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vortisan::fuzz::TFuzzSession session;
    std::istringstream in(vortisan::fuzz::Bytes(data, size), std::ios::binary);
    vortisan::fuzz::OpenAndUse(in);
    return 0;
}
