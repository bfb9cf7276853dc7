/*
 * Shows styled text lines in a small panel that is dragged by its title and dismissed by other
 * presses. ShowObjectInfo has the object write its summary into a list, TakeLines copies that into
 * Lines, FitToLines sizes the panel, and Paint draws through the child PaintBox, which covers the
 * whole panel. Mouse events on that child come back through eventFilter to MouseDown and
 * MouseMove. The panel holds a bare pointer to its object, so ForgetObject or
 * ForgetObjectEverywhere must run before the object is destroyed; the latter finds panels through
 * a shared list kept by the constructor and destructor.
 */
#include "controls/TInfoPanel.h"

#include "controls/ScreenCursors.h"
#include "controls/TNBGEPaintBox.h"
#include "mapobjects/TMapObject.h"
#include "mapobjects/TStringList.h"

#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace {

std::vector<TInfoPanel*>& LivePanels()
{
    // Built at the first call, so the list is ready whenever the first panel is made; it does not
    // own the panels.
    static std::vector<TInfoPanel*> panels;
    return panels;
}

// The panel's own cursor: the program's thin X, so a click reads as "close".
QCursor CloseCursor()
{
    constexpr int XCursor = 18;
    return ScreenCursor(XCursor);
}

} // namespace

TInfoPanel::TInfoPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("InfoPanel"));
    QFont panelFont = font();
    panelFont.setPointSize(10);
    // Plain pixels, so that every line shows exactly its colour.
    panelFont.setStyleStrategy(QFont::NoAntialias);
    setFont(panelFont);
    const QPalette tips = QToolTip::palette();
    QPalette colours = palette();
    colours.setColor(QPalette::Window, tips.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::WindowText, tips.color(QPalette::ToolTipText));
    setPalette(colours);
    // Qt does not erase the background first, which works because Paint fills the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);

    // Made before the first FitToLines, because resizeEvent uses PaintBox without a null check.
    PaintBox = new TNBGEPaintBox(this);
    PaintBox->setObjectName(QStringLiteral("InfoPaintBox"));
    // Without tracking, moves arrive only while a button is held, and the cursor would not change
    // on hovering.
    PaintBox->setMouseTracking(true);
    PaintBox->setCursor(CloseCursor());
    PaintBox->OnPaint = [this](TNBGEPaintBox*, QPainter& canvas) { Paint(canvas); };
    PaintBox->installEventFilter(this);

    LivePanels().push_back(this);
    FitToLines();
    hide();
}

TInfoPanel::~TInfoPanel()
{
    std::erase(LivePanels(), this);
}

int TInfoPanel::LineHeight() const
{
    return QFontMetrics(font()).height();
}

void TInfoPanel::ClearLines()
{
    Lines.clear();
    TitleShown = false;
    FitToLines();
}

void TInfoPanel::AddLine(const QString& text, int style)
{
    Lines.push_back(TLine{text, style});
    TitleShown = TitleShown || style == Title;
    FitToLines();
}

// Appends to Lines, so callers empty them first. A line that carries an object is shown Plain, and
// its Tag is not read as a style.
void TInfoPanel::TakeLines(const TStringList& list)
{
    for (const TTextLine& line : list)
        Lines.push_back(TLine{QString::fromStdString(line.Text), line.Object != nullptr ? int(Plain) : line.Tag});
    TitleShown = std::any_of(Lines.begin(), Lines.end(), [](const TLine& line) { return line.Style == Title; });
    FitToLines();
}

// With a widest text of 100 pixels and three lines of height 16, the panel becomes 105 by 54; with
// no lines it is 21 by 20.
void TInfoPanel::FitToLines()
{
    const QFontMetrics metrics(font());
    int widest = 16;
    for (const TLine& line : Lines)
        widest = std::max(widest, metrics.horizontalAdvance(line.Text));
    const int height = Lines.empty() ? 20 : static_cast<int>(Lines.size()) * metrics.height() + 6;
    resize(widest + 5, height);
}

void TInfoPanel::ShowObjectInfo(TMapObject* object, QPoint point)
{
    hide();
    Dragging = false;
    ClearLines();
    Object = object;
    if (object == nullptr)
        return;
    TStringList list;
    object->WriteSummary(list);
    TakeLines(list);

    // Centring needs the final size, so it comes after TakeLines.
    const QPoint centre = MapToParent ? MapToParent(point) : point;
    int x = centre.x() - width() / 2;
    int y = centre.y() - height() / 2;
    const QRect area = MapArea ? MapArea() : (parentWidget() != nullptr ? parentWidget()->rect() : QRect());
    // A panel with neither MapArea nor a parent gets an invalid rectangle here and is not clamped.
    // In an area 400 wide from 0, a panel 100 wide centred at 390 starts at x 340 and is pulled
    // back to 298.
    if (area.isValid()) {
        // The far edges win when the panel is larger than the area.
        x = std::max(x, area.left() + EdgeMargin);
        x = std::min(x, area.left() + area.width() - width() - EdgeMargin);
        y = std::max(y, area.top() + EdgeMargin);
        y = std::min(y, area.top() + area.height() - height() - EdgeMargin);
    }
    move(x, y);
    raise();
    show();
}

