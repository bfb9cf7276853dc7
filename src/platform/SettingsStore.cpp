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

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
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

// The file a path names: the end of its chain of symbolic links (a link that names nothing yet names the
// file to make). False, with the reason, for a chain that never ends.
bool ResolveLinks(const std::string& path, std::filesystem::path& target, std::string& problem)
{
    std::error_code error;
    target = std::filesystem::absolute(std::filesystem::path(path), error);
    if (error)
        target = std::filesystem::path(path);
    // The system's own limit of links followed in one name.
    for (int hop = 0; hop < 40; ++hop) {
        const auto status = std::filesystem::symlink_status(target, error);
        if (error || !std::filesystem::is_symlink(status))
            return true;
        const std::filesystem::path next = std::filesystem::read_symlink(target, error);
        if (error) {
            problem = error.message();
            return false;
        }
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    problem = SystemErrorText(ELOOP);
    return false;
}

// A folder of this process's own, through which QSettings reads and writes: the settings file itself is
// never opened by QSettings, whose writing would take the file's lock with no bound on the wait, and whose
// cache could answer an older state of a file another copy rewrote. Made under a random name (mkdtemp)
// that only the user can enter, beside the file it serves, so that a file made in it is renamed over that
// file on the same file system; it goes with everything in it.
class TSettingsScratch
{
public:
    // In `folder`, named after the file `name`.
    TSettingsScratch(const std::filesystem::path& folder, const std::string& name)
    {
        std::string pattern = (folder / ("." + name + "." + std::to_string(::getpid()) + ".XXXXXX")).string();
        if (::mkdtemp(pattern.data()) != nullptr)
            Folder = pattern;
        else
            Error = errno;
    }
    ~TSettingsScratch()
    {
        std::error_code error;
        if (!Folder.empty())
            std::filesystem::remove_all(Folder, error);
    }
    TSettingsScratch(const TSettingsScratch&) = delete;
    TSettingsScratch& operator=(const TSettingsScratch&) = delete;
    bool Made() const { return !Folder.empty(); }
    int MakeError() const { return Error; }
    std::string File(const char* name) const { return (Folder / name).string(); }

private:
    std::filesystem::path Folder;
    int Error = 0;
};

// Removes the folders that TSettingsScratch left beside the file in a process killed while it read or
// wrote the settings: ".<name>.<pid>.<six characters>" of a process that no longer runs on this host,
// untouched for 30 seconds (a settings write takes far less; a copy on another host sharing the folder
// is done with its folder by then too).
void RemoveStaleScratch(const std::filesystem::path& folder, const std::string& name)
{
    const std::string prefix = "." + name + ".";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string entryName = entry.path().filename().string();
        if (entryName.size() < prefix.size() + 8 || entryName.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string rest = entryName.substr(prefix.size());
        const auto dot = rest.find('.');
        if (dot == 0 || dot == std::string::npos || dot > 12 || rest.size() - dot - 1 != 6 ||
            rest.find_first_not_of("0123456789") != dot)
            continue;
        std::error_code entryError;
        if (!entry.is_directory(entryError) || entry.is_symlink(entryError))
            continue;
        const auto process = static_cast<pid_t>(std::stoll(rest.substr(0, dot)));
        if (process == ::getpid() || ::kill(process, 0) == 0 || errno == EPERM)
            continue;
        const auto touched = std::filesystem::last_write_time(entry.path(), entryError);
        if (entryError || std::filesystem::file_time_type::clock::now() - touched < std::chrono::seconds(30))
            continue;
        std::filesystem::remove_all(entry.path(), entryError);
    }
}

// Writes the bytes as a file made new at `path` (nothing may stand there, a link neither), for the user
// alone; false, with the system's reason, when any of it failed.
bool WriteNewFile(const std::string& path, const QByteArray& bytes, std::string& problem)
{
    TCheckedFile file;
    if (!file.Open(path, TCheckedFile::TMode::New)) {
        problem = file.Problem();
        return false;
    }
    file.Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    file.Sync();
    if (!file.Close()) {
        problem = file.Problem();
        return false;
    }
    return true;
}

// Why what stands at the path is no settings file, for a thing that is not a regular file; nullptr for
// one that is. Only a regular file is opened: a FIFO would block the opening, a device be read without end.
const char* SettingsFileTypeProblem(mode_t mode)
{
    if (S_ISREG(mode))
        return nullptr;
    if (S_ISDIR(mode))
        return "it is a folder, not a file";
    if (S_ISFIFO(mode))
        return "it is a FIFO (a named pipe), not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device, not a file";
    if (S_ISSOCK(mode))
        return "it is a socket, not a file";
    return "it is not a regular file";
}

std::string SettingsSizeProblem(long long bytes, const char* what)
{
    return std::string(what) + " " + std::to_string(bytes) + " bytes long, more than the " +
        std::to_string(SettingsStore::MaxFileBytes) + " bytes a settings file may hold";
}

// The length of the well-formed UTF-8 character at the start of `text` (no overlong form, no surrogate,
// nothing beyond U+10FFFF); 0 when none starts there.
std::size_t Utf8CharacterLength(std::string_view text)
{
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

bool IsIniBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view IniTrimmed(std::string_view text)
{
    while (!text.empty() && IsIniBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsIniBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The value of a hexadecimal digit, or -1.
int IniHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Why QSettings cannot read a value back under the name (a value's name or a section's) as the file gives
// it: empty when it can. It reads a "\" in a name as "/", and "%XX" and "%UXXXX" as the character of that
// code; a name is a path of parts between "/", and one that begins or ends with "/" or holds "//" has an
// empty part: its value reads as none, and a save would write "@Invalid()" in its place.
std::string IniNameFault(std::string_view name, const char* what)
{
    std::string slashes; // the name as read, '/' for a slash and '.' for any other character
    for (std::size_t at = 0; at < name.size(); ++at) {
        bool slash = name[at] == '/' || name[at] == '\\';
        if (name[at] == '%') {
            std::size_t digits = at + 1 < name.size() && name[at + 1] == 'U' ? 4 : 2;
            const std::size_t first = at + 1 + (digits == 4 ? 1 : 0);
            int code = 0;
            for (std::size_t d = 0; d < digits && code >= 0; ++d)
                code = first + d < name.size() && IniHexDigit(name[first + d]) >= 0
                    ? code * 16 + IniHexDigit(name[first + d])
                    : -1;
            if (code >= 0) {
                slash = code == '/';
                at = first + digits - 1;
            }
        }
        slashes += slash ? '/' : '.';
    }
    if (slashes.empty())
        return {};
    if (slashes.back() == '/')
        return std::string(what) + " ending in \"/\"";
    if (slashes.front() == '/')
        return std::string(what) + " beginning with \"/\"";
    if (slashes.find("//") != std::string::npos)
        return std::string(what) + " holding \"//\"";
    return {};
}

// Why QSettings would not read the line (one physical line, without its end) as it stands: empty for a
// line it reads as meant (a value, a section heading, a comment, a blank line). QSettings itself would
// take a value with an empty name that nothing can read, file the values after a heading without its
// "]" under a section nothing reads, join a line with an open quotation or a "\" at its end to the lines
// after it, and turn bytes that are not UTF-8 into other characters; none of it is written by a save.
std::string IniLineFault(std::string_view line)
{
    if (line.size() > SettingsStore::MaxLineBytes)
        return "a line of " + std::to_string(line.size()) + " bytes, more than the " +
            std::to_string(SettingsStore::MaxLineBytes) + " a line of a settings file may hold";
    for (std::size_t at = 0; at < line.size();) {
        const auto byte = static_cast<unsigned char>(line[at]);
        // A save writes every C0 character but the tab as an escape, never as itself.
        if (byte < 0x20 && byte != '\t') {
            static constexpr char hex[] = "0123456789ABCDEF";
            return std::string("the control character U+00") + hex[byte >> 4] + hex[byte & 0xF];
        }
        const std::size_t length = Utf8CharacterLength(line.substr(at));
        if (length == 0)
            return "bytes that are not UTF-8 text";
        at += length;
    }
    std::string_view text = line;
    while (!text.empty() && IsIniBlank(text.front()))
        text.remove_prefix(1);
    if (text.empty() || text.front() == ';')
        return {};
    if (text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos)
            return "a section heading without its closing \"]\"";
        if (IniTrimmed(text.substr(1, close - 1)).empty())
            return "a section heading without a name";
        return IniNameFault(IniTrimmed(text.substr(1, close - 1)), "a section name");
    }
    // As QSettings reads a line: a "\" takes the character after it, a quotation runs to its closing
    // mark, and a ";" outside one begins a comment.
    bool quoted = false;
    std::size_t equals = std::string_view::npos;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\\') {
            if (at + 1 == text.size())
                return "a \"\\\" at its end, which would join the next line to it";
            ++at;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == '=' && equals == std::string_view::npos) {
            equals = at;
        } else if (!quoted && c == ';') {
            break;
        }
    }
    if (quoted)
        return "a quotation mark that is not closed";
    if (equals == std::string_view::npos)
        return "no \"=\" between a name and its value";
    if (IniTrimmed(text.substr(0, equals)).empty())
        return "no name before its \"=\"";
    return IniNameFault(IniTrimmed(text.substr(0, equals)), "a name");
}

// The line as the log shows it: at most 40 characters, a control character or a byte that is no UTF-8
// as "?".
std::string IniExcerpt(std::string_view line)
{
    constexpr std::size_t shown = 40;
    std::string text;
    std::size_t characters = 0;
    std::size_t at = 0;
    for (; at < line.size() && characters < shown; ++characters) {
        const auto byte = static_cast<unsigned char>(line[at]);
        const std::size_t length = Utf8CharacterLength(line.substr(at));
        if (byte < 0x20 || byte == 0x7F || length == 0) {
            text += '?';
            ++at;
        } else {
            text.append(line.substr(at, length));
            at += length;
        }
    }
    return at < line.size() ? text + "..." : text;
}

} // namespace

