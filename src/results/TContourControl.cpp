/*
 * Turns a grid of raw values into a coloured picture and answers what lies under the pointer.
 * UpdateValues stores the raw grid and calls Render, which derives the shown values, their
 * extremes, the colour scale and both the smooth and the stepped image. ComposeImage then copies
 * one of the two into Output and draws the overlays on it, and paintEvent stretches Output onto
 * the control. Overlay and style switches therefore need only a new composition, while new values
 * or a change to log10 need Render. The legend is painted through a callback set on the owner's
 * box, and pointer readings come from the shown values, not from the picture's colours.
 */
#include "results/TContourControl.h"

#include "controls/TInfoPanel.h"
#include "controls/TNBGEPaintBox.h"
#include "dispersion/TPointSource.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TMapGrid.h"
#include "platform/JpegImage.h"
#include "platforms/TSectionPlatform.h"
#include "sensors/TSensorPlatformInterface.h"
#include "shapes/TBasicShape.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int JpegQuality = 75; // the library's default
const QString ContourNotValidText = QStringLiteral("not valid");

// The hourglass while a long drawing runs.
class TBusyCursor
{
public:
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    // Qt stacks override cursors, so this undoes only its own setting, even when the caller has
    // set a wait cursor too, and it also runs when drawing ends in an exception.
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

} // namespace

// At least two columns and rows are kept because positions are found by dividing by NX - 1 and NY
// - 1. The members are initialised in the order of their declaration, so BaseWidth and BaseHeight
// must stay declared before Extent, Output and the two cached images, which are built from them.
TContourControl::TContourControl(QWidget* owner, TSensorPlatform* platform, TNBGEPaintBox* legend, int width,
                                 int height, TPoint origin, int nx, int ny, QSize extent)
    : QWidget(owner), Platform(platform), Legend(legend), NX(std::max(nx, 2)), NY(std::max(ny, 2)),
      BaseWidth(std::max(width, 1)), BaseHeight(std::max(height, 1)),
      Extent(extent.isValid() && !extent.isEmpty() ? extent : QSize(BaseWidth, BaseHeight)), Origin(origin),
      Output(BaseWidth, BaseHeight, QImage::Format_RGB32), Stepped(Output), Smooth(Output)
{
    setObjectName(QStringLiteral("ContourControl"));
    MapGrid = platform != nullptr && platform->GetPlatformKind() == PlatformLayout::Contour;
    // Stays null for a platform that is neither a contour nor a section; ReadingAt then takes the
    // platform's single height.
    Section = MapGrid ? nullptr : dynamic_cast<TSectionPlatform*>(platform);
    ShowSources = MapGrid;
    ShowMapGrid = MapGrid;
    Output.fill(Qt::black);
    Stepped.fill(Qt::black);
    Smooth.fill(Qt::black);
    Raw = MakeValueGrid(NX, NY);
    Shown = MakeValueGrid(NX, NY);
    setGeometry(0, 0, BaseWidth, BaseHeight);
    // paintEvent covers the whole rectangle with the image, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    // Without tracking, moves would arrive only while a button is held, and the owner's read-out
    // would not follow a hovering pointer.
    setMouseTracking(true);
    if (Legend != nullptr)
        Legend->OnPaint = [this](TNBGEPaintBox*, QPainter& canvas) { DrawLegend(canvas); };
    Panel = new TInfoPanel(this);
    Panel->setObjectName(QStringLiteral("ContourInfoPanel"));
}

// Legend is a QPointer and reads null here if the box was destroyed first. Otherwise the callback
// has to go, because it captures this control.
TContourControl::~TContourControl()
{
    // The legend box belongs to the owner and may outlive this control.
    if (Legend != nullptr)
        Legend->OnPaint = nullptr;
}

void TContourControl::SetGridSize(int nx, int ny)
{
    NX = std::max(nx, 2);
    NY = std::max(ny, 2);
    Raw = MakeValueGrid(NX, NY);
    Shown = MakeValueGrid(NX, NY);
    Found = TGridExtremes{};
    ColorScale = TColorScale{};
    Smooth.fill(Qt::black);
    Stepped.fill(Qt::black);
    Output.fill(Qt::black);
    // Keeps DrawLegend from drawing a scale until the next Render has computed one.
    ImageMade = false;
    update();
    if (Legend != nullptr)
        Legend->update();
}

