#include "dispersion/TCatalogManager.h"

#include "platform/DialogService.h"
#include "platform/EventPump.h"
#include "platform/OwnerLock.h"
#include "platform/ShellView.h"
#include "platform/TTerminationSignals.h"
#include "project/TClock.h"
#include "project/TConfiguration.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace fs = std::filesystem;

namespace {

// A name that can stand only for a catalog file in the folder itself.
bool IsPlainCatalogName(const std::string& name)
{
    if (name.size() < 5 || name.size() > static_cast<std::size_t>(TCatalogManager::MaximumNameLength))
        return false;
    if (name.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
        return false;
    return name.compare(name.size() - 4, 4, ".tdc") == 0;
}

template <class T> std::string Number(T value)
{
    char text[40];
    std::to_chars_result result;
    if constexpr (std::is_floating_point_v<T>)
        result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    else
        result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// The ending of a catalog file that is still being written.
const std::string TemporaryCatalogSuffix = std::string(".tdc") + TTouchdownGenerator::TemporarySuffix;
// Beside "list.dat": a copy gave up its wait for the list's lock, so the list may lack catalogs.
const std::string UnlistedMarkSuffix = ".unlisted";

std::string WithSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

namespace {

struct TConfiguredFolders
{
    std::string Local;
    std::string Disc;
    bool Normal = false;
};

TConfiguredFolders ConfiguredFolders()
{
    TConfiguredFolders folders;
    if (const TConfiguration* configuration = Session().Program.Configuration) {
        folders.Local = WithSlash(configuration->CatalogsFolder);
        if (!configuration->CatalogSourceFolder.empty() &&
            WithSlash(configuration->CatalogSourceFolder) != folders.Local)
            folders.Disc = WithSlash(configuration->CatalogSourceFolder);
        folders.Normal = configuration->NormalTermination;
    }
    return folders;
}

} // namespace

TCatalogManager::TCatalogManager()
    : TCatalogManager(ConfiguredFolders().Local, ConfiguredFolders().Disc, ConfiguredFolders().Normal)
{}

TCatalogManager::TCatalogManager(std::string localFolder, std::string discFolder, bool normalTermination)
    : LocalCatalogFolder(WithSlash(std::move(localFolder))), DiscCatalogFolder(WithSlash(std::move(discFolder)))
{
    Session().Program.CatalogManager = this;
    TouchdownGenerator = std::make_unique<TTouchdownGenerator>(nullptr, &Session().Project.SimulationPaused);
    TouchdownGenerator->OnProgress = [this](TTouchdownGenerator&, std::span<const TTouchdown> records,
                                            int32_t trajectory) { OnGeneratorProgress(records, trajectory); };
    TouchdownGenerator->OnFinished = [this](TTouchdownGenerator&, const TCatalogSpecifier& specifier) {
        OnCatalogGenerated(specifier);
    };
    if (LocalCatalogFolder.empty())
        return;
    if (normalTermination)
        ScanCatalogFolders();
    else
        RebuildCatalogList();
}

TCatalogManager::~TCatalogManager()
{
    if (ListChanged)
        WriteListFile();
    if (Session().Program.CatalogManager == this)
        Session().Program.CatalogManager = nullptr;
}

void TCatalogManager::Report(const std::string& text)
{
    Messages.push_back(text);
    CurrentShellView().AddLogLine(LogPrefix + text);
}

bool TCatalogManager::IsRunActive() const
{
    if (RunActive)
        return RunActive();
    const TProject* project = CurrentProject();
    return project != nullptr && project->Clock != nullptr && project->Clock->PassEventsOn;
}

bool TCatalogManager::StoredCatalogsUsed() const
{
    return UsesStoredCatalogs ? UsesStoredCatalogs() : Session().Program.Defaults.BackwardLSModel.UseStoredCatalogs;
}

// ---- Folders and "list.dat" ---------------------------------------------------------------------------

void TCatalogManager::ListFolders(bool listAnew)
{
    StoredCatalogs.clear();
    DiscCatalogs.clear();
    GeneratedCatalogs.clear();
    TemporaryCatalogs.clear();
    ListChanged = true;
    if (!LocalCatalogFolder.empty())
        ClearDebris(LocalCatalogFolder);
    if (!DiscCatalogFolder.empty())
        ReadCatalogFolder(DiscCatalogFolder, DiscCatalogs, false);
    if (!LocalCatalogFolder.empty())
        ReadCatalogFolder(LocalCatalogFolder, StoredCatalogs, true, listAnew);
    if (RefreshWindow)
        RefreshWindow();
}

void TCatalogManager::ScanCatalogFolders()
{
    ListFolders(false);
}

void TCatalogManager::RebuildCatalogList()
{
    ListFolders(true);
}

void TCatalogManager::ScanCDCatalogs()
{
    // The configuration has just looked for the extra folder again.
    if (Session().Program.Configuration != nullptr)
        DiscCatalogFolder = ConfiguredFolders().Disc;
    // Listed afresh: the manager read the folder when it was made, and its list file adds to a list.
    DiscCatalogs.clear();
    std::error_code error;
    if (!DiscCatalogFolder.empty() && fs::is_directory(DiscCatalogFolder, error))
        ReadCatalogFolder(DiscCatalogFolder, DiscCatalogs, false);
    if (RefreshWindow)
        RefreshWindow();
}

void TCatalogManager::RescanCDCatalogs()
{
    DiscCatalogFolder.clear();
    ScanCDCatalogs();
}

bool TCatalogManager::ReadListFile(const std::string& folder, TList& target, bool report)
{
    const std::string path = folder + ListFileName;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const auto damaged = [&](const std::string& why) {
        if (report)
            Report("\"" + path + "\" is damaged (" + why + "); the folder is listed anew.");
        target.clear();
        return true;
    };
    char framing[6];
    if (!file.read(framing, 6))
        return damaged("too short");
    int32_t count;
    std::memcpy(&count, framing + 1, 4);
    // Older versions wrote a list of no entries when they knew no catalog: nothing listed, nothing damaged.
    if (framing[0] == 'S' && framing[5] == 'F' && count == 0)
        return true;
    if (framing[0] != 'S' || framing[5] != 'F' || count < 1 || count >= MaximumListEntries)
        return damaged("wrong framing or count");
    const std::size_t first = target.size();
    int32_t read = 0;
    for (; read < count; ++read) {
        char start;
        uint8_t lengthBytes[4];
        if (!file.get(start) || start != 'S' || !file.read(reinterpret_cast<char*>(lengthBytes), 4))
            break;
        int32_t length;
        std::memcpy(&length, lengthBytes, 4);
        // Characters plus the NUL, bounded before anything is allocated.
        if (length < 2 || length > MaximumNameLength + 1)
            return damaged("a file name of impossible length");
        std::string name(static_cast<std::size_t>(length), '\0');
        if (!file.read(name.data(), length) || name.back() != '\0')
            break;
        name.pop_back();
        if (name.find('\0') != std::string::npos || !IsPlainCatalogName(name))
            return damaged("an entry that names no catalog file of the folder");
        std::array<uint8_t, TCatalogSpecifier::HeaderSize> header{};
        if (!file.read(reinterpret_cast<char*>(header.data()), header.size()))
            break;
        auto entry = std::make_unique<TCatalogSpecifier>();
        if (header[0] != TCatalogSpecifier::FormatMarker)
            return damaged("an entry without its header");
        // The header is checked as if it stood in a file of the length its count implies.
        int32_t touchdowns;
        std::memcpy(&touchdowns, header.data() + TCatalogSpecifier::CountOffset, 4);
        const TCatalogFileStatus status = entry->ReadAndCheckHeader(
            header, TCatalogSpecifier::HeaderSize + TCatalogSpecifier::RecordSize * uint64_t(std::max(touchdowns, 0)));
        // A complete catalog without touchdowns is listed as it was generated.
        if (status != TCatalogFileStatus::Valid && status != TCatalogFileStatus::NoTouchdowns)
            return damaged("an entry whose header is not valid");
        char end;
        if (!file.get(end) || end != 'F')
            break;
        entry->Folder = folder;
        entry->FileName = name;
        entry->Size = static_cast<int32_t>((static_cast<int64_t>(entry->TouchdownCount) * 16) / 1024);
        entry->DerivePGClass();
        target.push_back(std::move(entry));
    }
    if (read < count)
        return damaged("fewer entries than announced");

    // The checks of the records, after the entries; a list without them (an older one) lends none.
    char tag[sizeof ChecksumTag];
    if (!file.read(tag, sizeof tag) || std::memcmp(tag, ChecksumTag, sizeof tag) != 0)
        return true;
    int32_t checks = 0;
    std::vector<std::optional<uint64_t>> sums;
    bool whole = static_cast<bool>(file.read(reinterpret_cast<char*>(&checks), 4)) && checks == count;
    for (int32_t i = 0; whole && i < count; ++i) {
        uint8_t known = 0;
        uint64_t sum = 0;
        whole =
            file.read(reinterpret_cast<char*>(&known), 1) && file.read(reinterpret_cast<char*>(&sum), 8) && known <= 1;
        sums.push_back(known == 1 ? std::optional<uint64_t>(sum) : std::nullopt);
    }
    if (!whole) {
        if (report)
            Report("\"" + path + "\" holds damaged checks of the catalogs' records; they are made afresh.");
        return true;
    }
    for (std::size_t i = 0; i < sums.size(); ++i)
        target[first + i]->RecordsChecksum = sums[i];
    return true;
}

void TCatalogManager::ReadCatalogFolder(const std::string& folder, TList& target, bool deleteBroken, bool listAnew)
{
    // Listed anew, the folder's files are read as they are; the list only lends the checks of files it
    // names with the same header.
    TList listed;
    // A list that reads is trusted, unless a copy that gave up its wait for the list's lock left catalogs
    // out of it (and said so with the mark beside the list): then the folder's files it does not name
    // follow its entries.
    bool merging = false;
    const fs::path unlistedMark = folder + ListFileName + UnlistedMarkSuffix;
    if (listAnew) {
        ReadListFile(folder, listed, false);
    } else if (ReadListFile(folder, target) && !target.empty()) {
        std::error_code error;
        if (!fs::exists(unlistedMark, error))
            return;
        merging = true;
        MergedUnlistedAt = fs::file_time_type::clock::now();
    }
    if (!merging)
        target.clear();
    std::unordered_set<std::string> named;
    for (const auto& catalog : target)
        named.insert(catalog->FileName);

    std::error_code error;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        std::error_code ignored;
        if (!it->is_regular_file(ignored))
            continue;
        if (path.extension() == ".tdc" && !named.contains(path.filename().string()))
            files.push_back(path);
    }
    std::sort(files.begin(), files.end());
    // Listed anew, the catalogs keep the list's order (it decides between two that match); the files it
    // does not name follow.
    std::unordered_map<std::string, std::size_t> order;
    for (std::size_t i = 0; i < listed.size(); ++i)
        order.emplace(listed[i]->FileName, i);
    const auto rank = [&](const fs::path& path) {
        const auto at = order.find(path.filename().string());
        return at != order.end() ? at->second : listed.size();
    };
    std::stable_sort(files.begin(), files.end(),
                     [&](const fs::path& x, const fs::path& y) { return rank(x) < rank(y); });
    for (const fs::path& path : files) {
        auto specifier = std::make_unique<TCatalogSpecifier>();
        const TCatalogFileStatus status = ReadCatalogFile(path.string(), *specifier, nullptr);
        if (status == TCatalogFileStatus::Valid) {
            std::error_code ignored;
            const auto length = fs::file_size(path, ignored);
            specifier->Folder = folder;
            specifier->FileName = path.filename().string();
            specifier->Size = static_cast<int32_t>((length + 1023) / 1024);
            specifier->DerivePGClass();
            if (const auto at = order.find(specifier->FileName);
                at != order.end() && listed[at->second]->HeaderBytes() == specifier->HeaderBytes())
                specifier->RecordsChecksum = listed[at->second]->RecordsChecksum;
            target.push_back(std::move(specifier));
            continue;
        }
        std::string text = "\"";
        text += path.string();
        text += "\" is not used: ";
        text += CatalogFileStatusText(status);
        if (deleteBroken) {
            std::error_code ignored;
            fs::remove(path, ignored);
            text += " It was deleted.";
        }
        Report(text);
    }
}

void TCatalogManager::ClearDebris(const std::string& folder)
{
    std::error_code error;
    std::vector<fs::path> temporaries, locks;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.ends_with(TemporaryCatalogSuffix))
            temporaries.push_back(it->path());
        else if (name.ends_with(TemporaryCatalogSuffix + TTouchdownGenerator::OwnerSuffix))
            locks.push_back(it->path());
    }
    const auto reportTakeOver = [this](const OwnerLock& lock) {
        if (lock.TakenOverFrom())
            Report(LockTakenOverText(lock.Path(), *lock.TakenOverFrom()));
    };
    // A temporary file is a catalog being generated, by this or another copy of the program, or one whose
    // generation never finished: only the latter, whose owner has ended or let its lock go stale, is debris.
    for (const fs::path& path : temporaries)
        if (const auto owner = TakeOverUnlessOwned(path.string() + TTouchdownGenerator::OwnerSuffix)) {
            reportTakeOver(*owner);
            std::error_code ignored;
            if (fs::remove(path, ignored) && owner->TakenOverFrom())
                Report("\"" + path.string() + "\", left unfinished by that copy, was deleted.");
        }
    // The lock of a generation that ended before its file was made.
    for (const fs::path& path : locks) {
        const std::string name = path.string();
        std::error_code ignored;
        if (fs::exists(name.substr(0, name.size() - std::strlen(TTouchdownGenerator::OwnerSuffix)), ignored))
            continue;
        if (const auto owner = TakeOverUnlessOwned(name))
            reportTakeOver(*owner);
    }
}

