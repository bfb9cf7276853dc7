#include "platform/SettingsStore.h"

#include "platform/OwnerLock.h"
#include "platform/TTerminationSignals.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <charconv>
#include <chrono>
#include <system_error>
#include <thread>
#include <utility>

namespace {

QString Key(const std::string& name)
{
    return QString::fromStdString(name);
}

// The stored text of a value; a hand-edited unquoted text with commas comes back as a list.
std::optional<std::string> StoredText(const QSettings& settings, const std::string& name)
{
    const QVariant value = settings.value(Key(name));
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(',')).toStdString();
    return value.toString().toStdString();
}

} // namespace

SettingsStore::SettingsStore(const std::string& filePath)
    : Path(filePath), Settings(std::make_unique<QSettings>(QString::fromStdString(filePath), QSettings::IniFormat))
{}

SettingsStore::~SettingsStore() = default;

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
    return Settings->contains(Key(name));
}

std::optional<std::int32_t> SettingsStore::ReadInt32(const std::string& name) const
{
    const auto text = StoredText(*Settings, name);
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
    const auto text = StoredText(*Settings, name);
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
    return StoredText(*Settings, name);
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
    const QVariant stored = Settings->value(Key(name));
    if (stored.isValid() && stored.typeId() == QMetaType::QString && stored.toString() == text)
        return;
    Settings->setValue(Key(name), text);
}

void SettingsStore::Remove(const std::string& name)
{
    Settings->remove(Key(name));
}

void SettingsStore::SettleFileLock()
{
    // The lock QSettings makes beside the file while it writes it; a copy holds it for a moment.
    const std::string lock = QFileInfo(QString::fromStdString(Path)).absoluteFilePath().toStdString() + ".lock";
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(OwnerLock::StaleAfterSeconds + 5);
    while (std::chrono::steady_clock::now() < limit) {
        const auto holder = LockHolder(lock);
        if (!holder)
            return;
        if (const auto cleared = ClearStaleLock(lock)) {
            LockNotes.push_back(LockTakenOverText(lock, *cleared));
            return;
        }
        // A copy on this host that writes the file now is waited for by QSettings itself.
        if (holder->ThisHost)
            return;
        // A copy on another host is writing the file, or died doing so: its lock is stale before long. A
        // program asked to end waits no longer.
        if (TerminationRequested())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

std::vector<std::string> SettingsStore::TakeLockNotes()
{
    return std::exchange(LockNotes, {});
}

bool SettingsStore::Flush()
{
    SettleFileLock();
    Settings->sync();
    return Settings->status() == QSettings::NoError;
}
