#pragma once
// The project's object list and the searches, names, totals and broadcasts built on it.
//
// The list is sorted by ascending signed layer, and within a layer by insertion; it is the order of
// drawing, of change broadcasts and of the clock's passes. It refers to the objects; the project owns
// them. Broadcasts walk a snapshot of the list: an object created by a handler is not visited, and an
// object deleted by a handler (a nested event pump, a synchronous cable deletion) is skipped.
//
// Beside the list it keeps, so that large projects stay fast, an order key per object (a search by
// position takes O(log N)), the keys of each layer, the objects that hear each change code in list
// order, the enabled objects that act in each clock pass in list order, an index of the plain names
// and, while a run is under way, the objects whose changes the end of a step must look at. A step costs
// what it touches: objects that act in no pass and did not change are never visited.
#include "mapobjects/ClockPasses.h"
#include "mapobjects/FlatTable.h"
#include "mapobjects/TChangeInterest.h"
#include "mapobjects/TKind.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_set>
#include <vector>

class TMapObject;
class TDataChannel;

// Declares the interest of the objects whose class is exactly `type` (not of its descendants); returns
// true, to be kept in a static of the class's source file. A class without a declaration hears every
// code and has its names asked afresh.
bool DeclareChangeInterest(const std::type_info& type, TChangeInterest interest);
// Sets the codes and sender kinds of the class's interest, keeping what it says of names (the kind
// registry files every kind's interest this way).
void DeclareHeardChanges(const std::type_info& type, const TChangeInterest& heard);
// Says that the class's names are plain, keeping what it hears.
bool DeclarePlainName(const std::type_info& type);
// The interest of the object's class (the kind registry's kinds are filed first).
TChangeInterest ChangeInterestOf(const TMapObject& object);

class TObjectList
{
public:
    const std::vector<TMapObject*>& Items() const { return Objects; }
    int Count() const { return static_cast<int>(Objects.size()); }
    TMapObject* At(int index) const { return Objects[static_cast<std::size_t>(index)]; }
    int IndexOf(const TMapObject* object) const;
    bool Contains(const TMapObject* object) const { return IndexOf(object) >= 0; }

    // Index of the first object whose layer is greater than the given one (signed), else the length.
    int FindLayerInsertIndex(int8_t layer) const;
    void InsertByLayer(TMapObject* object);
    void Remove(TMapObject* object);
    void Move(int from, int to);
    void Swap(int a, int b);
    // Puts the listed objects in the given order, which must hold each of them once (else nothing changes).
    void Reorder(const std::vector<TMapObject*>& order);
    // Forgets every entry without deleting anything (the objects belong to the project).
    void Clear();
    // Before the whole list goes object by object (a closed project): the name index, the hearing lists
    // and the order keys are dropped at once instead of with each object. Whatever needs them meanwhile
    // (a search, a name, a broadcast, an insertion) first builds them again from the objects still listed.
    void DropIndexes();

    // Calls the function for every object of a snapshot of the list, first to last or last to first,
    // skipping objects that were deleted after the snapshot was taken.
    void ForEach(const std::function<void(TMapObject*)>& visit, bool lastToFirst = false);
    // The same walk over the objects that hear the change code from the sender (null: from no object), in
    // list order: those that hear the code from any sender, every change of the sender's kind, or the
    // code from the objects they are attached to when the sender is one of those.
    void ForEachHearing(uint8_t code, const TMapObject* sender, const std::function<void(TMapObject*)>& visit);

    // ---- Clock passes ----
    // Calls the function for every object that takes part in the pass, in list order, over a snapshot
    // as ForEach's (an object created meanwhile is not visited, one deleted is skipped): the enabled
    // objects whose kind acts in the pass, `shown` (the object the information panel shows, or null)
    // where it stands, and at the step's last pass every object whose change set, modified mark, step
    // mark or errors the step's end must look at (while no run keeps them: every object). An object
    // that joins the pass meanwhile (enabled, or changed at the last pass) is visited when its place lies
    // ahead of the walk, as the walk of the whole list would have met it.
    void ForEachInPass(uint8_t pass, TMapObject* shown, const std::function<void(TMapObject*)>& visit);
    // The same walk, for a run event, over the enabled objects whose class answers the run events.
    void ForEachHearingRunEvents(const std::function<void(TMapObject*)>& visit);
    // The object's Enabled flag changed: it joins or leaves the passes of its kind.
    void EnabledChanged(TMapObject* object);
    // From a run's start (all objects looked at once) to its rewind, the list keeps the objects that a
    // step's end must look at: those changed (their change set or modified mark), with errors, or marked
    // as changed in the last step. Without them a step's end looks at every object.
    void BeginStepMarks();
    void EndStepMarks();
    bool StepMarksKept() const { return StepMarksOn; }
    // The object's change set, modified mark or errors may have grown.
    void NoteStepChange(TMapObject* object);
    // Calls the function, in list order, for every object whose lines a step's report in the simulation
    // log may hold: each object with `all` or while no run keeps the marks, else the marked ones.
    void ForEachStepReporter(bool all, const std::function<void(const TMapObject*)>& visit);
    // The passes the listed object acts in, and the run events' bit (0 for an object not listed).
    TClockPassSet PassesOf(const TMapObject* object) const;
    // The listed objects of the kind, in list order; null while the indexes are dropped (a project going
    // object by object), when a search walks the list.
    const std::vector<TMapObject*>* ObjectsOfKind(uint8_t kind) const;