void TCatalogManager::SaveList()
{
    if (ListChanged)
        WriteListFile();
}

void TCatalogManager::WriteListFile()
{
    // Written, or left to others: either way nothing of this copy waits for another try.
    ListChanged = false;
    if (LocalCatalogFolder.empty())
        return;
    std::error_code error;
    if (!fs::is_directory(LocalCatalogFolder, error))
        return;
    const std::string path = LocalCatalogFolder + ListFileName;
    // The stored catalogs whose files are still there.
    std::vector<TCatalogSpecifier*> own;
    for (const auto& catalog : StoredCatalogs)
        if (fs::is_regular_file(LocalCatalogFolder + catalog->FileName, error))
            own.push_back(catalog.get());
    // A copy that knows no catalog writes no list, and has none to merge into.
    if (own.empty() && !fs::exists(path, error))
        return;
    // Other copies of the program may share the folder: one writes the list at a time. A copy that does
    // not get its turn (the writer is stuck) leaves the list as it is; it is a cache, and a catalog it
    // lacks is found in the folder when the list is next read.
    OwnerLock writing(path + ListLockSuffix);
    const auto waitStart = std::chrono::steady_clock::now();
    if (!writing.Lock(ListLockWaitMs)) {
        // A signal ends the wait early: the program is asked to end.
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                  waitStart);
        const bool signalled = TerminationRequested() && waited.count() < ListLockWaitMs;
        Report(LockWaitGivenUpText(writing.Path(), writing.KeptBy(),
                                   signalled ? static_cast<int>(waited.count()) : ListLockWaitMs) +
               (signalled ? " The program was asked to end; the catalog list is left to that copy."
                          : " The catalog list is left to that copy."));
        // The list may now lack catalogs of this copy: the next copy that reads it looks in the folder too.
        std::ofstream(path + UnlistedMarkSuffix, std::ios::app);
        return;
    }
    if (writing.TakenOverFrom())
        Report(LockTakenOverText(writing.Path(), *writing.TakenOverFrom()));
    // This copy's catalogs, then those another copy has listed since this one read the list, unless this
    // copy deleted them. A check this copy lacks is taken from the list when it names the same header.
    TList others;
    // A damaged list adds nothing; it is about to be replaced, so it is not worth a message.
    ReadListFile(LocalCatalogFolder, others, false);
    std::vector<const TCatalogSpecifier*> listed(own.begin(), own.end());
    std::vector<std::string> known = DeletedNames;
    for (TCatalogSpecifier* catalog : own) {
        known.push_back(catalog->FileName);
        if (catalog->RecordsChecksum)
            continue;
        for (const auto& other : others)
            if (other->FileName == catalog->FileName && other->HeaderBytes() == catalog->HeaderBytes())
                catalog->RecordsChecksum = other->RecordsChecksum;
    }
    for (const auto& catalog : others)
        if (std::find(known.begin(), known.end(), catalog->FileName) == known.end() &&
            fs::is_regular_file(LocalCatalogFolder + catalog->FileName, error)) {
            listed.push_back(catalog.get());
            known.push_back(catalog->FileName);
        }
    if (listed.empty()) {
        // No entry left: no list, rather than one of no entries.
        fs::remove(path, error);
        return;
    }

    std::vector<uint8_t> bytes(6);
    const auto count = static_cast<int32_t>(listed.size());
    bytes[0] = 'S';
    std::memcpy(bytes.data() + 1, &count, 4);
    bytes[5] = 'F';
    for (const TCatalogSpecifier* catalog : listed) {
        bytes.push_back('S');
        catalog->WriteHeader(bytes, true);
        bytes.push_back('F');
    }
    bytes.insert(bytes.end(), std::begin(ChecksumTag), std::end(ChecksumTag));
    bytes.resize(bytes.size() + 4);
    std::memcpy(bytes.data() + bytes.size() - 4, &count, 4);
    for (const TCatalogSpecifier* catalog : listed) {
        bytes.push_back(catalog->RecordsChecksum ? 1 : 0);
        const uint64_t sum = catalog->RecordsChecksum.value_or(0);
        bytes.resize(bytes.size() + 8);
        std::memcpy(bytes.data() + bytes.size() - 8, &sum, 8);
    }
    // Written beside the old list and renamed over it: a failed write leaves the old one.
    const QString name = QString::fromStdString(path);
    const std::string renameFailed = "it cannot be renamed";
    QSaveFile file(name);
    errno = 0;
    std::string failure; // empty once the list is in place
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()))
        // A folder in the list's place refuses it as a rename over it would.
        failure = QFileInfo(name).isDir() ? renameFailed : std::string(std::strerror(errno));
    else if (!file.commit())
        failure = file.error() == QFileDevice::RenameError ? renameFailed : std::string(std::strerror(errno));
    if (!failure.empty()) {
        Report("\"" + path + "\" cannot be written (" + failure + "); the list that was there is kept.");
        return;
    }
    // The catalogs a given-up wait left out are listed now, unless the mark was made after they were
    // looked for.
    const fs::path unlistedMark = path + UnlistedMarkSuffix;
    std::error_code markError;
    if (MergedUnlistedAt && fs::exists(unlistedMark, markError) &&
        fs::last_write_time(unlistedMark, markError) <= *MergedUnlistedAt)
        fs::remove(unlistedMark, markError);
}

