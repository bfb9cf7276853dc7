#include "dispersion/TCatalogManager.h"

#include "platform/DialogService.h"
#include "platform/EventPump.h"
#include "platform/OwnerLock.h"
#include "platform/ShellView.h"
#include "project/TClock.h"
#include "project/TConfiguration.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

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

void TCatalogManager::ScanCatalogFolders()
{
    StoredCatalogs.clear();
    DiscCatalogs.clear();
    GeneratedCatalogs.clear();
    TemporaryCatalogs.clear();
    if (!DiscCatalogFolder.empty())
        ReadCatalogFolder(DiscCatalogFolder, DiscCatalogs, false);
    if (!LocalCatalogFolder.empty())
        ReadCatalogFolder(LocalCatalogFolder, StoredCatalogs, true);
    if (RefreshWindow)
        RefreshWindow();
}

void TCatalogManager::RebuildCatalogList()
{
    if (!LocalCatalogFolder.empty()) {
        std::error_code ignored;
        fs::remove(LocalCatalogFolder + ListFileName, ignored);
    }
    ScanCatalogFolders();
}

void TCatalogManager::ScanCDCatalogs()
{
    // The configuration has just looked for the extra folder again.
    if (Session().Program.Configuration != nullptr)
        DiscCatalogFolder = ConfiguredFolders().Disc;
    if (DiscCatalogFolder.empty())
        return;
    std::error_code error;
    if (!fs::is_directory(DiscCatalogFolder, error))
        return;
    ReadCatalogFolder(DiscCatalogFolder, DiscCatalogs, false);
    if (RefreshWindow)
        RefreshWindow();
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
    if (framing[0] != 'S' || framing[5] != 'F' || count < 1 || count >= MaximumListEntries)
        return damaged("wrong framing or count");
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
    return true;
}

void TCatalogManager::ReadCatalogFolder(const std::string& folder, TList& target, bool deleteBroken)
{
    if (ReadListFile(folder, target) && !target.empty())
        return;
    target.clear();

    std::error_code error;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        std::error_code ignored;
        if (!it->is_regular_file(ignored))
            continue;
        // A temporary file is a catalog being generated, by this or another copy of the program, or one
        // whose generation never finished: only the latter, whose owner has ended, is debris.
        if (deleteBroken && name.ends_with(TemporaryCatalogSuffix)) {
            if (const auto owner = TakeOverUnlessOwned(path.string() + TTouchdownGenerator::OwnerSuffix))
                fs::remove(path, ignored);
            continue;
        }
        // The lock of a generation that ended before its file was made.
        if (deleteBroken && name.ends_with(TemporaryCatalogSuffix + TTouchdownGenerator::OwnerSuffix) &&
            !fs::exists(folder + name.substr(0, name.size() - std::strlen(TTouchdownGenerator::OwnerSuffix)), ignored)) {
            (void)TakeOverUnlessOwned(path.string());
            continue;
        }
        if (path.extension() == ".tdc")
            files.push_back(path);
    }
    std::sort(files.begin(), files.end());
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

void TCatalogManager::WriteListFile()
{
    if (LocalCatalogFolder.empty())
        return;
    std::error_code error;
    if (!fs::is_directory(LocalCatalogFolder, error))
        return;
    const std::string path = LocalCatalogFolder + ListFileName;
    // Other copies of the program may share the folder: one writes the list at a time. A copy that does
    // not get its turn (the writer is stuck) leaves the list as it is; it is a cache, and a catalog it
    // lacks is listed again when the folder is next scanned.
    OwnerLock writing(path + ListLockSuffix);
    if (!writing.Lock(ListLockWaitMs)) {
        Report("\"" + path + "\" is being written by another copy of the program; it is left to that copy.");
        return;
    }
    // The stored catalogs whose files are still there, then those another copy has listed since this one
    // read the list, unless this copy deleted them.
    std::vector<const TCatalogSpecifier*> listed;
    std::vector<std::string> known = DeletedNames;
    for (const auto& catalog : StoredCatalogs)
        if (fs::is_regular_file(LocalCatalogFolder + catalog->FileName, error)) {
            listed.push_back(catalog.get());
            known.push_back(catalog->FileName);
        }
    TList others;
    // A damaged list adds nothing; it is about to be replaced, so it is not worth a message.
    if (ReadListFile(LocalCatalogFolder, others, false))
        for (const auto& catalog : others)
            if (std::find(known.begin(), known.end(), catalog->FileName) == known.end() &&
                fs::is_regular_file(LocalCatalogFolder + catalog->FileName, error)) {
                listed.push_back(catalog.get());
                known.push_back(catalog->FileName);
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
    // A temporary file renamed over the old list: a failed write leaves the old one.
    const std::string temporary = path + ".new";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file ||
            !file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
            return (void)fs::remove(temporary, error);
    }
    fs::rename(temporary, path, error);
    if (error)
        fs::remove(temporary, error);
}

// ---- Finding and generating ---------------------------------------------------------------------------

bool TCatalogManager::FindCatalog(TCatalogSpecifier& required, const TCatalogTolerances& tolerances)
{
    if (!IsRunActive())
        return false;
    TCatalogTolerances withR = tolerances;
    withR.SecondRatio = 0.05;
    for (const TList* list : {&StoredCatalogs, &DiscCatalogs})
        for (const auto& catalog : *list)
            if (catalog->Matches(required, withR)) {
                required.Folder = catalog->Folder;
                required.FileName = catalog->FileName;
                return true;
            }
    return false;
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
    if (LocalCatalogFolder.empty()) {
        Report("no catalog folder: the touchdown catalog cannot be generated.");
        TouchdownGenerator->LastMessage = "there is no catalog folder.";
    } else
        outcome = TouchdownGenerator->GenerateTouchdowns(required, 50);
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
    if (stored != StoredCatalogs.end())
        StoredCatalogs.erase(stored);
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

void TCatalogManager::ReviewNewCatalogs()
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
    if (used && policy == 1)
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
