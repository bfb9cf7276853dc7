#pragma once
// A drawn polygon through a list of map points, and the import of polygons from a coordinate file.
//
// Polygon files: one "x y" pair per line in map units from the grid origin, y upwards, separated by
// blanks, tabs, ':', ',' or ';'; a line "*" ends a polygon, and the end of the file ends the last.
#include "shapes/TMapShape.h"

#include <istream>
#include <string>

class TPolygon : public TMapShape
{
public:
    static inline const std::string OpenErrorText = "Could not open the specified polygon coordinate file.";
    static inline const std::string BadDataText = "Encountered bad data in specified polygon coordinate file.";
    static inline const std::string OutsideText =
        "One or more polygons lay entirely outside the present map and were not created.";
    // The longest line read; a longer one is skipped.
    static constexpr std::size_t LineBufferSize = 1024;

    TPolygon(TProject* project, const std::vector<TPoint>& points, TBasicShape* owner);
    ~TPolygon() override;

    // The box of the points: smallest and largest x and y (right and bottom are the largest, inclusive).
    static TRect Corners(const std::vector<TPoint>& points);
    // A polygon of the points when at least one lies inside the map; the list is emptied in any case.
    static bool CreateFromPoints(TProject* project, std::vector<TPoint>& points);
    // The map's Import Polygon command: asks for a file, shows the imported-polygon form, reads it.
    static void ImportFromFile(TProject* project);

    // What reading a polygon file gave.
    struct TImportResult
    {
        bool Opened = true;
        bool BadData = false;
        int Created = 0;
        int Outside = 0;
    };
    // Reads the polygons of an open file and creates them; the messages are the caller's.
    static TImportResult ReadPolygons(TProject* project, std::istream& file);
};