TCatalogSpecifier* TCatalogManager::ListedCatalog(const std::string& path)
{
    for (TList* list : {&StoredCatalogs, &DiscCatalogs})
        for (const auto& catalog : *list)
            if (catalog->GetFileName() == path)
                return catalog.get();
    return nullptr;
}

// ---- Finding and generating ---------------------------------------------------------------------------

bool TCatalogManager::FindCatalog(TCatalogSpecifier& required, const TCatalogTolerances& tolerances)
{
    if (!IsRunActive())
        return false;
    TCatalogTolerances withR = tolerances;
    withR.SecondRatio = 0.05;
    for (TList* list : {&StoredCatalogs, &DiscCatalogs})
        for (std::size_t i = 0; i < list->size();) {
            TCatalogSpecifier* catalog = (*list)[i].get();
            if (!catalog->ParametersMatch(required, withR)) {
                ++i;
                continue;
            }
            std::error_code error;
            const std::string path = catalog->GetFileName();
            if (!path.empty() && fs::is_regular_file(path, error)) {
                required.Folder = catalog->Folder;
                required.FileName = catalog->FileName;
                return true;
            }
            // Listed, but gone (deleted by hand, or by a copy sharing the folder): the list drops it, and
            // the search goes on, if need be to a new catalog.
            Report("\"" + path + "\" is listed, but its file is missing; it was dropped from the list.");
            if (list == &StoredCatalogs)
                DeleteCatalog(catalog);
            else
                list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
        }
    return false;
}

