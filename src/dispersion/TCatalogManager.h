#pragma once
// The program's one keeper of the touchdown catalogs: those of the local catalog folder (the program
// home's "Catalogs"), those of the extra catalog folder (read only), and those generated since the
// program started. It finds a stored catalog that can serve a backward LS model, has the generator make
// one when none can, deletes catalogs, writes text listings, caches the local list in "list.dat" between
// runs and, at the program's end, settles what happens to the catalogs generated meanwhile.
//
// Several copies of the program may share the local folder, also from several machines: a catalog being
// generated belongs to its maker while the maker runs (TTouchdownGenerator), what a copy that died left
// unfinished is cleared at every start once its lock has gone stale (OwnerLock), and "list.dat" is
// written by one copy at a time, keeping what other copies have listed meanwhile. A start after an
// unexpected end lists the folder anew but leaves "list.dat" to the copies that use it. A copy that gives
// up its wait for the list's lock leaves a mark beside the list ("list.dat.unlisted"): the next start
// adds the folder's catalogs the list lacks, so that a catalog made meanwhile is found.
//
// Everything read from the folders is checked: a catalog file whose length does not agree with its
// header, or a "list.dat" that is damaged, is dropped with a message in the simulation log and never
// trusted. A catalog about to be used is compared with its list entry, with what the model asked for
// and with the check of its records the list keeps ("list.dat" holds the checks after its entries,
// where readers of the list that know nothing of them stop). The windows (the manager window, the save
// question) reach it through the hooks below.
#include "dispersion/TCatalogSpecifier.h"
#include "dispersion/TTouchdownGenerator.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

class TMapObject;

class TCatalogManager
{
public:
    static constexpr const char* ListFileName = "list.dat";
    // The lock beside "list.dat" held while it is written.
    static constexpr const char* ListLockSuffix = ".lock";
    // What follows the entries of "list.dat": this tag, int32 the entry count, then per entry a byte (1:
    // the check is known) and the uint64 check of its records (CatalogRecordsChecksum).
    static constexpr char ChecksumTag[4] = {'C', 'S', 'U', 'M'};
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

    // Clears what copies that died left unfinished in the local folder, then reads the folders (the local
    // one's "list.dat" trusted).
    void ScanCatalogFolders();
    // As ScanCatalogFolders, but the local folder's catalog files are listed anew from their headers;
    // "list.dat" stays for the other copies that share the folder (it lends only the checks of the
    // records of files whose headers it names alike) and is written anew at the end.
    void RebuildCatalogList();
    // Reads the extra catalog folder into the disc list (without clearing it first).
    void ScanCDCatalogs();
    // The extra catalog folder was set anew: the disc list holds the catalogs of the folder now set, or
    // none, and the window shows them.
    void RescanCDCatalogs();
    // The first stored catalog that matches (then the first on the disc), while a run is active; on
    // success its folder and file name go into `required`. A listed catalog that would match but whose
    // file is missing leaves the list with a message naming it.
    bool FindCatalog(TCatalogSpecifier& required, const TCatalogTolerances& tolerances);
    // Where a catalog that FindCatalog found came from, as the simulation log says it: "made earlier in
    // this program's run", "found in the catalog folder" (an earlier run's, or another copy's) or "found on
    // the catalog disc".
    std::string FoundCatalogOrigin(const TCatalogSpecifier& found) const;
    // Reads the catalog `required` names (FindCatalog or a generation put its folder and name there) for
    // use: the file as ReadCatalogFile checks it, then its header against the catalog's list entry (every
    // parameter and the touchdown count), its parameters against `required` and the tolerances, and its
    // records against the check the list keeps (a catalog whose check is still unknown gets it now).
    TCatalogFileStatus ReadCatalogForUse(const TCatalogSpecifier& required, const TCatalogTolerances& tolerances,
                                         TCatalogSpecifier& header, std::vector<TTouchdown>& records);
    // Generates a catalog for `required` into the local folder on behalf of `model`. Once a generation
    // has failed for a full folder, none is tried there again until NewRun: each period's catalog differs
    // a little from the last, and every try would take as long to fail.
    TTouchdownGenerator::Outcome GenerateCatalog(TCatalogSpecifier& required, TMapObject* model);
    // A simulation run begins: generations that failed for a full folder may be tried again.
    void NewRun() { FullFolderFailures.clear(); }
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
    // is the dialog service's "TSaveCatalogForm": 0 "&All", 1 "&Some...", 2 "&None". Without `mayAsk`
    // (the program was asked to end by a signal) the question is answered as when it is closed: all stay.
    void ReviewNewCatalogs(bool mayAsk = true);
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
    // Writes "list.dat" now, while the run's log is open to tell what happens on the way; the end writes
    // it again only when the lists have changed since.
    void SaveList();
    // How long a copy waits for its turn to write "list.dat" before it leaves the list as it is: longer
    // than the lock of a copy that died takes to go stale, so only a live copy stuck with it is given up.
    int ListLockWaitMs = 40000;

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

    // Clears the lists and reads the folders again (ScanCatalogFolders, RebuildCatalogList).
    void ListFolders(bool listAnew);
    // Reads a folder's "list.dat" (unless `listAnew`) or, failing that, its catalog files into `target`.
    void ReadCatalogFolder(const std::string& folder, TList& target, bool deleteBroken, bool listAnew = false);
    // `report`: whether a damaged list is told in the messages and the log. True when the file exists;
    // a list of no entries (as older versions wrote) reads as empty without a word.
    bool ReadListFile(const std::string& folder, TList& target, bool report = true);
    // Removes the temporary catalogs and locks whose owners have ended or gone stale.
    void ClearDebris(const std::string& folder);
    void WriteListFile();
    // The stored or disc catalog at the full path, or null.
    TCatalogSpecifier* ListedCatalog(const std::string& path);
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
    // Whether the lists changed since "list.dat" was last written (or its writing given up).
    bool ListChanged = true;
    // When the folder's catalogs that the list lacked were added to it (a given-up wait had left them out).
    std::optional<std::filesystem::file_time_type> MergedUnlistedAt;
    // The folders in which a generation failed for lack of room in this run, with the generator's
    // message.
    std::vector<std::pair<std::string, std::string>> FullFolderFailures;
};

// The one catalog manager while it exists, else null.
TCatalogManager* CurrentCatalogManager();
