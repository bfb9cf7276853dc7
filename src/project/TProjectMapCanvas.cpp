// The map canvas of the project: the map bitmap that every object draws into in map pixels, its
// redraw with clipping and the hit region, the window overlay of inverting marks, zoom, resizing the
// map, the map images saved as JPEG or bitmap files, the drawing colours and the category switches.
#include "project/TProject.h"
#include "project/TProjectFile.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TCanvas.h"
#include "mapobjects/TMapObject.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platform/EventPump.h"
#include "platform/JpegImage.h"
#include "platform/Prompter.h"
#include "mapobjects/TDataBus.h"
#include "platform/ShellView.h"
#include "platform/TCheckedFile.h"
#include "mapobjects/TGroundSurface.h"

#include <QBuffer>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <vector>

namespace {

// The drawing colours 0 to 9; entry 10 is the map colour.
const std::array<QRgb, 10> DrawingColorTable{
    qRgb(128, 128, 0), qRgb(0, 128, 0), qRgb(0, 128, 128), qRgb(0, 0, 128), qRgb(128, 0, 128),
    qRgb(255, 255, 0), qRgb(0, 255, 0), qRgb(0, 255, 255), qRgb(0, 0, 255), qRgb(255, 0, 255),
};

// An overlay pixel that inverts nothing; drawing over it in pen mode "not" makes it invert.
constexpr QRgb OverlayEmpty = 0xFF000000u;

constexpr float MaxZoom = 8.0f;
constexpr int MaxResizeWidth = 3000;
constexpr int MaxResizeHeight = 2400;

const std::string ZoomFailedText = "Unable to peform zoom.";
const std::string ResizeFailedText = "Unable to resize map as requested.";

// The View item of a category layer and its index among the project's nine category flags (-1: none).
struct TCategoryItem
{
    int8_t Layer;
    const char* Item;
    int Flag;
};

constexpr std::array<TCategoryItem, 9> CategoryItems{{
    {2, "VSMI", -1},
    {3, "VASMI", 1},
    {4, "VCNPMI", -1},
    {6, "VMGMI", -1},
    {7, "VLLMI", 5},
    {8, "VSPMI", 0},
    {9, "VPSMI", 2},
    {13, "VDFMI", 6},
    {15, "VDCMI", 3},
}};

void ProcessPendingMessages()
{
    CurrentEventPump().ProcessMessages();
}

bool SaveMapImageBytes(const std::string& fileName, std::string_view bytes, std::string* problem)
{
    std::string why;
    const bool saved = ReplaceFile(fileName, bytes, why);
    if (problem != nullptr)
        *problem = why;
    return saved;
}

} // namespace

// ---- Colours ----------------------------------------------------------------------------------------

QColor TProject::GetDrawingColor(int index) const
{
    if (index == MapColorIndex)
        return MapColor;
    if (index < 0 || index >= MapColorIndex)
        index = 0;
    return QColor(DrawingColorTable[static_cast<std::size_t>(index)]);
}

void TProject::SetDrawingColor(const QColor& color)
{
    if (color == DrawingColor)
        return;
    DrawingColor = color;
    ColorMode = color == MapColor ? 2 : 0;
}

void TProject::SetCategoryVisible(TMapObject* object, bool wanted)
{
    if (object != nullptr)
        SetLayerVisible(object->Layer, wanted);
}

void TProject::SetLayerVisible(int8_t layer, bool wanted)
{
    const auto found = std::find_if(CategoryItems.begin(), CategoryItems.end(),
                                    [layer](const TCategoryItem& item) { return item.Layer == layer; });
    if (found == CategoryItems.end())
        return;
    ShellView& view = CurrentShellView();
    if (view.IsMenuItemChecked(found->Item) == wanted)
        return;
    if (view.ClickButton(found->Item))
        return;
    // No window to click: toggle the item and show or hide the layer as its handler does.
    view.SetMenuItemChecked(found->Item, wanted);
    if (found->Flag >= 0)
        CategoryVisible[static_cast<std::size_t>(found->Flag)] = wanted;
    SendMessage(WM_USER_SHOW_LAYER, found->Layer, wanted ? 1 : 0);
}

// ---- The bitmap -------------------------------------------------------------------------------------

