#include "mapobjects/TObjectList.h"
#include "mapobjects/ChangeInterestOfClass.h"
#include "mapobjects/ComparisonWriting.h"

#include "mapobjects/TConnectPanel.h"
#include "mapobjects/TConnector.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMapObject.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <algorithm>
#include <climits>
#include <set>
#include <typeindex>
#include <unordered_map>

namespace {

// Room between neighbouring keys after a renumbering, and between the last key of a layer and the first
// of the next: objects join a layer at its end, so that room fills one step of KeySpacing at a time
// (2^18 steps) instead of being halved by each new object (32 halvings, then a renumbering of the
// whole list). 256 layer gaps and 2^31 objects fit in the 64-bit keys.
constexpr uint64_t KeySpacing = uint64_t{1} << 32;
constexpr uint64_t LayerGap = uint64_t{1} << 50;

std::size_t LayerSlot(int8_t layer)
{
    return static_cast<std::size_t>(static_cast<int>(layer) + 128);
}

// A name "prefix n", n written as std::to_string writes it (1 to INT32_MAX): the prefix with its last
// space, and n; otherwise 0.
int32_t SplitNumberedName(std::string_view name, std::string& prefix)
{
    const std::size_t space = name.rfind(' ');
    if (space == std::string_view::npos || space + 1 >= name.size() || name.size() - space - 1 > 10 ||
        name[space + 1] == '0')
        return 0;
    int64_t n = 0;
    for (std::size_t i = space + 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return 0;
        n = n * 10 + (name[i] - '0');
    }
    if (n > INT32_MAX)
        return 0;
    prefix.assign(name.substr(0, space + 1));
    return static_cast<int32_t>(n);
}

// What the end of a step must look at in the object: its change mark of the step, its change set and
// modified mark (cleared there), its errors (which clear them every step).
bool ConcernsStepEnd(const TMapObject& object)
{
    return object.ChangedInStep || object.Modified || object.ErrorCount > 0 || !object.ChangeCodes.Empty();
}

std::unordered_map<std::type_index, TChangeInterest>& DeclaredInterests()
{
    static std::unordered_map<std::type_index, TChangeInterest> interests;
    return interests;
}

} // namespace

bool DeclareChangeInterest(const std::type_info& type, TChangeInterest interest)
{
    DeclaredInterests()[std::type_index(type)] = interest;
    return true;
}

void DeclareHeardChanges(const std::type_info& type, const TChangeInterest& heard)
{
    auto [entry, added] = DeclaredInterests().try_emplace(std::type_index(type));
    entry->second.Codes = heard.Codes;
    entry->second.SenderKinds = heard.SenderKinds;
    entry->second.FromAttached = heard.FromAttached;
}

bool DeclarePlainName(const std::type_info& type)
{
    auto [entry, added] = DeclaredInterests().try_emplace(std::type_index(type));
    // Declared before the kind registry filed what the class hears: it hears everything until then.
    if (added)
        entry->second.Codes.set();
    entry->second.PlainName = true;
    return true;
}

TChangeInterest ChangeInterestOf(const std::type_info& type)
{
    TKindRegistry::Instance();
    const auto& interests = DeclaredInterests();
    auto found = interests.find(std::type_index(type));
    return found != interests.end() ? found->second : TChangeInterest{TChangeCodes().set(), false, {}, {}};
}

TChangeInterest ChangeInterestOf(const TMapObject& object)
{
    return ChangeInterestOf(typeid(object));
}

template <> TChangeInterest HeardChangesOf<TMapObject>()
{
    return {};
}

// ---- TObjectList ------------------------------------------------------------------------------------

uint64_t TObjectList::KeyOf(const TMapObject* object) const
{
    EnsureEntries();
    const TEntry* found = Entries.Find(object);
    return found != nullptr ? found->Key : 0;
}

std::size_t TObjectList::LowerBound(const std::vector<TMapObject*>& items, uint64_t key) const
{
    auto found = std::lower_bound(items.begin(), items.end(), key,
                                  [this](const TMapObject* o, uint64_t k) { return KeyOf(o) < k; });
    return static_cast<std::size_t>(found - items.begin());
}

int TObjectList::IndexOf(const TMapObject* object) const
{
    const uint64_t key = KeyOf(object);
    if (key == 0)
        return -1;
    const std::size_t index = LowerBound(Objects, key);
    return index < Objects.size() && Objects[index] == object ? static_cast<int>(index) : -1;
}

int TObjectList::FindLayerInsertIndex(int8_t layer) const
{
    // The first object of a greater layer is the one with the smallest key among those layers.
    EnsureEntries();
    uint64_t first = UINT64_MAX;
    for (std::size_t slot = LayerSlot(layer) + 1; slot < LayerKeys.size(); ++slot)
        if (!LayerKeys[slot].empty())
            first = std::min(first, LayerKeys[slot].front());
    return first == UINT64_MAX ? Count() : static_cast<int>(LowerBound(Objects, first));
}

