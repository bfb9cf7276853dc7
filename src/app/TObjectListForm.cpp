#include "app/TObjectListForm.h"

#include "app/TUiRegistry.h"
#include "controls/ToolWindows.h"
#include "controls/WindowPlacement.h"
#include "controls/WindowHelp.h"
#include "mapobjects/TConnector.h"
#include "mapobjects/TKind.h"
#include "mapobjects/TMapObject.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/TObjectList.h"
#include "platform/ShellView.h"
#include "platform/TMessageQueue.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

namespace {

TObjectListForm* TheObjectListForm = nullptr;

// An item that sorts by its text without regard to case, as a person reads a list of names.
class TNameItem : public QListWidgetItem
{
public:
    TNameItem(const QString& text, TMapObject* object) : QListWidgetItem(text)
    {
        setData(TObjectListForm::ObjectRole, QVariant::fromValue(static_cast<void*>(object)));
    }
    bool operator<(const QListWidgetItem& other) const override
    {
        const int order = text().compare(other.text(), Qt::CaseInsensitive);
        return order != 0 ? order < 0 : text() < other.text();
    }
};

// The connectors are listed on the connections' page.
bool IsConnector(const TMapObject* object)
{
    return dynamic_cast<const TConnector*>(object) != nullptr;
}

QString NameOf(const TMapObject* object)
{
    return QString::fromStdString(object->GetQualifiedName());
}

TMainFormDefaults& ObjectListPlacement()
{
    return Session().Program.Defaults.MainForm;
}

// The object's position in control pixels: its map position times the zoom, each coordinate truncated.
TPoint ZoomedPosition(const TMapObject* object, const TProject& project)
{
    const TPoint at = object->GetPosition();
    const double zoom = project.Zoom;
    return TPoint{static_cast<int32_t>(std::trunc(at.x * zoom)), static_cast<int32_t>(std::trunc(at.y * zoom))};
}

} // namespace

TObjectListForm* TObjectListForm::Instance()
{
    return TheObjectListForm;
}

TObjectListForm::TObjectListForm(QWidget* owner) : QWidget(owner, Qt::Tool)
{
    MakeToolWindow(*this, owner);
    TheObjectListForm = this;
    setObjectName(QStringLiteral("ObjectListForm"));
    setWindowTitle(QStringLiteral("Object List"));
    SetWindowHelp(this, "IDH_OBJECTLIST");
    setAttribute(Qt::WA_DeleteOnClose);
    resize(220, 320);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl);
    auto makeList = [this](const char* sheetName, const char* listName, const QString& caption) {
        auto* sheet = new QWidget(PageControl);
        sheet->setObjectName(QString::fromLatin1(sheetName));
        auto* sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(0, 0, 0, 0);
        auto* list = new QListWidget(sheet);
        list->setObjectName(QString::fromLatin1(listName));
        list->setSortingEnabled(true);
        list->setUniformItemSizes(true);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        list->viewport()->installEventFilter(this);
        list->installEventFilter(this);
        sheetLayout->addWidget(list);
        PageControl->addTab(sheet, caption);
        return list;
    };
    OLB = makeList("OTS", "OLB", QStringLiteral("Objects"));
    CLB = makeList("CTS", "CLB", QStringLiteral("Connectors"));

    PM = new QMenu(this);
    PM->setObjectName(QStringLiteral("PM"));
    CMI = PM->addAction(QStringLiteral("&Close"));
    CMI->setObjectName(QStringLiteral("CMI"));
    connect(CMI, &QAction::triggered, this, [this] { CMIClick(); });
    PageControl->setContextMenuPolicy(Qt::CustomContextMenu);
    for (QWidget* widget : {static_cast<QWidget*>(PageControl), static_cast<QWidget*>(OLB), static_cast<QWidget*>(CLB)})
        connect(widget, &QWidget::customContextMenuRequested, this,
                [this, widget](const QPoint& at) { PM->popup(widget->mapToGlobal(at)); });

    ClearObjectLists();
    for (TMapObject* object : MapObjectList().Items())
        AddOrRemoveListedObject(object, true);
}

TObjectListForm::~TObjectListForm()
{
    if (TheObjectListForm == this)
        TheObjectListForm = nullptr;
}

TMapObject* TObjectListForm::ItemObject(const QListWidgetItem* item)
{
    return item != nullptr ? static_cast<TMapObject*>(item->data(ObjectRole).value<void*>()) : nullptr;
}

QListWidget* TObjectListForm::ListFor(const TMapObject* object) const
{
    return IsConnector(object) ? CLB : OLB;
}