TCatalogFileStatus TCatalogManager::ReadCatalogForUse(const TCatalogSpecifier& required,
                                                      const TCatalogTolerances& tolerances, TCatalogSpecifier& header,
                                                      std::vector<TTouchdown>& records)
{
    uint64_t checksum = 0;
    const TCatalogFileStatus status = ReadCatalogFile(required.GetFileName(), header, &records, &checksum);
    if (status != TCatalogFileStatus::Valid)
        return status;
    const auto refuse = [&records](TCatalogFileStatus why) {
        records = {};
        return why;
    };
    // The list's entry is what was found; the file must be that catalog, not another one under its name.
    TCatalogSpecifier* entry = ListedCatalog(required.GetFileName());
    if (entry != nullptr && entry->HeaderBytes() != header.HeaderBytes())
        return refuse(TCatalogFileStatus::NotAsListed);
    TCatalogTolerances withR = tolerances;
    withR.SecondRatio = 0.05;
    if (!header.ParametersMatch(required, withR))
        return refuse(TCatalogFileStatus::NotAsRequired);
    if (entry != nullptr && entry->RecordsChecksum && *entry->RecordsChecksum != checksum)
        return refuse(TCatalogFileStatus::RecordsChanged);
    if (entry != nullptr && !entry->RecordsChecksum) {
        entry->RecordsChecksum = checksum;
        ListChanged = true;
    }
    header.RecordsChecksum = checksum;
    return TCatalogFileStatus::Valid;
}

