/*
 * Draws a platform's sensors as boxes beside a mast and turns mouse actions into changes of the
 * sensors' selected flags. DrawSensorPicture ranks the sensors by height and stores one rectangle
 * per sensor in Boxes, under the sensor's index in the platform; painting, hit testing and the
 * rubber band all read that list. It must therefore run again whenever sensors are added, removed
 * or change height. The flags live in the sensors, so the count held here is a copy that Recount
 * refreshes after each change. Listeners hear of changes through SelectionChanged, which may come
 * more than once for one action.
 */
#include "dialogs/TSensorPicture.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "platform/Prompter.h"
#include "platforms/TSensorPlatform.h"
#include "sensors/SensorKinds.h"
#include "sensors/TSensor.h"

#include <QFont>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

// Two columns of this many rows hold every sensor: 16 give 8, 17 give 9, 20 give 11. The result is
// at least 8, so the row can be used as a divisor.
int SensorRowsPerColumn(int sensorCount)
{
    return sensorCount <= 16 ? 8 : sensorCount / 2 + 1;
}

// Eight rows give 247 pixels. The last box then ends at 30 * 7 + 29 = 239, just above the ground,
// which paintEvent starts at height - 7 = 240.
int SensorPictureHeight(int rows)
{
    return rows * 30 + 7;
}

// Both corners belong to the box. At width 329, half is 154, the mast's left edge in paintEvent,
// so the two formulas must change together: left boxes span 6 to 143, right boxes 184 to 323. An
// index of `rows` or more goes to the right column.
QRect SensorBoxRect(int index, int rows, int width)
{
    const int half = width / 2 - 10;
    const int row = index % rows;
    const int top = 30 * row + 11;
    const int bottom = 30 * row + 29;
    if (index < rows)
        return QRect(QPoint(6, top), QPoint(half - 11, bottom));
    return QRect(QPoint(half + 30, top), QPoint(width - 6, bottom));
}

// Works in two passes. With 8 rows and a top of 10, heights 10, 0 and 0 want rows 0, 7 and 7; the
// downward pass makes them 0, 7 and 8, and the upward pass pulls them back to 0, 6 and 7. With
// more heights than rows the upward pass would run into negative rows.
std::vector<int> SensorRowsByHeight(const std::vector<double>& heights, double top, int rows)
{
    const int count = static_cast<int>(heights.size());
    std::vector<int> placed(heights.size());
    for (int j = 0; j < count; ++j) {
        // A top of zero gives every sensor share 0, so the boxes stack from the first row down.
        // The clamp below catches heights above the top or below the ground.
        const double share = top > 0.0 ? 1.0 - heights[static_cast<std::size_t>(j)] / top : 0.0;
        const int wanted = std::clamp(static_cast<int>(std::lround(share * (rows - 1))), 0, rows - 1);
        // Below the box above it.
        placed[static_cast<std::size_t>(j)] = j == 0 ? wanted : std::max(wanted, placed[static_cast<std::size_t>(j - 1)] + 1);
    }
    // Above the box below it, the lowest on the picture.
    for (int j = count - 1; j >= 0; --j) {
        const int lowest = j == count - 1 ? rows - 1 : placed[static_cast<std::size_t>(j + 1)] - 1;
        placed[static_cast<std::size_t>(j)] = std::min(placed[static_cast<std::size_t>(j)], lowest);
    }
    return placed;
}

