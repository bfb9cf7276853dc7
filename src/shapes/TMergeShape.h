#pragma once
// A group of merged shapes: an invisible map object that stands for shapes acting as one. The grouping
// lives in the members (each holds this object's id as its merge group and mirrors the others'
// selection, colour, class and mode); this object adds the group's selection and Unmerge.
#include "shapes/T2DMapObject.h"

#include <vector>

class TMapShape;

class TMergeShape : public T2DMapObject
{
public:
    // Merges the selected shapes of the shape list, in list order, on the colour and class of the first.
    explicit TMergeShape(TProject* project);
    TMergeShape(const TMergeShape& source);
    TMergeShape(TProject* project, TLegacyStream& legacy);
    TMergeShape(TProject* project, TProjectStream& stream);
    ~TMergeShape() override;

    void HandleSelectedMessage(TMessage& message) override;
    void Draw(QPainter* canvas) override;
    void DrawOutline(bool& alsoWindow) override;
    void ResolveLinks() override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TMergeShape>();
    TMapObject* Clone() const override;

    TMapShape* GetMember(int index) const;
    int MemberCount() const { return static_cast<int>(Members.size()); }
    // Every member leaves the group; the merge object asks for its own deletion.
    void Unmerge();

private:
    void SetIdentity();
    // Not owned. Held as map objects: a member being deleted reports its removal from the map object's
    // destructor, when it is no longer a shape, and must still be found here by its address.
    std::vector<TMapObject*> Members;
};

template <> TChangeInterest HeardChangesOf<TMergeShape>();
