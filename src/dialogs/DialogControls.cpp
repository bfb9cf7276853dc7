/*
 * Builds and wires the small controls that property dialogs share: number edits, combos, labels,
 * buttons, value panels, a device group box and a preview grid. The factories give each widget an
 * object name and a Qt parent, which then owns it, so callers keep plain pointers. Behaviour is
 * added by event filters that are children of the widget they watch and so live exactly as long as
 * it does. The remaining helpers rotate a map object about a pivot and convert angles between the
 * stored and the displayed unit.
 */
#include "dialogs/DialogControls.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TMapObject.h"
#include "mapobjects/TMultiPointMapObject.h"
#include "mapobjects/TRotationPoint.h"
#include "mapobjects/Units.h"
#include "project/TProject.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <algorithm>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QTableWidget>

TNumberEdit* MakeNumberEdit(QWidget* parent, const TNumberRow& row)
{
    auto* edit = new TNumberEdit(parent);
    edit->setObjectName(QString::fromLatin1(row.Name));
    edit->SetStyle(row.Style);
    edit->SetHasMinDigits(row.HasMinDigits);
    edit->SetHasMaxDigits(row.HasMaxDigits);
    edit->SetMaxDigits(row.MaxDigits);
    edit->SetMinDigits(row.MinDigits);
    // Each limit is optional: a row without one leaves both the value and its switch as the edit
    // was constructed, so that side is not set here at all.
    if (row.MinValue) {
        edit->SetMinValue(*row.MinValue);
        edit->SetHasMinValue(true);
    }
    if (row.MaxValue) {
        edit->SetMaxValue(*row.MaxValue);
        edit->SetHasMaxValue(true);
    }
    edit->SetUpdateOnExit(true);
    // Wide enough for any number the digits allow, not for a paragraph.
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("-0.00000e-000")) + 16);
    return edit;
}

namespace {

QComboBox* NewList(QWidget* parent, const char* name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(false);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

// Call this after the items are added, since both settings depend on the count. The popup is sized
// to show the whole list without scrolling, with 1 as the floor for an empty list. An index
// outside the list selects nothing: with 3 items, 2 is kept, while 3 or -4 becomes -1.
void Finish(QComboBox* combo, int selected)
{
    combo->setMaxVisibleItems(std::max(1, combo->count()));
    combo->setCurrentIndex(selected >= 0 && selected < combo->count() ? selected : -1);
}

} // namespace

QComboBox* MakeUnitCombo(QWidget* parent, const char* name, std::span<const std::string_view> names, int selected)
{
    QComboBox* combo = NewList(parent, name);
    // A string_view need not end in a null character, so its length is passed along with the
    // pointer.
    for (std::string_view unit : names)
        combo->addItem(QString::fromUtf8(unit.data(), static_cast<int>(unit.size())));
    Finish(combo, selected);
    return combo;
}

QComboBox* MakeUnitCombo(QWidget* parent, const char* name, const std::vector<std::string>& names, int selected)
{
    QComboBox* combo = NewList(parent, name);
    for (const std::string& unit : names)
        combo->addItem(QString::fromStdString(unit));
    Finish(combo, selected);
    return combo;
}

QComboBox* MakeSwitchCombo(QWidget* parent, const char* name, bool on)
{
    QComboBox* combo = NewList(parent, name);
    // The order matters: index 0 is false and index 1 is true, so the current index can be read
    // back as the switch value.
    combo->addItems({QStringLiteral("false"), QStringLiteral("true")});
    Finish(combo, on ? 1 : 0);
    return combo;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        label->setToolTip(hint);
    return label;
}

// Either pointer may be null, so a control without a label, or a label alone, can be passed.
void SetControlEnabled(QWidget* control, QLabel* label, bool enabled)
{
    if (control != nullptr)
        control->setEnabled(enabled);
    if (label != nullptr)
        label->setEnabled(enabled);
}

// The edit is the parent, so callers can create the filter with a bare new and drop the pointer.
// The action may be empty; Enter then only selects the text.
TEnterSwallower::TEnterSwallower(QLineEdit* edit, std::function<void()> action)
    : QObject(edit), Edit(edit), Action(std::move(action))
{
    edit->installEventFilter(this);
}

bool TEnterSwallower::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Edit->selectAll();
            if (Action)
                Action();
            // Reporting the key as handled keeps it from the edit and from the dialog, where Enter
            // would otherwise press the default button. It also means the edit does not emit
            // returnPressed, so the work has to be done in the action.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter in another
    // field could then press one of them.
    button->setAutoDefault(false);
    return button;
}

