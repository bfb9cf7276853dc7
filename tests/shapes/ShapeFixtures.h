#pragma once
// A fresh project whose map grid has a chosen scale, with helpers that draw shapes in a key colour and
// class, and save and reopen the whole project.
#include "mapobjects/MapObjectFixtures.h"
#include "shapes/KeyColours.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TProjectStream.h"
#include "project/TProjectFile.h"
#include "project/TSession.h"
#include "shapes/TMapShape.h"
#include "shapes/TMapSurface.h"
#include "shapes/TRectangle.h"
#include "shapes/TProjectColor.h"
#include "shapes/TSourceColor.h"

#include <ctime>
#include <sstream>
#include <string>

namespace vortisan::test {

class ShapeFixture : public ProjectFixture
{
protected:
    // Metres per map pixel: the grid's spacing of 20 pixels is this many metres times 20.
    void SetScale(double metresPerPixel)
    {
        Project->MapGrid->SetDistanceUnit(1); // m
        Project->MapGrid->SetGridSpacingPixels(20);
        Project->MapGrid->SetGridSpacing(20.0 * metresPerPixel);
        ASSERT_NEAR(Project->MapGrid->GetMetresPerPixel(), metresPerPixel, 1e-12);
    }
    // The drawing colour and class of the next shapes.
    void Paint(uint32_t color, uint8_t colorClass = ColorClass::Source)
    {
        Project->SetDrawingColor(TProjectStream::ColorFromFile(color));
        Project->ColorMode = colorClass;
    }
    // A rectangle drawn in the colour and class, corners as given.
    TRectangle* Box(uint32_t color, int left, int top, int right, int bottom, uint8_t colorClass = ColorClass::Source)
    {
        Paint(color, colorClass);
        return new TRectangle(Project.get(), nullptr, right, bottom, left, top);
    }
    // The project's bytes, with a fixed save date: two saves of one project are the same bytes even
    // when the clock's second turns between them.
    std::string Save()
    {
        Session().Program.SaveDateSource = [] {
            std::tm t{};
            t.tm_year = 2025 - 1900;
            t.tm_mon = 2;
            t.tm_mday = 14;
            t.tm_hour = 9;
            return t;
        };
        std::ostringstream out(std::ios::binary);
        EXPECT_TRUE(WriteProjectToStream(*Project, out));
        return out.str();
    }
    // Replaces the current project by the one read from the bytes.
    TProject* Open(const std::string& bytes)
    {
        Project.reset();
        std::istringstream in(bytes, std::ios::binary);
        Project = ReadProjectFromStream(in);
        return Project.get();
    }
    template <class T> std::vector<T*> All() const
    {
        std::vector<T*> found;
        for (TMapObject* object : MapObjectList().Items())
            if (auto* t = dynamic_cast<T*>(object))
                found.push_back(t);
        return found;
    }
    TSourceColor* SourceOf(uint32_t color) const
    {
        for (TSourceColor* source : All<TSourceColor>())
            if (source->Color == color)
                return source;
        return nullptr;
    }
};

} // namespace vortisan::test
