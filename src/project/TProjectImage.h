#pragma once
// The bytes of a project file as they are made, before any of them goes to the disc (a failed save
// leaves the old file as it was). They are kept in blocks of 64 KiB: a large image grows without copying
// what it already holds and without taking fresh pages of memory for every doubling, as one growing
// string did (most of a 10,000-object save went on that).
//
// The blocks of an image that is gone are kept for the next one (up to SpareBlockLimit of them): freed,
// the 6 MB of a 10,000-object save went back to the system and the next save had every page of its
// blocks mapped afresh, which cost it three times what making its bytes did. Now only the first save of
// a session takes fresh memory.
//
// Invariants: every block but the last is full; Size() is the number of bytes written.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <streambuf>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class TMapObject;
class TProject;
class TProjectImage;

// The bytes of the project for telling whether it would save otherwise than at another moment: what a
// save writes after the label, less what changes with no edit of the user's (the date of the save, and
// what TComparisonWriting leaves out). Nothing of the project changes and no event runs, so a dialog may
// take it while it closes. False when a byte could not be written. (TProjectFile.cpp)
bool WriteComparableProjectImage(TProject& project, TProjectImage& image);

struct TComparableObjects;

// Which object a part of a comparable image holds: the object and its id (a later object may take the
// address of one that is gone).
struct TComparableKey
{
    const void* Object = nullptr;
    std::int32_t Id = 0;
    bool operator==(const TComparableKey&) const = default;
};

struct TComparableKeyHash
{
    std::size_t operator()(const TComparableKey& key) const
    {
        return std::hash<const void*>()(key.Object) ^ (std::hash<std::int32_t>()(key.Id) << 1);
    }
};

// What a project would save at one moment (WriteComparableProjectImage), to tell later whether it would
// save otherwise. The objects' part is nearly all of it: the project keeps the last one made and hands it
// to the next snapshot while nothing changed (the change stamp of ComparisonWriting.h), and at the close
// only the objects that may have changed since the snapshot (the change journal's, and the watched ones)
// are written again, while nothing of unknown reach changed. Opening and closing a dialog then costs
// nothing that grows with the objects it never touches; a change of unknown reach (an object added or
// removed) makes the whole image again.
//
// What a run changes while a snapshot is open (a client's call, a step it asked for: TRunAtWork) is no
// change of the user's, and costs the snapshot nothing while the run works: the journal lists what the
// run's work went through, and the snapshot takes those objects' bytes as the run left them only when the
// user is about to act again (UserActs: a key or a mouse button pressed) or at the close. An object the
// user changed too takes only the fields the run changed, from its bytes as the run began; at the close
// the objects the user changed are compared. So all the run's work between two acts of the user costs the
// snapshot the objects it touched, once, and the objects the user changed, twice.
class TComparableSnapshot
{
public:
    TComparableSnapshot() = default;
    TComparableSnapshot(const TComparableSnapshot&) = delete;
    TComparableSnapshot& operator=(const TComparableSnapshot&) = delete;
    ~TComparableSnapshot();
    // False when a byte could not be written.
    bool Take(TProject& project);
    // An object whose bytes are compared afresh whatever the journal says (a dialog may write into it
    // directly); it must be alive when SameNow is asked.
    void Watch(const TMapObject& object);
    // Whether the project would save the same bytes now as when the snapshot was taken, but for what a run
    // changed meanwhile; false when a byte could not be written.
    bool SameNow();
    // After SameNow found the same bytes and the mark was cleared: the project is unmodified as it was
    // at the snapshot, and keeps what it kept then.
    void Resume();
    // The snapshot is no longer asked: run work leaves it alone.
    void Close();