// Mouse tracking delivers moves with no button down, which the hints need. The opaque attribute
// stops Qt from clearing the background, so paintEvent has to cover every pixel itself.
TSensorPicture::TSensorPicture(QWidget* parent, TSensorPlatform* platform) : QWidget(parent), Platform(platform)
{
    setObjectName(QStringLiteral("PaintBox"));
    setMouseTracking(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setAttribute(Qt::WA_OpaquePaintEvent);
    DrawSensorPicture();
}

// Gives null for an index outside the platform's sensors, -1 included, so HintText can take the
// result of a hit test as it is.
TSensor* TSensorPicture::SensorAt(int index) const
{
    return index >= 0 && index < Platform->GetSensorCount() ? Platform->GetSensor(index) : nullptr;
}

void TSensorPicture::DrawSensorPicture()
{
    const int count = Platform->GetSensorCount();
    Rows = SensorRowsPerColumn(count);
    setFixedSize(PictureWidth, SensorPictureHeight(Rows));
    // One box per sensor, however many the platform holds (a project file may bring more than 50). The
    // boxes stand on the mast as the sensors stand on the tower: highest first, each column from the top
    // of the mast (the tower's height, or the highest sensor above it) to its foot.
    std::vector<int> order(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        order[static_cast<std::size_t>(i)] = i;
    // The stable sort keeps sensors of equal height in the platform's order, so their boxes do not
    // change places from one redraw to the next.
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return Platform->GetSensor(a)->GetHeight() > Platform->GetSensor(b)->GetHeight(); });
    double top = MastHeight >= 0.0 ? MastHeight : Platform->Height;
    for (int i = 0; i < count; ++i)
        top = std::max(top, Platform->GetSensor(i)->GetHeight());
    Boxes.assign(static_cast<std::size_t>(count), QRect());
    // Runs at most twice, because two columns hold all the sensors. With 20 sensors and 11 rows,
    // ranks 0 to 10 go left and 11 to 19 go right.
    for (int first = 0; first < count; first += Rows) {
        const int last = std::min(count, first + Rows);
        std::vector<double> heights;
        for (int rank = first; rank < last; ++rank)
            heights.push_back(Platform->GetSensor(order[static_cast<std::size_t>(rank)])->GetHeight());
        const std::vector<int> rows = SensorRowsByHeight(heights, top, Rows);
        // The left column's boxes are numbered by row, the right column's after them.
        const int column = first == 0 ? 0 : Rows;
        // The rank finds the place and order[rank] the sensor, so Boxes ends up in the platform's
        // order although it is filled by height.
        for (int rank = first; rank < last; ++rank)
            Boxes[static_cast<std::size_t>(order[static_cast<std::size_t>(rank)])] =
                SensorBoxRect(column + rows[static_cast<std::size_t>(rank - first)], Rows, PictureWidth);
    }
    Recount();
    update();
}

// The height is kept here and not written to the platform. The boxes are placed anew at once.
void TSensorPicture::SetMastHeight(double metres)
{
    MastHeight = metres;
    DrawSensorPicture();
}

QRect TSensorPicture::BoxRect(int index) const
{
    return index >= 0 && index < static_cast<int>(Boxes.size()) ? Boxes[static_cast<std::size_t>(index)] : QRect();
}

// Boxes do not overlap, since each has its own row and column, so the first hit is the only one.
int TSensorPicture::SensorIndexAt(QPoint point) const
{
    for (std::size_t i = 0; i < Boxes.size(); ++i)
        if (Boxes[i].contains(point))
            return static_cast<int>(i);
    return -1;
}

// Changes only the sensor's flag. The caller has to follow with Recount, update and the signal,
// which lets it change many sensors and report them once.
void TSensorPicture::Select(TSensor* sensor, bool select)
{
    if (sensor != nullptr && sensor->Selected != select)
        sensor->SetSelected(select);
}

void TSensorPicture::Recount()
{
    int count = 0;
    for (int i = 0; i < Platform->GetSensorCount(); ++i)
        if (Platform->GetSensor(i)->Selected)
            ++count;
    Selected = count;
}

// In both directions a sensor whose dialog is open keeps the flag it has. The signal goes out only
// when the count differs from the one before.
void TSensorPicture::SetAllSelected(bool select)
{
    const int before = Selected;
    for (int i = 0; i < Platform->GetSensorCount(); ++i) {
        TSensor* sensor = Platform->GetSensor(i);
        if (!sensor->DialogOpen)
            Select(sensor, select);
    }
    Recount();
    update();
    if (Selected != before)
        Q_EMIT SelectionChanged();
}

// Steps in the platform's order, not by height, and wraps: with three sensors, index 2 is followed
// by 0. With no current sensor it starts at 0. Clearing the old selection may already send
// SelectionChanged, so listeners can hear it once with nothing selected before the final one.
void TSensorPicture::SelectNext()
{
    const int count = Platform->GetSensorCount();
    if (count == 0)
        return;
    int next = 0;
    for (int i = 0; i < count; ++i)
        if (Platform->GetSensor(i) == Current)
            next = (i + 1) % count;
    SetAllSelected(false);
    Current = Platform->GetSensor(next);
    Select(Current, true);
    Recount();
    update();
    Q_EMIT SelectionChanged();
}

// The list is a snapshot of pointers that the caller does not own; later selection changes do not
// alter it.
std::vector<TSensor*> TSensorPicture::SelectedSensors() const
{
    std::vector<TSensor*> sensors;
    for (int i = 0; i < Platform->GetSensorCount(); ++i)
        if (Platform->GetSensor(i)->Selected)
            sensors.push_back(Platform->GetSensor(i));
    return sensors;
}

