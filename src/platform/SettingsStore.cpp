#include "platform/SettingsStore.h"

#include "platform/OwnerLock.h"
#include "platform/TCheckedFile.h"
#include "platform/TTerminationSignals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <atomic>
#include <charconv>
#include <chrono>
#include <system_error>
#include <utility>

#include <unistd.h>

namespace {

QString Key(const std::string& name)
{
    return QString::fromStdString(name);
}

// The stored text of a value; a hand-edited unquoted text with commas comes back as a list.
std::optional<std::string> StoredText(const QMap<QString, QVariant>& values, const std::string& name)
{
    const auto found = values.find(Key(name));
    if (found == values.end() || !found->isValid())
        return std::nullopt;
    if (found->typeId() == QMetaType::QStringList)
        return found->toStringList().join(QLatin1Char(',')).toStdString();
    return found->toString().toStdString();
}

// A file of this process's own in the temporary folder, through which QSettings reads and writes: the
// settings file itself is never opened by QSettings, whose writing would take the file's lock with no
// bound on the wait, and whose cache could answer an older state of a file another copy rewrote.
class TSettingsScratch
{
public:
    TSettingsScratch()
    {
        static std::atomic<unsigned> counter{0};
        FilePath = QDir(QDir::tempPath())
                       .filePath(QStringLiteral("vortisan-settings-%1-%2.ini").arg(::getpid()).arg(counter++));
        QFile::remove(FilePath);
    }
    ~TSettingsScratch() { QFile::remove(FilePath); }
    TSettingsScratch(const TSettingsScratch&) = delete;
    TSettingsScratch& operator=(const TSettingsScratch&) = delete;
    const QString& Path() const { return FilePath; }

private:
    QString FilePath;
};

} // namespace

SettingsStore::SettingsStore(const std::string& filePath) : Path(filePath)
{
    ReadFile(Values);
}

SettingsStore::~SettingsStore()
{
    // Changes not flushed yet are written as the store goes, as they always were.
    if (!Changes.empty())
        Flush();
}

std::string SettingsStore::DefaultFilePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return (folder + QStringLiteral("/Quillmere/Vortisan-1.0.ini")).toStdString();
}

std::unique_ptr<SettingsStore> SettingsStore::CreateDefault()
{
    return std::make_unique<SettingsStore>(DefaultFilePath());
}

bool SettingsStore::Contains(const std::string& name) const
{
    return Values.contains(Key(name));
}

std::optional<std::int32_t> SettingsStore::ReadInt32(const std::string& name) const
{
    const auto text = StoredText(Values, name);
    if (!text || text->empty())
        return std::nullopt;
    std::int32_t value = 0;
    const char* last = text->data() + text->size();
    const auto [end, error] = std::from_chars(text->data(), last, value);
    if (error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

std::optional<bool> SettingsStore::ReadBool(const std::string& name) const
{
    const auto value = ReadInt32(name);
    if (!value)
        return std::nullopt;
    return *value != 0;
}

std::optional<double> SettingsStore::ReadDouble(const std::string& name) const
{
    const auto text = StoredText(Values, name);
    if (!text || text->empty())
        return std::nullopt;
    double value = 0.0;
    const char* last = text->data() + text->size();
    const auto [end, error] = std::from_chars(text->data(), last, value);
    if (error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

std::optional<std::string> SettingsStore::ReadString(const std::string& name) const
{
    return StoredText(Values, name);
}

void SettingsStore::WriteInt32(const std::string& name, std::int32_t value)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    Put(name, QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer)));
}

void SettingsStore::WriteDouble(const std::string& name, double value)
{
    // The shortest text that reads back to the same double.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    Put(name, QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer)));
}

void SettingsStore::WriteString(const std::string& name, const std::string& value)
{
    Put(name, QString::fromStdString(value));
}

void SettingsStore::Put(const std::string& name, const QString& text)
{
    // Another copy of the program may have changed the file since it was read: a value written back as
    // it was read is no change of this copy's and must not undo that one.
    const QString key = Key(name);
    const auto stored = Values.find(key);
    if (stored != Values.end() && stored->typeId() == QMetaType::QString && stored->toString() == text)
        return;
    Values.insert(key, text);
    Changes[key] = text;
}

void SettingsStore::Remove(const std::string& name)
{
    const QString key = Key(name);
    Values.remove(key);
    Changes[key] = std::nullopt;
}

std::vector<std::string> SettingsStore::TakeLockNotes()
{
    return std::exchange(LockNotes, {});
}

bool SettingsStore::ReadFile(QMap<QString, QVariant>& values) const
{
    values.clear();
    QFile file(QString::fromStdString(Path));
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    const TSettingsScratch scratch;
    {
        QFile copy(scratch.Path());
        if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size())
            return false;
    }
    const QSettings settings(scratch.Path(), QSettings::IniFormat);
    for (const QString& key : settings.allKeys())
        values.insert(key, settings.value(key));
    return settings.status() == QSettings::NoError;
}

bool SettingsStore::WriteFile(const QMap<QString, QVariant>& values) const
{
    const TSettingsScratch scratch;
    QByteArray bytes;
    {
        QSettings settings(scratch.Path(), QSettings::IniFormat);
        for (auto value = values.begin(); value != values.end(); ++value)
            settings.setValue(value.key(), value.value());
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return false;
    }
    QFile written(scratch.Path());
    if (!values.isEmpty()) {
        if (!written.open(QIODevice::ReadOnly))
            return false;
        bytes = written.readAll();
    }
    const QFileInfo target(QString::fromStdString(Path));
    if (!QDir().mkpath(target.absolutePath()))
        return false;
    std::string problem;
    return ReplaceFile(Path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), problem);
}

bool SettingsStore::Flush()
{
    // Nothing of this copy's to write: only the other copies' changes are read.
    if (Changes.empty()) {
        QMap<QString, QVariant> read;
        ReadFile(read);
        Values = std::move(read);
        return true;
    }
    // The lock QSettings makes beside the file while it writes it: copies of older builds take it too.
    const std::string lockPath = QFileInfo(QString::fromStdString(Path)).absoluteFilePath().toStdString() + ".lock";
    QDir().mkpath(QFileInfo(QString::fromStdString(lockPath)).absolutePath());
    OwnerLock lock(lockPath);
    const auto began = std::chrono::steady_clock::now();
    if (!lock.Lock(WaitForLockSeconds * 1000)) {
        // No lock file can be made there: the file cannot be written either.
        if (!lock.KeptBy())
            return false;
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
        LockNotes.push_back(LockWaitGivenUpText(lockPath, lock.KeptBy(), static_cast<int>(waited.count())) +
                            (TerminationRequested() ? " The program was asked to end; the settings were not saved."
                                                    : " The settings were not saved."));
        return false;
    }
    if (const auto& before = lock.TakenOverFrom())
        LockNotes.push_back(LockTakenOverText(lockPath, *before));
    // The file as the other copies left it, with this copy's changes on top. A file that is no settings
    // file is rewritten with what could be read of it.
    QMap<QString, QVariant> merged;
    ReadFile(merged);
    for (const auto& [key, change] : Changes) {
        if (change)
            merged.insert(key, *change);
        else
            merged.remove(key);
    }
    if (!WriteFile(merged))
        return false;
    Changes.clear();
    Values = std::move(merged);
    return true;
}