void TObjectList::KeyInserted(std::size_t index)
{
    const uint64_t before = index > 0 ? KeyOf(Objects[index - 1]) : 0;
    const uint64_t after = index + 1 < Objects.size() ? KeyOf(Objects[index + 1]) : before + 2 * KeySpacing;
    if (after <= before + 1) {
        Renumber();
        return;
    }
    TEntry& entry = Entries[Objects[index]];
    entry.Key = before + std::min(KeySpacing, (after - before) / 2);
    AddLayerKey(entry.Layer, entry.Key);
}

void TObjectList::AddLayerKey(int8_t layer, uint64_t key)
{
    auto& keys = LayerKeys[LayerSlot(layer)];
    keys.insert(std::upper_bound(keys.begin(), keys.end(), key), key);
}

void TObjectList::RemoveLayerKey(int8_t layer, uint64_t key)
{
    auto& keys = LayerKeys[LayerSlot(layer)];
    if (!keys.empty() && keys.back() == key) {
        keys.pop_back();
        return;
    }
    if (auto found = std::lower_bound(keys.begin(), keys.end(), key); found != keys.end() && *found == key)
        keys.erase(found);
}

const TObjectList::THeard* TObjectList::SharedHeard(const TChangeInterest& interest)
{
    struct THash
    {
        std::size_t operator()(const THeard& heard) const
        {
            return (std::hash<TChangeCodes>{}(heard.Codes) * 31 + std::hash<TSenderKinds>{}(heard.From)) * 31 +
                std::hash<TChangeCodes>{}(heard.FromAttached);
        }
    };
    // Never emptied: its elements stay where they are, and their number is that of the distinct
    // interests the classes declare.
    static std::unordered_set<THeard, THash> shared;
    HeardFromAttached() |= interest.FromAttached;
    return &*shared.insert(THeard{interest.Codes, interest.SenderKinds, interest.FromAttached}).first;
}

TChangeCodes& TObjectList::HeardFromAttached()
{
    static TChangeCodes codes;
    return codes;
}

void TObjectList::Renumber() const
{
    // The keys keep their order, so the hearing and pass lists stay sorted; the layer keys are made anew.
    for (auto& keys : LayerKeys)
        keys.clear();
    uint64_t key = 0;
    for (std::size_t i = 0; i < Objects.size(); ++i) {
        TEntry& entry = Entries[Objects[i]];
        key += i > 0 && entry.Layer != Entries[Objects[i - 1]].Layer ? LayerGap : KeySpacing;
        entry.Key = key;
        LayerKeys[LayerSlot(entry.Layer)].push_back(entry.Key);
    }
    // A pass being walked stands where it stood, under the new keys.
    if (PassWalk != nullptr && PassWalk->Current != nullptr && !Gone.contains(PassWalk->CurrentSerial))
        if (const TEntry* current = Entries.Find(PassWalk->Current))
            PassWalk->CurrentKey = current->Key;
}

void TObjectList::InsertByLayer(TMapObject* object)
{
    if (object == nullptr || Contains(object))
        return;
    EnsureEntries();
    EnsureHearing();
    EnsureNames();
    TChangeJournal::NoteStructure();
    object->ListSerial = ++NextSerial;
    const auto index = static_cast<std::size_t>(FindLayerInsertIndex(object->Layer));
    Objects.insert(Objects.begin() + static_cast<std::ptrdiff_t>(index), object);
    const TEntry& entry = Entries[object] = EntryFor(*object);
    const bool plainName = entry.PlainName;
    KeyInserted(index);
    Hear(object);
    IndexName(object, plainName);
    if (StepMarksOn && ConcernsStepEnd(*object))
        MarkForStepEnd(object, *Entries.Find(object));
}

void TObjectList::Remove(TMapObject* object)
{
    TChangeJournal::NoteStructure();
    if (EntriesDropped && RemoveWithoutEntries(object))
        return;
    EnsureEntries();
    const TEntry* found = Entries.Find(object);
    if (found == nullptr)
        return;
    std::size_t index = LikelyPlaceOf(object);
    if (index == NoPlace)
        index = LowerBound(Objects, found->Key);
    if (index >= Objects.size() || Objects[index] != object)
        return;
    Removed(object, index);
    if (!HearingDropped)
        StopHearing(object);
    if (!NamesDropped)
        UnindexName(object);
    if (found->StepMark != 0)
        Unmark(*Entries.Find(object));
    RemoveLayerKey(found->Layer, found->Key);
    Entries.Erase(object);
}

void TObjectList::Removed(const TMapObject* object, std::size_t index)
{
    if (index + 1 < Objects.size())
        LastRemovedAt = index;
    Objects.erase(Objects.begin() + static_cast<std::ptrdiff_t>(index));
    if (WalkDepth > 0)
        Gone.insert(object->ListSerial);
}

std::size_t TObjectList::LikelyPlaceOf(const TMapObject* object) const
{
    // Objects mostly go last first (a closed project, a deleted selection), or each just before the last
    // one taken from inside the list (the cables of a layer below, taken along by their ends).
    if (!Objects.empty() && Objects.back() == object)
        return Objects.size() - 1;
    const std::size_t before = LastRemovedAt - 1;
    return LastRemovedAt > 0 && before < Objects.size() && Objects[before] == object ? before : NoPlace;
}

