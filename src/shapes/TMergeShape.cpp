/*
 * Gathers the selected map shapes into one group, follows their selection and dissolves the group
 * on request. A group finds its shapes either from the current selection or, after loading, by
 * matching each shape's MergeGroup with its own ObjectId. From then on it works through a list of
 * plain pointers, which ObjectChanged must clear of removed shapes before anything reads them
 * again. Unmerge empties that list and leaves the group's deletion to a posted message.
 */
#include "shapes/TMergeShape.h"

#include "mapobjects/TProjectStream.h"
#include "project/TProject.h"
#include "shapes/TMapShape.h"

#include <algorithm>

void TMergeShape::SetIdentity()
{
    Kind = KindCode(TKind::MergeShape);
    Selectable = false;
    ShowsNotEnabledNotice = false;
    BaseName = Name = "Merge Group";
}

TMergeShape::TMergeShape(TProject* project) : T2DMapObject(project, 0, 0, 0, 0)
{
    SetIdentity();
    for (TMapObject* object : TBasicShape::ShapeList())
        if (auto* shape = dynamic_cast<TMapShape*>(object);
            shape != nullptr && shape->Selected && !shape->BeingDestroyed)
            Members.push_back(shape);
    // With nothing selected the group stays empty but is still added to the project.
    if (!Members.empty()) {
        const TMapShape* first = GetMember(0);
        const uint32_t color = first->GetColor();
        const uint8_t colorClass = first->GetColorClass();
        const bool followsGrid = first->FollowsMapGrid;
        // Starts at 0 although the first shape already has this colour and class, because it needs
        // the group's id too.
        for (int i = 0; i < MemberCount(); ++i) {
            TMapShape* member = GetMember(i);
            member->SetColor(color);
            member->SetColorIndex(colorClass);
            member->MergeGroup = ObjectId;
            member->FollowsMapGrid = followsGrid;
        }
    }
    AddToProject(true);
}

TMergeShape::TMergeShape(const TMergeShape& source) : T2DMapObject(source)
{
    SetIdentity();
    for (const TMapObject* member : source.Members)
        if (auto* clone = dynamic_cast<TMapShape*>(member->Clone())) {
            clone->MergeGroup = 0;
            Members.push_back(clone);
        }
    AddToProject(false);
}

TMergeShape::TMergeShape(TProject* project, TLegacyStream& legacy) : T2DMapObject(project, legacy)
{
    SetIdentity();
    AddLoadedToProject();
}

TMergeShape::TMergeShape(TProject* project, TProjectStream& stream) : T2DMapObject(project, stream)
{
    SetIdentity();
    AddLoadedToProject();
}

TMergeShape::~TMergeShape()
{
    Members.clear();
}

TMapObject* TMergeShape::Clone() const
{
    return new TMergeShape(*this);
}

TMapShape* TMergeShape::GetMember(int index) const
{
    // Only shapes join, and each leaves before it is gone.
    return index >= 0 && index < MemberCount() ? static_cast<TMapShape*>(Members[static_cast<std::size_t>(index)])
                                               : nullptr;
}

void TMergeShape::Draw(QPainter*)
{}

void TMergeShape::DrawOutline(bool&)
{}

void TMergeShape::ResolveLinks()
{
    T2DMapObject::ResolveLinks();
    if (Project == nullptr || !Project->LoadOK)
        return;
    // Appends without looking for duplicates, so Members must be empty on entry.
    for (TMapObject* object : TBasicShape::ShapeList())
        if (auto* shape = dynamic_cast<TMapShape*>(object); shape != nullptr && shape->MergeGroup == ObjectId)
            Members.push_back(shape);
}

template <> TChangeInterest HeardChangesOf<TMergeShape>()
{
    // A further code handled in ObjectChanged has to be added here as well.
    TChangeInterest heard = HeardChangesOf<TMapObject>();
    heard.Hear({ChangeCode::Removed, ChangeCode::Selection});
    return heard;
}

void TMergeShape::ObjectChanged(TMapObject* sender, uint8_t code)
{
    T2DMapObject::ObjectChanged(sender, code);
    if (sender == nullptr || sender == this || sender->Kind != TKind::MapShape)
        return;
    // A member that goes away leaves the group at once, so that no pointer to it stays behind. Its
    // removal comes from the map object's destructor, when the shape part is already gone: the sender
    // is compared and read only as a map object.
    if (code == ChangeCode::Removed) {
        std::erase(Members, sender);
        return;
    }
    // The group takes the state of whichever member reported last; shapes outside it have no
    // effect.
    if (code == ChangeCode::Selection && std::find(Members.begin(), Members.end(), sender) != Members.end())
        SetSelected(sender->Selected);
}

void TMergeShape::HandleSelectedMessage(TMessage& message)
{
    T2DMapObject::HandleSelectedMessage(message);
    if (message.Msg == WM_USER_UNMERGE && Visible && Selected)
        Unmerge();
}

void TMergeShape::Unmerge()
{
    // Each member is taken off the list before it is deselected, so the Selection change this may
    // send back to ObjectChanged no longer finds it there. Reading the front afresh each round
    // holds no iterator across that call.
    while (!Members.empty()) {
        TMapShape* member = GetMember(0);
        Members.erase(Members.begin());
        member->SetSelected(false);
        member->MergeGroup = 0;
    }
    // Posted rather than deleted here, since HandleSelectedMessage calls this while still running
    // on the same object.
    if (Project != nullptr)
        Project->PostMessage(WM_USER_DELETE_OBJECT, 0, 0, this);
}