QListWidgetItem* TObjectListForm::FindItem(const TMapObject* object) const
{
    return Items.value(object, nullptr);
}

// ---- What the map objects tell the list -------------------------------------------------------------

void TObjectListForm::AddOrRemoveListedObject(TMapObject* object, bool add)
{
    if (object == nullptr)
        return;
    if (add) {
        if (object->ShowsNotEnabledNotice && FindItem(object) == nullptr) {
            auto* item = new TNameItem(NameOf(object), object);
            Items.insert(object, item);
            ListFor(object)->addItem(item);
        }
        return;
    }
    // An item goes whenever its object does, whatever the project is doing at the time: a list that
    // kept it would hand out a freed object on the next click.
    delete Items.take(object);
    if (PressedObject == object)
        PressedObject = nullptr;
    if (PressedConnector == object)
        PressedConnector = nullptr;
}

void TObjectListForm::RenameListedObject(TMapObject* object)
{
    if (object == nullptr)
        return;
    // A name shows in other lines too (the shapes of a colour key, the platform of a tower): every line
    // whose text is no longer its object's name takes the new one.
    std::vector<QListWidgetItem*> stale;
    for (int row = 0; row < OLB->count(); ++row) {
        QListWidgetItem* item = OLB->item(row);
        const TMapObject* shown = ItemObject(item);
        if (shown != nullptr && NameOf(shown) != item->text())
            stale.push_back(item);
    }
    for (QListWidgetItem* item : stale) {
        const bool current = OLB->currentItem() == item;
        // Taken out and put back, so that the sorted list places the new name.
        OLB->takeItem(OLB->row(item));
        item->setText(NameOf(ItemObject(item)));
        OLB->addItem(item);
        if (current)
            OLB->setCurrentItem(item);
    }
}

void TObjectListForm::ClearObjectLists()
{
    Items.clear();
    OLB->clear();
    CLB->clear();
    PressedObject = nullptr;
    PressedConnector = nullptr;
}

void TObjectListForm::SelectListedObject(TMapObject* object)
{
    if (object == nullptr) {
        for (QListWidget* list : {OLB, CLB}) {
            list->clearSelection();
            list->setCurrentItem(nullptr);
        }
        return;
    }
    QListWidget* list = ListFor(object);
    QListWidgetItem* item = FindItem(object);
    list->setCurrentItem(item);
    if (item == nullptr)
        list->clearSelection();
}

// ---- Mouse and keys ---------------------------------------------------------------------------------

void TObjectListForm::OLBMouseDown(QPoint point)
{
    LastPress = point;
    const int scrolled = OLB->verticalScrollBar()->value();
    OLB->setCurrentItem(OLB->itemAt(point));
    PressedObject = ItemObject(OLB->currentItem());
    TProject* project = CurrentProject();
    if (PressedObject != nullptr && project != nullptr) {
        TMapObject* object = PressedObject;
        if (project->Zoom > 1.0f)
            project->CentreOnObject(object);
        if (Session().Project.SimulationAtRest && project->MapTool != TMapTool::ObjectInfo) {
            project->SendMessage(WM_USER_SELECT_REQUEST, 0, 0);
            object->SetSelected(true);
        } else {
            object->UpdateInfoPanel(ZoomedPosition(object, *project));
        }
    }
    // The map selection has moved the current item through SelectListedObject, and may have scrolled the
    // list to another line (a sensor's carrier): the pressed line goes back under the pointer, so that the
    // second press of a double click finds it there, and is current again.
    OLB->verticalScrollBar()->setValue(scrolled);
    OLB->setCurrentItem(OLB->itemAt(LastPress));
}

void TObjectListForm::OLBDblClick()
{
    if (PressedObject == nullptr || OLB->currentItem() == nullptr)
        return;
    const auto& state = Session().Project;
    // A dialog that edits nothing (the algebra summary) may show a completed run; every other waits for Rewind.
    const TKindUiRecord* kind = TUiRegistry::Instance().FindKind(PressedObject->Kind);
    if (state.SimulationAtRest || (state.SimulationDone && kind != nullptr && kind->EditsNothing))
        PressedObject->EditProperties(PressedObject, true); // asked by itself, a sensor opens its own dialog
    else if (state.SimulationDone && CurrentProject() != nullptr)
        CurrentProject()->SetStatusMessage("Use Rewind to continue.");
}

void TObjectListForm::CLBMouseDown(QPoint point)
{
    CLB->setCurrentItem(CLB->itemAt(point));
    PressedConnector = ItemObject(CLB->currentItem());
    TProject* project = CurrentProject();
    if (PressedConnector == nullptr || project == nullptr)
        return;
    if (project->Zoom > 1.0f)
        project->CentreOnObject(PressedConnector);
    PressedConnector->UpdateInfoPanel(ZoomedPosition(PressedConnector, *project));
}

