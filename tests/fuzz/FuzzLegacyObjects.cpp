// The object part of an old-format project behind a well-formed header. The first byte of the input is
// the format version (taken modulo 32, so that every input is an old format), the rest is the object part
// as it follows the header: the object count, the records, the fix-up bytes and the trailer.
#include "FuzzSession.h"

#include "mapobjects/Strings.h"
#include "project/TProjectFile.h"

#include <sstream>

namespace {

template <class T> void Put(std::ostream& out, T value)
{
    out.write(reinterpret_cast<const char*>(&value), sizeof value);
}

// The label and the header of the version: category flags from version 11, the owner and save-date
// texts from version 17.
std::string Header(int32_t version)
{
    std::ostringstream out(std::ios::binary);
    WriteStreamString(out, ProjectTypeLabel);
    Put(out, version);
    Put(out, int32_t{800});
    Put(out, int32_t{600});
    Put(out, uint8_t{0});
    Put(out, 1.0f);
    Put(out, int32_t{1});
    Put(out, uint8_t{0});
    Put(out, int32_t{0});
    Put(out, int32_t{0});
    if (version >= 11)
        for (int i = 0; i < 9; ++i)
            Put(out, uint8_t{1});
    if (version >= 17) {
        WriteStreamString(out, "Owner");
        WriteStreamString(out, "2001-01-01 00:00:00");
    }
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    vortisan::fuzz::TFuzzSession session;
    const int32_t version = data[0] % ProjectFormatVersion;
    std::istringstream in(Header(version) + vortisan::fuzz::Bytes(data + 1, size - 1), std::ios::binary);
    vortisan::fuzz::OpenAndUse(in);
    return 0;
}