bool TObjectList::RemoveWithoutEntries(const TMapObject* object)
{
    // Without the entries an object is found by its likely place, or else by a walk from the end, as long
    // as the walks have not cost more than building the entries again would.
    std::size_t index = LikelyPlaceOf(object);
    if (index == NoPlace) {
        if (WalkBudget < Objects.size())
            return false;
        WalkBudget -= Objects.size();
        const auto found = std::find(Objects.rbegin(), Objects.rend(), object);
        if (found == Objects.rend())
            return true;
        index = static_cast<std::size_t>(Objects.rend() - found) - 1;
    }
    Removed(object, index);
    return true;
}

TObjectList::TEntry TObjectList::EntryFor(const TMapObject& object)
{
    const TChangeInterest interest = ChangeInterestOf(object);
    TEntry entry;
    entry.Heard = SharedHeard(interest);
    entry.Passes = TKindRegistry::Instance().ClockPassesOf(typeid(object));
    entry.Layer = object.Layer;
    entry.Kind = object.Kind;
    entry.PlainName = interest.PlainName;
    return entry;
}

void TObjectList::EnsureEntries() const
{
    if (!EntriesDropped)
        return;
    EntriesDropped = false;
    for (const TMapObject* object : Objects)
        Entries[object] = EntryFor(*object);
    Renumber();
}

void TObjectList::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    TChangeJournal::NoteStructure();
    EnsureEntries();
    TMapObject* object = Objects[static_cast<std::size_t>(from)];
    Objects.erase(Objects.begin() + from);
    Objects.insert(Objects.begin() + to, object);
    Renumber();
    RebuildHearing();
    HearingDropped = false;
}

void TObjectList::Swap(int a, int b)
{
    if (a < 0 || a >= Count() || b < 0 || b >= Count() || a == b)
        return;
    TMapObject* first = Objects[static_cast<std::size_t>(a)];
    TMapObject* second = Objects[static_cast<std::size_t>(b)];
    TChangeJournal::NoteStructure();
    // The two objects trade places and keys; the layer keys and the hearing lists follow.
    EnsureEntries();
    EnsureHearing();
    StopHearing(first);
    StopHearing(second);
    TEntry& one = Entries[first];
    TEntry& other = Entries[second];
    for (const TEntry* entry : {&one, &other})
        RemoveLayerKey(entry->Layer, entry->Key);
    std::swap(one.Key, other.Key);
    std::swap(Objects[static_cast<std::size_t>(a)], Objects[static_cast<std::size_t>(b)]);
    for (const TEntry* entry : {&one, &other})
        AddLayerKey(entry->Layer, entry->Key);
    Hear(first);
    Hear(second);
}

void TObjectList::Reorder(const std::vector<TMapObject*>& order)
{
    if (order == Objects || order.size() != Objects.size())
        return;
    EnsureEntries();
    std::unordered_set<const TMapObject*> seen;
    for (const TMapObject* object : order)
        if (!Entries.Contains(object) || !seen.insert(object).second)
            return;
    // Keys follow the new order, and the hearing lists with them.
    TChangeJournal::NoteStructure();
    Objects = order;
    Renumber();
    RebuildHearing();
    HearingDropped = false;
}

void TObjectList::Clear()
{
    TChangeJournal::NoteStructure();
    if (WalkDepth > 0)
        for (const TMapObject* object : Objects)
            Gone.insert(object->ListSerial);
    Objects.clear();
    Entries.Clear();
    for (auto& keys : LayerKeys)
        keys.clear();
    for (auto& list : Hearing)
        list.clear();
    for (auto& list : HearingFrom)
        list.clear();
    for (auto& list : InPass)
        list.clear();
    for (auto& list : OfKind)
        list.clear();
    StepMarked.clear();
    StepMarksOn = false;
    IndexedNames.Clear();
    NameCounts.Clear();
    Numbers.Clear();
    Irregular.clear();
    HearingDropped = false;
    NamesDropped = false;
    EntriesDropped = false;
}

void TObjectList::DropIndexes()
{
    for (auto& list : Hearing)
        list.clear();
    for (auto& list : HearingFrom)
        list.clear();
    for (auto& list : InPass)
        list.clear();
    for (auto& list : OfKind)
        list.clear();
    HearingDropped = true;
    // A project going object by object runs no more steps.
    StepMarked.clear();
    StepMarksOn = false;
    IndexedNames.Clear();
    NameCounts.Clear();
    Numbers.Clear();
    Irregular.clear();
    NamesDropped = true;
    Entries.Clear();
    for (auto& keys : LayerKeys)
        keys.clear();
    EntriesDropped = true;
    // Objects taken from out of the way are walked for; a walk of four lists' worth in all is allowed.
    WalkBudget = 4 * Objects.size() + 1024;
}

