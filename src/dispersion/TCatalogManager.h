#pragma once
// The program's one keeper of the touchdown catalogs: those of the local catalog folder (the program
// home's "Catalogs"), those of the extra catalog folder (read only), and those generated since the
// program started. It finds a stored catalog that can serve a backward LS model, has the generator make
// one when none can, deletes catalogs, writes text listings, caches the local list in "list.dat" between
// runs and, at the program's end, settles what happens to the catalogs generated meanwhile.
//
// Several copies of the program may share the local folder: a catalog being generated belongs to its
// maker while the maker runs (TTouchdownGenerator), and "list.dat" is written by one copy at a time,
// keeping what other copies have listed meanwhile.
//
// Everything read from the folders is checked: a catalog file whose length does not agree with its
// header, or a "list.dat" that is damaged, is dropped with a message in the simulation log and never
// trusted. The windows (the manager window, the save question) reach it through the hooks below.
#include "dispersion/TCatalogSpecifier.h"
#include "dispersion/TTouchdownGenerator.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <span>
#include <string>
#include <vector>

class TMapObject;

class TCatalogManager
{
public:
    static constexpr const char* ListFileName = "list.dat";
    // The lock beside "list.dat" held while it is written, and how long a copy waits for its turn.
    static constexpr const char* ListLockSuffix = ".lock";
    static constexpr int ListLockWaitMs = 10000;
    // A "list.dat" announces 1 .. MaximumListEntries - 1 entries; more is a damaged file.
    static constexpr int32_t MaximumListEntries = 50000;
    // The longest file name an entry may hold (characters, without the NUL).
    static constexpr int32_t MaximumNameLength = 255;
    // Catalog manager window modes.
    static constexpr int MenuMode = 0;
    static constexpr int KeepNewCatalogsMode = 3;

    // The folders from the configuration when one exists (the local catalog folder and, when set and
    // present, the extra catalog folder); without one the manager knows no folder and lists nothing.
    TCatalogManager();
    // Explicit folders (each with a trailing '/', the disc folder may be empty); `normalTermination` tells
    // whether "list.dat" may be trusted.
    TCatalogManager(std::string localFolder, std::string discFolder, bool normalTermination);
    // Writes "list.dat" for the stored catalogs.
    ~TCatalogManager();
    TCatalogManager(const TCatalogManager&) = delete;
    TCatalogManager& operator=(const TCatalogManager&) = delete;

    void ScanCatalogFolders();
    // Deletes the local "list.dat", then ScanCatalogFolders.
    void RebuildCatalogList();
    // Reads the extra catalog folder into the disc list (without clearing it first).
    void ScanCDCatalogs();
    // The first stored catalog that matches (then the first on the disc), while a run is active; on
    // success its folder and file name go into `required`.
    bool FindCatalog(TCatalogSpecifier& required, const TCatalogTolerances& tolerances);
    // Generates a catalog for `required` into the local folder on behalf of `model`.
    TTouchdownGenerator::Outcome GenerateCatalog(TCatalogSpecifier& required, TMapObject* model);
    void MarkCatalogForDeletion(const TCatalogSpecifier& specifier);
    // Deletes the last stored catalog marked for deletion.
    void DeleteMarkedCatalogs();
    // Deletes the catalog's file and removes it from the stored and generated lists; never the disc list.
    void DeleteCatalog(const TCatalogSpecifier* specifier);
    // A listed catalog (full path) that was found damaged when it was read: it leaves the lists as a
    // catalog that fails the folder check does, its file is deleted unless it lies in the extra catalog
    // folder, and the simulation log names the file and the reason. False when no list holds it.
    bool DropDamagedCatalog(const std::string& path, const std::string& reason);
    // At the program's end: keeps, asks about, or deletes the catalogs generated in this run. The question
    // is the dialog service's "TSaveCatalogForm": 0 "&All", 1 "&Some...", 2 "&None".
    void ReviewNewCatalogs();
    // While a catalog is being generated, asks the generator to stop at its next check; otherwise
    // nothing. The clock's Stop calls it before anything else.
    void CancelGeneration();
    void ShowManagerForm(int mode);
    // Writes the text listing of a catalog into the output folder (lines ended by CR LF, numbers as "%g"
    // writes them); false when the catalog cannot be read or the listing cannot be written, and then
    // `why` (when given) says which.
    bool DescribeCatalog(const std::string& outputFolder, const TCatalogSpecifier& catalog, char delimiter,
                         std::string* why = nullptr);