TTouchdownGenerator::Outcome TCatalogManager::GenerateCatalog(TCatalogSpecifier& required, TMapObject* model)
{
    Busy = true;
    Generating = true;
    CancelRequested = false;
    RequestingModel = model;
    required.Folder = LocalCatalogFolder;
    ShellView& view = CurrentShellView();
    view.StartSimulationClock();
    TouchdownGenerator->SetErrorReport(model);
    TTouchdownGenerator::Outcome outcome = TTouchdownGenerator::Outcome::Failed;
    const auto failed = std::find_if(FullFolderFailures.begin(), FullFolderFailures.end(),
                                     [&](const auto& failure) { return failure.first == LocalCatalogFolder; });
    if (LocalCatalogFolder.empty()) {
        Report("no catalog folder: the touchdown catalog cannot be generated.");
        TouchdownGenerator->LastMessage = "there is no catalog folder.";
    } else if (failed != FullFolderFailures.end()) {
        // The folder was full for a catalog of this run: another try would take as long to fail again.
        TouchdownGenerator->LastMessage = failed->second + "; no catalog is generated there again in this run.";
    } else {
        outcome = TouchdownGenerator->GenerateTouchdowns(required, 50);
        if (outcome == TTouchdownGenerator::Outcome::Failed && TouchdownGenerator->FolderFull())
            FullFolderFailures.emplace_back(LocalCatalogFolder, TouchdownGenerator->LastMessage);
    }
    view.ResetSimulationClock();
    Generating = false;
    Busy = false;
    if (RefreshWindow && StoredCatalogsUsed())
        RefreshWindow();
    return outcome;
}

