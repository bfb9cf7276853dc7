#pragma once
// The "Object List" tool window: every listed map object of the current project by name on the tab
// "Objects", every connector cable on the tab "Connectors", both sorted alphabetically. A click on a
// name selects the object on the map (or shows its information panel while a run is under way), a double
// click opens its property dialog; the lists follow the project as objects come, go, are renamed and are
// selected. There is at most one such window; it frees itself when closed.
#include <QHash>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>

class QAction;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QTabWidget;
class TMapObject;

class TObjectListForm : public QWidget
{
    Q_OBJECT

public:
    // The item's object, kept as a pointer in the item.
    static constexpr int ObjectRole = Qt::UserRole;
    // A remembered corner still this far inside the map area's right and bottom edges is used again.
    static constexpr int PlacementMargin = 20;

    // Fills both lists from the current project's object list, in list order.
    explicit TObjectListForm(QWidget* owner);
    ~TObjectListForm() override;

    // The window while it exists, else null.
    static TObjectListForm* Instance();

    // Adds the listed object to its list, or removes any item of the object.
    void AddOrRemoveListedObject(TMapObject* object, bool add);
    // The object's line in OLB takes its current name (connectors keep theirs).
    void RenameListedObject(TMapObject* object);
    void ClearObjectLists();
    // Makes the object's item current in its list; none leaves both lists without a current item.
    void SelectListedObject(TMapObject* object);

    // Handlers (points in the list's viewport).
    void OLBMouseDown(QPoint point);
    void OLBDblClick();
    void CLBMouseDown(QPoint point);
    void CLBClick();
    void CMIClick();

    // The object (or connector) an item stands for.
    static TMapObject* ItemObject(const QListWidgetItem* item);

    // What the window needs of the main window: the map area on the screen, and the View item and tool
    // button that follow whether the window is shown.
    std::function<QRect()> MapArea;
    std::function<void(bool)> ShownChanged;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListWidget* ListFor(const TMapObject* object) const;
    QListWidgetItem* FindItem(const TMapObject* object) const;
    void RememberRectangle() const;
    void FormShow();
    // Up and Down move the current item and act as a press on it.
    void StepCurrentItem(QListWidget* list, int step);
    bool ListKey(QListWidget* list, QKeyEvent* key);

    QTabWidget* PageControl = nullptr;
    QListWidget* OLB = nullptr;
    QListWidget* CLB = nullptr;
    QMenu* PM = nullptr;
    QAction* CMI = nullptr;
    // The item of each listed object (in either list).
    QHash<const TMapObject*, QListWidgetItem*> Items;
    QPoint LastPress;
    TMapObject* PressedObject = nullptr;
    TMapObject* PressedConnector = nullptr;
};