bool TProject::MakeMapBitmap()
{
    ++OverlayGeneration;
    OverlayCanvas.reset();
    WindowOverlay = QImage();
    OverlayArea = QRect();
    MapBitmap = QImage();
    // Premultiplied pixels are the raster engine's own: solid fills and lines go straight into the
    // bitmap, where plain ARGB32 sends every long run of spans through the drawing library's thread
    // pool (a wait on other threads for each grid line, on every redraw). Every pixel of the map is
    // opaque or fully clear (a symbol's see-through corner), so the stored values are the same.
    QImage bitmap(std::max(MapWidth, 1), std::max(MapHeight, 1), QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull())
        return false;
    // Unshown, the pixels are first written by the paint that a step asks for, if any: a batch run of a
    // large map never touches most of its memory.
    MapOutOfDate = !CurrentShellView().ShowsMap();
    if (!MapOutOfDate)
        bitmap.fill(Qt::black);
    MapBitmap = std::move(bitmap);
    ControlRect = TRect{0, 0, TruncToInt(MapWidth * static_cast<double>(Zoom)),
                        TruncToInt(MapHeight * static_cast<double>(Zoom))};
    CurrentShellView().SetMapControlSize(ControlRect.right, ControlRect.bottom);
    return true;
}

void TProject::DrawObjects(TCanvas& canvas, bool showTouchdowns)
{
    QPainter& painter = canvas.Painter();
    const std::vector<TMapObject*> objects = MapObjectList().Items();
    // The objects reach the canvas through the project only while it exists: a drawing that throws
    // (a bitmap too large for memory at a high zoom, caught by the zoom) must not leave it pointing at a
    // canvas that is gone.
    struct TCanvasInUse
    {
        TCanvas*& Current;
        ~TCanvasInUse() { Current = nullptr; }
    } inUse{MapCanvas};
    MapCanvas = &canvas;
    // The map surface is the background: it goes first, even under the objects of layer -1 that
    // precede it in the list (the atmosphere's icon), which its fill would otherwise hide.
    TMapObject* background = MapSurface != nullptr ? &MapSurface->AsMapObject() : nullptr;
    if (background != nullptr && std::find(objects.begin(), objects.end(), background) != objects.end()) {
        painter.save();
        background->Redraw(&painter);
        painter.restore();
    }
    for (TMapObject* object : objects) {
        if (object == background)
            continue;
        painter.save();
        object->Redraw(&painter);
        painter.restore();
    }
    // The kept touchdowns lie over the map between the objects (they were never drawn under one).
    if (showTouchdowns && !TouchdownMarks.isNull() && painter.device() == &MapBitmap &&
        TouchdownMarks.size() == MapBitmap.size()) {
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(0, 0, TouchdownMarks);
        painter.restore();
    }
    for (TMapObject* object : objects) {
        painter.save();
        object->RedrawOutline();
        painter.restore();
    }
}

void TProject::PaintWholeMap()
{
    MapOutOfDate = false;
    TCanvas canvas(MapBitmap);
    canvas.Painter().setCompositionMode(QPainter::CompositionMode_Source);
    canvas.Painter().fillRect(MapBitmap.rect(), Qt::black);
    canvas.SetPenMode(TPenMode::Copy);
    DrawObjects(canvas, CurrentShellView().IsMenuItemChecked("VTDMI"));
}

QImage& TProject::PaintedMap()
{
    if (MapOutOfDate && !MapBitmap.isNull())
        PaintWholeMap();
    return MapBitmap;
}

void TProject::RedrawMap()
{
    if (MapBitmap.isNull() || MapBitmap.width() != MapWidth || MapBitmap.height() != MapHeight)
        MakeMapBitmap();
    if (!MapBitmap.isNull()) {
        if (CurrentShellView().ShowsMap())
            PaintWholeMap();
        else
            MapOutOfDate = true;
    }
    // The outlines are in the bitmap again: marks drawn on the window since the last redraw are moot.
    ClearWindowOverlay();
    ShellView& view = CurrentShellView();
    view.RepaintOverview();
    if (SelectionCount == 1)
        view.UpdateMagnifier(PointerPos.x, PointerPos.y);
    Queue.Remove(WM_USER_REPAINT);
}

void TProject::RepaintRect(const TRect& rect)
{
    if (MapBitmap.isNull())
        return;
    // A map waiting for its whole paint gets the rectangle with it.
    if (!MapOutOfDate) {
        TCanvas canvas(MapBitmap);
        canvas.Painter().setClipRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()));
        DrawObjects(canvas, CurrentShellView().IsMenuItemChecked("VTDMI"));
    }
    PaintToScreen();
}