SettingsStore::SettingsStore(const std::string& filePath) : Path(filePath)
{
    Opening = ReadFile(Values, OpeningProblem, OpeningBadLines);
    OpeningValueCount = Values.size();
    ToldOfPassedOver = Opening == TRead::SomeLinesPassedOver;
    // The first flush replaces it, which the program's start makes at once.
    ToldOfReplacement = Opening == TRead::NotSettings;
    ComposeOpeningText();
}

void SettingsStore::ComposeOpeningText()
{
    const std::string quoted = "\"" + Path + "\"";
    switch (Opening) {
    case TRead::Settings: OpeningText.clear(); break;
    case TRead::SomeLinesPassedOver:
        OpeningText =
            PassedOverText(OpeningBadLines, OpeningValueCount - static_cast<qsizetype>(ValuesNotTaken.size()));
        break;
    case TRead::NotSettings:
        OpeningText = "The settings file " + quoted + " could not be understood and was replaced by the default settings.";
        return;
    case TRead::Unreadable:
        OpeningText = "The settings could not be read from " + quoted + " (" + OpeningProblem +
            ") when the program started: the file was left as it is, and the settings were not saved.";
        return;
    }
    if (ValuesNotTaken.empty())
        return;
    const bool one = ValuesNotTaken.size() == 1;
    std::string text =
        (OpeningText.empty() ? "The settings file " + quoted + " holds " : std::string(" It also holds ")) +
        (one ? std::string("a value") : std::to_string(ValuesNotTaken.size()) + " values") +
        " that could not be taken: ";
    for (std::size_t i = 0; i < ValuesNotTaken.size(); ++i)
        text += (i > 0 ? "; \"" : "\"") + ValuesNotTaken[i].Name + "\" is \"" + ValuesNotTaken[i].Text + "\", " +
            ValuesNotTaken[i].Why;
    text += one ? ". The setting keeps its default, which is saved in its place."
                : ". The settings keep their defaults, which are saved in their place.";
    OpeningText += text;
}

