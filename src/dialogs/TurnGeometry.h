#pragma once
// The working geometry of a turn: what a typed angle, position or end point moves beyond what the map
// shows. A turn goes about the project's pivot, which it places first, and sets the object's reference
// position, angle and end point; a turn back is arithmetic and leaves the position a hair off where it
// stood. A dialog takes the geometry as it opens and puts it back whole on Cancel, so that the project
// saves the same bytes as before.
#include "mapobjects/TMoveableMapObject.h"

#include <optional>

class TMultiPointMapObject;
class TRotationPoint;

// The parts of a turn's geometry, at namespace scope: clang takes a nested struct with default member
// initializers for default-constructible only outside its enclosing class, and std::optional asks within.
namespace TurnGeometryParts {

struct TPlace
{
    TPoint Position;
    TDoublePoint Exact;
    TDoublePoint Previous;
    TDoublePoint Reference;
    bool operator==(const TPlace&) const = default;
};
struct TTurn
{
    double Angle = 0.0;
    double ReferenceAngle = 0.0;
    double Scale = 1.0;
    double ReferenceScale = 1.0;
    bool operator==(const TTurn&) const = default;
};
struct TEnd
{
    TPoint Point;
    TDoublePoint Exact;
    TDoublePoint Previous;
    TDoublePoint Reference;
    double Length = 0.0;
    bool operator==(const TEnd&) const = default;
};
struct TFrame
{
    double Width = 0.0;
    double Height = 0.0;
    double ReferenceWidth = 0.0;
    double ReferenceHeight = 0.0;
    double Cosine = 1.0;
    double Sine = 0.0;
    TDoublePoint Anchor;
    bool operator==(const TFrame&) const = default;
};
struct TPivot
{
    TPlace Place;
    double BaseAngle = 0.0;
    double DeltaAngle = 0.0;
    double Angle = 0.0;
    double CosAngle = 1.0;
    double SinAngle = 0.0;
    double BaseScale = 1.0;
    double ScaleRatio = 1.0;
    double Scale = 1.0;
    bool operator==(const TPivot&) const = default;
};
struct TTaken
{
    TPlace Place;
    TTurn Turn;
    std::optional<TEnd> End;
    std::optional<TFrame> Frame;
    std::optional<TPivot> Pivot;
    bool operator==(const TTaken&) const = default;
};

} // namespace TurnGeometryParts

class TTurnGeometry
{
public:
    explicit TTurnGeometry(TMultiPointMapObject& object);

    // The object's and the pivot's geometry as at the taking. The object's shape is worked out afresh
    // from it and its followers hear that it moved; an object and pivot as they were are left alone.
    void Restore();

private:
    using TPlace = TurnGeometryParts::TPlace;
    using TTurn = TurnGeometryParts::TTurn;
    using TEnd = TurnGeometryParts::TEnd;
    using TFrame = TurnGeometryParts::TFrame;
    using TPivot = TurnGeometryParts::TPivot;
    using TTaken = TurnGeometryParts::TTaken;

    TTaken Take() const;
    TRotationPoint* Pivot() const;

    TMultiPointMapObject& Object;
    TTaken AtOpening;
};
