/*
 * Gathers bytes in Pending and sends them along one path, from Write through Flush and WriteOut to
 * the system, noting on the way where the last whole line ended. The text in Reason doubles as the
 * failed flag and stands until the next opening. The stream view feeds the same Write, and a
 * simulated disc shortens the piece inside WriteOut before the system sees it. ReplaceFile creates
 * its own descriptor, has a file adopt it, lets the callback fill it, and then syncs, closes and
 * renames, in that order.
 */
#include "platform/TCheckedFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <mutex>
#include <streambuf>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes are handed to the system in pieces of this size.
constexpr std::size_t CheckedFileBufferSize = 64 * 1024;

// The folders of the simulated full discs and the room left on each.
struct TSimulatedDiscs
{
    std::mutex Lock;
    // Keys are absolute normalised paths without a closing slash, as the prefix test in
    // SimulatedRoomFor needs; the room is zero or more.
    std::map<std::string, std::int64_t> RoomLeft;
};

TSimulatedDiscs& SimulatedDiscs()
{
    static TSimulatedDiscs discs;
    return discs;
}

std::string NormalisedPlace(const std::string& place)
{
    std::string path = std::filesystem::absolute(place).lexically_normal().string();
    // Normalising leaves the last slash of "/tmp/x/", and "/tmp/x//" would then match no file
    // below it.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// How many of `size` bytes a simulated disc takes for the file at `path` (all of them when the file
// lies on none); the room taken is used up.
std::size_t SimulatedRoomFor(const std::string& path, std::size_t size)
{
    TSimulatedDiscs& discs = SimulatedDiscs();
    // Held over both the look-up and the deduction, so that two writers cannot spend the same
    // room.
    std::lock_guard<std::mutex> guard(discs.Lock);
    if (discs.RoomLeft.empty())
        return size;
    const std::string file = std::filesystem::absolute(path).lexically_normal().string();
    // The added slash keeps "/tmp/disc" from claiming "/tmp/disc2/a". When places lie inside each
    // other, the outer one sorts first and is charged alone.
    for (auto& [place, room] : discs.RoomLeft)
        if (file == place || file.rfind(place + "/", 0) == 0) {
            // With room 10 and size 25, 10 bytes are taken and the room falls to 0; WriteOut
            // writes those 10 and then fails with ENOSPC.
            const auto taken = static_cast<std::size_t>(std::min<std::int64_t>(room, static_cast<std::int64_t>(size)));
            room -= static_cast<std::int64_t>(taken);
            return taken;
        }
    return size;
}

} // namespace

std::string SystemErrorText(int error)
{
    return std::generic_category().message(error);
}

// The stream view of a checked file: every character goes to the file's own buffer.
class TCheckedFile::TBuffer : public std::streambuf
{
public:
    // No put area is set, so single characters arrive at overflow and runs at xsputn, and Pending
    // stays the sole buffer.
    explicit TBuffer(TCheckedFile& file) : File(file) {}

protected:
    int_type overflow(int_type c) override
    {
        // Here eof means that there is no character to write; the answer must differ from eof to
        // count as success.
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        return File.Write(std::string_view(&ch, 1)) ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* data, std::streamsize count) override
    {
        return File.Write(std::string_view(data, static_cast<std::size_t>(count))) ? count : 0;
    }
    int sync() override { return File.Flush() ? 0 : -1; }

private:
    TCheckedFile& File;
};

TCheckedFile::TCheckedFile() = default;

TCheckedFile::~TCheckedFile()
{
    Close();
}

// Keeps the first reason, so that a close failing after a full disc does not hide the cause.
// WriteOut's data points into Pending, which is emptied here: WriteOut must not read it after this
// call.
void TCheckedFile::Fail(int error)
{
    if (Reason.empty())
        Reason = SystemErrorText(error);
    Pending.clear();
}

// Takes over the descriptor without closing an earlier one, which is why Open calls Close first.
bool TCheckedFile::Adopt(int descriptor, const std::string& path)
{
    Descriptor = descriptor;
    FilePath = path;
    Pending.clear();
    Reason.clear();
    Written = 0;
    // A whole file written under a temporary name goes entirely when a write fails.
    KeepsWholeLines = false;
    StartOffset = LineEnd = 0;
    // The stream object lives on over reopenings, and an error state left from the last file would
    // make it refuse all output.
    if (StreamView != nullptr)
        StreamView->clear();
    return true;
}