void TCatalogManager::OnGeneratorProgress(std::span<const TTouchdown> records, int32_t trajectory)
{
    if (!IsRunActive()) {
        TouchdownGenerator->Cancel();
        return;
    }
    const int32_t particles = TouchdownGenerator->ParticleCount;
    if (particles > 0)
        CurrentShellView().SetProgress(static_cast<int>(std::clamp<int64_t>(100LL * trajectory / particles, 0, 100)));
    if (TouchdownsGenerated)
        TouchdownsGenerated(RequestingModel, records, trajectory);
}

void TCatalogManager::OnCatalogGenerated(const TCatalogSpecifier& specifier)
{
    auto copy = std::make_unique<TCatalogSpecifier>(specifier);
    TCatalogSpecifier* catalog = copy.get();
    StoredCatalogs.push_back(std::move(copy));
    GeneratedCatalogs.push_back(catalog);
    ListChanged = true;
    if (!StoredCatalogsUsed())
        TemporaryCatalogs.push_back(catalog);
    if (CatalogGenerated)
        CatalogGenerated(RequestingModel, *catalog);
    GeneratedFlag = true;
    if (RefreshWindow)
        RefreshWindow();
}

void TCatalogManager::CancelGeneration()
{
    ++CancelCalls;
    if (Generating) {
        CancelRequested = true;
        TouchdownGenerator->Cancel();
    }
}

