#include "mapobjects/TCableRoutes.h"

#include "mapobjects/ComparisonWriting.h"

#include <algorithm>

namespace {

// The keepers alive, on the GUI thread.
std::vector<TCableRoutes*>& Keepers()
{
    static std::vector<TCableRoutes*> keepers;
    return keepers;
}

} // namespace

TCableRoutes::TCableRoutes()
{
    Keepers().push_back(this);
}

TCableRoutes::~TCableRoutes()
{
    std::erase(Keepers(), this);
}

void TCableRoutes::BeforeRouting(const TConnector& cable)
{
    for (TCableRoutes* keeper : Keepers())
        if (keeper->Known.insert(&cable).second)
            keeper->Kept.push_back({&cable, cable.ObjectId, cable.Course()});
}

void TCableRoutes::PutBack()
{
    for (const TKept& kept : Kept) {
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
