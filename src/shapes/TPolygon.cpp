#include "shapes/TPolygon.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TMapGrid.h"
#include "platform/DialogService.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "project/TMapTools.h"
#include "project/TProject.h"
#include "shapes/TMapSurface.h"
#include "mapobjects/GridPixels.h"

#include <algorithm>
#include <climits>
#include <fstream>

namespace {
// The hourglass shown on the map while a file is read.
constexpr int PolygonHourglassCursor = -11;
} // namespace

TRect TPolygon::Corners(const std::vector<TPoint>& points)
{
    if (points.empty())
        return TRect{};
    TRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const TPoint& p : points) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    return box;
}

TPolygon::TPolygon(TProject* project, const std::vector<TPoint>& points, TBasicShape* owner)
    : TMapShape(project, owner, Corners(points).right, Corners(points).bottom, Corners(points).left,
                Corners(points).top, Unregistered{})
{
    for (const TPoint& p : points)
        ReferencePoints.push_back(TDoublePoint{p.x - ExactPosition.x, p.y - ExactPosition.y});
    FinishNewShape();
}

TPolygon::~TPolygon() = default;

bool TPolygon::CreateFromPoints(TProject* project, std::vector<TPoint>& points)
{
    bool inside = false;
    if (project != nullptr) {
        const TRect map = project->MapRect;
        inside = std::any_of(points.begin(), points.end(), [&map](const TPoint& p) {
            return p.x >= map.left && p.x < map.right && p.y >= map.top && p.y < map.bottom;
        });
        if (inside)
            new TPolygon(project, points, nullptr);
    }
    points.clear();
    return inside;
}

TPolygon::TImportResult TPolygon::ReadPolygons(TProject* project, std::istream& file)
{
    TImportResult result;
    std::vector<TPoint> points;
    // The polygon being read has a point beyond any map: it lies outside the present map whatever its other
    // points, and is not created.
    bool beyondMaps = false;
    const auto finish = [&]() {
        if (beyondMaps) {
            beyondMaps = false;
            points.clear();
            ++result.Outside;
            return;
        }
        if (points.empty())
            return;
        if (CreateFromPoints(project, points))
            ++result.Created;
        else
            ++result.Outside;
    };
    const TMapGrid* grid = project != nullptr ? project->MapGrid : nullptr;
    std::string line;
    while (file.good() && file.peek() != std::char_traits<char>::eof()) {
        if (!ReadTextLine(file, line, LineBufferSize)) {
            // An over-long line is skipped whole.
            std::string rest;
            while (!ReadTextLine(file, rest, LineBufferSize) && file.good()) {
            }
            continue;
        }
        std::string trimmed = line;
        trimmed.erase(0, trimmed.find_first_not_of(" \t\r\n"));
        trimmed.erase(trimmed.find_last_not_of(" \t\r\n") + 1);
        if (trimmed.empty())
            continue;
        if (trimmed == "*") {
            finish();
            continue;
        }
        std::vector<std::string> fields;
        if (!IsNumericLine(trimmed, "Missing") || !SplitFieldsByChar(trimmed, fields) || fields.size() != 2) {
            result.BadData = true;
            return result;
        }
        const TNumberReading x = ReadNumber(fields[0]);
        const TNumberReading y = ReadNumber(fields[1]);
        if (x.Fault == TNumberFault::NotANumber || y.Fault == TNumberFault::NotANumber) {
            result.BadData = true;
            return result;
        }
        if (beyondMaps)
            continue;
        // A point beyond any map and its margin (or beyond the range of numbers) is no coordinate of this
        // site, and would only overflow the shape's outline arithmetic: its polygon is outside the map, and
        // the polygons after it are read.
        const TDoublePoint pixel = x && y ? MapToPixelOn(grid, x.Value, y.Value) : TDoublePoint{};
        if (!x || !y || !IsFileCoordinate(pixel)) {
            beyondMaps = true;
            points.clear();
            continue;
        }
        points.push_back(RoundDoublePoint(pixel));
        // A file cannot make more points than a shape may hold.
        if (points.size() > static_cast<std::size_t>(MaxPointCount)) {
            result.BadData = true;
            return result;
        }
    }
    finish();
    return result;
}

void TPolygon::ImportFromFile(TProject* project)
{
    if (project == nullptr)
        return;
    TFileQuestion question;
    question.Title = "Import Polygon";
    question.Filter = "All files (*.*)|*.*";
    question.MustExist = true;
    Prompter& prompter = CurrentPrompter();
    if (!prompter.OpenFileName(question))
        return;
    ShellView& view = CurrentShellView();
    // The form leaves its choice in the project's drawing colour and output mode; without a person both
    // stay as they are.
    if (TMapSurface* surface = TMapSurface::OfProject(project))
        CurrentDialogService().Execute("TImportedPolygonDataForm", *surface, false);
    view.SetMapCursor(PolygonHourglassCursor);
    std::ifstream file(question.FileName, std::ios::binary);
    TImportResult result;
    if (!file.is_open())
        result.Opened = false;
    else
        result = ReadPolygons(project, file);
    view.SetMapCursor(GetToolCursor(project->MapTool));
    if (!result.Opened) {
        prompter.MessageBox(OpenErrorText, FileErrorCaption, Prompter::Buttons::OK, Prompter::Icon::Error);
        return;
    }
    if (result.BadData)
        prompter.MessageBox(BadDataText, PlainMessageCaption, Prompter::Buttons::OK, Prompter::Icon::None);
    else if (result.Outside > 0)
        prompter.MessageBox(OutsideText, PlainMessageCaption, Prompter::Buttons::OK, Prompter::Icon::None);
    project->PostMessage(WM_USER_REPAINT);
}