QPushButton* AddPushButton(QBoxLayout* buttons, QWidget* parent, const char* name, const char* caption)
{
    QPushButton* button = MakeButton(parent, name, QString::fromLatin1(caption));
    buttons->addWidget(button);
    return button;
}

TLeaveWatcher::TLeaveWatcher(QWidget* widget, std::function<void()> action) : QObject(widget), Action(std::move(action))
{
    widget->installEventFilter(this);
}

// The event is passed on after the action runs, so the widget still does its own leave handling,
// such as dropping its hover look.
bool TLeaveWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Leave && Action)
        Action();
    return QObject::eventFilter(watched, event);
}

// Returns the box and hands back the two inputs through the reference parameters, overwriting
// whatever they held. Both are children of the box, so they must not be used after it is deleted.
// The box is not added to a layout of the page; that is left to the caller.
QGroupBox* MakeDeviceGroup(QWidget* page, const QString& caption, const QString& name, bool enabled,
                           QLineEdit*& nameEdit, QComboBox*& enabledCombo)
{
    auto* box = new QGroupBox(caption, page);
    box->setObjectName(QStringLiteral("GB1"));
    auto* row = new QHBoxLayout(box);
    row->addWidget(MakeLabel(box, "L1", QStringLiteral("Name:"), QStringLiteral("Sensor name (unique)")));
    nameEdit = new QLineEdit(name, box);
    nameEdit->setObjectName(QStringLiteral("NE"));
    new TEnterSwallower(nameEdit);
    row->addWidget(nameEdit);
    row->addWidget(MakeLabel(box, "L8", QStringLiteral("Enabled:"), QStringLiteral("Enable/disable sensor")));
    enabledCombo = MakeSwitchCombo(box, "EnabledCB", enabled);
    row->addWidget(enabledCombo);
    return box;
}

// Gives null when the object is null or has no project, so callers must be ready for a missing
// grid.
const TMapGrid* GridOf(const TMapObject* object)
{
    const TProject* project = object != nullptr ? object->GetProject() : nullptr;
    return project != nullptr ? project->MapGrid : nullptr;
}