    // The outermost run work begins and ends (TRunAtWork).
    static void RunWorkBegins();
    static void RunWorkEnded();
    // The user is about to act: every open snapshot takes what the run changed so far as the run's.
    static void UserActs();
    // The objects of the first open snapshot of the project as the user left them before any run work
    // that is under way, or null when none is open.
    static std::shared_ptr<const TComparableObjects> OpenObjectsOf(const TProject& project);

private:
    using TKeyedBytes = std::unordered_map<TComparableKey, std::string, TComparableKeyHash>;
    // Takes what the run changed since its work began as the run's, into every open snapshot that saw it
    // begin: an object the user changed before takes the fields the run changed, any other the bytes the
    // run left it with.
    static void AbsorbRunWork();
    void Absorb(const std::vector<const TMapObject*>& touched, bool structureChanged);
    void BeginRunWork();
    void IndexOpening() const;
    // The objects the user may have changed since the snapshot: the watched ones, the project's pivot,
    // grid and compass (which the turning and placing dialogs set directly), and those the journal names.
    std::vector<const TMapObject*> UserObjects() const;
    // The bytes an object had at the snapshot with the run's change taken in; false when it had none.
    bool BaseBytes(const TComparableKey& key, std::string& bytes) const;
    // The objects' image at the snapshot with the run's change taken in.
    std::shared_ptr<const TComparableObjects> BaseObjects() const;
    bool SameObjects(const TComparableObjects& now, const TComparableObjects& base) const;
    // The user's objects: each now as at the snapshot, but for what the run changed.
    bool SameUserObjects() const;
    void Open();
    TProject* Project = nullptr;
    std::string Header;
    std::shared_ptr<const TComparableObjects> Objects;
    // Where each object of the opening lies in it, made once run work was taken in.
    mutable std::unordered_map<TComparableKey, std::size_t, TComparableKeyHash> OpeningIndex;
    // The objects' image before the project's last run (TProject::RestObjectsImage), if it ran.
    std::shared_ptr<const TComparableObjects> Rest;
    std::uint64_t Stamp = 0;
    std::uint64_t Structure = 0;
    std::vector<const TMapObject*> Watched;
    // What SameNow found: the image that holds the objects' bytes at CloseStamp.
    std::shared_ptr<const TComparableObjects> Current;
    std::uint64_t CloseStamp = 0;
    // What runs changed while the snapshot was open: the bytes they left an object with (and an object
    // they made), the user's changes of it kept out, and the objects they removed.
    bool RunWorked = false;
    TKeyedBytes RunMade;
    std::unordered_set<TComparableKey, TComparableKeyHash> RunRemoved;
    // Run work still to be taken in, and the user's objects and the header as it began.
    bool RunPending = false;
    std::uint64_t RunPendingSince = 0;
    TKeyedBytes BeforeRun;
    std::string BeforeRunHeader;
    // An image of a run could not be made, or the run and the user both changed the list: nothing tells
    // the run's change from the user's.
    bool RunUnknown = false;
    bool Registered = false;
};

// A run changes what the project would save (results, the clock, the models' run state) and marks
// nothing. Before the first run of an unmodified project (not in a batch, where no dialog opens), the
// project keeps the objects' image as it stood, which tells the snapshots which fields the run made.
void KeepRestImage(TProject& project);

class TProjectImage : public std::streambuf
{
public:
    static constexpr std::size_t BlockSize = 64 * 1024;
    // The most blocks kept for later images: 16 MiB.
    static constexpr std::size_t SpareBlockLimit = 256;

    TProjectImage() = default;
    TProjectImage(const TProjectImage&) = delete;
    TProjectImage& operator=(const TProjectImage&) = delete;
    ~TProjectImage() override
    {
        TSpares& spares = Spares();
        const std::lock_guard<std::mutex> hold(spares.Lock);
        for (TBlock& block : Blocks)
            if (spares.Blocks.size() < SpareBlockLimit)
                spares.Blocks.push_back(std::move(block));
    }

    // The blocks kept for later images.
    static std::size_t SpareBlockCount()
    {
        TSpares& spares = Spares();
        const std::lock_guard<std::mutex> hold(spares.Lock);
        return spares.Blocks.size();
    }

    std::size_t Size() const { return FullBytes + static_cast<std::size_t>(pptr() - pbase()); }