bool TCheckedFile::Open(const std::string& path, TMode mode)
{
    Close();
    FilePath = path;
    Reason.clear();
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    if (mode == TMode::Replace)
        flags |= O_TRUNC;
    else if (mode == TMode::Append)
        flags |= O_APPEND;
    else
        flags |= O_EXCL | O_NOFOLLOW;
    const int descriptor = ::open(path.c_str(), flags, mode == TMode::New ? 0600 : 0666);
    if (descriptor < 0) {
        Fail(errno);
        return false;
    }
    struct stat info = {};
    if (::fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(descriptor);
        Fail(EISDIR);
        return false;
    }
    Adopt(descriptor, path);
    // Has to follow Adopt, which switches this off and sets both offsets to zero.
    KeepsWholeLines = true;
    const off_t end = mode == TMode::Append ? ::lseek(descriptor, 0, SEEK_END) : 0;
    // Appending to a file of 120 bytes starts both at 120, so that trimming cannot cut into what
    // was there before, even if that did not end with a newline.
    StartOffset = LineEnd = end > 0 ? end : 0;
    return true;
}

// Needs Written to include the partial bytes and the descriptor to be open still. With StartOffset
// 120, Written 50 and LineEnd 150, the file reaches 170, is cut to 150, and Written becomes 30.
void TCheckedFile::TrimCutLine()
{
    if (!KeepsWholeLines || StartOffset + Written <= LineEnd)
        return;
    // Taking bytes off needs no room on the disc.
    if (::ftruncate(Descriptor, static_cast<off_t>(LineEnd)) == 0)
        Written = LineEnd - StartOffset;
}

bool TCheckedFile::WriteOut(const char* data, std::size_t size)
{
    // A disc simulated as full takes what room it has left and then fails as a full disc does.
    const std::size_t room = SimulatedRoomFor(FilePath, size);
    std::size_t done = 0;
    // Notes the end of the last whole line among the bytes that reached the file.
    const auto reached = [&](std::size_t from, std::size_t to) {
        // Written does not yet include this call's bytes, so places in data are added to it. With
        // StartOffset 0, Written 100 and a newline at index 30 of data, LineEnd becomes 131.
        const std::string_view piece(data + from, to - from);
        if (const std::size_t newline = piece.rfind('\n'); newline != std::string_view::npos)
            LineEnd = StartOffset + Written + static_cast<std::int64_t>(from + newline + 1);
    };
    while (done < room) {
        // The system may take fewer bytes than offered, so the loop goes on from where it stopped;
        // an interrupted call is simply repeated.
        const ssize_t written = ::write(Descriptor, data + done, room - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            // Counted before TrimCutLine, which compares Written with LineEnd to see whether a cut
            // line is there.
            Written += static_cast<std::int64_t>(done);
            Fail(error);
            TrimCutLine();
            return false;
        }
        reached(done, done + static_cast<std::size_t>(written));
        done += static_cast<std::size_t>(written);
    }
    Written += static_cast<std::int64_t>(done);
    if (room < size) {
        Fail(ENOSPC);
        TrimCutLine();
        return false;
    }
    return true;
}

bool TCheckedFile::Write(std::string_view bytes)
{
    if (!IsOpen()) {
        // The reason of a failed Open is kept; a file without one gets the bad descriptor error,
        // and so counts as failed from here on.
        if (Reason.empty())
            Reason = SystemErrorText(EBADF);
        return false;
    }
    if (Failed())
        return false;
    // True means buffered, not written. 65,530 bytes waiting and 10 more make 65,540, past the
    // limit of 65,536, and all of them go out in one WriteOut.
    Pending.append(bytes.data(), bytes.size());
    if (Pending.size() >= CheckedFileBufferSize)
        return Flush();
    return true;
}

bool TCheckedFile::WriteLine(std::string_view text)
{
    // A flush may fall between the text and its ending. LineEnd moves only with the LF, so a
    // failure there takes the text off again.
    return Write(text) && Write("\r\n");
}

bool TCheckedFile::Flush()
{
    if (!IsOpen() || Failed())
        return false;
    if (Pending.empty())
        return true;
    const bool ok = WriteOut(Pending.data(), Pending.size());
    Pending.clear();
    return ok;
}

bool TCheckedFile::Sync()
{
    if (!Flush())
        return false;
    // EINVAL comes from descriptors that cannot be synced, such as a pipe, and does not count as a
    // failed write.
    if (::fdatasync(Descriptor) != 0 && errno != EINVAL && errno != EROFS) {
        Fail(errno);
        return false;
    }
    return true;
}

bool TCheckedFile::Close()
{
    if (!IsOpen())
        return !Failed();
    // The answer can be dropped, since a failure stays in Reason and decides the result below.
    Flush();
    // A network or full disc may tell of a lost write only now.
    if (::close(Descriptor) != 0 && errno != EINTR)
        Fail(errno);
    // Reset even when the close failed, as the number may soon belong to another file.
    Descriptor = -1;
    Pending.clear();
    return !Failed();
}