void TObjectListForm::CLBClick()
{
    if (PressedConnector != nullptr && CLB->currentItem() != nullptr && Session().Project.SimulationAtRest)
        PressedConnector->EditProperties(this, true);
}

void TObjectListForm::CMIClick()
{
    close();
}

void TObjectListForm::StepCurrentItem(QListWidget* list, int step)
{
    if (list->count() == 0)
        return;
    const int row = std::clamp(list->currentRow() + step, 0, list->count() - 1);
    list->scrollToItem(list->item(row));
    const QPoint centre = list->visualItemRect(list->item(row)).center();
    if (list == OLB)
        OLBMouseDown(centre);
    else
        CLBMouseDown(centre);
}

bool TObjectListForm::ListKey(QListWidget* list, QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter acts as a double click on the object list.
        OLBDblClick();
        return true;
    case Qt::Key_Up: StepCurrentItem(list, -1); return true;
    case Qt::Key_Down: StepCurrentItem(list, +1); return true;
    default: break;
    }
    // These characters share their codes with the arrow keys: they must not jump through the list.
    const QString text = key->text();
    return text.size() == 1 && QStringLiteral("%&'(").contains(text.at(0));
}

bool TObjectListForm::eventFilter(QObject* watched, QEvent* event)
{
    if (OLB == nullptr || CLB == nullptr)
        return QWidget::eventFilter(watched, event); // still being built
    QListWidget* list = watched == OLB || watched == OLB->viewport() ? OLB
        : watched == CLB || watched == CLB->viewport()               ? CLB
                                                                     : nullptr;
    if (list == nullptr)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress && watched == list)
        return ListKey(list, static_cast<QKeyEvent*>(event));
    if (watched != list->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        list->setFocus(Qt::MouseFocusReason);
        const QPoint at = mouse->position().toPoint();
        if (list == OLB) {
            OLBMouseDown(at);
            if (event->type() == QEvent::MouseButtonDblClick)
                OLBDblClick();
        } else {
            CLBMouseDown(at);
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (list == CLB && CLB->itemAt(mouse->position().toPoint()) != nullptr)
            CLBClick();
        return true;
    }
    case QEvent::MouseMove:
        // No drag selection: the current item is the pressed one.
        return static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
    default: return QWidget::eventFilter(watched, event);
    }
}

// ---- Placement and the window's life ----------------------------------------------------------------

void TObjectListForm::RememberRectangle() const
{
    TMainFormDefaults& placement = ObjectListPlacement();
    placement.ObjectListLeft = x();
    placement.ObjectListTop = y();
    placement.ObjectListWidth = width();
    placement.ObjectListHeight = height();
}

void TObjectListForm::FormShow()
{
    if (ShownChanged)
        ShownChanged(true);
    const TMainFormDefaults& placement = ObjectListPlacement();
    const QRect area = MapArea ? MapArea() : QRect();
    const int right = area.left() + area.width();
    const int bottom = area.top() + area.height();
    const bool remembered = placement.ObjectListWidth > 0 && placement.ObjectListHeight > 0 &&
        !(placement.ObjectListLeft == -1000 && placement.ObjectListTop == -1000);
    if (remembered && placement.ObjectListLeft <= right - PlacementMargin &&
        placement.ObjectListTop <= bottom - PlacementMargin) {
        resize(placement.ObjectListWidth, placement.ObjectListHeight);
        PlaceWindow(*this, QPoint(placement.ObjectListLeft, placement.ObjectListTop));
        return;
    }
    if (area.isValid())
        PlaceWindow(*this, QPoint(right - width() - 5, bottom - height() - 5));
    RememberRectangle();
}

void TObjectListForm::showEvent(QShowEvent* event)
{
    // Not when the window comes back with a restored main window.
    if (!event->spontaneous())
        FormShow();
    QWidget::showEvent(event);
}

void TObjectListForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Not when the window goes with a minimised main window.
    if (event->spontaneous())
        return;
    if (ShownChanged)
        ShownChanged(false);
    if (!Session().Project.SimulationDone)
        CurrentShellView().HideInfoPanel();
}

void TObjectListForm::closeEvent(QCloseEvent* event)
{
    if (TheObjectListForm == this)
        TheObjectListForm = nullptr;
    RememberRectangle();
    QWidget::closeEvent(event);
}

void TObjectListForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange)
        RememberRectangle();
    QWidget::changeEvent(event);
}
