#include "mapobjects/TObjectList.h"

#include "mapobjects/TConnectPanel.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TMapObject.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <algorithm>
#include <climits>

// ---- TObjectList ------------------------------------------------------------------------------------

int TObjectList::IndexOf(const TMapObject* object) const
{
    auto found = std::find(Objects.begin(), Objects.end(), object);
    return found == Objects.end() ? -1 : static_cast<int>(found - Objects.begin());
}

int TObjectList::FindLayerInsertIndex(int8_t layer) const
{
    for (std::size_t i = 0; i < Objects.size(); ++i)
        if (Objects[i]->Layer > layer)
            return static_cast<int>(i);
    return Count();
}

void TObjectList::InsertByLayer(TMapObject* object)
{
    if (object == nullptr || Contains(object))
        return;
    object->ListSerial = ++NextSerial;
    Objects.insert(Objects.begin() + FindLayerInsertIndex(object->Layer), object);
}

void TObjectList::Remove(TMapObject* object)
{
    auto found = std::find(Objects.begin(), Objects.end(), object);
    if (found == Objects.end())
        return;
    Objects.erase(found);
    if (WalkDepth > 0)
        Gone.insert(object->ListSerial);
}

void TObjectList::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    TMapObject* object = Objects[static_cast<std::size_t>(from)];
    Objects.erase(Objects.begin() + from);
    Objects.insert(Objects.begin() + to, object);
}

void TObjectList::Swap(int a, int b)
{
    if (a < 0 || a >= Count() || b < 0 || b >= Count())
        return;
    std::swap(Objects[static_cast<std::size_t>(a)], Objects[static_cast<std::size_t>(b)]);
}

void TObjectList::Clear()
{
    if (WalkDepth > 0)
        for (const TMapObject* object : Objects)
            Gone.insert(object->ListSerial);
    Objects.clear();
}

void TObjectList::ForEach(const std::function<void(TMapObject*)>& visit, bool lastToFirst)
{
    std::vector<std::pair<TMapObject*, uint64_t>> snapshot;
    snapshot.reserve(Objects.size());
    for (TMapObject* object : Objects)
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

TMapObject* FindMapObjectOfKind(uint8_t kind)
{
    for (TMapObject* object : MapObjectList().Items())
        if (object->Kind == kind)
            return object;
    return nullptr;
}

TDataChannel* FindDataChannelById(int32_t id)
{
    for (TMapObject* object : MapObjectList().Items())
        for (TDataChannel* channel : object->GetDataBus().GetChannels())
            if (channel->Id == id)
                return channel;
    return nullptr;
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
    MapObjectList().ForEach([sender, code](TMapObject* object) {
        TMapObject::TBusy busy(*object);
        object->ObjectChanged(sender, code);
    });
}

// ---- Names ------------------------------------------------------------------------------------------

bool MapObjectNameExists(const std::string& text)
{
    const auto& objects = MapObjectList().Items();
    if (std::any_of(objects.begin(), objects.end(), [&](const TMapObject* o) { return o->Name == text; }))
        return true;
    return std::any_of(objects.begin(), objects.end(),
                       [&](const TMapObject* o) { return o->GetDisplayName() == text; });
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
    for (int32_t n = 1; n < INT32_MAX; ++n) {
        std::string candidate = trimmed + std::to_string(n);
        if (!MapObjectNameExists(candidate))
            return candidate;
    }
    return trimmed + std::to_string(INT32_MAX);
}

void MakeObjectNamesUnique()
{
    const auto& objects = MapObjectList().Items();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const std::string name = objects[i]->Name;
        if (name.empty())
            continue;
        for (std::size_t j = i + 1; j < objects.size(); ++j)
            if (objects[j]->Name == name && !objects[j]->BaseName.empty())
                objects[j]->Name = UniqueObjectName(objects[j]->BaseName);
    }
}

// ---- Totals and reset -------------------------------------------------------------------------------

int32_t GetProjectErrorCount() { return Session().Project.ProjectErrorCount; }
int32_t GetProjectWarningCount() { return Session().Project.ProjectWarningCount; }
int32_t GetProjectNoticeCount() { return Session().Project.ProjectNoticeCount; }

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