void TObjectList::Walk(const std::vector<TMapObject*>& items, const std::function<void(TMapObject*)>& visit,
                       bool lastToFirst)
{
    std::vector<std::pair<TMapObject*, uint64_t>> snapshot;
    snapshot.reserve(items.size());
    for (TMapObject* object : items)
        snapshot.emplace_back(object, object->ListSerial);
    ++WalkDepth;
    struct Leave
    {
        TObjectList& List;
        ~Leave()
        {
            if (--List.WalkDepth == 0)
                List.Gone.clear();
        }
    } leave{*this};
    auto step = [&](const std::pair<TMapObject*, uint64_t>& entry) {
        if (!Gone.contains(entry.second))
            visit(entry.first);
    };
    if (lastToFirst)
        std::for_each(snapshot.rbegin(), snapshot.rend(), step);
    else
        std::for_each(snapshot.begin(), snapshot.end(), step);
}

void TObjectList::ForEach(const std::function<void(TMapObject*)>& visit, bool lastToFirst)
{
    Walk(Objects, visit, lastToFirst);
}

std::vector<TMapObject*> TObjectList::AttachedHearing(uint8_t code, const TMapObject* sender) const
{
    std::vector<TMapObject*> hearing;
    if (sender == nullptr || !HeardFromAttached().test(code))
        return hearing;
    EnsureEntries();
    auto take = [&](TConnector* cable) {
        const TEntry* entry = cable != nullptr ? Entries.Find(cable) : nullptr;
        if (entry != nullptr && entry->Heard->FromAttached.test(code))
            hearing.push_back(cable);
    };
    for (const TDataChannel* channel : sender->GetDataBus().GetChannels()) {
        take(channel->InputConnector);
        for (TConnector* cable : channel->OutputConnectors)
            take(cable);
    }
    std::sort(hearing.begin(), hearing.end(),
              [this](const TMapObject* a, const TMapObject* b) { return KeyOf(a) < KeyOf(b); });
    hearing.erase(std::unique(hearing.begin(), hearing.end()), hearing.end());
    return hearing;
}

std::vector<TMapObject*> TObjectList::MergedInOrder(const std::vector<TMapObject*>& one,
                                                    const std::vector<TMapObject*>& other) const
{
    // Both lists are in list order: merged by key, an object in both once.
    std::vector<TMapObject*> merged;
    merged.reserve(one.size() + other.size());
    std::size_t i = 0;
    std::size_t k = 0;
    while (i < one.size() || k < other.size()) {
        if (k == other.size() || (i < one.size() && KeyOf(one[i]) < KeyOf(other[k])))
            merged.push_back(one[i++]);
        else if (i == one.size() || KeyOf(other[k]) < KeyOf(one[i]))
            merged.push_back(other[k++]);
        else {
            merged.push_back(one[i++]);
            ++k;
        }
    }
    return merged;
}

void TObjectList::ForEachHearing(uint8_t code, const TMapObject* sender, const std::function<void(TMapObject*)>& visit)
{
    EnsureHearing();
    const auto& byCode = Hearing[code];
    const auto& byKind = HearingFrom[sender != nullptr ? sender->Kind : 0];
    const std::vector<TMapObject*> attached = AttachedHearing(code, sender);
    if (byKind.empty() && attached.empty()) {
        Walk(byCode, visit, false);
        return;
    }
    if (attached.empty()) {
        Walk(MergedInOrder(byCode, byKind), visit, false);
        return;
    }
    Walk(MergedInOrder(byKind.empty() ? byCode : MergedInOrder(byCode, byKind), attached), visit, false);
}

// ---- Hearing lists ----------------------------------------------------------------------------------

void TObjectList::Hear(const TMapObject* object)
{
    const TEntry& entry = Entries[object];
    auto enter = [&](std::array<std::vector<TMapObject*>, 256>& lists, const std::bitset<256>& bits) {
        for (std::size_t bit = 0; bit < lists.size() && bits.any(); ++bit) {
            if (!bits.test(bit))
                continue;
            auto& list = lists[bit];
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(LowerBound(list, entry.Key)),
                        const_cast<TMapObject*>(object));
        }
    };
    enter(Hearing, entry.Heard->Codes);
    enter(HearingFrom, entry.Heard->From);
    auto& ofKind = OfKind[entry.Kind];
    ofKind.insert(ofKind.begin() + static_cast<std::ptrdiff_t>(LowerBound(ofKind, entry.Key)),
                  const_cast<TMapObject*>(object));
    if (object->Enabled)
        EnterPasses(object, entry);
}

void TObjectList::StopHearing(const TMapObject* object)
{
    const TEntry& entry = Entries[object];
    auto leave = [&](std::array<std::vector<TMapObject*>, 256>& lists, const std::bitset<256>& bits) {
        for (std::size_t bit = 0; bit < lists.size() && bits.any(); ++bit) {
            if (!bits.test(bit))
                continue;
            auto& list = lists[bit];
            const std::size_t index = LowerBound(list, entry.Key);
            if (index < list.size() && list[index] == object)
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
        }
    };
    leave(Hearing, entry.Heard->Codes);
    leave(HearingFrom, entry.Heard->From);
    auto& ofKind = OfKind[entry.Kind];
    if (const std::size_t index = LowerBound(ofKind, entry.Key); index < ofKind.size() && ofKind[index] == object)
        ofKind.erase(ofKind.begin() + static_cast<std::ptrdiff_t>(index));
    LeavePasses(object, entry);
}

