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
// for a copy that holds it is bounded (WaitForLockSeconds) and ends at SIGTERM or SIGINT; the flush then
// writes nothing, fails, and notes the wait for the log. Once a wait has been given up, later flushes try
// the lock without waiting until one gets it, so that a program's end waits once, not at every flush. A
// lock of the file left by a copy that died (on this host, or on another one and not renewed for
// OwnerLock::StaleAfterSeconds) is taken over, and the takeover noted for the log.
//
// Nothing stored is replaced by what was not meant: a file that is there but cannot be read is never
// written (the flush fails with the reason, noted for the log), and when the file could not be read at
// the store's opening the copy runs on defaults and writes nothing at all. A file that was read but holds
// no settings (junk, NULs) is replaced by this copy's values, and the log is told so once. A settings file
// that is a symbolic link stays one: the file it names is written.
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

    // The longest wait for another copy's lock of the file.
    static constexpr int WaitForLockSeconds = 35;
    // Sets that wait (tests wait less).
    void SetLockWait(int milliseconds) { LockWaitMs = milliseconds; }

    // Writes pending changes to the file now (through a new file renamed over the old one), and reads
    // the other copies' changes. False when the file could not be written: then Problem says why.
    bool Flush();
    // Why the last flush that failed did so; empty after one that succeeded.
    const std::string& Problem() const { return FlushProblem; }
    // The log's lines of the flushes since the last call: locks of the file taken over or waited for in
    // vain, a file that could not be read or written, a file of no settings replaced.
    std::vector<std::string> TakeLockNotes();

private:
    enum class TRead
    {
        Settings, // read (a file that is not there holds no values)
        NotSettings, // read, but not settings: the values are what could be made of it
        Unreadable, // there, but could not be read
    };
    void Put(const std::string& name, const QString& text);
    // The values as the file holds them now; the reason of an unreadable file in `problem`.
    TRead ReadFile(QMap<QString, QVariant>& values, std::string& problem) const;
    // Writes the values as the whole file (through a new file renamed over it); false, with the reason
    // in `problem`, when it could not.
    bool WriteFile(const QMap<QString, QVariant>& values, std::string& problem) const;
    bool Fail(std::string problem, std::string note);

    std::string Path;
    // What the opening read found.
    TRead Opening = TRead::Settings;
    std::string OpeningProblem;
    // Whether the log was told that a file of no settings was replaced.
    bool ToldOfReplacement = false;
    int LockWaitMs = WaitForLockSeconds * 1000;
    // A wait for the lock was given up and no flush has had the lock since.
    bool LockWaitGivenUp = false;
    std::string FlushProblem;
    // The file as last read or written, with this copy's changes since.
    QMap<QString, QVariant> Values;
    // This copy's changes since the last flush: a text set, or nothing for a value removed.
    std::map<QString, std::optional<QString>> Changes;
    std::vector<std::string> LockNotes;
};