    // True when an object's name or display name is the text.
    bool NameExists(const std::string& text) const;
    // The lowest number n from 1 up for which "prefix n" is no object's name or display name (the
    // prefix ends with its space).
    int32_t LowestFreeNumber(const std::string& prefix) const;
    // Reads the object's name into the index again after it was changed.
    void Renamed(const TMapObject* object);

private:
    // The codes an object hears and the kinds of sender it hears every change of, kept once for all the
    // objects that hear the same (a few dozen distinct ones exist).
    struct THeard
    {
        TChangeCodes Codes;
        TSenderKinds From;
        TChangeCodes FromAttached;
        bool operator==(const THeard&) const = default;
    };
    // What the list keeps of each object: its order key, the layer it was filed under, the codes it hears.
    // Small, so that the table of 10,000 of them stays in the cache.
    struct TEntry
    {
        uint64_t Key = 0;
        const THeard* Heard = nullptr;
        TClockPassSet Passes = 0;
        // The object's place in StepMarked, plus one; 0 when it is not marked.
        uint32_t StepMark = 0;
        int8_t Layer = 0;
        // The kind it was listed as.
        uint8_t Kind = 0;
        bool PlainName = false;
    };
    // A walk of a clock pass under way: what may join it, and where it stands.
    struct TPassWalk
    {
        uint8_t Pass = 0;
        // Objects listed after the walk began (their serials are higher) do not join it.
        uint64_t LastSerial = 0;
        // The object being visited, and its key.
        TMapObject* Current = nullptr;
        uint64_t CurrentSerial = 0;
        uint64_t CurrentKey = 0;
        // Objects that joined meanwhile, ahead of the walk: visited in list order with the snapshot's.
        std::vector<std::pair<TMapObject*, uint64_t>> Joined;
    };
    static const THeard* SharedHeard(const TChangeInterest& interest);
    // The codes some class hears from the objects it is attached to: only these make a broadcast look
    // at the sender's cables.
    static TChangeCodes& HeardFromAttached();
    // The listed cables of the sender's channels that hear the code from it, in list order.
    std::vector<TMapObject*> AttachedHearing(uint8_t code, const TMapObject* sender) const;
    // Two lists in list order as one, an object in both once.
    std::vector<TMapObject*> MergedInOrder(const std::vector<TMapObject*>& one,
                                           const std::vector<TMapObject*>& other) const;
    // The entry of an object about to be filed (its key still to be given).
    static TEntry EntryFor(const TMapObject& object);
    // A name as the index keeps it: names up to 31 characters (nearly all) inside, so that an index of
    // 10,000 names is a block or two and not 10,000 more small ones; longer names on the heap.
    class TIndexedName
    {
    public:
        TIndexedName() = default;
        explicit TIndexedName(std::string_view text);
        std::string_view View() const
        {
            return Length == OnHeap ? std::string_view(Long) : std::string_view(Short, Length);
        }
        bool operator==(const TIndexedName& other) const { return View() == other.View(); }
        struct THash
        {
            std::size_t operator()(const TIndexedName& name) const
            {
                return std::hash<std::string_view>{}(name.View());
            }
        };

    private:
        static constexpr std::size_t ShortCapacity = 31;
        static constexpr uint8_t OnHeap = 0xFF;
        char Short[ShortCapacity] = {};
        uint8_t Length = 0;
        std::string Long;
    };
    // Numbers taken after one prefix, with their counts, and the runs of consecutive taken numbers.
    struct TNumbers
    {
        TFlatTable<int32_t, int> Counts;
        std::map<int32_t, int32_t> Runs; // first -> last
        void Take(int32_t n);
        void Release(int32_t n);
        // The lowest number from `from` up that is not taken.
        int32_t FreeFrom(int32_t from) const;
    };