    std::size_t DiscCount() const { return DiscCatalogs.size(); }
    std::size_t StoredCount() const { return StoredCatalogs.size(); }
    std::size_t GeneratedCount() const { return GeneratedCatalogs.size(); }
    const TCatalogSpecifier& DiscCatalog(std::size_t i) const { return *DiscCatalogs[i]; }
    const TCatalogSpecifier& StoredCatalog(std::size_t i) const { return *StoredCatalogs[i]; }
    const TCatalogSpecifier& GeneratedCatalog(std::size_t i) const { return *GeneratedCatalogs[i]; }
    std::size_t TemporaryCount() const { return TemporaryCatalogs.size(); }

    TTouchdownGenerator& Generator() { return *TouchdownGenerator; }
    const std::string& LocalFolder() const { return LocalCatalogFolder; }
    const std::string& DiscFolder() const { return DiscCatalogFolder; }

    // True while a touchdown catalog is being generated.
    bool Generating = false;
    // Set by CancelGeneration while generating; the generator has been asked to stop.
    bool CancelRequested = false;
    // Calls of CancelGeneration, whether or not a generation ran.
    int32_t CancelCalls = 0;
    bool Busy = false;
    bool GeneratedFlag = false;

    // ---- Hooks of the windows and the backward model; each may be empty ----
    // Whether the backward model uses stored catalogs ("Use precalculated catalogs if available").
    std::function<bool()> UsesStoredCatalogs;
    // Whether the clock's run is active (continue flag); empty: the current project's clock decides.
    std::function<bool()> RunActive;
    // The newest touchdowns and the trajectory count, for the requesting model's display.
    std::function<void(TMapObject* model, std::span<const TTouchdown> records, int32_t trajectory)> TouchdownsGenerated;
    // The generated catalog, handed to the requesting model.
    std::function<void(TMapObject* model, const TCatalogSpecifier& catalog)> CatalogGenerated;
    // Shows the manager window in a mode (modal for the keep-new-catalogs mode) and refreshes it.
    std::function<void(int mode, bool modal)> ShowWindow;
    std::function<void()> RefreshWindow;
    std::function<void()> CloseWindow;

    // Messages about dropped catalogs and damaged lists (also written to the simulation log, each after
    // LogPrefix).
    static inline const std::string LogPrefix = "Catalog manager: ";
    std::vector<std::string> Messages;

private:
    using TList = std::vector<std::unique_ptr<TCatalogSpecifier>>;

    // Reads a folder's "list.dat" or, failing that, its catalog files into `target`.
    void ReadCatalogFolder(const std::string& folder, TList& target, bool deleteBroken);
    // `report`: whether a damaged list is told in the messages and the log.
    bool ReadListFile(const std::string& folder, TList& target, bool report = true);
    void WriteListFile();
    void Report(const std::string& text);
    bool IsRunActive() const;
    bool StoredCatalogsUsed() const;
    void OnGeneratorProgress(std::span<const TTouchdown> records, int32_t trajectory);
    void OnCatalogGenerated(const TCatalogSpecifier& specifier);

    std::string LocalCatalogFolder;
    std::string DiscCatalogFolder;
    TList DiscCatalogs;
    TList StoredCatalogs;
    // The generated and temporary lists point into the stored list.
    std::vector<TCatalogSpecifier*> GeneratedCatalogs;
    std::vector<TCatalogSpecifier*> TemporaryCatalogs;
    // The local catalogs deleted in this run, which a list written by another copy may still name.
    std::vector<std::string> DeletedNames;
    std::unique_ptr<TTouchdownGenerator> TouchdownGenerator;
    TMapObject* RequestingModel = nullptr;
};

// The one catalog manager while it exists, else null.
TCatalogManager* CurrentCatalogManager();