// ---- The screen -------------------------------------------------------------------------------------

QRect TProject::VisibleArea() const
{
    ShellView& view = CurrentShellView();
    int x = ScrollX;
    int y = ScrollY;
    if (!view.GetMapScrollPosition(x, y)) {
        x = ScrollX;
        y = ScrollY;
    }
    const QRect visible(x, y, std::max(view.VisibleMapWidth(), 0), std::max(view.VisibleMapHeight(), 0));
    return visible.intersected(QRect(0, 0, ControlRect.Width(), ControlRect.Height()));
}

void TProject::SyncWindowOverlay()
{
    const QRect area = VisibleArea();
    if (area == OverlayArea && (!WindowOverlay.isNull() || area.isEmpty()))
        return;
    OverlayCanvas.reset();
    QImage overlay;
    if (!area.isEmpty()) {
        overlay = QImage(area.size(), QImage::Format_ARGB32);
        if (!overlay.isNull()) {
            overlay.fill(OverlayEmpty);
            // Marks already drawn keep their place on the control when the view scrolls.
            const QRect kept = area.intersected(OverlayArea);
            if (!kept.isEmpty() && !WindowOverlay.isNull())
                for (int y = kept.top(); y <= kept.bottom(); ++y)
                    for (int x = kept.left(); x <= kept.right(); ++x)
                        overlay.setPixel(x - area.left(), y - area.top(),
                                         WindowOverlay.pixel(x - OverlayArea.left(), y - OverlayArea.top()));
        }
    }
    WindowOverlay = std::move(overlay);
    OverlayArea = WindowOverlay.isNull() ? QRect() : area;
}

void TProject::ClearWindowOverlay()
{
    ++OverlayGeneration;
    OverlayCanvas.reset();
    if (!WindowOverlay.isNull())
        WindowOverlay.fill(OverlayEmpty);
}

TCanvas* TProject::WindowCanvas()
{
    SyncWindowOverlay();
    if (WindowOverlay.isNull())
        return nullptr;
    if (!OverlayCanvas) {
        OverlayCanvas = std::make_unique<TCanvas>(WindowOverlay);
        OverlayCanvas->Painter().translate(-OverlayArea.left(), -OverlayArea.top());
    }
    return OverlayCanvas.get();
}

void TProject::ShowWindowPixel(int x, int y, QRgb color)
{
    SyncWindowOverlay();
    if (WindowOverlay.isNull() || MapBitmap.isNull() || !OverlayArea.contains(x, y))
        return;
    // The pixel is written directly: a painter left open on the overlay would not see it.
    OverlayCanvas.reset();
    const int mx = std::min(TruncToInt(x * static_cast<double>(InverseZoom)), MapBitmap.width() - 1);
    const int my = std::min(TruncToInt(y * static_cast<double>(InverseZoom)), MapBitmap.height() - 1);
    const QRgb shown = MapBitmap.pixel(std::max(mx, 0), std::max(my, 0));
    WindowOverlay.setPixel(x - OverlayArea.left(), y - OverlayArea.top(),
                           OverlayEmpty | ((shown ^ color) & 0x00FFFFFFu));
}

void TProject::KeepTouchdownMark(int x, int y, QRgb color)
{
    if (x < 0 || y < 0 || x >= MapWidth || y >= MapHeight)
        return;
    if (TouchdownMarks.size() != QSize(MapWidth, MapHeight)) {
        TouchdownMarks = QImage(MapWidth, MapHeight, QImage::Format_ARGB32);
        if (TouchdownMarks.isNull())
            return;
        TouchdownMarks.fill(Qt::transparent);
    }
    TouchdownMarks.setPixel(x, y, color | 0xFF000000u);
}

bool TProject::ClearTouchdownMarks()
{
    const bool had = !TouchdownMarks.isNull();
    TouchdownMarks = QImage();
    return had;
}

