#pragma once
// Writing a project to be compared, not saved (WriteComparableProjectImage): while a TComparisonWriting
// lives on a thread, the objects written there give what changes with no edit of the user's (the page a
// dialog closed on, the notes of what changed since the last save, a validity or the project's readiness
// to run worked out afresh, the counters that number new objects and channels, which only grow) as fixed
// values, so that two images differ exactly when the project would save otherwise. Images are made on
// more than one thread.
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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
//
// While a dialog's snapshot watches (Watch), the journal keeps the user's changes apart from a run's:
// the objects noted outside run work, each with the stamp of its last note, and the stamp of the last
// change of unknown reach outside run work, until nothing watches; and the objects the run's work went
// through (noted, or busy with it: TMapObject's RunTouch), and whether it changed the list, until taken.
class TChangeJournal
{
public:
    static std::uint64_t Stamp() { return State().Stamp; }
    static std::uint64_t StructureStamp() { return State().Structure; }
    // Something changed whose reach is not known.
    static void NoteStructure()
    {
        TState& state = State();
        MoveStructure(state);
        if (state.Watchers > 0) {
            if (state.Suspended == 0)
                state.UserStructure = state.LastUserChange = state.Stamp;
            else
                state.RunStructure = true;
        }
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
        if (state.Watchers == 0)
            return;
        if (state.Suspended > 0) {
            if (object != nullptr)
                state.RunNoted.insert(object);
        } else {
            if (object != nullptr)
                state.UserNotes[object] = state.Stamp;
            else
                state.UserStructure = state.Stamp;
            state.LastUserChange = state.Stamp;
        }
    }
    // Only the stamp moves (the mark, which the header holds).
    static void NoteMark() { ++State().Stamp; }
    // While a run works, every change counts as one of unknown reach.
    static void Suspend()
    {
        MoveStructure(State());
        ++State().Suspended;
    }
    static void Resume()
    {
        --State().Suspended;
        MoveStructure(State());
    }
    // The objects noted since the stamp, while the structure stamp has not moved past it.
    template <class Visit> static void ForEachSince(std::uint64_t stamp, Visit&& visit)
    {
        for (const auto& [object, at] : State().Touched)
            if (at > stamp)
                visit(object);
    }

    // ---- While a snapshot watches ----
    static void Watch() { ++State().Watchers; }
    // The last watcher gone, what was kept for it goes.
    static void Unwatch()
    {
        TState& state = State();
        if (--state.Watchers > 0)
            return;
        state.UserNotes = decltype(state.UserNotes)();
        state.RunNoted = decltype(state.RunNoted)();
        state.RunTouches = decltype(state.RunTouches)();
        state.RunStructure = false;
        ++state.RunTouchGeneration;
    }
    // Whether the run's work is being followed for a snapshot now.
    static bool FollowsRun()
    {
        const TState& state = State();
        return state.Watchers > 0 && state.Suspended > 0;
    }
    static bool RunAtWork() { return State().Suspended > 0; }
    // The objects touched in the present generation carry its number (TMapObject's RunTouch): each is
    // listed once.
    static std::uint64_t RunTouchGeneration() { return State().RunTouchGeneration; }
    static void NoteRunTouched(const void* object) { State().RunTouches.push_back(object); }
    // The objects the run's work went through since the last call (some may be gone since), and whether it
    // changed the list; a new generation begins.
    static std::vector<const void*> TakeRunTouched(bool& structureChanged)
    {
        TState& state = State();
        std::vector<const void*> touched = std::move(state.RunTouches);
        state.RunTouches = {};
        touched.insert(touched.end(), state.RunNoted.begin(), state.RunNoted.end());
        state.RunNoted = decltype(state.RunNoted)();
        structureChanged = state.RunStructure;
        state.RunStructure = false;
        ++state.RunTouchGeneration;
        return touched;
    }
    // The objects the user noted since the stamp.
    template <class Visit> static void ForEachUserNoteSince(std::uint64_t stamp, Visit&& visit)
    {
        for (const auto& [object, at] : State().UserNotes)
            if (at > stamp)
                visit(object);
    }
    // The stamp of the user's last change of any kind, and of unknown reach, while watched (0: none).
    static std::uint64_t LastUserChange() { return State().LastUserChange; }
    static std::uint64_t UserStructureStamp() { return State().UserStructure; }

private:
    struct TState
    {
        std::uint64_t Stamp = 0;
        std::uint64_t Structure = 0;
        int Suspended = 0;
        std::unordered_map<const void*, std::uint64_t> Touched;
        int Watchers = 0;
        std::unordered_map<const void*, std::uint64_t> UserNotes;
        std::uint64_t LastUserChange = 0;
        std::uint64_t UserStructure = 0;
        std::unordered_set<const void*> RunNoted;
        std::vector<const void*> RunTouches;
        std::uint64_t RunTouchGeneration = 1;
        bool RunStructure = false;
    };
    static void MoveStructure(TState& state)
    {
        state.Structure = ++state.Stamp;
        // A fresh table rather than clear(), which wipes every bucket the table ever grew to: a change
        // after one that touched the whole map would pay for the whole map again.
        if (!state.Touched.empty())
            state.Touched = decltype(state.Touched)();
    }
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