void SettingsStore::PassOverValue(const std::string& name, const std::string& why)
{
    const auto text = StoredText(Values, name);
    if (!text)
        return;
    for (const TValueNotTaken& named : ValuesNotTaken)
        if (named.Name == name)
            return;
    ValuesNotTaken.push_back({IniExcerpt(name), IniExcerpt(*text), why});
    ComposeOpeningText();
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

std::string SettingsStore::Int32Text(std::int32_t value)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string SettingsStore::DoubleText(double value)
{
    // The shortest text that reads back to the same double.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

void SettingsStore::WriteInt32(const std::string& name, std::int32_t value)
{
    Put(name, QString::fromStdString(Int32Text(value)));
}

void SettingsStore::WriteDouble(const std::string& name, double value)
{
    Put(name, QString::fromStdString(DoubleText(value)));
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
    std::vector<std::string> notes = std::exchange(LockNotes, {});
    // What the opening found goes first, as the readers have completed it.
    if (!OpeningNoteTaken && !OpeningText.empty())
        notes.insert(notes.begin(), OpeningText);
    OpeningNoteTaken = true;
    return notes;
}

QByteArray SettingsStore::UnderstoodLines(const QByteArray& bytes, TBadLines& badLines)
{
    QByteArray kept;
    kept.reserve(bytes.size());
    const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // A UTF-8 byte order mark is no part of the first line.
    std::size_t at = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    for (int number = 1;; ++number) {
        const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        const std::string_view line = text.substr(at, end - at);
        if (std::string why = IniLineFault(line); !why.empty()) {
            if (++badLines.Count <= TBadLines::Named)
                badLines.First.push_back({number, IniExcerpt(line), std::move(why)});
        } else {
            kept.append(line.data(), static_cast<qsizetype>(line.size()));
            kept.append('\n');
        }
        if (end == text.size())
            break;
        // "\r\n" ends one line.
        at = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return kept;
}

std::string SettingsStore::PassedOverText(const TBadLines& badLines, qsizetype valuesRead) const
{
    const bool one = badLines.Count == 1;
    std::string text = "The settings file \"" + Path + "\" has " +
        (one ? std::string("a line") : std::to_string(badLines.Count) + " lines") + " that could not be understood: ";
    for (std::size_t i = 0; i < badLines.First.size(); ++i)
        text += (i > 0 ? "; line " : "line ") + std::to_string(badLines.First[i].Number) + ", \"" +
            badLines.First[i].Text + "\" (" + badLines.First[i].Why + ")";
    if (badLines.Count > badLines.First.size())
        text += "; and " + std::to_string(badLines.Count - badLines.First.size()) + " more";
    text += one ? ". It was passed over and is left out when the settings are saved; "
                : ". They were passed over and are left out when the settings are saved; ";
    return text + (valuesRead == 1 ? std::string("1 value was") : std::to_string(valuesRead) + " values were") +
        " read from its other lines.";
}

SettingsStore::TRead SettingsStore::ReadFile(QMap<QString, QVariant>& values, std::string& problem,
                                             TBadLines& badLines) const
{
    values.clear();
    badLines = {};
    // Only a regular file is opened, and without blocking: whatever else stands there is left alone.
    struct stat status = {};
    if (::stat(Path.c_str(), &status) != 0) {
        // Nothing stored there yet.
        if (errno == ENOENT || errno == ENOTDIR)
            return TRead::Settings;
        problem = SystemErrorText(errno);
        return TRead::Unreadable;
    }
    if (const char* notAFile = SettingsFileTypeProblem(status.st_mode)) {
        problem = notAFile;
        return TRead::Unreadable;
    }
    if (status.st_size > MaxFileBytes) {
        problem = SettingsSizeProblem(status.st_size, "it is");
        return TRead::Unreadable;
    }
    const int descriptor = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) {
        if (errno == ENOENT)
            return TRead::Settings;
        problem = SystemErrorText(errno);
        return TRead::Unreadable;
    }
    // What was opened may have taken the place of the file meanwhile.
    const bool statted = ::fstat(descriptor, &status) == 0;
    const char* notAFile = statted ? SettingsFileTypeProblem(status.st_mode) : nullptr;
    if (!statted || notAFile != nullptr) {
        problem = notAFile != nullptr ? notAFile : SystemErrorText(errno);
        ::close(descriptor);
        return TRead::Unreadable;
    }
    QByteArray bytes;
    for (;;) {
        char buffer[64 * 1024];
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            problem = SystemErrorText(errno);
            ::close(descriptor);
            return TRead::Unreadable;
        }
        if (count == 0)
            break;
        bytes.append(buffer, static_cast<qsizetype>(count));
        // A file that grows while it is read.
        if (bytes.size() > MaxFileBytes) {
            problem = SettingsSizeProblem(bytes.size(), "it is at least");
            ::close(descriptor);
            return TRead::Unreadable;
        }
    }
    ::close(descriptor);
    if (bytes.isEmpty())
        return TRead::Settings;
    const QByteArray understood = UnderstoodLines(bytes, badLines);

    // The copy that QSettings reads lies beside the file; where no folder can be made there (a folder
    // the user may read but not write), in a folder of the user's own in the temporary folder.
    std::filesystem::path target;
    std::string linkProblem;
    if (!ResolveLinks(Path, target, linkProblem))
        target = std::filesystem::path(Path);
    auto scratch = std::make_unique<TSettingsScratch>(target.parent_path(), target.filename().string());
    if (!scratch->Made())
        scratch = std::make_unique<TSettingsScratch>(QDir::tempPath().toStdString(), target.filename().string());
    if (!scratch->Made()) {
        problem = "no copy of it could be made to read: " + SystemErrorText(scratch->MakeError());
        return TRead::Unreadable;
    }
    const std::string copy = scratch->File("read.ini");
    if (!WriteNewFile(copy, understood, problem)) {
        problem = "no copy of it could be made to read: " + problem;
        return TRead::Unreadable;
    }
    const QSettings settings(QString::fromStdString(copy), QSettings::IniFormat);
    for (const QString& key : settings.allKeys())
        values.insert(key, settings.value(key));
    switch (settings.status()) {
    case QSettings::NoError:
        if (badLines.Count == 0)
            return TRead::Settings;
        return values.isEmpty() ? TRead::NotSettings : TRead::SomeLinesPassedOver;
    case QSettings::FormatError: return TRead::NotSettings;
    case QSettings::AccessError: break;
    }
    values.clear();
    problem = "its copy could not be read";
    return TRead::Unreadable;
}

bool SettingsStore::WriteFile(const QMap<QString, QVariant>& values, std::string& problem) const
{
    // A settings file that is a link stays one: the file it names is replaced.
    std::filesystem::path target;
    if (!ResolveLinks(Path, target, problem))
        return false;
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    if (error) {
        problem = error.message();
        return false;
    }
    RemoveStaleScratch(target.parent_path(), target.filename().string());
    const TSettingsScratch scratch(target.parent_path(), target.filename().string());
    if (!scratch.Made()) {
        problem = SystemErrorText(scratch.MakeError());
        return false;
    }
    const std::string made = scratch.File("made.ini");
    QByteArray bytes;
    {
        QSettings settings(QString::fromStdString(made), QSettings::IniFormat);
        for (auto value = values.begin(); value != values.end(); ++value)
            settings.setValue(value.key(), value.value());
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            problem = "its new contents could not be made";
            return false;
        }
    }
    if (!values.isEmpty()) {
        QFile written(QString::fromStdString(made));
        if (!written.open(QIODevice::ReadOnly)) {
            problem = "its new contents could not be made";
            return false;
        }
        bytes = written.readAll();
    }
    // What is written can be read again.
    if (bytes.size() > MaxFileBytes) {
        problem = SettingsSizeProblem(bytes.size(), "its new contents would be");
        return false;
    }
    const std::string replacement = scratch.File("settings.ini");
    if (!WriteNewFile(replacement, bytes, problem))
        return false;
    // The new file keeps the old one's permissions.
    struct stat old = {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::chmod(replacement.c_str(), old.st_mode & 07777);
    if (::rename(replacement.c_str(), target.c_str()) != 0) {
        problem = SystemErrorText(errno);
        return false;
    }
    return true;
}

bool SettingsStore::Fail(std::string problem, std::string note)
{
    FlushProblem = std::move(problem);
    LockNotes.push_back(std::move(note));
    return false;
}

bool SettingsStore::Flush()
{
    FlushProblem.clear();
    const std::string quoted = "\"" + Path + "\"";
    // Nothing of this copy's to write: only the other copies' changes are read.
    if (Changes.empty()) {
        QMap<QString, QVariant> read;
        std::string problem;
        TBadLines badLines;
        if (ReadFile(read, problem, badLines) != TRead::Unreadable)
            Values = std::move(read);
        return true;
    }
    // A copy that could not read the file runs on defaults: none of its values may replace the user's. The
    // log was told at the opening.
    if (Opening == TRead::Unreadable) {
        FlushProblem = OpeningProblem;
        return false;
    }
    // The lock QSettings makes beside the file while it writes it: copies of older builds take it too.
    const std::string lockPath = QFileInfo(QString::fromStdString(Path)).absoluteFilePath().toStdString() + ".lock";
    QDir().mkpath(QFileInfo(QString::fromStdString(lockPath)).absolutePath());
    OwnerLock lock(lockPath);
    const auto began = std::chrono::steady_clock::now();
    // After a wait given up, no flush waits again until one has had the lock.
    if (!lock.Lock(LockWaitGivenUp ? 0 : LockWaitMs, LockWaitAfterSignalMs)) {
        // No lock file can be made there: the file cannot be written either.
        if (!lock.KeptBy()) {
            const std::string problem = SystemErrorText(lock.MakeError() != 0 ? lock.MakeError() : EIO);
            return Fail(problem, "The settings could not be written to " + quoted + " (" + problem + ").");
        }
        LockWaitGivenUp = true;
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
        return Fail("another copy of the program holds the settings file's lock",
                    LockWaitGivenUpText(lockPath, lock.KeptBy(), static_cast<int>(waited.count())) +
                        (TerminationRequested() ? " The program was asked to end; the settings were not saved."
                                                : " The settings were not saved."));
    }
    LockWaitGivenUp = false;
    if (const auto& before = lock.TakenOverFrom())
        LockNotes.push_back(LockTakenOverText(lockPath, *before));
    // The file as the other copies left it, with this copy's changes on top. A file that cannot be read is
    // left as it is; one that holds no settings is replaced with what could be made of it.
    QMap<QString, QVariant> merged;
    std::string problem;
    TBadLines badLines;
    const TRead read = ReadFile(merged, problem, badLines);
    if (read == TRead::Unreadable)
        return Fail(problem,
                    "The settings could not be read from " + quoted + " (" + problem +
                        "): the file was left as it is, and the settings were not saved.");
    const qsizetype valuesRead = merged.size();
    for (const auto& [key, change] : Changes) {
        if (change)
            merged.insert(key, *change);
        else
            merged.remove(key);
    }
    if (!WriteFile(merged, problem))
        return Fail(problem, "The settings could not be written to " + quoted + " (" + problem + ").");
    if (read == TRead::NotSettings && !ToldOfReplacement) {
        ToldOfReplacement = true;
        LockNotes.push_back("The settings file " + quoted +
                            " could not be understood and was replaced by the default settings.");
    }
    if (read == TRead::SomeLinesPassedOver && !ToldOfPassedOver) {
        ToldOfPassedOver = true;
        LockNotes.push_back(PassedOverText(badLines, valuesRead));
    }
    Changes.clear();
    Values = std::move(merged);
    return true;
}
