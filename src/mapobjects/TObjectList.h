#pragma once
// The project's object list and the searches, names, totals and broadcasts built on it.
//
// The list is sorted by ascending signed layer, and within a layer by insertion; it is the order of
// drawing, of change broadcasts and of the clock's passes. It refers to the objects; the project owns
// them. Broadcasts walk a snapshot of the list: an object created by a handler is not visited, and an
// object deleted by a handler (a nested event pump, a synchronous cable deletion) is skipped.
#include "mapobjects/TKind.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

class TMapObject;
class TDataChannel;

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
    // Forgets every entry without deleting anything (the objects belong to the project).
    void Clear();

    // Calls the function for every object of a snapshot of the list, first to last or last to first,
    // skipping objects that were deleted after the snapshot was taken.
    void ForEach(const std::function<void(TMapObject*)>& visit, bool lastToFirst = false);
private:
    std::vector<TMapObject*> Objects;
    int WalkDepth = 0;
    uint64_t NextSerial = 0;
    // Serials of the objects removed while a walk runs.
    std::unordered_set<uint64_t> Gone;
};

// The list of the current project (the session's project state).
TObjectList& MapObjectList();

TMapObject* FindMapObjectById(int32_t id);
TMapObject* FindMapObjectOfKind(uint8_t kind);
inline TMapObject* FindMapObjectOfKind(TKind kind) { return FindMapObjectOfKind(KindCode(kind)); }
TDataChannel* FindDataChannelById(int32_t id);
int FindLayerInsertIndex(int8_t layer);
// Every object, the sender included, receives ObjectChanged(sender, code) in list order; nothing while
// the project is being destroyed.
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
