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
// lock and through a temporary file: copies never undo each other's changes nor tear the file. The lock
// is the one QSettings makes beside the file ("<file>.lock"), taken by the store itself: the wait for a
// copy that holds it is bounded (WaitForLockSeconds) and ends at SIGTERM or SIGINT; the flush then writes
// nothing, fails, and notes the wait for the log. A lock of the file left by a copy that died (on this
// host, or on another one and not renewed for OwnerLock::StaleAfterSeconds) is taken over, and the
// takeover noted for the log. A file that cannot be read as settings (junk, NULs) is rewritten with
// this copy's values.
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

    // The longest wait for another copy's lock of the file.
    static constexpr int WaitForLockSeconds = 35;

    // Writes pending changes to the file now (through a temporary file renamed over the old one), and
    // reads the other copies' changes. False when the file could not be written.
    bool Flush();
    // The log's lines for the locks of the file that flushes took over since the last call.
    std::vector<std::string> TakeLockNotes();

private:
    void Put(const std::string& name, const QString& text);
    // The values as the file holds them now; false when the file is there but not settings.
    bool ReadFile(QMap<QString, QVariant>& values) const;
    // Writes the values as the whole file (through a temporary file); false when it could not.
    bool WriteFile(const QMap<QString, QVariant>& values) const;

    std::string Path;
    // The file as last read or written, with this copy's changes since.
    QMap<QString, QVariant> Values;
    // This copy's changes since the last flush: a text set, or nothing for a value removed.
    std::map<QString, std::optional<QString>> Changes;
    std::vector<std::string> LockNotes;
};
