#pragma once
// Writing a project to be compared, not saved (WriteComparableProjectImage): while a TComparisonWriting
// lives on a thread, the objects written there give what changes with no edit of the user's (the page a
// dialog closed on, the notes of what changed since the last save, a validity worked out afresh, the
// counters that number new objects and channels, which only grow) as fixed values, so that two images
// differ exactly when the project would save otherwise. Images are made on more than one thread.
#include <cstdint>
#include <unordered_map>

class TComparisonWriting
{
public:
    TComparisonWriting() : Outer(On()) { On() = true; }
    ~TComparisonWriting() { On() = Outer; }
    TComparisonWriting(const TComparisonWriting&) = delete;
    TComparisonWriting& operator=(const TComparisonWriting&) = delete;

    static bool Active() { return On(); }
    // The value as written: 0 while writing for comparison.
    static int32_t NoSetting(int32_t value) { return On() ? 0 : value; }

private:
    static bool& On()
    {
        static thread_local bool on = false;
        return on;
    }
    bool Outer;
};

// The change stamp moves with everything that may alter what the project saves: a note of change and its
// broadcast, an object joining, leaving or moving in the list, the work of a run, the modified mark set or
// cleared. While it stays, a comparable image made at it still holds the project's bytes, so that it
// need not be made again. It never goes back, across projects too.
//
// Beside it, the journal names the objects that may have changed since a stamp: the object that noted a
// change, the objects that heard it, the owner of a channel added or removed. A change that may reach
// any object (the list changed, a run worked) moves the structure stamp instead, and the journal starts
// afresh. Between two stamps with the same structure stamp, only the journal's objects can differ.
class TChangeJournal
{
public:
    static std::uint64_t Stamp() { return State().Stamp; }
    static std::uint64_t StructureStamp() { return State().Structure; }
    // Something changed whose reach is not known.
    static void NoteStructure()
    {
        TState& state = State();
        state.Structure = ++state.Stamp;
        // A fresh table rather than clear(), which wipes every bucket the table ever grew to: a change
        // after one that touched the whole map would pay for the whole map again.
        if (!state.Touched.empty())
            state.Touched = decltype(state.Touched)();
    }
    // The object may have changed.
    static void NoteObject(const void* object)
    {
        TState& state = State();
        ++state.Stamp;
        if (state.Suspended == 0 && object != nullptr)
            state.Touched[object] = state.Stamp;
        else if (state.Suspended == 0)
            state.Structure = state.Stamp;
    }
    // Only the stamp moves (the mark, which the header holds).
    static void NoteMark() { ++State().Stamp; }
    // While a run works, every change counts as one of unknown reach.
    static void Suspend()
    {
        NoteStructure();
        ++State().Suspended;
    }
    static void Resume()
    {
        --State().Suspended;
        NoteStructure();
    }
    // The objects noted since the stamp, while the structure stamp has not moved past it.
    template <class Visit> static void ForEachSince(std::uint64_t stamp, Visit&& visit)
    {
        for (const auto& [object, at] : State().Touched)
            if (at > stamp)
                visit(object);
    }

private:
    struct TState
    {
        std::uint64_t Stamp = 0;
        std::uint64_t Structure = 0;
        int Suspended = 0;
        std::unordered_map<const void*, std::uint64_t> Touched;
    };
    // Changes happen on the GUI thread only.
    static TState& State()
    {
        static TState state;
        return state;
    }
};

inline std::uint64_t ProjectChangeStamp()
{
    return TChangeJournal::Stamp();
}
