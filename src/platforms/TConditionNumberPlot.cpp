/*
 * Ties a rectangle on the map to a contour platform and a tower that it owns, and shows a value
 * for the point under the pointer. Grid has one number per platform location; it is resized when
 * the platform reports new locations and read by bilinear interpolation. Whether the run is
 * complete decides how the plot draws, where it can be hit and what a click opens. Platform and
 * tower are made with the plot, stored by id, found again in ResolveLinks and deleted with it.
 */
#include "platforms/TConditionNumberPlot.h"

#include "mapobjects/NamedColors.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/ShellView.h"
#include "platform/TMessageQueue.h"
#include "platforms/TConditionNumberTower.h"
#include "platforms/TContourPlatform.h"
#include "platforms/TInstrumentPlatform.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "project/TSimulationLog.h"
#include "sensors/SensorFactory.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Shared by the map drawing and DrawIcon, so both show the same colours; DrawIcon pairs the three
// fills with its three insets.
const QColor IconFills[3] = {QColor(0, 255, 255), QColor(0, 0, 255), QColor(0, 0, 128)};
const std::string DataForm = "TConditionPlotForm";

} // namespace

// Each constructor calls this before the object joins the project, so that it is registered with
// its final kind, name and layer.
void TConditionNumberPlot::SetIdentity()
{
    Kind = KindCode(TKind::ConditionNumberPlot);
    BaseName = Name = "Condition Number Plot";
    Layer = 4;
}

TConditionNumberPlot::TConditionNumberPlot(TProject* project, int x2, int y2, int x1, int y1)
    : TIcon2DMapObject(project, x2, y2, x1, y1)
{
    SetIdentity();
    // Must come before AllocateGrid, which takes the grid size from the platform.
    Platform = new TContourPlatform(project, this);
    PlatformId = Platform->ObjectId;
    // Points 0 and 4 are opposite corners of the outline, so their mean is the centre: (100, 60)
    // and (300, 200) put the tower at (200, 130).
    const TPoint a = GetOutlinePoint(0);
    const TPoint b = GetOutlinePoint(4);
    TestTower = new TConditionNumberTower(project, this, TPoint{(a.x + b.x) / 2, (a.y + b.y) / 2});
    TestTowerId = TestTower->ObjectId;
    AllocateGrid();
    AddToProject(true);
    if (project != nullptr)
        project->SetMapTool(ToolCode(TMapTool::Pointer));
    // The plot compares two concentration sensors over its grid.
    for (int n = 0; n < 2; ++n)
        CreateSensorOfKind(ConcentrationSensorKind, Platform, 1);
}

TConditionNumberPlot::TConditionNumberPlot(TProject* project, TLegacyStream& legacy)
    : TIcon2DMapObject(project, legacy)
{
    SetIdentity();
    // Only the ids are read. The objects they name may load after this one, so the pointers wait
    // for ResolveLinks.
    legacy.ReadInt32(PlatformId);
    legacy.ReadInt32(TestTowerId);
    AddLoadedToProject();
}

TConditionNumberPlot::TConditionNumberPlot(TProject* project, TProjectStream& stream)
    : TIcon2DMapObject(project, stream)
{
    SetIdentity();
    stream.SetClassID(TConditionNumberPlot::ClassID);
    // The field numbers 0 and 1 must match those in Write.
    stream.ReadInt32(0, PlatformId);
    stream.ReadInt32(1, TestTowerId);
    AddLoadedToProject();
}

TConditionNumberPlot::~TConditionNumberPlot()
{
    // The members are cleared first and the work goes on with local copies. A change the platform
    // sends while it is deleted then no longer matches Platform in ObjectChanged and is ignored.
    TContourPlatform* platform = Platform;
    TConditionNumberTower* tower = TestTower;
    Platform = nullptr;
    TestTower = nullptr;
    // Every window opened goes with the plot: none outlives it.
    Windows.Close();
    // The tower must not reach back into this plot once it is gone, whoever deletes it.
    if (tower != nullptr)
        tower->ForgetPlot();
    // When the whole project is being destroyed, deleting the platform and the tower is left to
    // it; doing it here as well could delete them twice.
    if (Project == nullptr || Project->Destroying)
        return;
    if (platform != nullptr) {
        // The platform must not call back into a carrier that is already being destroyed.
        platform->Carrier = nullptr;
        Project->DeleteObject(platform, true);
    }
    if (tower != nullptr)
        Project->DeleteObject(tower, true);
    if (Project->NotifyChanges)
        Project->SendMessage(WM_USER_UPDATE_MENUS, 0, 0, this);
}

void TConditionNumberPlot::Write(TProjectStream& stream) const
{
    TIcon2DMapObject::Write(stream);
    stream.SetClassID(TConditionNumberPlot::ClassID);
    // The live object's id is preferred; the id read from the file serves when the link was not
    // resolved.
    stream.WriteInt32(0, Platform != nullptr ? Platform->ObjectId : PlatformId);
    stream.WriteInt32(1, TestTower != nullptr ? TestTower->ObjectId : TestTowerId);
}

