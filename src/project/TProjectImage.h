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

// What a project would save at one moment (WriteComparableProjectImage), to tell later whether it would
// save otherwise. The objects' part is nearly all of it: the project keeps the last one made and hands it
// to the next snapshot while nothing changed (the change stamp of ComparisonWriting.h), and at the close
// only the objects that may have changed since the snapshot (the change journal's, and the watched ones)
// are written again, while nothing of unknown reach changed. Opening and closing a dialog then costs
// nothing that grows with the objects it never touches; a change of unknown reach (an object added or
// removed, a run) makes the whole image again.
//
// What a run changes while a snapshot is open (a client's call, a step it asked for: TRunAtWork) is no
// change of the user's: the project is imaged as each piece of run work begins and ends, and the
// snapshot takes the run's change as its own (PatchedWithRun), keeping what the user changed before it.
// This costs a whole image per piece of run work, and only while a snapshot is open.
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
    // Whether the project would save the same bytes now as when the snapshot was taken; false when a
    // byte could not be written.
    bool SameNow();
    // After SameNow found the same bytes and the mark was cleared: the project is unmodified as it was
    // at the snapshot, and keeps what it kept then.
    void Resume();
    // The snapshot is no longer asked: run work leaves it alone.
    void Close();

    // The outermost run work begins and ends (TRunAtWork): every open snapshot takes the run's change.
    static void RunWorkBegins();
    static void RunWorkEnded();
    // The objects of the first open snapshot of the project as the user left them before any run work
    // that is under way, or null when none is open.
    static std::shared_ptr<const TComparableObjects> OpenObjectsOf(const TProject& project);

private:
    bool SameObjects(const TComparableObjects& now) const;
    void BeforeRun();
    void AfterRun();
    void Open();
    TProject* Project = nullptr;
    std::string Header;
    std::shared_ptr<const TComparableObjects> Objects;
    // The objects' image before the project's last run (TProject::RestObjectsImage), if it ran.
    std::shared_ptr<const TComparableObjects> Rest;
    std::uint64_t Stamp = 0;
    std::uint64_t Structure = 0;
    std::vector<const TMapObject*> Watched;
    // What SameNow found: the image that holds the objects' bytes at CloseStamp.
    std::shared_ptr<const TComparableObjects> Current;
    std::uint64_t CloseStamp = 0;
    // The project as the run work under way began.
    std::shared_ptr<const TComparableObjects> BeforeRunObjects;
    std::string BeforeRunHeader;
    // Objects and Header hold what a run changed and the user's changes before it left out: no image the
    // project had, so that SameNow compares the whole image.
    bool Patched = false;
    // An image of a run could not be made: nothing tells the run's change from the user's.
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

// Which object a part of a comparable image holds: the object and its id (a later object may take the
// address of one that is gone).
struct TComparableKey
{
    const void* Object = nullptr;
    std::int32_t Id = 0;
    bool operator==(const TComparableKey&) const = default;
};

// The objects' part of a comparable image, where each object's bytes begin in it (in list order, with
// the end of the last one after them), and which object each is.
struct TComparableObjects
{
    TProjectImage Image;
    std::vector<std::size_t> Starts;
    std::vector<TComparableKey> Keys;
};
