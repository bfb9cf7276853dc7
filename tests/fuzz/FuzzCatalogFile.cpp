// A touchdown catalog file as the backward model reads it: the input's bytes are the file. Checks what
// the reader promises: a valid file's header agrees with its length and every record is finite with
// w0 > 0; anything else is refused with a status, and nothing is allocated for a count the file cannot hold.
#include "FuzzSession.h"

#include "dispersion/TCatalogSpecifier.h"
#include "dispersion/TTouchdown.h"

#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#define Check(condition)                                                                                               \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "FuzzCatalogFile.cpp:%d: %s\n", __LINE__, #condition);                                \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

namespace {

const std::string& Folder()
{
    static QTemporaryDir home;
    static const std::string path = [] {
        if (!home.isValid())
            std::abort();
        return home.path().toStdString() + "/";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vortisan::fuzz::TFuzzSession session;
    const std::string path = Folder() + "catalog.tdc";
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    TCatalogSpecifier header;
    std::vector<TTouchdown> records;
    const TCatalogFileStatus status = ReadCatalogFile(path, header, &records);
    if (status == TCatalogFileStatus::Valid) {
        Check(header.TouchdownCount > 0);
        Check(records.size() == static_cast<std::size_t>(header.TouchdownCount));
        Check(header.FileHeaderSize() + TCatalogSpecifier::RecordSize * records.size() == size);
        for (const TTouchdown& record : records) {
            Check(std::isfinite(record.X) && std::isfinite(record.Y) && std::isfinite(record.W0));
            Check(record.W0 > 0.0f);
        }
    } else {
        Check(!CatalogFileStatusText(status).empty());
    }
    // The header alone agrees with the whole read.
    TCatalogSpecifier headerOnly;
    const TCatalogFileStatus headerStatus = ReadCatalogFile(path, headerOnly, nullptr);
    if (status == TCatalogFileStatus::Valid)
        Check(headerStatus == TCatalogFileStatus::Valid);
    return 0;
}
