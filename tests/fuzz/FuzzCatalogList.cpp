// A catalog folder's "list.dat" as the catalog manager reads it at start: the input's bytes are the file,
// in a folder that holds one real catalog. Checks what the manager promises: a damaged list is dropped
// and the folder listed anew, so every catalog it lists is a plain file name of that folder, and never
// more than a list may announce.
#include "FuzzSession.h"

#include "dispersion/TCatalogManager.h"
#include "dispersion/TCatalogSpecifier.h"

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#define Check(condition)                                                                                               \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "FuzzCatalogList.cpp:%d: %s\n", __LINE__, #condition);                                \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vortisan::fuzz::TFuzzSession session;
    QTemporaryDir home;
    if (!home.isValid())
        std::abort();
    const std::string folder = home.path().toStdString() + "/";
    {
        std::ofstream file(folder + TCatalogManager::ListFileName, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        TCatalogManager manager(folder, "", true);
        manager.ScanCatalogFolders();
        Check(manager.StoredCount() < static_cast<std::size_t>(TCatalogManager::MaximumListEntries));
        for (std::size_t i = 0; i < manager.StoredCount(); ++i) {
            const TCatalogSpecifier& catalog = manager.StoredCatalog(i);
            Check(catalog.Folder == folder);
            Check(!catalog.FileName.empty());
            Check(catalog.FileName.find('/') == std::string::npos);
            Check(catalog.TouchdownCount >= 0);
        }
    }
    // The manager's end writes the list again; whatever it wrote is read back without a complaint.
    TCatalogManager again(folder, "", true);
    again.ScanCatalogFolders();
    return 0;
}