QImage TProject::ComposeScreen()
{
    SyncWindowOverlay();
    const QRect area = OverlayArea;
    if (area.isEmpty() || MapBitmap.isNull())
        return QImage();
    QImage screen(area.size(), QImage::Format_ARGB32);
    if (screen.isNull())
        return screen;
    const double inverse = InverseZoom;
    const int lastX = MapBitmap.width() - 1;
    const int lastY = MapBitmap.height() - 1;
    // The map column of each window column is the same on every row: worked out once per frame.
    std::vector<int> columns(static_cast<std::size_t>(area.width()));
    for (int x = 0; x < area.width(); ++x)
        columns[static_cast<std::size_t>(x)] = std::min(TruncToInt((area.left() + x) * inverse), lastX);
    for (int y = 0; y < area.height(); ++y) {
        const int my = std::min(TruncToInt((area.top() + y) * inverse), lastY);
        const QRgb* source = reinterpret_cast<const QRgb*>(MapBitmap.constScanLine(my));
        const QRgb* marks = reinterpret_cast<const QRgb*>(WindowOverlay.constScanLine(y));
        QRgb* target = reinterpret_cast<QRgb*>(screen.scanLine(y));
        for (int x = 0; x < area.width(); ++x)
            target[x] = source[columns[static_cast<std::size_t>(x)]] ^ (marks[x] & 0x00FFFFFFu);
    }
    return screen;
}

void TProject::PaintToScreen()
{
    ShellView& view = CurrentShellView();
    view.RepaintMap();
    view.UpdateOverviewRect();
}

// ---- Zoom -------------------------------------------------------------------------------------------

bool TProject::CanZoomIn() const
{
    return Zoom < MaxZoom;
}

bool TProject::CanZoomOut() const
{
    return Zoom > 0.95f;
}

void TProject::ZoomIn()
{
    SetZoom(Zoom > 0.95f ? std::min(2.0f * Zoom, MaxZoom) : 2.0f * Zoom);
}

void TProject::ZoomOut()
{
    SetZoom(Zoom > 1.05f ? std::max(0.5f * Zoom, 1.0f) : std::max(0.5f * Zoom, 0.5f));
}

void TProject::ApplyZoomToView()
{
    ControlRect = TRect{0, 0, TruncToInt(MapWidth * static_cast<double>(Zoom)),
                        TruncToInt(MapHeight * static_cast<double>(Zoom))};
    ShellView& view = CurrentShellView();
    view.SetMapControlSize(ControlRect.right, ControlRect.bottom);
    SendMessage(WM_USER_ZOOM_CHANGED, TruncToInt(Zoom));
}

void TProject::SetZoom(float factor)
{
    if (factor == Zoom || !(factor > 0.0f))
        return;
    const float previous = Zoom;
    ShellView& view = CurrentShellView();
    try {
        Zoom = factor;
        InverseZoom = 1.0f / factor;
        ApplyZoomToView();
        RedrawMap();
        PaintToScreen();
        view.UpdateZoomDisplay(TruncToInt(AnchorPos.x * static_cast<double>(Zoom)),
                               TruncToInt(AnchorPos.y * static_cast<double>(Zoom)), PreviousMapTool);
        view.RepaintOverview();
    } catch (const std::bad_alloc&) {
        CurrentPrompter().MessageBox(ZoomFailedText, PlainMessageCaption, Prompter::Buttons::OK, Prompter::Icon::None);
        Zoom = previous;
        InverseZoom = 1.0f / previous;
        ApplyZoomToView();
        view.UpdateZoomDisplay(TruncToInt(AnchorPos.x * static_cast<double>(Zoom)),
                               TruncToInt(AnchorPos.y * static_cast<double>(Zoom)), PreviousMapTool);
        view.RepaintOverview();
        PaintToScreen();
    }
}

// ---- Map size ---------------------------------------------------------------------------------------

void TProject::ResizeMap(int width, int height)
{
    while (Zoom > 1.0f) {
        const float before = Zoom;
        ZoomOut();
        if (Zoom == before)
            break;
    }
    ShellView& view = CurrentShellView();
    const int oldWidth = MapWidth;
    const int oldHeight = MapHeight;
    MapWidth = std::min(std::max(width, view.ScrollBoxClientWidth()), MaxResizeWidth);
    MapHeight = std::min(std::max(height, view.ScrollBoxClientHeight()), MaxResizeHeight);
    MapRect = TRect{0, 0, MapWidth, MapHeight};
    bool made = false;
    try {
        made = MakeMapBitmap();
    } catch (const std::bad_alloc&) {
        made = false;
    }
    if (!made) {
        MapWidth = oldWidth;
        MapHeight = oldHeight;
        MapRect = TRect{0, 0, MapWidth, MapHeight};
        MakeMapBitmap();
        CurrentPrompter().MessageBox(ResizeFailedText, PlainMessageCaption, Prompter::Buttons::OK,
                                     Prompter::Icon::None);
    }
    SendMessage(WM_USER_MAP_RESIZED, MapWidth, MapHeight);
    RedrawMap();
    PaintToScreen();
}