// Current is a plain pointer that CurrentSensor hands out, so it must be dropped when its sensor
// goes. The boxes stay as they are until DrawSensorPicture runs.
void TSensorPicture::ForgetSensor(const TSensor* sensor)
{
    if (Current == sensor)
        Current = nullptr;
}

// A disabled sensor named Sonic at 10 m reads "Sonic (10.00 m)  [not enabled]".
QString TSensorPicture::HintText(int index) const
{
    const TSensor* sensor = SensorAt(index);
    if (sensor == nullptr)
        return {};
    QString text = QString::fromStdString(sensor->BaseName).trimmed() + QStringLiteral(" (") +
        QString::number(sensor->GetHeightInUnits(), 'f', 2) + QLatin1Char(' ') +
        QString::fromStdString(sensor->GetHeightUnitName()) + QLatin1Char(')');
    if (!sensor->Enabled)
        text += QStringLiteral("  [not enabled]");
    return text;
}

// Paints from back to front: sky, mast, wires, ground, boxes, then the rubber band. The footing
// and ground come after the wires so that they cover the wires' lower ends.
void TSensorPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A small face, so that a sensor's whole name fits its box.
    QFont names = font();
    names.setPixelSize(11);
    p.setFont(names);
    const int W = width();
    const int H = height();
    // Sky: bands from blue-white at the top.
    for (int k = 0; k < 32; ++k)
        p.fillRect(QRect(0, k * (H / 30), W, H / 30 + 1), QColor(0, 255 - 3 * k, 255));
    p.fillRect(QRect(0, 32 * (H / 30), W, H), QColor(0, 255 - 3 * 31, 255));
    const int m = W / 2 - 10;
    // Mast with cross bracing.
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(m, 10, m, H - 15);
    p.drawLine(m + 20, 10, m + 20, H - 15);
    // At a height of 247 the crosses start at y = 15, 35 and so on to 195, ten in all; the next
    // would reach past the mast's foot.
    for (int y = 15; y + 20 < H - 15; y += 20) {
        p.drawLine(m, y, m + 20, y + 20);
        p.drawLine(m + 20, y, m, y + 20);
    }
    p.setPen(QPen(QColor(192, 192, 192), 1));
    p.drawLine(m, 50, 20, H);
    p.drawLine(m + 19, 50, W - 21, H);
    p.fillRect(QRect(QPoint(m - 15, H - 15), QPoint(m + 35, H - 8)), Qt::black);
    p.fillRect(QRect(QPoint(0, H - 7), QPoint(W, H)), QColor(0, 255, 0));

    // Stops at the shorter of the two lists, so a repaint that comes between a change of sensors
    // and the next DrawSensorPicture reads past neither.
    for (int i = 0; i < static_cast<int>(Boxes.size()) && i < Platform->GetSensorCount(); ++i) {
        const TSensor* sensor = Platform->GetSensor(i);
        const QRect box = Boxes[static_cast<std::size_t>(i)];
        // An open dialog decides the outline before the enabled state does. The fill looks at the
        // enabled state alone, so a disabled sensor being edited is grey with a pink fill.
        const QColor line = sensor->DialogOpen ? QColor(128, 128, 128)
            : sensor->Enabled                  ? QColor(0, 0, 255)
                                               : QColor(255, 0, 0);
        const QColor fill = sensor->Enabled ? QColor(Qt::white) : QColor(255, 200, 200);
        p.setPen(QPen(line, 2));
        // The arm runs a little way under the box, which is drawn over it afterwards and hides the
        // overlap.
        const int armY = box.top() + 8;
        if (box.left() < m)
            p.drawLine(m - 15, armY, m, armY);
        else
            p.drawLine(m + 20, armY, m + 35, armY);
        p.setPen(QPen(line, 1));
        p.setBrush(fill);
        p.drawRect(box.adjusted(-1, -1, 1, 1));
        // The clip cuts a long name at the box's edge. It is lifted before the selection frame,
        // which lies 3 pixels outside the box.
        p.save();
        p.setClipRect(box);
        p.drawText(box.adjusted(2, 1, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(sensor->GetDisplayName()));
        p.restore();
        if (sensor->Selected) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(Qt::black, 2, Qt::DotLine));
            p.drawRect(QRect(QPoint(box.left() - 3, box.top() - 3), QPoint(box.right() + 3, box.bottom() + 3)));
        }
    }
    if (Dragging) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.drawRect(QRect(PressPoint, CurrentPoint).normalized());
    }
}