void TContourControl::UpdateValues(const TValueGrid& values)
{
    // The outer index is the column (x) and the inner one the row (y). A grid of the wrong shape
    // leaves the earlier values and picture as they were.
    if (values.size() != static_cast<std::size_t>(NX) ||
        std::any_of(values.begin(), values.end(), [this](const auto& column) { return column.size() != static_cast<std::size_t>(NY); }))
        return;
    Raw = values;
    Render();
}

// The field is one of the control's own switches, passed by reference. An unchanged value costs
// nothing, so the owner can send all its switches again after a single click.
void TContourControl::SetSwitch(bool& field, bool value)
{
    if (field == value)
        return;
    field = value;
    ComposeImage();
    update();
}

void TContourControl::SetStepStyle(bool step)
{
    SetSwitch(StepStyle, step);
    // The legend has bands in step style and a continuous shading otherwise, so it is repainted
    // along with the image.
    if (Legend != nullptr)
        Legend->update();
}

void TContourControl::SetShowSources(bool show)
{
    SetSwitch(ShowSources, show);
}

void TContourControl::SetShowMapGrid(bool show)
{
    SetSwitch(ShowMapGrid, show);
}

void TContourControl::SetShowGridPoints(bool show)
{
    SetSwitch(ShowGridPoints, show);
}

void TContourControl::SetShowMinimum(bool show)
{
    SetSwitch(ShowMinimum, show);
}

void TContourControl::SetShowMaximum(bool show)
{
    SetSwitch(ShowMaximum, show);
}

void TContourControl::SetLog10(bool on)
{
    // Until Render runs, Shown still holds values on the former scale while ValueText already goes
    // by the new flag, so the two calls belong together.
    Log10 = on;
}

void TContourControl::Render()
{
    TBusyCursor busy;
    // Starts from Raw each time, so switching log10 on and off brings back the original values.
    for (int ix = 0; ix < NX; ++ix)
        for (int iy = 0; iy < NY; ++iy)
            Shown[ix][iy] = ShownValue(Raw[ix][iy], Log10);
    // The order matters: the extremes come from the shown values, the scale from the extremes, and
    // the images from the scale.
    Found = FindExtremes(Shown, NX, NY);
    ColorScale = ComputeColorScale(Found.Minimum, Found.Maximum);
    RenderContourImages(Shown, NX, NY, ColorScale, Smooth, Stepped);
    ComposeImage();
    update();
    ImageMade = true;
    if (Legend != nullptr)
        Legend->update();
}

void TContourControl::ComposeImage()
{
    // A deep copy, so that overlays drawn on Output do not mark the cached images. What follows is
    // drawn from bottom to top: sources, map grid, grid points, extremes.
    Output = StepStyle ? Stepped.copy() : Smooth.copy();
    TCanvas canvas(Output);
    if (ShowSources) {
        TBasicShape::RenderAllMasks(canvas, Origin, false, 1.0);
        TPointSource::DrawAllAtOffset(&canvas.Painter(), Origin);
    }
    if (ShowMapGrid)
        TMapGrid::DrawGrid(canvas, Origin);
    const int w = BaseWidth;
    const int h = BaseHeight;
    if (ShowGridPoints) {
        const float cw = static_cast<float>(w) / static_cast<float>(NX - 1);
        const float ch = static_cast<float>(h) / static_cast<float>(NY - 1);
        for (int ix = 0; ix < NX; ++ix)
            for (int iy = 0; iy < NY; ++iy) {
                const int x = RoundSingle(static_cast<float>(ix) * cw);
                const int y = RoundSingle(static_cast<float>(iy) * ch);
                // The last column and row fall just outside the image. With w = 600 and NX = 4 the
                // columns come at 0, 200, 400 and 600, and 600 is skipped.
                if (x >= 0 && x < w && y >= 0 && y < h)
                    Output.setPixel(x, y, qRgb(255, 0, 0));
            }
    }
    if (!Found.HasValues)
        return;
    const auto drawExtreme = [&](QPoint at, double value) {
        // Multiplying before the whole-number division keeps precision: for w = 100, NX = 8 and
        // column 6 it gives 600 / 7 = 85, where 100 / 7 * 6 would give 84.
        const int x = w * at.x() / (NX - 1);
        const int y = h * at.y() / (NY - 1);
        canvas.SetPen(QColor(255, 0, 0), 1, TPenStyle::Solid);
        canvas.Line(x - 4, y, x + 5, y);
        canvas.Line(x, y - 4, x, y + 5);
        TFont font;
        font.Color = QColor(255, 0, 0);
        canvas.SetFont(font);
        canvas.SetBrushClear();
        const std::string text = FormatValue(value);
        const QPoint offset = ExtremeLabelOffset(x, y, canvas.TextWidth(text), canvas.TextHeight(text), w, h);
        canvas.TextOut(x + offset.x(), y + offset.y(), text);
    };
    if (ShowMinimum)
        drawExtreme(Found.MinimumAt, Found.Minimum);
    if (ShowMaximum)
        drawExtreme(Found.MaximumAt, Found.Maximum);
}