QLabel* MakeValuePanel(QWidget* parent, const char* name)
{
    auto* panel = new QLabel(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    panel->setMargin(2);
    panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    panel->setMinimumWidth(80);
    return panel;
}

QLabel* MakeChannelPanel(QWidget* parent, const char* name, QPalette::ColorRole background)
{
    QLabel* panel = MakeValuePanel(parent, name);
    // A label does not fill its own background by default; without this the role set next would
    // not show.
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(background);
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    panel->setMinimumHeight(panel->fontMetrics().height() + 8);
    return panel;
}

QString BlankThen(double value)
{
    return QString::fromStdString(" " + FormatValue(value));
}

// The project's rotation point is moved to the pivot before the object turns, and the change is
// announced last, when the angle and screen position are already updated. Without a project or a
// rotation point the pivot is ignored, but the object is still rotated.
void RotateAboutPoint(TMultiPointMapObject& object, TDoublePoint pivot, double radians)
{
    TProject* project = object.GetProject();
    if (project != nullptr && project->RotationPoint != nullptr)
        project->RotationPoint->Reset(pivot.x, pivot.y);
    object.RotateTo(radians);
    object.UpdateScreenPosition();
    object.MarkChanged(ChangeCode::Moved, true);
}

QTableWidget* MakePreviewGrid(QWidget* parent, int rows, int columns)
{
    auto* grid = new QTableWidget(rows, columns, parent);
    grid->setObjectName(QStringLiteral("StringGrid"));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    return grid;
}

// Replaces the grid's contents. The column count is the widest row plus 5 spare columns, but at
// least minColumns: rows of 3 and 7 cells with a minimum of 10 give 12. The number of grid rows
// stays as created, so surplus data rows are not shown, and cells past the end of a short row stay
// empty.
void ShowPreviewRows(QTableWidget* grid, const std::vector<std::vector<std::string>>& rows, int minColumns)
{
    int columns = minColumns;
    for (const auto& row : rows)
        columns = std::max(columns, static_cast<int>(row.size()) + 5);
    grid->clearContents();
    grid->setColumnCount(columns);
    QStringList numbers;
    for (int c = 1; c <= columns; ++c)
        numbers << QString::number(c);
    // The labels are set after the column count, because labels for columns that do not exist yet
    // would be ignored.
    grid->setHorizontalHeaderLabels(numbers);
    for (int r = 0; r < static_cast<int>(rows.size()) && r < grid->rowCount(); ++r)
        for (int c = 0; c < static_cast<int>(rows[r].size()); ++c)
            grid->setItem(r, c, new QTableWidgetItem(QString::fromStdString(rows[r][c])));
}

TDropTarget::TDropTarget(QWidget* widget, TTest accepts, TAction drop)
    : QObject(widget), Accepts(std::move(accepts)), Drop(std::move(drop))
{
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

bool TDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Qt's drag-enter and drag-move events both derive from QDropEvent, so one cast serves
        // both cases.
        auto* drag = static_cast<QDropEvent*>(event);
        // The test is repeated on each move and once more on the drop. All three events are
        // consumed either way, so the widget's own drop handling, such as a line edit inserting
        // text, does not run.
        if (Accepts(drag->mimeData()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (Accepts(drop->mimeData())) {
            drop->acceptProposedAction();
            Drop(drop->mimeData());
        }
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

TDragSource::TDragSource(QWidget* widget, std::function<QMimeData*()> maker)
    : QObject(widget), Widget(widget), Maker(std::move(maker))
{
    widget->installEventFilter(this);
}

bool TDragSource::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        // Only the left button arms a drag. The press is still passed on, so ordinary clicks and
        // selection keep working.
        Pressed = press->button() == Qt::LeftButton;
        PressedAt = press->position().toPoint();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        Pressed = false;
    } else if (event->type() == QEvent::MouseMove && Pressed) {
        const auto* move = static_cast<QMouseEvent*>(event);
        // The distance is horizontal plus vertical: with a start distance of 10, a move of 6 right
        // and 4 down starts the drag, while 5 and 4 does not.
        if ((move->position().toPoint() - PressedAt).manhattanLength() >= QApplication::startDragDistance()) {
            // Disarmed before exec, which blocks until the drop ends and usually takes the button
            // release with it; otherwise the next mouse move could start a second drag.
            Pressed = false;
            // A null result means there is nothing to drag, yet the move is still consumed.
            // Otherwise the QDrag takes ownership of the data.
            if (QMimeData* data = Maker()) {
                auto* drag = new QDrag(Widget);
                drag->setMimeData(data);
                drag->exec(Qt::CopyAction);
            }
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Unit 0 means degrees, and any other value leaves radians as they are: a stored 1.5708 shows as
// about 90 with unit 0 and as 1.5708 with unit 1.
double SensorAngleShown(double radians, int unit)
{
    return unit == 0 ? RadToDeg(radians) : radians;
}

// The inverse of SensorAngleShown; pass the same unit to both, or a displayed 90 would be stored
// as 90 radians.
double SensorAngleStored(double shown, int unit)
{
    return unit == 0 ? DegToRad(shown) : shown;
}
