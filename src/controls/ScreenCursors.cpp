#include "controls/ScreenCursors.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QSvgRenderer>

#include <optional>

// The resources of a static library are registered by hand, once, before their first use. The
// registration names a function of the global namespace, so this stays outside any namespace.
static void RegisterCursorResources()
{
    Q_INIT_RESOURCE(Cursors);
}

namespace {

constexpr int CursorSide = 32; // pixels

// Hot spots as drawn by tools/draw-cursors.py: the placing tools share a small crosshair centred on
// (7, 7); the others are on the point that does the work (the pencil's point, the drop of paint, the
// plug's pin, the jaws' tips, the centre of a cross or of the lens).
const std::array<TProgramCursor, 22> Cursors{{
    {1, "PENCILCURSOR", 2, 29}, {2, "PAINTCURSOR", 4, 29},  {3, "CROSSCURSOR", 15, 15}, {4, "PTSRCCURSOR", 7, 7},
    {5, "CRECTCURSOR", 7, 7},   {6, "TOWERCURSOR", 7, 7},   {7, "ANCURSOR", 7, 7},      {8, "FACURSOR", 7, 7},
    {9, "CSCURSOR", 7, 7},      {10, "FSCURSOR", 7, 7},     {11, "TSCURSOR", 7, 7},     {12, "HFCURSOR", 7, 7},
    {13, "CABLECURSOR", 4, 4},  {14, "PLIERSCURSOR", 4, 4}, {15, "TRUCKCURSOR", 7, 7},  {16, "SONDECURSOR", 7, 7},
    {17, "PSCURSOR", 7, 7},     {18, "XCURSOR", 15, 15},    {19, "ZOOMCURSOR", 12, 12}, {20, "CUPCURSOR", 7, 7},
    {21, "WVANECURSOR", 7, 7},  {22, "SONICCURSOR", 7, 7},
}};

// A picture that cannot be read (a build without its resources) gives the crosshair, so that the
// map stays usable.
QCursor DrawnCursor(const TProgramCursor& entry)
{
    QFile file(QStringLiteral(":/cursors/%1.svg").arg(QLatin1String(entry.Resource)));
    if (!file.open(QIODevice::ReadOnly))
        return QCursor(Qt::CrossCursor);
    QSvgRenderer renderer(file.readAll());
    if (!renderer.isValid())
        return QCursor(Qt::CrossCursor);
    QImage image(CursorSide, CursorSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        renderer.render(&painter, QRectF(0, 0, CursorSide, CursorSide));
    }
    return QCursor(QPixmap::fromImage(image), entry.HotX, entry.HotY);
}

} // namespace

const std::array<TProgramCursor, 22>& ProgramCursors()
{
    return Cursors;
}

QCursor ScreenCursor(int number)
{
    if (number >= 1 && number <= static_cast<int>(Cursors.size())) {
        // Each picture is drawn once, at its first use.
        static std::array<std::optional<QCursor>, 22> drawn;
        std::optional<QCursor>& cursor = drawn[static_cast<size_t>(number - 1)];
        if (!cursor) {
            static const bool registered = [] {
                RegisterCursorResources();
                return true;
            }();
            (void)registered;
            cursor = DrawnCursor(Cursors[static_cast<size_t>(number - 1)]);
        }
        return *cursor;
    }
    switch (number) {
    case -11: return QCursor(Qt::WaitCursor);
    case -18: return QCursor(Qt::ForbiddenCursor);
    case -20: return QCursor(Qt::WhatsThisCursor);
    case -21: return QCursor(Qt::PointingHandCursor);
    case -22: return QCursor(Qt::SizeAllCursor);
    default: return QCursor(Qt::ArrowCursor);
    }
}
