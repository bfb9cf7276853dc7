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
// lock and through a temporary file: copies never undo each other's changes nor tear the file. A lock of
// the file left by a copy that died (on this host, or on another one and not renewed for
// OwnerLock::StaleAfterSeconds) is taken over, and the takeover noted for the log.
//
// Every number is written as text with the point as decimal separator, whatever the locale;
// a double is written in the shortest form that reads back to the same bits.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QSettings;
class QString;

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

    // Writes pending changes to the file now (through a temporary file renamed over the old one).
    // False when the file could not be written.
    bool Flush();
    // The log's lines for the locks of the file that flushes took over since the last call.
    std::vector<std::string> TakeLockNotes();

private:
    // Waits while a copy on another host writes the file, and clears a lock of the file that is stale.
    void SettleFileLock();

    void Put(const std::string& name, const QString& text);

    std::string Path;
    std::unique_ptr<QSettings> Settings;
    std::vector<std::string> LockNotes;
};