// ---- Deleting -----------------------------------------------------------------------------------------

void TCatalogManager::MarkCatalogForDeletion(const TCatalogSpecifier& specifier)
{
    Busy = true;
    const std::string path = specifier.GetFileName();
    for (const auto& catalog : StoredCatalogs)
        if (catalog->GetFileName() == path) {
            catalog->MarkedForDeletion = true;
            break;
        }
    Busy = false;
}

void TCatalogManager::DeleteMarkedCatalogs()
{
    Busy = true;
    for (auto it = StoredCatalogs.rbegin(); it != StoredCatalogs.rend(); ++it)
        if ((*it)->MarkedForDeletion) {
            DeleteCatalog(it->get());
            break;
        }
    Busy = false;
}

void TCatalogManager::DeleteCatalog(const TCatalogSpecifier* specifier)
{
    if (specifier == nullptr)
        return;
    Busy = true;
    const auto stored = std::find_if(StoredCatalogs.begin(), StoredCatalogs.end(),
                                     [&](const auto& catalog) { return catalog.get() == specifier; });
    const auto generated = std::find(GeneratedCatalogs.begin(), GeneratedCatalogs.end(), specifier);
    bool fileDeleted = false;
    if (stored != StoredCatalogs.end() || generated != GeneratedCatalogs.end()) {
        const std::string path = specifier->GetFileName();
        std::error_code ignored;
        if (!path.empty())
            fs::remove(path, ignored);
        if (specifier->Folder == LocalCatalogFolder)
            DeletedNames.push_back(specifier->FileName);
        fileDeleted = true;
    }
    (void)fileDeleted;
    if (generated != GeneratedCatalogs.end())
        GeneratedCatalogs.erase(generated);
    std::erase(TemporaryCatalogs, specifier);
    if (stored != StoredCatalogs.end()) {
        StoredCatalogs.erase(stored);
        ListChanged = true;
    }
    Busy = false;
    if (RefreshWindow)
        RefreshWindow();
}

bool TCatalogManager::DropDamagedCatalog(const std::string& path, const std::string& reason)
{
    if (path.empty())
        return false;
    const auto samePath = [&](const auto& catalog) { return catalog->GetFileName() == path; };
    if (const auto stored = std::find_if(StoredCatalogs.begin(), StoredCatalogs.end(), samePath);
        stored != StoredCatalogs.end()) {
        std::error_code ignored;
        const bool present = fs::exists(path, ignored);
        DeleteCatalog(stored->get());
        Report("\"" + path + "\" is not used: " + reason +
               (present ? " It was deleted." : " It was dropped from the list."));
        return true;
    }
    // The extra folder is only read: its catalog leaves the list, the file stays.
    if (const auto disc = std::find_if(DiscCatalogs.begin(), DiscCatalogs.end(), samePath);
        disc != DiscCatalogs.end()) {
        DiscCatalogs.erase(disc);
        Report("\"" + path + "\" is not used: " + reason);
        if (RefreshWindow)
            RefreshWindow();
        return true;
    }
    return false;
}