void TObjectList::RebuildHearing()
{
    EnsureEntries();
    for (auto& list : Hearing)
        list.clear();
    for (auto& list : HearingFrom)
        list.clear();
    for (auto& list : InPass)
        list.clear();
    for (auto& list : OfKind)
        list.clear();
    for (TMapObject* object : Objects) {
        const TEntry& entry = Entries[object];
        for (std::size_t bit = 0; bit < Hearing.size(); ++bit) {
            if (entry.Heard->Codes.test(bit))
                Hearing[bit].push_back(object);
            if (entry.Heard->From.test(bit))
                HearingFrom[bit].push_back(object);
        }
        OfKind[entry.Kind].push_back(object);
        for (uint8_t slot = 0; slot <= RunEventSlot && object->Enabled; ++slot)
            if (InClockPassSet(entry.Passes, slot))
                InPass[slot].push_back(object);
    }
}

void TObjectList::EnsureHearing()
{
    if (!HearingDropped)
        return;
    HearingDropped = false;
    RebuildHearing();
}

// ---- Clock passes -----------------------------------------------------------------------------------

void TObjectList::EnterPasses(const TMapObject* object, const TEntry& entry)
{
    for (uint8_t pass = 0; pass <= RunEventSlot; ++pass) {
        if (!InClockPassSet(entry.Passes, pass))
            continue;
        auto& list = InPass[pass];
        const std::size_t index = LowerBound(list, entry.Key);
        if (index == list.size() || list[index] != object)
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), const_cast<TMapObject*>(object));
    }
}