// Decides the selection on the press; the rubber band and the message about an open dialog wait
// for the release.
void TSensorPicture::mousePressEvent(QMouseEvent* event)
{
    QToolTip::hideText();
    const QPoint at = event->position().toPoint();
    PressPoint = CurrentPoint = at;
    PressedOnOpenDialog = false;
    const int i = SensorIndexAt(at);
    const Qt::KeyboardModifiers mods = event->modifiers();
    // A press beside the boxes clears the selection whatever keys are held, and only the left
    // button starts a band. SetAllSelected has already counted, repainted and signalled.
    if (i < 0) {
        SetAllSelected(false);
        Dragging = event->button() == Qt::LeftButton;
        return;
    }
    TSensor* hit = Platform->GetSensor(i);
    // The range starts at the selected sensor with the lowest index, which must be found before
    // the selection is cleared. With 2 and 5 selected, Shift+click on 7 selects 2 to 7 in the
    // platform's order, not by place on the mast.
    if ((mods & Qt::ShiftModifier) && Selected > 0) {
        int first = 0;
        for (int j = 0; j < Platform->GetSensorCount(); ++j)
            if (Platform->GetSensor(j)->Selected) {
                first = j;
                break;
            }
        SetAllSelected(false);
        // A range takes every sensor in it, one showing its dialog too.
        for (int j = first; j <= i; ++j)
            Select(Platform->GetSensor(j), true);
    } else if (hit->Selected) {
        // Without Ctrl a press on a selected box changes nothing, so a group stays selected when
        // its context menu is opened.
        if (mods & Qt::ControlModifier)
            Select(hit, false);
    } else if (hit->DialogOpen) {
        PressedOnOpenDialog = true;
    } else {
        if (!(mods & Qt::ControlModifier))
            SetAllSelected(false);
        Select(hit, true);
        Current = hit;
    }
    Recount();
    update();
    Q_EMIT SelectionChanged();
}

// While a band is drawn only the picture is refreshed; the sensors under it are selected on
// release. Otherwise the move keeps the hint up to date.
void TSensorPicture::mouseMoveEvent(QMouseEvent* event)
{
    CurrentPoint = event->position().toPoint();
    if (Dragging && (event->buttons() & Qt::LeftButton)) {
        update();
        return;
    }
    const int i = SensorIndexAt(CurrentPoint);
    if (i >= 0 && !Dragging && !(event->buttons() & Qt::LeftButton)) {
        // The hint is shown once on entering a box, not on each move inside it. Leaving the boxes
        // resets the index, so coming back shows it again.
        if (i != HintIndex) {
            HintIndex = i;
            setToolTip(HintText(i));
            QToolTip::showText(event->globalPosition().toPoint(), toolTip(), this);
        }
    } else if (i < 0) {
        HintIndex = -1;
        setToolTip(QString());
    }
}

// Finishes what the press began, and signals every time, changed or not.
void TSensorPicture::mouseReleaseEvent(QMouseEvent* event)
{
    if (Dragging) {
        Dragging = false;
        // The band may be drawn in any direction, hence normalized. Touching a box is enough to
        // select its sensor. The press has already cleared the selection, so the band adds to an
        // empty one.
        const QRect band = QRect(PressPoint, event->position().toPoint()).normalized();
        for (int i = 0; i < static_cast<int>(Boxes.size()); ++i) {
            TSensor* sensor = Platform->GetSensor(i);
            if (!sensor->DialogOpen && band.intersects(Boxes[static_cast<std::size_t>(i)]))
                Select(sensor, true);
        }
        Recount();
        update();
    } else if (PressedOnOpenDialog) {
        // Reset before the message is shown, so that the flag is no longer set while the message
        // is open.
        PressedOnOpenDialog = false;
        SetAllSelected(false);
        CurrentPrompter().MessageBox(OpenDialogText, PlainMessageCaption, Prompter::Buttons::OK, Prompter::Icon::None);
    }
    Q_EMIT SelectionChanged();
}

// The first press of a double click has already set the selection. QWidget's own handler would
// call mousePressEvent a second time, and a Ctrl+double click would then toggle the sensor twice.
// The signal goes out wherever the double click falls.
void TSensorPicture::mouseDoubleClickEvent(QMouseEvent*)
{
    Q_EMIT EditRequested();
}