void TConditionNumberPlot::ResolveLinks()
{
    TIcon2DMapObject::ResolveLinks();
    // A missing object and one of the wrong type both give null, and either one fails the load.
    // The grid can be sized only now, since its size belongs to the platform.
    Platform = dynamic_cast<TContourPlatform*>(FindMapObjectById(PlatformId));
    TestTower = dynamic_cast<TConditionNumberTower*>(FindMapObjectById(TestTowerId));
    if (Platform != nullptr && TestTower != nullptr)
        AllocateGrid();
    else if (Project != nullptr)
        Project->LoadOK = false;
}

// Besides sizing the grid, this sets every value to zero. The first index runs along x: 20 by 30
// subdivisions give 20 vectors of 30. Without a platform the grid is empty, and ConditionNumberAt
// then returns MissingNumber.
void TConditionNumberPlot::AllocateGrid()
{
    const int nx = Platform != nullptr ? Platform->XSubdivisions : 0;
    const int ny = Platform != nullptr ? Platform->YSubdivisions : 0;
    Grid.assign(static_cast<std::size_t>(nx), std::vector<float>(static_cast<std::size_t>(ny), 0.0f));
}

template <> TChangeInterest HeardChangesOf<TConditionNumberPlot>()
{
    TChangeInterest heard;
    // Its windows follow every change of the platform.
    heard.HearEverything();
    return heard;
}

// The separate null test matters while Platform is null, because a null sender would otherwise
// pass as the platform. The grid is resized before the windows hear the change, so they do not
// read it at its old size.
void TConditionNumberPlot::ObjectChanged(TMapObject* sender, uint8_t code)
{
    // A new grid size on the platform: the grid follows, so that the readout stays inside it.
    if (sender == nullptr || sender != Platform)
        return;
    if (code == TSensorPlatform::LocationsChanged)
        AllocateGrid();
    Windows.PlatformChanged(code);
}

// ---- The run ----------------------------------------------------------------------------------------

bool TConditionNumberPlot::RunComplete() const
{
    return Session().Project.SimulationDone;
}

// Completion renews the grid and the image; a rewind only asks for a repaint, as Draw goes by
// RunComplete and ignores an image left from before. The repaint is posted, so it is handled later
// from the queue and not inside this event.
void TConditionNumberPlot::OnRunEvent(int event, int argument)
{
    TIcon2DMapObject::OnRunEvent(event, argument);
    if (event == RunEvent::Completed) {
        // No computation fills the grid yet: it stays at zeros and the result image blank.
        AllocateGrid();
        // The sizes are cut to whole pixels exactly as in Draw, so the image is shown without
        // scaling as long as the area keeps its size.
        ResultImage = QImage(static_cast<int>(AreaWidth), static_cast<int>(AreaHeight), QImage::Format_ARGB32);
        ResultImage.fill(Qt::white);
    }
    if ((event == RunEvent::Completed || event == RunEvent::Rewound) && Project != nullptr)
        Project->PostMessage(WM_USER_REPAINT);
}

// Takes a canvas point and weights the four grid values around it. With an area of 190 by 95 and a
// 20 by 20 grid, cells are 10 by 5; an offset of (47, 12) gives cell (4, 2) with fractions 0.7 and
// 0.4, hence weights of 0.18, 0.42, 0.28 and 0.12, which add up to 1.
double TConditionNumberPlot::ConditionNumberAt(TPoint point) const
{
    const TPoint origin = GetOutlinePoint(0);
    const double dx = point.x - origin.x;
    const double dy = point.y - origin.y;
    const int nx = static_cast<int>(Grid.size());
    const int ny = nx > 0 ? static_cast<int>(Grid.front().size()) : 0;
    // The far edges are already outside. Fewer than two points on an axis leave no cell, and the
    // divisions below would divide by zero.
    if (dx < 0 || dx >= AreaWidth || dy < 0 || dy >= AreaHeight || nx < 2 || ny < 2)
        return MissingNumber;
    // Grid points lie on the edges of the area, so nx points span nx - 1 cells.
    const float cw = static_cast<float>(AreaWidth / (nx - 1));
    const float ch = static_cast<float>(AreaHeight / (ny - 1));
    // The cell's corner is kept inside the grid, so that its far neighbours are too.
    const int i = std::min(static_cast<int>(dx / cw), nx - 2);
    const int j = std::min(static_cast<int>(dy / ch), ny - 2);
    // The cell sizes are rounded to float, so a fraction can fall slightly outside 0 to 1; the
    // clamp keeps the weights from going negative.
    const double fx = std::clamp((dx - i * cw) / cw, 0.0, 1.0);
    const double fy = std::clamp((dy - j * ch) / ch, 0.0, 1.0);
    const auto g = [this](int a, int b) {
        return static_cast<double>(Grid[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)]);
    };
    return (1 - fx) * (1 - fy) * g(i, j) + fx * (1 - fy) * g(i + 1, j) + fx * fy * g(i + 1, j + 1) +
           (1 - fx) * fy * g(i, j + 1);
}

