/*
 * Builds an ellipse as a closed polygon in reference coordinates and makes its region from the
 * same points once they are on the screen.
 */
#include "shapes/TEllipse.h"

#include <QPolygon>

#include <cmath>

TEllipse::TEllipse(TProject* project, TBasicShape* owner, int x2, int y2, int x1, int y1)
    : TMapShape(project, owner, x2, y2, x1, y1, Unregistered{})
{
    const double a = ShapeReferenceWidth / 2.0;
    const double b = ShapeReferenceHeight / 2.0;
    ReferencePoints.resize(PointTotal);
    for (int i = 0; i < PointTotal; ++i) {
        // Dividing by 399 makes the last point meet the first: in a 100 x 50 box both lie at (100,
        // 25).
        const double t = i * 2.0 * Pi / (PointTotal - 1);
        ReferencePoints[static_cast<std::size_t>(i)] = TDoublePoint{a * (1.0 + std::cos(t)), b * (1.0 + std::sin(t))};
    }
    FinishNewShape();
}

TEllipse::~TEllipse() = default;

void TEllipse::BuildShapeRegion()
{
    QPolygon polygon;
    for (const TPoint& p : ScreenPoints)
        polygon << QPoint(p.x, p.y);
    ShapeRegion = QRegion(polygon, Qt::OddEvenFill);
}
