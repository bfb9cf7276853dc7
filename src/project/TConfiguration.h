#pragma once
// The program's settings object. The main window makes exactly one at start and deletes it at the
// end. At creation it derives and creates the program's folders, reads the settings store into
// its own fields and into the session's program state (the default settings of the other classes,
// the remembered folders, the file history, the sound switches); at destruction it writes them
// all back.
//
// Normal termination: the store's "NMLTERM" says whether the last run ended normally. It is read
// at start into NormalTermination (the catalog manager reads that field), stored false at once,
// and stored true only when the configuration writes its values at a clean end; so a run that
// dies in between leaves false behind, and the next start gives the notice
// "The last program termination was unexpected.". Several copies may run side by side, and each
// stores false at its start: so while the configuration exists the copy holds a lock of its own in
// the home's "Running" folder (RunningCopies), and whenever that lock can be made, only a lock left by
// a copy that has ended counts as an unexpected termination, never a copy that is still running, and
// such a lock counts even when the settings file is new.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RunningCopies;
class SettingsStore;

// The program's version text; every new project records it.
inline const std::string ProgramVersionText = "2.0.9.7";

// The copy progress window of the catalog transfer. StepProgress also keeps the user interface
// alive (it processes pending events).
class TCatalogCopyProgress
{
public:
    virtual ~TCatalogCopyProgress() = default;
    virtual void SetProgressMax(int count) = 0;
    virtual void StepProgress() = 0;
    virtual bool Cancelled() const = 0;
};

class TConfiguration
{
public:
    // Sets the defaults, enters itself in the session, then CheckProgramFolders, ReadRegistry and
    // SetDefaultFolders, in this order. `arguments` are the command-line arguments after the
    // program's name; an empty `homeFolder` means ProgramHomeFolder().
    explicit TConfiguration(std::unique_ptr<SettingsStore> registry, std::vector<std::string> arguments = {},
                            std::string homeFolder = {});
    // WriteRegistry; leaves the session.
    ~TConfiguration();
    TConfiguration(const TConfiguration&) = delete;
    TConfiguration& operator=(const TConfiguration&) = delete;

    // Derives the folders from the home folder, creates the missing ones and reports in one
    // warning those that cannot be made (each then falls back to the program folder).
    void CheckProgramFolders();
    // Reads every stored value into its setting; an absent value, one that does not hold its kind,
    // and a number beyond the setting's range (a unit beyond its list, a grid spacing below 2, a map
    // origin beyond what a project file may hold) leave the setting as it was.
    void ReadRegistry();
    // Writes every setting, "NMLTERM" true; false when the store could not be written.
    bool WriteRegistry();
    // Fills each blank remembered folder with its default folder.
    void SetDefaultFolders();

    // Stores the switch and, when it changed, tells the project window (ShowHintsChanged).
    void SetShowHints(bool show);
    // Whether the extra catalog folder ("ExtraCatalogFolder") is set and exists: then it becomes
    // the catalog source folder; otherwise the catalog source folder becomes empty.
    bool FindCDCatalogFolder();
    // Offers to copy the "*.tdc" files of the extra catalog folder into the catalogs folder (an
    // existing file is never replaced), then deletes the catalogs folder's "list.dat".
    void TransferCatalogsFromCD(TCatalogCopyProgress* progress = nullptr);
    // Sets the process priority class (32 normal, 64 low, 128 high) and stores it in
    // PriorityClass; a class the system refuses gives a notice and changes nothing.
    bool ApplyPriorityClass(std::int32_t priorityClass);

    // The settings store itself: the environment options dialog keeps the adjustable gases
    // ("DMGAS1" ... "DMGAS5", "DNGAS1" ... "DNGAS5") there directly.
    SettingsStore& Registry() { return *Store; }

    bool ShowHints = true; // "SHOWHINTS"
    bool NormalTermination = false; // "NMLTERM" as read at start
    bool ShowSplash = false; // "SHOWSPLASH"
    bool LoadLastActiveFile = true; // "LLAF"
    bool MarkOlderProjectsModified = true; // "QOFU"
    bool DialogsAtLastPosition = false; // "UFSL"
    bool RememberPriority = false; // "RWTPL": stored and read back only
    std::int32_t ArgumentCount = 0;
    std::int32_t PriorityClass = 32; // "WTPL": 32 after every read
    std::string CommandLine; // the arguments joined by blanks, trimmed
    std::string ProgramFolder; // the home folder, with a trailing '/'
    std::string ProjectsFolder; // + "Projects/"
    std::string DataFolder; // the program folder
    std::string OutputFolder; // + "Output/"
    std::string HelpFolder; // + "Help/"
    std::string CatalogSourceFolder; // the extra catalog folder when set, else CatalogsFolder
    std::string CatalogsFolder; // + "Catalogs/"
    std::string ExtraCatalogFolder; // "ExtraCatalogFolder": further catalogs to use; empty for none
    // "LAFN": the project open when the program last ended, "*" for none. The main window puts
    // its current file name here before the configuration is deleted.
    std::string LastActiveFile = "*";

    // The log's lines of the start: the locks of copies that died, taken over (the running copies' locks,
    // the settings file's), and what was wrong with the settings file (it could not be read, lines of it
    // were passed over).
    std::vector<std::string> StartNotes;

    // Set by the project window: applies a changed hint switch at once.
    std::function<void(bool)> ShowHintsChanged;

private:
    // Writes the text unless it is what the file held when the value was read: a value this copy did not
    // change must not undo another copy's change of it.
    void WriteChanged(const std::string& name, const std::string& text);

    std::unique_ptr<SettingsStore> Store;
    // Each value's text as the settings file held it when it was read (nothing: the file held none), or as
    // this copy last wrote it.
    std::map<std::string, std::optional<std::string>> StoredTexts;
    std::vector<std::string> HistoryAsRead;
    std::unique_ptr<RunningCopies> Copies;
    std::vector<std::string> Arguments;
    std::string HomeFolder;
};
