#pragma once
// The program's settings store: named values in an INI file, read and written through QSettings.
//
// The settings were designed for one registry key, "SOFTWARE\Quillmere\Vortisan\1.0". Here that key
// is one INI file, "<user config folder>/Quillmere/Vortisan-1.0.ini" (the maker's folder, the
// program's name and the key's version in the file name); the values sit at its top level under
// their own names. Value kinds follow the key: booleans and integers are 32-bit integers (a boolean
// is 0 or 1, any non-zero reads as true), floating-point values are doubles, texts are strings.
//
// Several copies of the program may share the file. A flush writes only the values this copy changed
// (a value written as it was read is no change), merged into the file as it then is, under the file's
// lock and through a new file renamed over it: copies never undo each other's changes nor tear the file.
// The lock is the one QSettings makes beside the file ("<file>.lock"), taken by the store itself: the wait
// for a copy that holds it is bounded (WaitForLockSeconds), and once SIGTERM or SIGINT has come it goes on
// for at most WaitAfterSignalMs more, so that copies ended together (a desktop logging out) each save what
// they changed while another holds the lock for a moment; the flush then writes nothing, fails, and notes
// the wait for the log. Once a wait has been given up, later flushes try the lock without waiting until
// one gets it, so that a program's end waits once, not at every flush. A lock of the file left by a copy
// that died (on this host, or on another one and not renewed for OwnerLock::StaleAfterSeconds) is taken
// over, and the takeover noted for the log.
//
// Nothing stored is replaced by what was not meant: a file that is there but cannot be read is never
// written (the flush fails with the reason), and when the file could not be read at the store's opening
// the copy runs on defaults and writes nothing at all; the log is told once. Only a regular file of at
// most MaxFileBytes is read: a folder, a FIFO, a device or a larger file at the path cannot be read, and
// opening it never blocks. Every line that can be understood is read; a line that cannot (a section
// heading without its "]", a line without a name and its "=", a quotation mark that is not closed, a
// control character, bytes that are not UTF-8, a name that cannot be read back because it begins or ends
// with "/" or holds "//", a line longer than MaxLineBytes) is passed over, and the log is told once which
// lines were passed over and how many values were read: a save leaves those lines out. A value that a
// reader of the program cannot take (a word where a number belongs) is named in the same note
// (PassOverValue) and not counted among the values read; the reader's own value takes its place at the
// next save. A file that holds no line that can be understood (junk, NULs) is replaced by this copy's
// values, and the log is told so once. A settings file that is a symbolic link stays one: the file it
// names is written.
//
// QSettings reads and writes only files of the store's own: each in a folder made for it beside the
// settings file (on the same file system, so the new file is renamed over the old one at once), under a
// random name that nobody else can enter, each file made new there for the user alone. Only when no folder
// can be made there is the file read through such a folder in the temporary folder.
//
// Every number is written as text with the point as decimal separator, whatever the locale;
// a double is written in the shortest form that reads back to the same bits.
#include <QMap>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SettingsStore
{
public:
    // Opens (or prepares to create) the settings file at the path. Tests pass a temporary file.
    explicit SettingsStore(const std::string& filePath);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The store of the user's settings file (DefaultFilePath).
    static std::unique_ptr<SettingsStore> CreateDefault();
    // "<user config folder>/Quillmere/Vortisan-1.0.ini".
    static std::string DefaultFilePath();

    const std::string& FilePath() const { return Path; }

    bool Contains(const std::string& name) const;

    // Each read gives nothing when the value is absent or does not hold its kind (a text where an
    // integer belongs, an integer beyond 32 bits): the caller then keeps what it had.
    std::optional<std::int32_t> ReadInt32(const std::string& name) const;
    std::optional<bool> ReadBool(const std::string& name) const;
    std::optional<double> ReadDouble(const std::string& name) const;
    std::optional<std::string> ReadString(const std::string& name) const;

    void WriteInt32(const std::string& name, std::int32_t value);
    void WriteBool(const std::string& name, bool value) { WriteInt32(name, value ? 1 : 0); }
    void WriteDouble(const std::string& name, double value);
    void WriteString(const std::string& name, const std::string& value);
    void Remove(const std::string& name);

    // The text a value of the kind is stored as.
    static std::string Int32Text(std::int32_t value);
    static std::string DoubleText(double value);

    // The longest wait for another copy's lock of the file, and for how long it goes on once the program
    // has been asked to end.
    static constexpr int WaitForLockSeconds = 35;
    static constexpr int WaitAfterSignalMs = 1000;
    // Set those waits (tests wait less, or longer).
    void SetLockWait(int milliseconds) { LockWaitMs = milliseconds; }
    void SetLockWaitAfterSignal(int milliseconds) { LockWaitAfterSignalMs = milliseconds; }

    // The largest settings file read or written. The program's own values take far less: about fifty
    // texts, each at most 32,767 characters as typed or a path of at most 131,072 bytes as given on the
    // command line, each character at most four bytes in the file as written.
    static constexpr std::int64_t MaxFileBytes = 8 * 1024 * 1024;
    // The longest line read; a longer one is passed over. A value the program writes takes at most a
    // quarter of it (a path of 131,072 bytes, each byte written as two at most), and reading a line costs
    // time and memory in proportion to its length (a hand-made list of numbers, about 130 bytes of
    // memory a byte).
    static constexpr std::size_t MaxLineBytes = 1024 * 1024;

    // What the store found wrong with the file when it opened it (it could not be read, some of its lines
    // or all of them could not be understood, values the program could not take), in the words the log
    // gets; empty when nothing was.
    const std::string& OpeningNote() const { return OpeningText; }
    // A value of the file that the reader of `name` could not take: `why` says what the setting takes ("a
    // whole number"). Named in the opening note, not counted among the values read.
    void PassOverValue(const std::string& name, const std::string& why);

    // Writes pending changes to the file now (through a new file renamed over the old one), and reads
    // the other copies' changes. False when the file could not be written: then Problem says why.
    bool Flush();
    // Why the last flush that failed did so; empty after one that succeeded.
    const std::string& Problem() const { return FlushProblem; }
    // The log's lines since the last call: the opening's note, locks of the file taken over or waited for
    // in vain, a file that could not be read or written, lines passed over, a file of no settings replaced.
    std::vector<std::string> TakeLockNotes();

private:
    enum class TRead
    {
        Settings, // read (a file that is not there holds no values)
        SomeLinesPassedOver, // read, but some of its lines could not be understood and were passed over
        NotSettings, // read, but no line of it could be understood: it holds no values
        Unreadable, // there, but could not be read
    };
    // The lines of the file that could not be understood: how many, and the first of them.
    struct TBadLines
    {
        // As many as the log names.
        static constexpr std::size_t Named = 10;
        struct TLine
        {
            int Number = 0;
            std::string Text; // an excerpt, as the log can show it
            std::string Why;
        };
        std::vector<TLine> First;
        std::size_t Count = 0;
    };
    void Put(const std::string& name, const QString& text);
    // The values as the file holds them now; the reason of an unreadable file in `problem`, the lines passed
    // over in `badLines`.
    TRead ReadFile(QMap<QString, QVariant>& values, std::string& problem, TBadLines& badLines) const;
    // The lines of the file's bytes that QSettings reads as they stand, each ended by a line end; the
    // others in `badLines`.
    static QByteArray UnderstoodLines(const QByteArray& bytes, TBadLines& badLines);
    // The log's line for lines passed over, with the count of values read.
    std::string PassedOverText(const TBadLines& badLines, qsizetype valuesRead) const;
    // The opening note from what the opening found and the values passed over since.
    void ComposeOpeningText();
    // Writes the values as the whole file (through a new file renamed over it); false, with the reason
    // in `problem`, when it could not.
    bool WriteFile(const QMap<QString, QVariant>& values, std::string& problem) const;
    bool Fail(std::string problem, std::string note);

    std::string Path;
    // What the opening read found.
    TRead Opening = TRead::Settings;
    std::string OpeningProblem;
    std::string OpeningText;
    TBadLines OpeningBadLines;
    qsizetype OpeningValueCount = 0;
    // The values readers could not take: the name, an excerpt of the text and why.
    struct TValueNotTaken
    {
        std::string Name;
        std::string Text;
        std::string Why;
    };
    std::vector<TValueNotTaken> ValuesNotTaken;
    // The opening note went to the log's lines (TakeLockNotes).
    bool OpeningNoteTaken = false;
    // Whether the log was told that a file of no settings was replaced, or that lines were passed over.
    bool ToldOfReplacement = false;
    bool ToldOfPassedOver = false;
    int LockWaitMs = WaitForLockSeconds * 1000;
    int LockWaitAfterSignalMs = WaitAfterSignalMs;
    // A wait for the lock was given up and no flush has had the lock since.
    bool LockWaitGivenUp = false;
    std::string FlushProblem;
    // The file as last read or written, with this copy's changes since.
    QMap<QString, QVariant> Values;
    // This copy's changes since the last flush: a text set, or nothing for a value removed.
    std::map<QString, std::optional<QString>> Changes;
    std::vector<std::string> LockNotes;
};