void TContourControl::SetZoom(double factor)
{
    if (factor == ZoomFactor)
        return;
    ZoomFactor = factor;
    // The size is taken from the base and not from the present size, so successive zooms do not
    // build up rounding.
    setGeometry(0, 0, static_cast<int>(BaseWidth * ZoomFactor), static_cast<int>(BaseHeight * ZoomFactor));
    update();
}

bool TContourControl::SaveJPEG(const std::string& fileName, std::string* problem) const
{
    // Output is written at its base size with the overlays in it, whatever the zoom.
    const TJpegResult result = WriteJpegFile(fileName, Output, JpegQuality, false);
    if (problem != nullptr)
        *problem = result.Error;
    return result.Ok;
}

void TContourControl::paintEvent(QPaintEvent*)
{
    if (parentWidget() == nullptr)
        return;
    QPainter painter(this);
    painter.drawImage(rect(), Output);
}

void TContourControl::DrawLegend(QPainter& painter)
{
    if (!ImageMade || Legend == nullptr)
        return;
    const int pw = Legend->width();
    const int ph = Legend->height();
    const int n = ColorScale.Levels;
    TCanvas canvas(painter);
    canvas.SetPenMode(TPenMode::Copy);
    const QColor face = Legend->palette().color(QPalette::Button);
    canvas.SetPen(face, 1, TPenStyle::Solid);
    canvas.SetBrush(face);
    canvas.Rectangle(0, 0, pw, ph);
    if (n < 1 || ph <= 28)
        return;
    // The 28 pixels are a margin of 14 above and below the scale. A box 228 high with 10 levels
    // gives bands 20 high.
    const double hb = static_cast<double>(ph - 28) / n;
    const int xr = std::min(33, static_cast<int>(0.6 * pw));
    if (StepStyle) {
        for (int i = 0; i < n && i < static_cast<int>(ColorScale.Colors.size()); ++i) {
            // Counted from the end, so that the highest level lies at the top. With bands 20 high
            // the first rectangle runs from 14 to 35 and the second starts at 34, which leaves no
            // gap.
            const QColor colour = QColor::fromRgb(ColorScale.Colors[static_cast<std::size_t>(n - 1 - i)]);
            canvas.SetPen(colour, 1, TPenStyle::Solid);
            canvas.SetBrush(colour);
            canvas.Rectangle(4, static_cast<int>(i * hb + 14), xr, static_cast<int>((i + 1) * hb + 15));
        }
    } else {
        // White at the top through blue in the middle to black at the bottom.
        const int half = (ph - 28) / 2;
        const double k = half > 0 ? 255.0 / half : 0.0;
        for (int y = 0; y <= ph - 29; ++y) {
            // For ph = 228, half is 100: y = 0 gives 255 (white), y = 100 gives 255 again (pure
            // blue), and the last line is nearly black. With an odd span such as 201 the first
            // line of the lower half comes to over 255, hence the clamp.
            const int fade = RoundSingle(static_cast<float>((y < half ? half - y : ph - 28 - y) * k));
            canvas.SetPen(y < half ? QColor(fade, fade, 255) : QColor(0, 0, std::clamp(fade, 0, 255)), 1,
                          TPenStyle::Solid);
            canvas.Line(4, y + 14, xr, y + 14);
        }
    }
    canvas.SetBrushClear();
    canvas.SetPen(Qt::black, 1, TPenStyle::Solid);
    canvas.SetFont(TFont{});
    for (int i = 0; i <= n; ++i) {
        const int y = static_cast<int>(i * hb + 14);
        canvas.Line(xr, y, xr + 6, y);
        // The labels count upwards while the ticks count downwards: with 10 bands of 20, i = 0
        // puts the lowest value at y = 208, beside the last tick at 214.
        canvas.TextOut(xr + 9, (n - i) * RoundSingle(static_cast<float>(hb)) + 8,
                       FormatValue(i * ColorScale.Step + ColorScale.Start));
    }
}