// ---- Map images -------------------------------------------------------------------------------------

QImage TProject::VisibleMapImage(int textLeft, bool textAtBottom, const std::vector<std::string>& lines) const
{
    ShellView& view = CurrentShellView();
    // Never larger than the largest map, whatever the window: the camera's images window reads no more.
    const int width = std::clamp(view.VisibleMapWidth(), 1, MaximumMapSize);
    const int height = std::clamp(view.VisibleMapHeight(), 1, MaximumMapSize);
    int scrollX = ScrollX;
    int scrollY = ScrollY;
    if (!view.GetMapScrollPosition(scrollX, scrollY)) {
        scrollX = ScrollX;
        scrollY = ScrollY;
    }
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    TCanvas canvas(image);
    // The scroll position is in window pixels: the visible part of the map starts where it shows.
    const QPoint start(TruncToInt(scrollX * static_cast<double>(InverseZoom)),
                       TruncToInt(scrollY * static_cast<double>(InverseZoom)));
    canvas.Painter().setCompositionMode(QPainter::CompositionMode_Source);
    canvas.Painter().drawImage(QPoint(0, 0), MapBitmap, QRect(start, QSize(width, height)));
    canvas.Painter().setCompositionMode(QPainter::CompositionMode_SourceOver);

    TFont font;
    font.Name = view.MapFontName();
    font.Color = Qt::black;
    canvas.SetFont(font);
    canvas.SetBrush(Qt::white);
    const int h = canvas.TextHeight("Qj");
    const int n = static_cast<int>(lines.size());
    for (int i = 0; i < n; ++i) {
        const std::string& line = lines[static_cast<std::size_t>(i)];
        if (line.empty())
            continue;
        const int y = textAtBottom ? height - h * (n - i) - 5 : 5 + i * h;
        // The text stands on the canvas's white brush.
        canvas.FillRect(TRect{textLeft, y, textLeft + canvas.TextWidth(line), y + h});
        canvas.TextOut(textLeft, y, line);
    }
    return image;
}

QImage TProject::PrepareMapImage(bool wholeMap, int textLeft, bool textAtBottom, const std::vector<std::string>& lines)
{
    // No selection marks in the image: deselect everything and draw the map without them.
    SendMessage(WM_USER_SELECT_REQUEST, 0, 0);
    RedrawMap();
    PaintedMap();
    if (wholeMap)
        return MapBitmap; // shared: a repaint before the image is written leaves it as it was
    return VisibleMapImage(textLeft, textAtBottom, lines);
}

bool TProject::SaveMapImageJpeg(const std::string& fileName, bool wholeMap, int textLeft, bool textAtBottom,
                                const std::vector<std::string>& lines, int quality, bool progressive,
                                std::string* problem)
{
    if (problem != nullptr)
        *problem = "the map could not be drawn";
    const QImage image = PrepareMapImage(wholeMap, textLeft, textAtBottom, lines);
    if (image.isNull())
        return false;
    ProcessPendingMessages();
    std::string bytes;
    if (const TJpegResult encoded = EncodeJpeg(image, quality, progressive, bytes); !encoded.Ok) {
        if (problem != nullptr)
            *problem = encoded.Error;
        return false;
    }
    ProcessPendingMessages();
    const bool saved = SaveMapImageBytes(fileName, bytes, problem);
    ProcessPendingMessages();
    return saved;
}

bool TProject::SaveMapImageBitmap(const std::string& fileName, int textLeft, bool textAtBottom,
                                  const std::vector<std::string>& lines, std::string* problem)
{
    if (problem != nullptr)
        *problem = "the map could not be drawn";
    const QImage image = PrepareMapImage(false, textLeft, textAtBottom, lines);
    if (image.isNull())
        return false;
    ProcessPendingMessages();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP"))
        return false;
    const bool saved =
        SaveMapImageBytes(fileName, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), problem);
    ProcessPendingMessages();
    return saved;
}