    // Calls the function with each block's bytes and length in order, until it returns false; true when
    // every call did.
    template <class Take> bool ForEachBlock(Take&& take) const
    {
        for (std::size_t i = 0; i < Blocks.size(); ++i) {
            const bool last = i + 1 == Blocks.size();
            const std::size_t length = last ? static_cast<std::size_t>(pptr() - pbase()) : BlockSize;
            if (length > 0 && !take(Blocks[i].get(), length))
                return false;
        }
        return true;
    }

    // Whether the two images hold the same bytes.
    bool SameBytes(const TProjectImage& other) const
    {
        if (Size() != other.Size())
            return false;
        // Every block but the last is full in both, so block i of one holds the bytes of block i of the other.
        for (std::size_t i = 0; i < Blocks.size(); ++i) {
            const std::size_t length = i + 1 == Blocks.size() ? static_cast<std::size_t>(pptr() - pbase()) : BlockSize;
            if (std::memcmp(Blocks[i].get(), other.Blocks[i].get(), length) != 0)
                return false;
        }
        return true;
    }

    // Whether the bytes from `offset` on begin with `bytes`.
    bool SameBytesAt(std::size_t offset, std::string_view bytes) const
    {
        if (offset > Size() || bytes.size() > Size() - offset)
            return false;
        std::size_t done = 0;
        while (done < bytes.size()) {
            const std::size_t at = offset + done;
            const std::size_t block = at / BlockSize;
            const std::size_t within = at % BlockSize;
            const std::size_t part = std::min(bytes.size() - done, BlockSize - within);
            if (std::memcmp(Blocks[block].get() + within, bytes.data() + done, part) != 0)
                return false;
            done += part;
        }
        return true;
    }

    // The `length` bytes from `offset` on, into `bytes`.
    void CopyBytes(std::size_t offset, std::size_t length, std::string& bytes) const
    {
        bytes.clear();
        if (offset > Size() || length > Size() - offset)
            return;
        bytes.reserve(length);
        std::size_t done = 0;
        while (done < length) {
            const std::size_t at = offset + done;
            const std::size_t part = std::min(length - done, BlockSize - at % BlockSize);
            bytes.append(Blocks[at / BlockSize].get() + at % BlockSize, part);
            done += part;
        }
    }

    std::string Joined() const
    {
        std::string bytes;
        bytes.reserve(Size());
        ForEachBlock([&bytes](const char* data, std::size_t length) {
            bytes.append(data, length);
            return true;
        });
        return bytes;
    }

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        NextBlock();
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        return c;
    }

    std::streamsize xsputn(const char* data, std::streamsize count) override
    {
        std::streamsize written = 0;
        while (written < count) {
            if (pptr() == epptr())
                NextBlock();
            const std::streamsize room = epptr() - pptr();
            const std::streamsize part = count - written < room ? count - written : room;
            std::memcpy(pptr(), data + written, static_cast<std::size_t>(part));
            // pbump takes an int: a part is at most one block.
            pbump(static_cast<int>(part));
            written += part;
        }
        return written;
    }

private:
    using TBlock = std::unique_ptr<char[]>;
    struct TSpares
    {
        std::mutex Lock;
        std::vector<TBlock> Blocks;
    };
    // Images may be made on more than one thread.
    static TSpares& Spares()
    {
        static TSpares spares;
        return spares;
    }

    void NextBlock()
    {
        if (!Blocks.empty())
            FullBytes += BlockSize;
        TBlock block;
        {
            TSpares& spares = Spares();
            const std::lock_guard<std::mutex> hold(spares.Lock);
            if (!spares.Blocks.empty()) {
                block = std::move(spares.Blocks.back());
                spares.Blocks.pop_back();
            }
        }
        Blocks.push_back(block != nullptr ? std::move(block) : std::make_unique_for_overwrite<char[]>(BlockSize));
        char* start = Blocks.back().get();
        setp(start, start + BlockSize);
    }

    std::vector<TBlock> Blocks;
    std::size_t FullBytes = 0;
};

// The objects' part of a comparable image, where each object's bytes begin in it (in list order, with
// the end of the last one after them), and which object each is.
struct TComparableObjects
{
    TProjectImage Image;
    std::vector<std::size_t> Starts;
    std::vector<TComparableKey> Keys;
};