void TObjectList::LeavePasses(const TMapObject* object, const TEntry& entry)
{
    for (uint8_t pass = 0; pass <= RunEventSlot; ++pass) {
        if (!InClockPassSet(entry.Passes, pass))
            continue;
        auto& list = InPass[pass];
        const std::size_t index = LowerBound(list, entry.Key);
        if (index < list.size() && list[index] == object)
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

TClockPassSet TObjectList::PassesOf(const TMapObject* object) const
{
    EnsureEntries();
    const TEntry* entry = Entries.Find(object);
    return entry != nullptr ? entry->Passes : 0;
}

const std::vector<TMapObject*>* TObjectList::ObjectsOfKind(uint8_t kind) const
{
    return HearingDropped ? nullptr : &OfKind[kind];
}

void TObjectList::EnabledChanged(TMapObject* object)
{
    if (HearingDropped || EntriesDropped)
        return;
    TEntry* entry = Entries.Find(object);
    if (entry == nullptr)
        return;
    if (!object->Enabled) {
        LeavePasses(object, *entry);
        return;
    }
    EnterPasses(object, *entry);
    if (PassWalk != nullptr && InClockPassSet(entry->Passes, PassWalk->Pass))
        JoinPassWalk(object, *entry);
}

void TObjectList::JoinPassWalk(TMapObject* object, const TEntry& entry)
{
    if (object->ListSerial > PassWalk->LastSerial || entry.Key <= PassWalk->CurrentKey)
        return;
    for (const auto& joined : PassWalk->Joined)
        if (joined.first == object && joined.second == object->ListSerial)
            return;
    PassWalk->Joined.emplace_back(object, object->ListSerial);
}

void TObjectList::MarkForStepEnd(TMapObject* object, TEntry& entry)
{
    if (entry.StepMark != 0)
        return;
    StepMarked.push_back(object);
    entry.StepMark = static_cast<uint32_t>(StepMarked.size());
}

void TObjectList::Unmark(TEntry& entry)
{
    const std::size_t index = entry.StepMark - 1;
    TMapObject* last = StepMarked.back();
    StepMarked[index] = last;
    Entries.Find(last)->StepMark = static_cast<uint32_t>(index + 1);
    StepMarked.pop_back();
    entry.StepMark = 0;
}

void TObjectList::BeginStepMarks()
{
    EnsureEntries();
    for (TMapObject* marked : StepMarked)
        Entries.Find(marked)->StepMark = 0;
    StepMarked.clear();
    StepMarksOn = true;
    for (TMapObject* object : Objects)
        if (ConcernsStepEnd(*object))
            MarkForStepEnd(object, *Entries.Find(object));
}

void TObjectList::EndStepMarks()
{
    if (!EntriesDropped)
        for (TMapObject* marked : StepMarked)
            if (TEntry* entry = Entries.Find(marked))
                entry->StepMark = 0;
    StepMarked.clear();
    StepMarksOn = false;
}

void TObjectList::NoteStepChange(TMapObject* object)
{
    if (!StepMarksOn || EntriesDropped)
        return;
    TEntry* entry = Entries.Find(object);
    if (entry == nullptr)
        return;
    MarkForStepEnd(object, *entry);
    if (PassWalk != nullptr && PassWalk->Pass == StepEndPass)
        JoinPassWalk(object, *entry);
}

void TObjectList::TakeDownStaleStepMarks()
{
    // An enabled object marked only as changed in the last step, unchanged since, would have that mark
    // taken down at its turn and nothing more: all of them are done at once, without a visit (nothing
    // reads the mark before the step's lines are written; one that changes before its turn joins the
    // walk). After a run's first step that is every object the run found changed.
    std::size_t kept = 0;
    for (TMapObject* object : StepMarked) {
        TEntry* entry = Entries.Find(object);
        const bool onlyMarked = object->Enabled && object->Modified == false && object->ErrorCount == 0 &&
            object->ChangeCodes.Empty();
        if (onlyMarked || !ConcernsStepEnd(*object)) {
            object->ChangedInStep = object->ChangedInStep && !onlyMarked;
            entry->StepMark = 0;
            continue;
        }
        StepMarked[kept] = object;
        entry->StepMark = static_cast<uint32_t>(++kept);
    }
    StepMarked.resize(kept);
}

std::vector<TMapObject*> TObjectList::StepMarkedInOrder() const
{
    std::vector<std::pair<uint64_t, TMapObject*>> keyed;
    keyed.reserve(StepMarked.size());
    for (TMapObject* object : StepMarked)
        keyed.emplace_back(KeyOf(object), object);
    std::sort(keyed.begin(), keyed.end());
    std::vector<TMapObject*> ordered;
    ordered.reserve(keyed.size());
    for (const auto& [key, object] : keyed)
        ordered.push_back(object);
    return ordered;
}

void TObjectList::ForEachStepReporter(bool all, const std::function<void(const TMapObject*)>& visit)
{
    // An object the marks leave out has nothing to report unless all are asked for: its change set is
    // empty, it did not change in the step and it has no errors.
    if (all || !StepMarksOn) {
        for (const TMapObject* object : Objects)
            visit(object);
        return;
    }
    for (const TMapObject* object : StepMarkedInOrder())
        visit(object);
}

void TObjectList::ForEachInPass(uint8_t pass, TMapObject* shown, const std::function<void(TMapObject*)>& visit)
{
    if (pass < ClockPassCount)
        WalkPass(pass, shown, visit);
}

void TObjectList::ForEachHearingRunEvents(const std::function<void(TMapObject*)>& visit)
{
    WalkPass(RunEventSlot, nullptr, visit);
}

void TObjectList::WalkPass(uint8_t pass, TMapObject* shown, const std::function<void(TMapObject*)>& visit)
{
    EnsureEntries();
    EnsureHearing();
    const bool stepEnd = pass == StepEndPass;
    if (stepEnd && !StepMarksOn) {
        // No run keeps the marks: every object may have changed.
        Walk(Objects, visit, false);
        return;
    }
    if (stepEnd)
        TakeDownStaleStepMarks();
    std::vector<TMapObject*> objects = InPass[pass];
    auto mergeIn = [&](const std::vector<TMapObject*>& more) {
        if (!more.empty())
            objects = MergedInOrder(objects, more);
    };
    if (shown != nullptr && Entries.Contains(shown))
        mergeIn({shown});
    if (stepEnd)
        mergeIn(StepMarkedInOrder());

    std::vector<std::pair<TMapObject*, uint64_t>> snapshot;
    snapshot.reserve(objects.size());
    for (TMapObject* object : objects)
        snapshot.emplace_back(object, object->ListSerial);
    TPassWalk walk;
    walk.Pass = pass;
    walk.LastSerial = NextSerial;
    ++WalkDepth;
    TPassWalk* outer = PassWalk;
    PassWalk = &walk;
    struct Leave
    {
        TObjectList& List;
        TPassWalk* Outer;
        ~Leave()
        {
            List.PassWalk = Outer;
            if (--List.WalkDepth == 0)
                List.Gone.clear();
        }
    } leave{*this, outer};

    std::size_t next = 0;
    for (;;) {
        while (next < snapshot.size() && Gone.contains(snapshot[next].second))
            ++next;
        // The earliest of the objects that joined meanwhile, ahead of the snapshot's next one.
        std::erase_if(walk.Joined, [this](const auto& joined) { return Gone.contains(joined.second); });
        TMapObject* object = next < snapshot.size() ? snapshot[next].first : nullptr;
        if (!walk.Joined.empty()) {
            auto earliest =
                std::min_element(walk.Joined.begin(), walk.Joined.end(),
                                 [this](const auto& a, const auto& b) { return KeyOf(a.first) < KeyOf(b.first); });
            const uint64_t key = KeyOf(earliest->first);
            if (object == nullptr || key <= KeyOf(object)) {
                TMapObject* joined = earliest->first;
                walk.Joined.erase(earliest);
                // Met in the snapshot too: visited once, from there.
                if (object != joined) {
                    walk.Current = joined;
                    walk.CurrentSerial = joined->ListSerial;
                    walk.CurrentKey = key;
                    visit(joined);
                    continue;
                }
            }
        }
        if (object == nullptr)
            break;
        ++next;
        walk.Current = object;
        walk.CurrentSerial = snapshot[next - 1].second;
        walk.CurrentKey = KeyOf(object);
        visit(object);
    }

    if (stepEnd)
        for (std::size_t i = StepMarked.size(); i-- > 0;)
            if (i < StepMarked.size() && !ConcernsStepEnd(*StepMarked[i]))
                Unmark(*Entries.Find(StepMarked[i]));
}

// ---- Name index -------------------------------------------------------------------------------------

void TObjectList::TNumbers::Take(int32_t n)
{
    if (Counts[n]++ > 0)
        return;
    // Joins the runs that end just below and begin just above.
    int32_t first = n;
    int32_t last = n;
    if (n != INT32_MAX)
        if (auto above = Runs.find(n + 1); above != Runs.end()) {
            last = above->second;
            Runs.erase(above);
        }
    if (auto below = Runs.lower_bound(n); below != Runs.begin()) {
        --below;
        if (below->second == n - 1) {
            first = below->first;
            Runs.erase(below);
        }
    }
    Runs[first] = last;
}

void TObjectList::TNumbers::Release(int32_t n)
{
    int* count = Counts.Find(n);
    if (count == nullptr || --*count > 0)
        return;
    Counts.Erase(n);
    auto run = std::prev(Runs.upper_bound(n));
    const int32_t first = run->first;
    const int32_t last = run->second;
    Runs.erase(run);
    if (first < n)
        Runs[first] = n - 1;
    if (n < last)
        Runs[n + 1] = last;
}

int32_t TObjectList::TNumbers::FreeFrom(int32_t from) const
{
    auto run = Runs.upper_bound(from);
    if (run == Runs.begin())
        return from;
    --run;
    if (run->second < from)
        return from;
    return run->second == INT32_MAX ? INT32_MAX : run->second + 1;
}

TObjectList::TIndexedName::TIndexedName(std::string_view text)
{
    if (text.size() <= ShortCapacity) {
        std::copy(text.begin(), text.end(), Short);
        Length = static_cast<uint8_t>(text.size());
    } else {
        Long.assign(text);
        Length = OnHeap;
    }
}

void TObjectList::IndexName(const TMapObject* object, bool plain) const
{
    if (!plain) {
        Irregular.push_back(object);
        return;
    }
    const TIndexedName name(object->Name);
    IndexedNames[object] = name;
    ++NameCounts[name];
    std::string prefix;
    if (const int32_t n = SplitNumberedName(object->Name, prefix))
        Numbers[prefix].Take(n);
}

void TObjectList::UnindexName(const TMapObject* object)
{
    const TIndexedName* indexed = IndexedNames.Find(object);
    if (indexed == nullptr) {
        std::erase(Irregular, object);
        return;
    }
    if (int* count = NameCounts.Find(*indexed); count != nullptr && --*count == 0)
        NameCounts.Erase(*indexed);
    std::string prefix;
    if (const int32_t n = SplitNumberedName(indexed->View(), prefix))
        if (TNumbers* numbers = Numbers.Find(prefix); numbers != nullptr) {
            numbers->Release(n);
            if (numbers->Counts.Empty())
                Numbers.Erase(prefix);
        }
    IndexedNames.Erase(object);
}

void TObjectList::EnsureNames() const
{
    if (!NamesDropped)
        return;
    EnsureEntries();
    NamesDropped = false;
    for (const TMapObject* object : Objects) {
        const TEntry* entry = Entries.Find(object);
        IndexName(object, entry != nullptr && entry->PlainName);
    }
}

void TObjectList::Renamed(const TMapObject* object)
{
    EnsureNames();
    if (object == nullptr || !IndexedNames.Contains(object))
        return;
    UnindexName(object);
    IndexName(object, true);
}

bool TObjectList::NameExists(const std::string& text) const
{
    EnsureNames();
    if (NameCounts.Contains(TIndexedName(text)))
        return true;
    return std::any_of(Irregular.begin(), Irregular.end(),
                       [&](const TMapObject* o) { return o->Name == text || o->GetDisplayName() == text; });
}

int32_t TObjectList::LowestFreeNumber(const std::string& prefix) const
{
    EnsureNames();
    // The irregular objects' names are asked afresh; the indexed ones answer from their runs.
    std::set<int32_t> irregular;
    std::string own;
    for (const TMapObject* object : Irregular)
        for (const std::string& name : {object->Name, object->GetDisplayName()})
            if (const int32_t n = SplitNumberedName(name, own); n != 0 && own == prefix)
                irregular.insert(n);
    const TNumbers* numbers = Numbers.Find(prefix);
    int32_t n = 1;
    while (true) {
        n = numbers != nullptr ? numbers->FreeFrom(n) : n;
        if (!irregular.contains(n) || n == INT32_MAX)
            return n;
        ++n;
    }
}

// ---- Searches and broadcasts ------------------------------------------------------------------------

TObjectList& MapObjectList()
{
    return Session().Project.Objects;
}

TMapObject* FindMapObjectById(int32_t id)
{
    for (TMapObject* object : MapObjectList().Items())
        if (object->ObjectId == id)
            return object;
    return nullptr;
}

void ForEachObjectOfKind(uint8_t kind, const std::function<bool(TMapObject*)>& visit)
{
    const TObjectList& list = MapObjectList();
    if (const std::vector<TMapObject*>* indexed = list.ObjectsOfKind(kind)) {
        for (TMapObject* object : *indexed)
            if (!visit(object))
                return;
        return;
    }
    // A project going object by object: the list is walked rather than the indexes built again.
    for (TMapObject* object : list.Items())
        if (object->Kind == kind && !visit(object))
            return;
}

TMapObject* FindMapObjectOfKind(uint8_t kind)
{
    TMapObject* first = nullptr;
    ForEachObjectOfKind(kind, [&first](TMapObject* object) {
        first = object;
        return false;
    });
    return first;
}

int CountEnabledOfKind(TKind kind)
{
    int count = 0;
    ForEachObjectOfKind(KindCode(kind), [&count](const TMapObject* object) {
        count += object->Enabled && !object->BeingDestroyed ? 1 : 0;
        return true;
    });
    return count;
}

TDataChannel* FindDataChannelById(int32_t id)
{
    // From the id index: of the channels that carry the id and sit on the bus of a listed object, the
    // first in list order and then in bus order (a file may repeat an id).
    const auto& index = ChannelIdIndex();
    const auto found = index.find(id);
    if (found == index.end())
        return nullptr;
    const TObjectList& list = MapObjectList();
    TDataChannel* first = nullptr;
    std::pair<int, int> firstPlace{INT_MAX, INT_MAX};
    found->second.ForEach([&](TDataChannel* channel) {
        TMapObject* owner = channel->GetOwner();
        if (owner == nullptr)
            return;
        const int at = list.IndexOf(owner);
        const int onBus = at >= 0 ? owner->GetDataBus().IndexOf(channel) : -1;
        if (onBus < 0)
            return;
        if (const std::pair<int, int> place{at, onBus}; place < firstPlace) {
            first = channel;
            firstPlace = place;
        }
    });
    return first;
}

int FindLayerInsertIndex(int8_t layer)
{
    return MapObjectList().FindLayerInsertIndex(layer);
}

void BroadcastObjectChanged(TMapObject* sender, uint8_t code)
{
    const TProject* project = Session().Project.CurrentProject;
    if (project != nullptr && project->Destroying)
        return;
    // What the hearers do in turn may change what they save; a selection changes nothing saved.
    const bool noted = code != ChangeCode::Selection;
    // Only the objects that hear the code are called; they hear it in list order, as before.
    MapObjectList().ForEachHearing(code, sender, [sender, code, noted](TMapObject* object) {
        if (noted)
            TChangeJournal::NoteObject(object);
        TMapObject::TBusy busy(*object);
        object->ObjectChanged(sender, code);
    });
}

// ---- Names ------------------------------------------------------------------------------------------

bool MapObjectNameExists(const std::string& text)
{
    return MapObjectList().NameExists(text);
}

std::string UniqueObjectName(const std::string& base)
{
    auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    std::size_t first = 0;
    std::size_t last = base.size();
    while (first < last && isBlank(base[first]))
        ++first;
    while (last > first && isBlank(base[last - 1]))
        --last;
    const std::string trimmed = base.substr(first, last - first) + " ";
    return trimmed + std::to_string(MapObjectList().LowestFreeNumber(trimmed));
}

void MakeObjectNamesUnique()
{
    // A renamed object takes a name that no object has, so it never repeats a later one; every repeat
    // of a name is therefore renamed when the walk reaches the name's first holder, in list order.
    TObjectList& list = MapObjectList();
    const auto& objects = list.Items();
    std::unordered_map<std::string, std::vector<std::size_t>> holders;
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (!objects[i]->Name.empty())
            holders[objects[i]->Name].push_back(i);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        auto found = holders.find(objects[i]->Name);
        if (found == holders.end() || found->second.front() != i)
            continue;
        for (std::size_t k = 1; k < found->second.size(); ++k) {
            TMapObject* repeat = objects[found->second[k]];
            if (repeat->BaseName.empty())
                continue;
            repeat->Name = UniqueObjectName(repeat->BaseName);
            list.Renamed(repeat);
        }
    }
}

// ---- Totals and reset -------------------------------------------------------------------------------

int32_t GetProjectErrorCount()
{
    return Session().Project.ProjectErrorCount;
}
int32_t GetProjectWarningCount()
{
    return Session().Project.ProjectWarningCount;
}
int32_t GetProjectNoticeCount()
{
    return Session().Project.ProjectNoticeCount;
}

void ResetMapObjectStatics()
{
    // The project state is value-initialised as a whole: the copy list, the connector list, the channel
    // registry and both id counters, the totals and the run flags. Classes that keep statics outside
    // the session state (the backward LS model's defaults, the data devices' lists, the drawn shapes,
    // the tracer tables, the concentration sensor's legacy defaults) reset them here, in that order.
    Session().ResetProject();
    // The connect panel's picks name channels of the old project.
    ConnectPanel().Reset();
}