std::string TConditionNumberPlot::ConditionNumberLine(TPoint point) const
{
    // Without a map grid the line shows the canvas coordinates themselves.
    TDoublePoint map = ToDoublePoint(point);
    if (Project != nullptr && Project->MapGrid != nullptr)
        map = Project->MapGrid->PointToMap(point);
    const double value = ConditionNumberAt(point);
    const std::string text = value == MissingNumber ? std::string("-9999") : FormatValue(value);
    // The printed text is parsed back, so the limit of 1 applies to the figure the user would see.
    // A missing value becomes -9999 and so reads as inconsistent, as do a zero and a text that is
    // not a number, while 12.5 is printed.
    const std::optional<double> read = ParseNumber(text);
    return "Condition number (" + FormatByPattern(map.x, "#####0.0#") + ", " + FormatByPattern(map.y, "#####0.0#") +
           ") = " + (!read || *read < 1.0 ? std::string("inconsistent") : text);
}

void TConditionNumberPlot::WriteSummary(TStringList& list) const
{
    list.Add(ConditionNumberLine(Project != nullptr ? Project->PointerPos : TPoint{}), PlainLineTag);
}

void TConditionNumberPlot::ShowInInfoPanel(TPoint point)
{
    // Ctrl leads to the ordinary info panel even after a run, as do a disabled plot and an
    // unfinished run.
    if (Enabled && RunComplete() && !TInstrumentPlatform::CtrlHeld())
        Windows.OpenNew(*this);
    else
        TIcon2DMapObject::ShowInInfoPanel(point);
}

// ---- The pointer and the dialog ---------------------------------------------------------------------

void TConditionNumberPlot::CanvasMouseUp(TMessage& message)
{
    // Taken before the base handles the release, which may overwrite the previous position.
    const TDoublePoint before = PreviousPosition;
    TIcon2DMapObject::CanvasMouseUp(message);
    // The move in whole pixels: from (100.4, 79.6) to (120, 80) it is (20, 0), since the old
    // position is rounded first.
    Displacement = TPoint{Position.x - static_cast<int>(std::lround(before.x)),
                          Position.y - static_cast<int>(std::lround(before.y))};
    const TPoint at = MessagePoint(message);
    if (CurrentTool() == TMapTool::ObjectInfo && HitTest(at.x, at.y))
        CurrentShellView().HideInfoPanel();
}

bool TConditionNumberPlot::HitTest(int x, int y) const
{
    // Selected, or showing results, the plot uses the test of T2DMapObject in place of the icon
    // version. The run and Ctrl conditions are the same as in ShowInInfoPanel and should change
    // together.
    if (Selected || (RunComplete() && !TInstrumentPlatform::CtrlHeld()))
        return T2DMapObject::HitTest(x, y);
    return TIcon2DMapObject::HitTest(x, y);
}

void TConditionNumberPlot::ShowPropertiesDialog(bool flag)
{
    // The flag opens the dialog whatever tool is active; otherwise only the pointer tool does.
    if (CurrentTool() == TMapTool::Pointer || flag)
        EditPlotProperties(*this, Platform, nullptr, DataForm);
}

void TConditionNumberPlot::EditProperties(void* object, bool)
{
    EditPlotProperties(*this, Platform, object, DataForm);
}

// ---- Drawing ----------------------------------------------------------------------------------------

bool TConditionNumberPlot::IsVisibleInCurrentMode() const
{
    return TIcon2DMapObject::IsVisibleInCurrentMode() && CurrentTool() != TMapTool::Rotate;
}

void TConditionNumberPlot::Draw(QPainter* canvas)
{
    if (canvas == nullptr)
        return;
    TCanvas draw(*canvas);
    // The image is made when a run completes, so a plot created or loaded after that has none and
    // is drawn as area and icon.
    if (!RunComplete() || ResultImage.isNull()) {
        DrawAreaAndIcon(draw, IconFills);
        if (!Enabled)
            DrawDiagonals(draw);
        return;
    }
    // ConditionNumberAt measures from the same corner, so the pixel under the pointer and the
    // value read there belong together.
    const TPoint origin = GetOutlinePoint(0);
    canvas->drawImage(QRect(origin.x, origin.y, static_cast<int>(AreaWidth), static_cast<int>(AreaHeight)), ResultImage);
    // Drawn after the image and with a clear brush, so the outline stays visible and does not
    // cover the result.
    draw.SetPen(Red, 1, TPenStyle::Solid);
    draw.SetBrushClear();
    const std::array<TPoint, 7> outline{Outline[0], Outline[1], Outline[2], Outline[3],
                                        Outline[4], Outline[5], Outline[6]};
    draw.Polygon(outline);
}

void TConditionNumberPlot::DrawIcon(QPainter* canvas, const TRect& rect)
{
    DrawNestedRectangles(canvas, rect, {0, 3, 6}, IconFills);
}