QString TContourControl::ValueText(QPoint pixel) const
{
    const std::optional<double> value = GridValueAt(Shown, NX, NY, pixel.x(), pixel.y(), width(), height());
    // Log10 of nothing shows as -15: not a reading.
    if (!value || (Log10 && std::fabs(*value + 15.0) < 1e-5))
        return ContourNotValidText;
    return QString::fromStdString(FormatValue(*value));
}

TContourControl::TPointReading TContourControl::ReadingAt(QPoint pixel) const
{
    // A pointer dragged out of the control reads the nearest edge.
    pixel.setX(std::clamp(pixel.x(), 0, std::max(width() - 1, 0)));
    pixel.setY(std::clamp(pixel.y(), 0, std::max(height() - 1, 0)));
    TPointReading reading;
    reading.Text = ValueText(pixel);
    // Undoes the zoom and then scales image pixels to map pixels: pixel 400 at zoom 2, with a base
    // width of 600 and an extent of 300, lies 100 map pixels from the origin.
    const double mapX = Origin.x + pixel.x() / ZoomFactor * Extent.width() / BaseWidth;
    const double mapY = Origin.y + pixel.y() / ZoomFactor * Extent.height() / BaseHeight;
    // X and Y stay 0 when there is no current map grid.
    if (const TMapGrid* grid = CurrentMapGrid()) {
        const TDoublePoint map = grid->PixelXYToMap(mapX, mapY);
        reading.X = map.x;
        reading.Y = map.y;
    }
    if (Section != nullptr) {
        const double start = Section->GetStartHeightInUnits();
        const double end = Section->GetEndHeightInUnits();
        // Height grows upwards while pixels count downwards: in a control 400 high, y = 100 on a
        // section from 0 to 10 reads 7.5.
        reading.Z = start + (end - start) * (1.0 - static_cast<double>(pixel.y()) / std::max(height(), 1));
    } else if (Platform != nullptr)
        reading.Z = Platform->GetHeightInUnits();
    return reading;
}

void TContourControl::mousePressEvent(QMouseEvent* event)
{
    const TPointReading reading = ReadingAt(event->position().toPoint());
    Panel->ClearLines();
    Panel->AddLine(reading.Text);
    const QPoint at = event->position().toPoint();
    // Centred on the pointer but kept inside the right edge: in a control 600 wide, a panel 80
    // wide pressed at x = 590 goes to 519. The right limit is applied last and wins when the two
    // conflict.
    const int left = std::min(std::max(1, at.x() - Panel->width() / 2), width() - Panel->width() - 1);
    const int top = std::min(std::max(1, at.y() - Panel->height() - 10), height() - Panel->height() - 1);
    Panel->move(left, top);
    Panel->raise();
    Panel->show();
}

void TContourControl::mouseReleaseEvent(QMouseEvent*)
{
    Panel->hide();
    Panel->ClearLines();
}

void TContourControl::mouseMoveEvent(QMouseEvent* event)
{
    // Only the owner's read-out follows the pointer; the panel keeps the value of the pressed
    // point.
    const TPointReading reading = ReadingAt(event->position().toPoint());
    Q_EMIT OnPointInfo(this, reading.X, reading.Y, reading.Z, reading.Text);
}

void TContourControl::enterEvent(QEnterEvent*)
{
    Q_EMIT OnMouseInside(this, true);
}

void TContourControl::leaveEvent(QEvent*)
{
    Q_EMIT OnMouseInside(this, false);
}