void TCatalogManager::ReviewNewCatalogs(bool mayAsk)
{
    const uint8_t policy = Session().Program.Defaults.CatalogManager.ExitMode;
    const bool used = StoredCatalogsUsed();
    if (policy == 0 && used)
        return;
    if (GeneratedCatalogs.empty())
        return;
    int choice = 0;
    // Without a window to ask (a run without a person), the catalogs stay, as when the question is
    // closed without an answer.
    if (used && policy == 1 && mayAsk)
        choice = CurrentDialogService().Ask("TSaveCatalogForm", 0);
    if (used && choice != 2 && policy != 2) {
        if (choice == 0)
            return;
        if (choice == 1) {
            if (CloseWindow)
                CloseWindow();
            if (ShowWindow)
                ShowWindow(KeepNewCatalogsMode, true);
            return;
        }
    }
    while (!GeneratedCatalogs.empty())
        DeleteCatalog(GeneratedCatalogs.front());
}

void TCatalogManager::ShowManagerForm(int mode)
{
    if (ShowWindow)
        ShowWindow(mode, false);
}

// ---- Listings -----------------------------------------------------------------------------------------

bool TCatalogManager::DescribeCatalog(const std::string& outputFolder, const TCatalogSpecifier& catalog, char delimiter,
                                      std::string* why)
{
    TCatalogSpecifier header;
    std::vector<TTouchdown> records;
    CurrentEventPump().ProcessMessages();
    // The header's count is checked against the file's length before a record is read, so a damaged
    // count never sizes an allocation.
    const TCatalogFileStatus status = ReadCatalogFile(catalog.Folder + catalog.FileName, header, &records);
    CurrentEventPump().ProcessMessages();
    // A complete catalog without touchdowns is listed with its header alone.
    if (status != TCatalogFileStatus::Valid && status != TCatalogFileStatus::NoTouchdowns) {
        Report("\"" + catalog.FileName + "\" cannot be listed: " + CatalogFileStatusText(status));
        if (why != nullptr)
            *why = CatalogFileStatusText(status);
        return false;
    }
    header.DerivePGClass();
    const std::size_t point = catalog.FileName.find('.');
    const std::string stem =
        point == std::string::npos ? catalog.FileName + "." : catalog.FileName.substr(0, point + 1);
    const std::string path = WithSlash(outputFolder) + stem + "txt";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        if (why != nullptr)
            *why = "the text file \"" + path + "\" cannot be created.";
        return false;
    }
    // Text files of the program end their lines with CR LF.
    static constexpr const char* End = "\r\n";
    static constexpr char Letters[] = "ABCDEFG";
    out << "Particle count: " << Number(header.ParticleCount) << End
        << "Touchdown count: " << Number(header.TouchdownCount) << End
        << "Time scale ratio: : " << Number(header.TimeScaleRatio) << End
        << "Release height (Zc, m): " << Number(header.Zc) << End << "Zo (m): " << Number(header.Zo) << End
        << "L (m): : " << Number(header.MOLength) << End << "PG Class: " << Letters[std::min<int>(header.PGClass, 6)]
        << End << "Tracking distance (m): " << Number(header.TrackingDistance) << End
        << "SigmaU/U*: " << Number(header.SigmaU) << End << "SigmaV/U*: " << Number(header.SigmaV) << End
        << "SigmaW_n/U*: " << Number(header.SigmaWn) << End << End << "Particle" << delimiter << "x(m)" << delimiter
        << "y(m)" << delimiter << "w/U" << End;
    for (const TTouchdown& record : records)
        out << Number(record.ParticleIndex) << delimiter << Number(double(record.X)) << delimiter
            << Number(double(record.Y)) << delimiter << Number(double(record.W0)) << End;
    out.close();
    if (!out) {
        if (why != nullptr)
            *why = "the text file \"" + path + "\" cannot be written.";
        return false;
    }
    return true;
}

TCatalogManager* CurrentCatalogManager()
{
    return Session().Program.CatalogManager;
}
