/*
 * Remembers cables while edits are under way and restores them on request. Living instances
 * register in a shared list, through which the static hooks reach them: one hook stores a cable's
 * course before it reroutes, the other a serialized record before it is deleted. PutBack first
 * recreates deleted cables from their records, then restores the stored courses, and empties both
 * stores. The hooks must run before the change they announce, since they read the cable's present
 * state.
 */
#include "mapobjects/TCableRoutes.h"

#include "mapobjects/ComparisonWriting.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <algorithm>
#include <sstream>

namespace {

// The keepers alive, on the GUI thread.
std::vector<TCableRoutes*>& Keepers()
{
    static std::vector<TCableRoutes*> keepers;
    return keepers;
}

// The channel of the id on a listed object's bus, else one taken off its bus and kept (a logger's column
// whose source went), or null.
TDataChannel* ChannelOfId(int32_t id)
{
    if (TDataChannel* channel = FindDataChannelById(id))
        return channel;
    // A channel off its bus counts only while its owner is still listed; otherwise the cable would
    // join an object that is gone.
    TDataChannel* kept = TDataChannel::FindById(id);
    return kept != nullptr && kept->GetOwner() != nullptr && MapObjectList().Contains(kept->GetOwner()) ? kept : nullptr;
}

} // namespace

TCableRoutes::TCableRoutes() : IdsAtStart(Session().Project.ObjectIdCounter)
{
    Keepers().push_back(this);
}

TCableRoutes::~TCableRoutes()
{
    // The static hooks walk this list, so a destroyed keeper must not stay in it.
    std::erase(Keepers(), this);
}

void TCableRoutes::BeforeRouting(const TConnector& cable)
{
    // Only the first insertion into Known succeeds, so later reroutes cannot replace the oldest
    // course.
    for (TCableRoutes* keeper : Keepers())
        if (keeper->Known.insert(&cable).second)
            keeper->Kept.push_back({&cable, cable.ObjectId, cable.Course()});
}

void TCableRoutes::BeforeDeleting(const TConnector& cable)
{
    // What a run's work cuts is the run's.
    if (Keepers().empty() || TChangeJournal::RunAtWork() || !IsListedConnector(&cable) ||
        (cable.GetProject() != nullptr && cable.GetProject()->Destroying))
        return;
    std::string record;
    for (TCableRoutes* keeper : Keepers()) {
        // With a counter of 40 at the start, cable 40 is kept and cable 41 passed over.
        if (cable.ObjectId > keeper->IdsAtStart)
            continue;
        // Serialized at most once, when the first keeper needs it, then copied to the others.
        if (record.empty())
            record = CableRecord(cable);
        keeper->Gone.push_back({cable.ObjectId, cable.SenderId, cable.ReceiverId, MapObjectList().IndexOf(&cable), record});
    }
}

std::string TCableRoutes::CableRecord(const TConnector& cable)
{
    std::stringstream data(std::ios::in | std::ios::out | std::ios::binary);
    TProjectStream out(cable.GetProject(), data);
    out.WriteSignature();
    out.WriteObject(cable);
    return data.str();
}

TConnector* TCableRoutes::ReadCableBack(TProject* project, const std::string& record)
{
    auto& state = Session().Project;
    // Saved before the read and put back after it, so that recreating an old cable uses up no new
    // numbers.
    const int32_t objects = state.ObjectIdCounter;
    const int32_t channels = state.ChannelIdCounter;
    const int32_t cables = state.ConnectorCounter;
    std::stringstream data(record, std::ios::in | std::ios::binary);
    TProjectStream in(project, data);
    TConnector* cable = nullptr;
    bool loadOK = true;
    in.ReadProject(
        [&cable, project](TProjectStream& stream, std::uint8_t) {
            cable = new TConnector(project, stream);
            return true;
        },
        loadOK);
    state.ObjectIdCounter = objects;
    state.ChannelIdCounter = channels;
    state.ConnectorCounter = cables;
    if (cable != nullptr)
        cable->AttachTo(ChannelOfId(cable->SenderId), ChannelOfId(cable->ReceiverId));
    return cable;
}

void TCableRoutes::PutBack()
{
    // The cables that went come back first, the last to go first, each where the list held it.
    for (auto gone = Gone.rbegin(); gone != Gone.rend(); ++gone) {
        if (FindMapObjectById(gone->Id) != nullptr)
            continue;
        const TDataChannel* sender = ChannelOfId(gone->SenderId);
        const TDataChannel* receiver = ChannelOfId(gone->ReceiverId);
        if (sender == nullptr || receiver == nullptr || receiver->GetInputSource() != nullptr ||
            sender->GetOwner() == nullptr)
            continue;
        TConnector* cable = ReadCableBack(sender->GetOwner()->GetProject(), gone->Record);
        if (cable == nullptr)
            continue;
        // Places were noted at each deletion, so the reverse order rebuilds them: A, then B, both
        // deleted at 5 return as B at 5, then A at 5, pushing B to 6. The clamp covers a list that
        // has since become shorter.
        TObjectList& list = MapObjectList();
        list.Move(list.IndexOf(cable), std::clamp(gone->Place, 0, list.Count() - 1));
    }
    Gone.clear();
    for (const TKept& kept : Kept) {
        // The listing is tested before the pointer is followed; the id then rules out another
        // cable created at the same address.
        if (!IsListedConnector(kept.Cable) || kept.Cable->ObjectId != kept.Id)
            continue;
        // The list holds the cable: it may be changed.
        auto* cable = const_cast<TConnector*>(kept.Cable);
        TPoint first;
        TPoint last;
        if (!cable->EndPositions(first, last) || first != kept.Course.Vertices.front() ||
            last != kept.Course.Vertices.back() || cable->Course() == kept.Course)
            continue;
        cable->SetCourse(kept.Course);
        TChangeJournal::NoteObject(cable);
    }
    Kept.clear();
    Known.clear();
}