void TInfoPanel::UpdateInfo()
{
    if (Object == nullptr)
        return;
    const QPoint corner = pos();
    // Clears Lines directly rather than through ClearLines, so the panel is not shrunk to its
    // empty size in between.
    Lines.clear();
    TStringList list;
    Object->WriteSummary(list);
    TakeLines(list);
    move(corner);
    // New text of the same size causes no resize, so the repaint is asked for explicitly.
    PaintBox->update();
}

void TInfoPanel::ForgetObject(const TMapObject* object)
{
    // Compares addresses only and does not touch the object, so a panel showing something else is
    // left alone.
    if (object == nullptr || object != Object)
        return;
    Object = nullptr;
    Dragging = false;
    hide();
    ClearLines();
}

void TInfoPanel::ForgetObjectEverywhere(const TMapObject* object)
{
    // A copy: a panel may go while the others are told.
    const std::vector<TInfoPanel*> panels = LivePanels();
    for (TInfoPanel* panel : panels)
        panel->ForgetObject(object);
}

void TInfoPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PaintBox->setGeometry(rect());
}

// ---- Drawing ----------------------------------------------------------------------------------------

void TInfoPanel::Paint(QPainter& canvas)
{
    const int w = width();
    const QColor background = palette().color(QPalette::Window);
    const QColor text = palette().color(QPalette::WindowText);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setFont(font());
    // The whole panel with a black frame.
    canvas.fillRect(rect(), background);
    canvas.setPen(QPen(Qt::black, 1));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(0, 0, w - 1, height() - 1);

    const QFontMetrics metrics(font());
    const int h = metrics.height();
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        const int top = static_cast<int>(i) * h;
        QColor colour = text;
        switch (Lines[i].Style) {
        case Title:
            // The bar is 2 pixels taller than a row because texts sit 2 pixels down; it ends where
            // the next line's text begins.
            canvas.fillRect(QRect(0, top, w, h + 2), TitleColor);
            colour = Qt::white;
            break;
        case Blue: colour = BlueColor; break;
        case Red: colour = RedColor; break;
        case Green: colour = GreenColor; break;
        default: break;
        }
        canvas.setPen(colour);
        canvas.drawText(QPoint(1, top + 2 + metrics.ascent()), Lines[i].Text);
    }

    if (TitleShown) {
        // The close box at the right of the title bar: a red square with a white frame and cross.
        canvas.setPen(QPen(Qt::white, 1));
        canvas.setBrush(Qt::red);
        // An outline reaches one pixel past its rectangle, hence the adjustment. With w 100 and h
        // 16 the box covers x 84 to 97 and y 2 to 15.
        canvas.drawRect(QRect(QPoint(w - h, 2), QPoint(w - 3, h - 1)).adjusted(0, 0, -1, -1));
        canvas.setBrush(Qt::NoBrush);
        canvas.setPen(QPen(Qt::white, 2));
        canvas.drawLine(w - h + 3, 5, w - 6, h - 4);
        canvas.drawLine(w - h + 3, h - 4, w - 6, 5);
    }
}

// ---- Mouse ------------------------------------------------------------------------------------------

bool TInfoPanel::OnTitleBar(QPoint at) const
{
    const int h = LineHeight();
    // The rightmost h pixels belong to the close box and do not count as title.
    return TitleShown && at.y() < h && at.x() < width() - h;
}

void TInfoPanel::MouseDown(QPoint at, Qt::MouseButton button)
{
    if (button == Qt::LeftButton && OnTitleBar(at)) {
        Dragging = true;
        GrabPoint = at;
        return;
    }
    // The close box and every line below the title close the panel.
    Dragging = false;
    // Only hides: Object and Lines stay, so UpdateInfo still works on the hidden panel.
    hide();
}

void TInfoPanel::MouseMove(QPoint at, QPoint global, Qt::MouseButtons buttons)
{
    PaintBox->setCursor(OnTitleBar(at) ? QCursor(Qt::SizeAllCursor) : CloseCursor());
    if (!Dragging || !(buttons & Qt::LeftButton))
        return;
    QWidget* parent = parentWidget();
    const QPoint pointer = parent != nullptr ? parent->mapFromGlobal(global) : global;
    // Keeps the grabbed point under the pointer: grabbed at (10, 5) with the pointer at (210, 105)
    // in the parent, the corner goes to (200, 100). The global position is used because local ones
    // shift as the panel moves.
    move(pointer - GrabPoint);
}

bool TInfoPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != PaintBox)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends this in place of the second press of a quick pair, so it must act as a press too.
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        MouseDown(mouse->position().toPoint(), mouse->button());
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        MouseMove(mouse->position().toPoint(), mouse->globalPosition().toPoint(), mouse->buttons());
        return true;
    }
    case QEvent::MouseButtonRelease: Dragging = false; return true;
    default: return QWidget::eventFilter(watched, event);
    }
}