std::ostream& TCheckedFile::Stream()
{
    if (StreamView == nullptr) {
        StreamBuffer = std::make_unique<TBuffer>(*this);
        StreamView = std::make_unique<std::ostream>(StreamBuffer.get());
    }
    return *StreamView;
}

// ---- Replacing a whole file -------------------------------------------------------------------------

bool ReplaceFile(const std::string& path, const std::function<bool(TCheckedFile&)>& write, std::string& problem)
{
    problem.clear();
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path target(path);
    // For "maps/a.txt" the temporary is like "maps/.a.txt.4711.0.tmp". It lies in the same folder
    // because a rename cannot cross file systems. RemoveStaleReplaceTemporaries takes this name
    // apart, so both have to change together.
    const std::string stem = (target.parent_path() / ("." + target.filename().string())).string();
    std::string temporary;
    int descriptor = -1;
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
        temporary = stem + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
        // O_EXCL refuses a name already taken; the next number is then tried, while any other
        // error ends the attempts.
        descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST)
            break;
    }
    if (descriptor < 0) {
        problem = SystemErrorText(errno);
        return false;
    }
    // The new file keeps the old one's permissions.
    struct stat old = {};
    // The umask has already narrowed the mode given to open, but does not touch fchmod.
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(descriptor, old.st_mode & 07777);
    TCheckedFile file;
    file.Adopt(descriptor, temporary);
    const bool written = write(file);
    // Synced before the rename, or a power cut could leave the new name on contents that never
    // reached the disc.
    const bool synced = written && file.Sync();
    const bool closed = file.Close();
    bool ok = written && synced && closed;
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        problem = SystemErrorText(errno);
        ok = false;
    } else if (!ok && problem.empty()) {
        // Reached only when the callback left no text of its own; the reason is still there after
        // Close.
        problem = file.Failed() ? file.Problem() : std::string("its contents could not be made");
    }
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

void RemoveStaleReplaceTemporaries(const std::string& path)
{
    constexpr auto staleAfter = std::chrono::seconds(30);
    const std::filesystem::path target(path);
    const std::string prefix = "." + target.filename().string() + ".";
    std::error_code error;
    const std::filesystem::path folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    // A folder that cannot be opened gives an empty range, and nothing is removed.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - 4, 4, ".tmp") != 0)
            continue;
        // "<pid>.<n>" between the prefix and ".tmp", both numbers.
        const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        const auto dot = middle.find('.');
        const auto digits = [](const std::string& text) {
            // The limit on length keeps stoll from throwing on a number out of range.
            return !text.empty() && text.size() <= 12 &&
                std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        };
        // For "a.txt", the name ".a.txt.4711.0.tmp" gives "4711" and "0" and passes.
        // ".a.txt.bak.1.2.tmp" gives "bak" first and is left alone, as it belongs to "a.txt.bak".
        if (dot == std::string::npos || !digits(middle.substr(0, dot)) || !digits(middle.substr(dot + 1)))
            continue;
        const auto process = static_cast<pid_t>(std::stoll(middle.substr(0, dot)));
        // Signal 0 sends nothing and only asks whether the process exists; EPERM means that it
        // does, under another user.
        if (process == ::getpid() || ::kill(process, 0) == 0 || errno == EPERM)
            continue;
        std::error_code timeError;
        const auto touched = std::filesystem::last_write_time(entry.path(), timeError);
        // A time that cannot be read, or one that lies in the future, counts as fresh.
        if (timeError || std::filesystem::file_time_type::clock::now() - touched < staleAfter)
            continue;
        std::filesystem::remove(entry.path(), timeError);
    }
}

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& problem)
{
    // The lambda holds only a view, which is enough because it runs before this call returns.
    return ReplaceFile(path, [bytes](TCheckedFile& file) { return file.Write(bytes); }, problem);
}

// ---- The simulated full disc ------------------------------------------------------------------------

TSimulatedFullDisc::TSimulatedFullDisc(const std::string& folder, std::int64_t bytesLeft)
    : Folder(NormalisedPlace(folder))
{
    SetBytesLeft(bytesLeft);
}

TSimulatedFullDisc::~TSimulatedFullDisc()
{
    TSimulatedDiscs& discs = SimulatedDiscs();
    std::lock_guard<std::mutex> guard(discs.Lock);
    discs.RoomLeft.erase(Folder);
}

void TSimulatedFullDisc::SetBytesLeft(std::int64_t bytesLeft)
{
    TSimulatedDiscs& discs = SimulatedDiscs();
    std::lock_guard<std::mutex> guard(discs.Lock);
    // A negative room would turn into a huge size in SimulatedRoomFor, so it is raised to zero.
    discs.RoomLeft[Folder] = std::max<std::int64_t>(bytesLeft, 0);
}