    void Walk(const std::vector<TMapObject*>& items, const std::function<void(TMapObject*)>& visit, bool lastToFirst);
    uint64_t KeyOf(const TMapObject* object) const;
    // The index of the first object whose key is not below the key.
    std::size_t LowerBound(const std::vector<TMapObject*>& items, uint64_t key) const;
    // Gives the object at the index a key between its neighbours' (renumbering all when there is no room).
    void KeyInserted(std::size_t index);
    void Renumber() const;
    void AddLayerKey(int8_t layer, uint64_t key);
    void RemoveLayerKey(int8_t layer, uint64_t key);
    void EnsureEntries() const;
    // The object has left its place in the list.
    void Removed(const TMapObject* object, std::size_t index);
    // The object's place when it is the last or just before the last one taken from inside, else NoPlace.
    static constexpr std::size_t NoPlace = SIZE_MAX;
    std::size_t LikelyPlaceOf(const TMapObject* object) const;
    // Removes the object while the entries are dropped; false when that would cost more than building
    // them again.
    bool RemoveWithoutEntries(const TMapObject* object);
    void Hear(const TMapObject* object);
    void StopHearing(const TMapObject* object);
    void EnterPasses(const TMapObject* object, const TEntry& entry);
    void LeavePasses(const TMapObject* object, const TEntry& entry);
    void WalkPass(uint8_t slot, TMapObject* shown, const std::function<void(TMapObject*)>& visit);
    // The object joins the pass being walked when its place lies ahead of the walk.
    void JoinPassWalk(TMapObject* object, const TEntry& entry);
    void MarkForStepEnd(TMapObject* object, TEntry& entry);
    void TakeDownStaleStepMarks();
    void Unmark(TEntry& entry);
    // The marked objects in list order.
    std::vector<TMapObject*> StepMarkedInOrder() const;
    void RebuildHearing();
    void EnsureHearing();
    void IndexName(const TMapObject* object, bool plain) const;
    void UnindexName(const TMapObject* object);
    void EnsureNames() const;

    std::vector<TMapObject*> Objects;
    mutable TFlatTable<const TMapObject*, TEntry> Entries;
    // Keys of the objects per layer, ascending: the first tells where the layer begins. Objects join a
    // layer at its end and mostly leave it last first, so the arrays change at their ends.
    mutable std::array<std::vector<uint64_t>, 256> LayerKeys;
    // The entries and layer keys were dropped (DropIndexes); meanwhile objects are found by their place,
    // with walks of at most this many places in all before the entries are built again.
    mutable bool EntriesDropped = false;
    std::size_t WalkBudget = 0;
    // The objects that hear each code, and every code from senders of each kind, in list order.
    std::array<std::vector<TMapObject*>, 256> Hearing;
    std::array<std::vector<TMapObject*>, 256> HearingFrom;
    // The enabled objects that act in each pass (and that answer the run events, after them), and the
    // objects of each kind, in list order; dropped and built again with the hearing.
    std::array<std::vector<TMapObject*>, RunEventSlot + 1> InPass;
    std::array<std::vector<TMapObject*>, 256> OfKind;
    bool HearingDropped = false;
    std::vector<TMapObject*> StepMarked;
    bool StepMarksOn = false;
    TPassWalk* PassWalk = nullptr;
    // Plain names as indexed, their counts and numbers; the objects whose names are asked afresh. Built
    // again by the searches after DropIndexes.
    mutable TFlatTable<const TMapObject*, TIndexedName> IndexedNames;
    mutable TFlatTable<TIndexedName, int, TIndexedName::THash> NameCounts;
    mutable TFlatTable<std::string, TNumbers> Numbers;
    mutable std::vector<const TMapObject*> Irregular;
    mutable bool NamesDropped = false;
    // Where the last object removed from inside the list stood: a guess at where the next one stands.
    std::size_t LastRemovedAt = 0;
    int WalkDepth = 0;
    uint64_t NextSerial = 0;
    // Serials of the objects removed while a walk runs.
    std::unordered_set<uint64_t> Gone;
};

// The list of the current project (the session's project state).
TObjectList& MapObjectList();

TMapObject* FindMapObjectById(int32_t id);
// Calls the function for the objects of the kind in list order until it answers false; the function
// must leave the list as it is.
void ForEachObjectOfKind(uint8_t kind, const std::function<bool(TMapObject*)>& visit);
TMapObject* FindMapObjectOfKind(uint8_t kind);
inline TMapObject* FindMapObjectOfKind(TKind kind)
{
    return FindMapObjectOfKind(KindCode(kind));
}
// The enabled objects of the kind that are not being destroyed.
int CountEnabledOfKind(TKind kind);
TDataChannel* FindDataChannelById(int32_t id);
int FindLayerInsertIndex(int8_t layer);
// Every object that reacts to the change (to its code, or to every change of the sender's kind), the
// sender included, receives ObjectChanged(sender, code) in list order; nothing while the project is
// being destroyed.
void BroadcastObjectChanged(TMapObject* sender, uint8_t code);

// True when some object's name equals the text, or failing that its display name does (exact).
bool MapObjectNameExists(const std::string& text);
// The base trimmed of characters of code 32 or less, a space and the first free number from 1 up.
std::string UniqueObjectName(const std::string& base);
// After a legacy file: each later object that repeats an earlier name is renamed from its base name.
void MakeObjectNamesUnique();

int32_t GetProjectErrorCount();
int32_t GetProjectWarningCount();
int32_t GetProjectNoticeCount();

// Resets the project state of the session for a new or opened project.
void ResetMapObjectStatics();
