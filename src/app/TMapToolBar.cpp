/*
 * Connects the main form's tool buttons, menu items and option controls to the current project.
 * Controls are looked up by object name among the form's children, so they must exist before the
 * constructor runs; a name that is not found is skipped. A tool button or Draw item leads to
 * ApplyToolButton, which hands the tool code to the project, and UpdateToolPanels then shows the
 * options that suit the project's tool and the current tab. The option and edit handlers pass
 * their values on to the project if there is one. The form's MenuToolSelect flag marks a choice
 * made from the menu and must be cleared when that choice is done.
 */
#include "app/TMapToolBar.h"

#include "app/AppIcons.h"
#include "app/TConnectPanelForm.h"
#include "app/TMainForm.h"
#include "app/TMainFormDetail.h"
#include "app/TProjectView.h"
#include "app/TUiRegistry.h"
#include "controls/TNumberEdit.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TMapObject.h"
#include "platform/TMessageQueue.h"
#include "project/TMapTools.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// The lock glyph: closed while positions are locked ("UNLOCK": pressing unlocks), open otherwise.
QIcon LockGlyph(bool locked)
{
    return AppIcon(locked ? QStringLiteral("lock") : QStringLiteral("unlock"));
}

// The Select menu: item, category, whether it selects, and the View item that takes the check mark.
struct TSelectItem
{
    const char* Item;
    // Goes out as the last argument of WM_USER_SELECT_REQUEST; entries not tied to one category
    // carry 0.
    int Category;
    bool Select;
    // Null where the entry has no View item; SelectMenuItemClick then leaves the View marks alone.
    const char* ViewItem;
};
const TSelectItem SelectItems[] = {
    {"SelAllMI", 0, true, nullptr}, {"SelNoneMI", 0, false, nullptr}, {"SLLMI", 7, true, "VLLMI"},
    {"SSPMI", 8, true, "VSPMI"},    {"SASMI", 3, true, "VASMI"},      {"SPSMI", 9, true, "VPSMI"},
    {"SSMI", 2, true, "VSMI"},      {"SDFMI", 13, true, "VDFMI"},     {"SDCMI", 15, true, "VDCMI"},
    {"SDDMI", 14, true, "VDDMI"},   {"SMGMI", 0, true, nullptr},
};

} // namespace

// ---- Tables -----------------------------------------------------------------------------------------

const std::vector<TMapToolBar::TToolRow>& TMapToolBar::ToolRows()
{
    // Built once, on the first call, so the registry must hold its tools by then; a record added
    // later would not appear. Records with an empty name are left out.
    static const std::vector<TToolRow> rows = [] {
        std::vector<TToolRow> tools;
        for (const TToolUiRecord& record : TUiRegistry::Instance().Tools())
            if (*record.Name != '\0')
                tools.push_back(record);
        return tools;
    }();
    return rows;
}

const TMapToolBar::TToolRow* TMapToolBar::FindToolRow(int tab, int tag)
{
    // The first match wins. The returned pointer stays good for the rest of the run, because the
    // table is static and does not change after it is built.
    for (const TToolRow& row : ToolRows())
        if (row.Tab == tab && row.Tag == tag)
            return &row;
    return nullptr;
}

const std::vector<TMapToolBar::TDrawItem>& TMapToolBar::DrawItems()
{
    static const std::vector<TDrawItem> items = [] {
        // The tools' items (ui/UiKinds.cpp), then the window's own.
        std::vector<TDrawItem> all;
        // Only records with a Draw menu get an item. One that does not press its button is stored
        // with a null button, which RefreshToolAvailability disables and DrawMIClick ignores.
        for (const TToolUiRecord& record : TUiRegistry::Instance().Tools())
            if (*record.Draw.Menu != '\0')
                all.push_back({record.Draw.Item, record.Draw.Presses ? record.Button : nullptr});
        // The last two have no button because they switch the output mode instead of choosing a
        // tool; DrawMIClick and RefreshToolAvailability recognise them by name.
        for (const TDrawItem& own : {TDrawItem{"DrawPointerMI", "PointerSB"}, TDrawItem{"DrawQueryMI", "QuerySB"},
                                     TDrawItem{"DrawGivenModeMI", nullptr}, TDrawItem{"DrawFindModeMI", nullptr}})
            all.push_back(own);
        return all;
    }();
    return items;
}

// ---- Construction -----------------------------------------------------------------------------------

TMapToolBar::TMapToolBar(TMainForm& form) : QObject(&form), Form(form)
{
    setObjectName(QStringLiteral("MapToolBar"));
    // The order matters: WireControls makes the buttons checkable and connects them, and
    // RefreshToolAvailability then decides which of them are enabled.
    PanelForm = new TConnectPanelForm(&form, form.ProjectView());
    WireControls();
    RefreshToolAvailability();
}

TMapToolBar::~TMapToolBar() = default;

TProject* TMapToolBar::Project() const
{
    // Asked of the form at each use and not kept, so a project that is replaced is picked up at
    // once. The result can be null, and the handlers check for that.
    return Form.GetProject();
}

QToolButton* TMapToolBar::Button(const char* name) const
{
    // Searches the form's whole child tree and gives null when no tool button has that name, so
    // callers must test the result.
    return Form.findChild<QToolButton*>(QString::fromLatin1(name));
}

QAction* TMapToolBar::Action(const char* name) const
{
    return Form.findChild<QAction*>(QString::fromLatin1(name));
}

QWidget* TMapToolBar::Widget(const char* name) const
{
    return Form.findChild<QWidget*>(QString::fromLatin1(name));
}

int TMapToolBar::TabOf(const QWidget* button) const
{
    auto* pages = Form.findChild<QTabWidget*>(QStringLiteral("PageControl"));
    if (pages == nullptr || button == nullptr)
        return -1;
    // Climbs from the button through its parents until one of them is a page of the tab widget. A
    // button outside the pages, or a null one, gives -1, which DrawMIClick turns into the View
    // tab.
    for (const QWidget* w = button->parentWidget(); w != nullptr; w = w->parentWidget()) {
        // indexOf takes a pointer to non-const but does not change the widget, hence the cast.
        const int index = pages->indexOf(const_cast<QWidget*>(w));
        if (index >= 0)
            return index;
    }
    return -1;
}

int TMapToolBar::ActiveTab() const
{
    auto* pages = Form.findChild<QTabWidget*>(QStringLiteral("PageControl"));
    return pages != nullptr ? pages->currentIndex() : -1;
}

uint8_t TMapToolBar::ToolOf(const QToolButton* button, std::string* name) const
{
    // 0 stands for no tool: a null button or one that no row names. In that case the caller's name
    // string is left untouched.
    if (button == nullptr)
        return 0;
    const QString object = button->objectName();
    // Writes the display name only when the caller asked for it, so the return statements below
    // need no check of their own.
    auto give = [name](uint8_t tool, const char* text) {
        if (name != nullptr)
            *name = text;
        return tool;
    };
    if (object == QLatin1String("PointerSB"))
        return give(ToolCode(TMapTool::Pointer), "Pointer");
    if (object == QLatin1String("QuerySB"))
        return give(ToolCode(TMapTool::ObjectInfo), "Object Info");
    for (const TToolRow& row : ToolRows())
        if (object == QLatin1String(row.Button) && *row.Button != '\0')
            return give(ToolCode(row.Tool), row.Name);
    return 0;
}

QToolButton* TMapToolBar::ButtonOfTool(uint8_t tool) const
{
    // A tool that is not listed gets the pointer's button. SelectMapTool therefore falls back to
    // the pointer for such a code and does not press the button the tool has in the registry.
    switch (static_cast<TMapTool>(tool)) {
    case TMapTool::TapeMeasure: return Button("TapeSB");
    case TMapTool::Rotate: return Button("RotateSB");
    case TMapTool::Rescale: return Button("RescaleSB");
    case TMapTool::PaintCan: return Button("PaintCanSB");
    case TMapTool::MapGrid: return Button("MapGridSB");
    case TMapTool::ObjectInfo: return Button("QuerySB");
    default: return Button("PointerSB");
    }
}

std::vector<QToolButton*> TMapToolBar::ToolButtons() const
{
    std::vector<QToolButton*> buttons;
    for (const TToolRow& row : ToolRows())
        if (*row.Button != '\0')
            if (QToolButton* button = Button(row.Button))
                buttons.push_back(button);
    return buttons;
}

void TMapToolBar::WireControls()
{
    // The pointer and the query button are chosen here, with the rest of the tools.
    for (const char* name : {"PointerSB", "QuerySB"})
        if (QToolButton* button = Button(name)) {
            // Drops the form's own handling of clicked before the connections below are made;
            // otherwise one click would be handled both there and here.
            disconnect(button, &QToolButton::clicked, &Form, nullptr);
            // Double clicks arrive only through the event filter, as QToolButton has no signal for
            // them. eventFilter acts on PointerSB and lets QuerySB's events pass.
            button->installEventFilter(this);
        }
    if (QToolButton* pointer = Button("PointerSB"))
        connect(pointer, &QToolButton::clicked, this, [this] { PointerSBClick(); });
    if (QToolButton* query = Button("QuerySB"))
        connect(query, &QToolButton::clicked, this, [this, query] { SpeedButtonClick(query); });
    for (QToolButton* button : ToolButtons()) {
        // setChecked has no effect on a button that is not checkable, so without this the active
        // tool could not stay pressed in.
        button->setCheckable(true);
        connect(button, &QToolButton::clicked, this, [this, button] { SpeedButtonClick(button); });
    }
    if (QToolButton* grid = Button("MapGridSB"))
        grid->installEventFilter(this);

    for (const TDrawItem& item : DrawItems())
        if (QAction* action = Action(item.Item))
            connect(action, &QAction::triggered, this, [this, action] { DrawMIClick(action); });

    // Option controls.
    if (auto* edit = Form.findChild<TNumberEdit*>(QStringLiteral("RotationAngleNumberEdit")))
        connect(edit, &TNumberEdit::OnValueUpdate, this, [this](TNumberEdit* sender, double value) {
            // The value is applied first and the text selected afterwards, so that the next number
            // typed replaces the old one.
            RotationAngleNumberEditValueUpdate(value);
            sender->selectAll();
        });
    if (auto* edit = Form.findChild<TNumberEdit*>(QStringLiteral("RescaleNumberEdit")))
        connect(edit, &TNumberEdit::OnValueUpdate, this, [this](TNumberEdit* sender, double value) {
            RescaleNumberEditValueUpdate(value);
            sender->selectAll();
        });
    if (auto* edit = Form.findChild<TNumberEdit*>(QStringLiteral("LineWidthNE")))
        connect(edit, &TNumberEdit::OnValueUpdate, this,
                [this](TNumberEdit*, double value) { LineWidthNEValueUpdate(value); });
    for (const char* name : {"TapeNE", "HeightNE"})
        if (auto* edit = Form.findChild<TNumberEdit*>(QString::fromLatin1(name)))
            connect(edit, &TNumberEdit::OnValueUpdate, this, [this](TNumberEdit* sender, double value) {
                TapeNEValueUpdate(value);
                sender->selectAll();
            });
    // activated is sent only for a choice by the user, not for setCurrentIndex. UpdateToolPanels
    // can therefore set these boxes without setting off the handlers, and must call a handler
    // itself where its effect is wanted.
    if (auto* box = Form.findChild<QComboBox*>(QStringLiteral("ColorComboBox")))
        connect(box, &QComboBox::activated, this, [this](int index) { ColorComboBoxChange(index); });
    if (auto* box = Form.findChild<QComboBox*>(QStringLiteral("OutputModeComboBox")))
        connect(box, &QComboBox::activated, this, [this](int index) { OutputModeComboBoxChange(index); });
    if (auto* box = Form.findChild<QComboBox*>(QStringLiteral("TapeCB")))
        connect(box, &QComboBox::activated, this, [this](int index) { TapeCBChange(index); });
    if (auto* panel = Form.findChild<QFrame*>(QStringLiteral("TapeMeasurePanel"))) {
        // The panel owns the label. It goes in front of the panel's other controls, which needs a
        // horizontal layout.
        MeasureCaption = new QLabel(panel);
        MeasureCaption->setObjectName(QStringLiteral("TapeMeasureCaption"));
        if (auto* layout = qobject_cast<QHBoxLayout*>(panel->layout()))
            layout->insertWidget(0, MeasureCaption);
    }

    // Editing commands: the Edit menu and the Actions tab.
    auto onTriggered = [this](const char* name, auto handler) {
        // Hands the action back so that a caller can connect more of its signals, as is done for
        // EditLockMI; a missing item gives null.
        if (QAction* action = Action(name)) {
            connect(action, &QAction::triggered, this, handler);
            return action;
        }
        return static_cast<QAction*>(nullptr);
    };
    onTriggered("CopyMI", [this] { CopyMIClick(); });
    onTriggered("PasteMI", [this] { PasteMIClick(); });
    // These items are enabled even when no project is open, so their handlers have to check for
    // one.
    for (const char* name : {"EditDelMI", "EditFrontMI", "EditBackMI", "EditMergeMI", "EditUnmergeMI", "EditLockMI"})
        if (QAction* action = Action(name))
            action->setEnabled(true);
    onTriggered("EditDelMI", [this] { EditDelMIClick(); });
    onTriggered("EditFrontMI", [this] { EditFrontMIClick(); });
    onTriggered("EditBackMI", [this] { EditBackMIClick(); });
    onTriggered("EditMergeMI", [this] { EditMergeMIClick(true); });
    onTriggered("EditUnmergeMI", [this] { EditMergeMIClick(false); });
    // The lock button says what pressing it will do, whatever set the item (a click, a new or opened project).
    if (QAction* lock = onTriggered("EditLockMI", [this] { EditLockMIClick(); }))
        connect(lock, &QAction::toggled, this, [this](bool locked) { ShowLockGlyph(locked); });
    struct TActionButton
    {
        const char* Button;
        const char* Item;
    };
    // These buttons trigger the menu item instead of calling its handler. For the lock this
    // matters: the trigger inverts the item's check mark, which EditLockMIClick reads and the
    // toggled signal reports to ShowLockGlyph.
    for (const TActionButton& pair :
         {TActionButton{"DeleteSB", "EditDelMI"}, TActionButton{"MergeSB", "EditMergeMI"},
          TActionButton{"UnmergeSB", "EditUnmergeMI"}, TActionButton{"LockSB", "EditLockMI"}})
        if (QToolButton* button = Button(pair.Button)) {
            button->setEnabled(true);
            // Copies the pointer to the literal, which lives as long as the program. The pair
            // itself belongs to the loop's temporary list and would be gone by the time the button
            // is clicked.
            const char* item = pair.Item;
            connect(button, &QToolButton::clicked, this, [this, item] {
                Form.HideHistoryPanel();
                if (QAction* action = Action(item); action != nullptr && action->isEnabled())
                    action->trigger();
            });
        }
    // toggled is sent only when the mark changes, so the first glyph has to be set by hand from
    // the item's present state.
    ShowLockGlyph(Action("EditLockMI") != nullptr && Action("EditLockMI")->isChecked());
    if (QToolButton* front = Button("FrontSB")) {
        front->setEnabled(true);
        // Calls the handler directly, so unlike the buttons above this one does not depend on its
        // menu item being present and enabled.
        connect(front, &QToolButton::clicked, this, [this] {
            Form.HideHistoryPanel();
            EditFrontMIClick();
        });
    }
    if (QToolButton* back = Button("BackSB")) {
        back->setEnabled(true);
        connect(back, &QToolButton::clicked, this, [this] {
            Form.HideHistoryPanel();
            EditBackMIClick();
        });
    }
    for (const TSelectItem& entry : SelectItems)
        if (QAction* action = Action(entry.Item)) {
            action->setEnabled(true);
            connect(action, &QAction::triggered, this, [this, action] { SelectMenuItemClick(action); });
        }
    // The submenu itself came disabled with the Edit menu's other items; its items work from the start.
    if (auto* select = Form.findChild<QMenu*>(QStringLiteral("SelectMI")))
        select->menuAction()->setEnabled(true);

    if (auto* pages = Form.findChild<QTabWidget*>(QStringLiteral("PageControl")))
        connect(pages, &QTabWidget::currentChanged, this, [this](int) { UpdateToolPanels(); });
}

void TMapToolBar::RefreshToolAvailability()
{
    // Both loops go by availability alone and would enable the data-source tools again, which is
    // why the lock is applied once more after them. Call this whenever the set of available tools
    // may have changed.
    for (const TToolRow& row : ToolRows())
        if (*row.Button != '\0')
            if (QToolButton* button = Button(row.Button))
                button->setEnabled(IsMapToolAvailable(ToolCode(row.Tool)));
    for (const TDrawItem& item : DrawItems()) {
        QAction* action = Action(item.Item);
        if (action == nullptr)
            continue;
        // Items without a button have no tool whose availability could be asked. Only the two
        // output mode items are enabled; the others in this group stay disabled.
        if (item.Button == nullptr) {
            const bool outputMode =
                std::string_view(item.Item) == "DrawGivenModeMI" || std::string_view(item.Item) == "DrawFindModeMI";
            action->setEnabled(outputMode);
            continue;
        }
        QToolButton* button = Button(item.Button);
        const uint8_t tool = ToolOf(button);
        // An item is disabled when its button does not exist, even if the tool itself would be
        // available, because DrawMIClick works by pressing the button.
        action->setEnabled(button != nullptr && IsMapToolAvailable(tool));
    }
    // The data-source tools stay locked while a real-time server is on the map.
    if (InputToolsLocked)
        LockInputTools(true);
}

void TMapToolBar::LockInputTools(bool lock)
{
    // Remembered so that a later RefreshToolAvailability keeps the lock in force.
    InputToolsLocked = lock;
    // The data sources are the kinds that drive the steps or feed data in from outside.
    for (const TDrawItem& entry : DrawItems()) {
        QToolButton* button = entry.Button != nullptr ? Button(entry.Button) : nullptr;
        // Each lookup depends on the one before: item to button, button to tool, tool to kind. A
        // gap anywhere leaves record null and the item is skipped. The kind is looked up only for
        // tools that place something.
        const TMapToolInfo* info = button != nullptr ? FindMapTool(ToolOf(button)) : nullptr;
        const TKindRecord* record = info != nullptr && info->Placing != TPlacingKind::None
            ? TKindRegistry::Instance().Find(info->Kind)
            : nullptr;
        if (record == nullptr || !(record->DrivesSteps() || record->Has(TKindTrait::DataFeeder)))
            continue;
        // Unlocking does not enable blindly: a tool that is not available stays disabled after the
        // lock is lifted.
        const bool enabled = !lock && IsMapToolAvailable(ToolOf(button));
        button->setEnabled(enabled);
        if (QAction* action = Action(entry.Item))
            action->setEnabled(enabled);
    }
}

// ---- Choosing tools ---------------------------------------------------------------------------------

void TMapToolBar::SpeedButtonClick(QToolButton* sender)
{
    if (sender == nullptr)
        return;
    Form.HideHistoryPanel();
    // Set for the whole change of tool. Both ways out below this line must clear it together with
    // MenuToolSelect, or the next click would be taken for a menu choice.
    Form.ToolChanging = true;
    TProject* project = Project();
    // A choice from the menu skips the test for a second press: picking the active tool's Draw
    // item applies the tool again and does not fall back to the pointer.
    if (!Form.MenuToolSelect) {
        const uint8_t tool = ToolOf(sender);
        if (!TMainForm::ToolButtonsRun && sender != Button("PointerSB") && project != nullptr &&
            tool == project->MapTool) {
            // The active tool pressed again: back to the pointer.
            SelectMapTool(ToolCode(TMapTool::Pointer));
            UpdateToolPanels();
            Form.ToolChanging = Form.MenuToolSelect = false;
            return;
        }
    }
    ReleaseToolButtons(sender);
    // ReleaseToolButtons does not add the pointer to its list, so it is unchecked here. A button
    // on the Actions tab leaves the pointer's mark as it is.
    if (TabOf(sender) != ActionsTab)
        if (QToolButton* pointer = Button("PointerSB"))
            pointer->setChecked(false);
    // Clicking a checkable button that was already down has just unchecked it, so the mark is set
    // explicitly.
    sender->setChecked(true);
    ApplyToolButton(sender);
    // ApplyToolButton updates the panels itself, but not when it returns early for want of a
    // project or a tool code; this call covers those cases.
    UpdateToolPanels();
    Form.ToolChanging = Form.MenuToolSelect = false;
}

void TMapToolBar::PointerSBClick()
{
    QToolButton* pointer = Button("PointerSB");
    QWidget* scrollBox = Widget("ProjectScrollBox");
    if (pointer == nullptr)
        return;
    // While the scroll box is disabled the tool does not change. The click may have altered the
    // button's mark, so it is set back to agree with the project's actual tool.
    if (scrollBox != nullptr && !scrollBox->isEnabled()) {
        pointer->setChecked(Project() != nullptr && Project()->MapTool == TMapTool::Pointer);
        return;
    }
    ReleaseToolButtons(pointer);
    pointer->setChecked(true);
    if (QWidget* lineWidth = Widget("LineWidthNE"))
        lineWidth->hide();
    ApplyToolButton(pointer);
    UpdateToolPanels();
    // Setting the tool and updating the panels run in between and may touch the buttons, so the
    // pointer's mark is confirmed last.
    pointer->setChecked(true);
}

void TMapToolBar::PointerSBDblClick()
{
    // The page is turned first, so that the panels updated by PointerSBClick are worked out for
    // the View tab.
    if (auto* pages = Form.findChild<QTabWidget*>(QStringLiteral("PageControl")))
        pages->setCurrentIndex(ViewTab);
    PointerSBClick();
}

void TMapToolBar::ApplyToolButton(QToolButton* button)
{
    TProject* project = Project();
    if (project == nullptr || button == nullptr)
        return;
    for (const char* zoom : {"ZoomInSB", "ZoomOutSB"})
        if (QToolButton* b = Button(zoom))
            b->setChecked(false);
    std::string name;
    const uint8_t tool = ToolOf(button, &name);
    // A button without a tool code leaves the project's tool unchanged; only the zoom buttons have
    // been released by then.
    if (tool == 0)
        return;
    // Choosing a shape tool starts again from line width 1, whatever width the previous shape had.
    if (TabOf(button) == ShapesTab)
        if (auto* lineWidth = Form.findChild<TNumberEdit*>(QStringLiteral("LineWidthNE")))
            lineWidth->SetValue(1);
    // The project may select another tool before this call returns, so project->MapTool has to be
    // read again afterwards and not assumed to equal tool.
    project->SetMapTool(tool);
    // A tool that gave way at once (an import that was cancelled) has named its successor already.
    if (project->MapTool == tool)
        if (auto* panel = Form.findChild<QLabel*>(QStringLiteral("ToolTypePanel")))
            panel->setText(MainFormDetail::Q(name));
    UpdateToolPanels();
    Form.HelpATMIClick(nullptr);
    Form.FocusMap();
}

void TMapToolBar::ReleaseToolButtons(QToolButton* except)
{
    std::vector<QToolButton*> buttons = ToolButtons();
    for (const char* name : {"QuerySB", "ZoomInSB", "ZoomOutSB"})
        if (QToolButton* button = Button(name))
            buttons.push_back(button);
    // Buttons on the Actions tab are commands and not tools, so their marks are not touched.
    for (QToolButton* button : buttons)
        if (button != except && TabOf(button) != ActionsTab)
            button->setChecked(false);
}

void TMapToolBar::ReleaseMapToolButtons(QToolButton* except)
{
    // Works from a fixed list that includes the pointer and takes no account of tabs, unlike
    // ReleaseToolButtons. Passing null releases all the buttons named here that exist.
    for (const char* name : {"PointerSB", "RotateSB", "RescaleSB", "MapGridSB", "TapeSB", "PaintCanSB", "QuerySB"})
        if (QToolButton* button = Button(name); button != nullptr && button != except)
            button->setChecked(false);
    // With ZoomInSB as the exception both zoom buttons keep their state; with ZoomOutSB as the
    // exception only ZoomInSB is released.
    if (except != Button("ZoomInSB"))
        for (const char* name : {"ZoomInSB", "ZoomOutSB"})
            if (QToolButton* button = Button(name); button != nullptr && button != except)
                button->setChecked(false);
}

void TMapToolBar::SelectMapTool(int tool)
{
    QToolButton* button = ButtonOfTool(static_cast<uint8_t>(tool));
    if (button == nullptr)
        return;
    TProject* project = Project();
    if (button == Button("PointerSB")) {
        PointerSBClick();
        return;
    }
    // Without this branch SpeedButtonClick could take the call for a second press of the active
    // tool and switch back to the pointer.
    if (project != nullptr && project->MapTool == ToolOf(button)) {
        // Already the tool: only the buttons follow.
        ReleaseToolButtons(button);
        if (QToolButton* pointer = Button("PointerSB"))
            pointer->setChecked(false);
        button->setChecked(true);
        return;
    }
    button->setChecked(true);
    SpeedButtonClick(button);
}

void TMapToolBar::DrawMIClick(QAction* sender)
{
    if (sender == nullptr)
        return;
    const QString name = sender->objectName();
    if (name == QLatin1String("DrawGivenModeMI") || name == QLatin1String("DrawFindModeMI")) {
        QAction* given = Action("DrawGivenModeMI");
        QAction* find = Action("DrawFindModeMI");
        // Triggering a checkable item has already inverted its own mark: both marks end up inverted.
        if (given != nullptr && find != nullptr) {
            // Say Find is checked and Given is triggered: Given has just become checked and Find
            // still is, so findChecked is !true, and Given ends checked and Find unchecked.
            // Triggering Given when it was already checked leaves both unchecked, so findChecked
            // is !false and the mode changes to Find.
            const bool findChecked = sender == find ? find->isChecked() : !find->isChecked();
            given->setChecked(!findChecked);
            find->setChecked(findChecked);
            if (auto* box = Form.findChild<QComboBox*>(QStringLiteral("OutputModeComboBox"))) {
                // Setting the index in code does not send activated, so the handler is called on
                // the next line to pass the mode to the project.
                box->setCurrentIndex(findChecked ? 1 : 0);
                OutputModeComboBoxChange(box->currentIndex());
            }
        }
        return;
    }
    const char* buttonName = nullptr;
    for (const TDrawItem& item : DrawItems())
        if (name == QLatin1String(item.Item))
            buttonName = item.Button;
    QToolButton* button = buttonName != nullptr ? Button(buttonName) : nullptr;
    // Items without a button, or with one locked or unavailable, end here before the page is
    // turned.
    if (button == nullptr || !button->isEnabled())
        return;
    if (auto* pages = Form.findChild<QTabWidget*>(QStringLiteral("PageControl"))) {
        const int tab = TabOf(button);
        // Turning to the button's page is no tab change by the user.
        const QSignalBlocker blocker(pages);
        // With the signal blocked, the currentChanged connection does not update the panels, so
        // UpdateToolPanels is called below, after MenuToolSelect has been set.
        pages->setCurrentIndex(tab >= 0 ? tab : ViewTab);
    }
    // Must be set before the panels are updated and the button is pressed, as both
    // UpdateToolPanels and SpeedButtonClick read it. SpeedButtonClick clears it at its end;
    // PointerSBClick does not, so the pointer's branch clears it here.
    Form.MenuToolSelect = true;
    UpdateToolPanels();
    button->setChecked(true);
    if (button == Button("PointerSB")) {
        PointerSBClick();
        Form.MenuToolSelect = false;
    } else {
        SpeedButtonClick(button);
    }
}

void TMapToolBar::ShowMeasurePanel(const char* caption, bool withHeight)
{
    if (MeasureCaption != nullptr)
        MeasureCaption->setText(QString::fromLatin1(caption));
    if (auto* tape = Form.findChild<TNumberEdit*>(QStringLiteral("TapeNE")))
        tape->SetValue(0.0);
    // The height is reset only when it is shown. The panel itself is shown last, with its caption
    // and values already in place.
    if (auto* height = Form.findChild<TNumberEdit*>(QStringLiteral("HeightNE"))) {
        height->setVisible(withHeight);
        if (withHeight)
            height->SetValue(0.0);
    }
    if (QWidget* panel = Widget("TapeMeasurePanel"))
        panel->show();
}

void TMapToolBar::UpdateToolPanels()
{
    TProject* project = Project();
    // Without a project the panels are laid out as for the pointer.
    const uint8_t tool = project != nullptr ? project->MapTool : ToolCode(TMapTool::Pointer);
    const int tab = ActiveTab();
    // 1. The map grid tool shows the grid.
    if (tool == TMapTool::MapGrid)
        if (QAction* grid = Action("ViewGridMI"); grid != nullptr && !grid->isChecked())
            grid->trigger();
    if (QToolButton* showGrid = Button("ShowGridSB"))
        showGrid->setEnabled(tool != TMapTool::MapGrid);
    // 2. Rotation and scale.
    QWidget* rotation = Widget("RotationPanel");
    QWidget* rescale = Widget("RescalePanel");
    if (rotation != nullptr)
        rotation->setVisible(tool == TMapTool::Rotate);
    if (rescale != nullptr)
        rescale->setVisible(tool == TMapTool::Rescale);
    // Rotate and Rescale are left out so that the focus is not taken from their number edits while
    // the user types an angle or a scale.
    if (tool != TMapTool::Rotate && tool != TMapTool::Rescale) {
        Form.setFocus();
        Form.FocusMap();
    }
    // 3. Colour.
    if (auto* colors = Form.findChild<QComboBox*>(QStringLiteral("ColorComboBox"))) {
        colors->setVisible(tab == ShapesTab || (tab == EditTab && tool == TMapTool::PaintCan));
        if (project != nullptr) {
            // The swatches are repainted before the current colour is looked up, because the
            // colours belong to the project and may differ from those shown last. If no item
            // matches DrawingColor, the box keeps its former index.
            PaintColorSwatches(*colors, *project);
            for (int i = 0; i < colors->count(); ++i)
                if (project->GetDrawingColor(i) == project->DrawingColor) {
                    colors->setCurrentIndex(i);
                    break;
                }
        }
    }
    // The tool's records say what it needs: the line width, the output mode, the measure panel; the
    // line width and the panel only while the tool's own tab is shown.
    const TMapToolInfo* info = FindMapTool(tool);
    // A tool without a record counts as having no options, so the line width is hidden and the
    // output mode depends on the tab alone.
    const uint8_t options = info != nullptr ? info->Options : 0;
    const TToolUiRecord* toolRecord = TUiRegistry::Instance().FindTool(static_cast<TMapTool>(tool));
    const bool onItsTab = toolRecord != nullptr && toolRecord->Tab == tab;
    // 4. Line width.
    if (QWidget* lineWidth = Widget("LineWidthNE"))
        lineWidth->setVisible(onItsTab && (options & PlacingOption::LineWidth) != 0);
    // 5. Output mode.
    if (auto* mode = Form.findChild<QComboBox*>(QStringLiteral("OutputModeComboBox"))) {
        const bool inOutputMode = (options & PlacingOption::InOutputMode) != 0;
        // On the Sensors tab the box is hidden for the pointer only, on the Shapes tab it is shown
        // for any tool, and on the Miscellaneous tab the tool's option decides.
        bool shown = (tab == SensorsTab && tool != TMapTool::Pointer) || tab == ShapesTab ||
            (tab == MiscellaneousTab && inOutputMode);
        // When the tool comes from the menu, the tab no longer counts and the option alone
        // decides.
        if (Form.MenuToolSelect)
            shown = inOutputMode;
        mode->setVisible(shown);
        if (shown) {
            mode->setEnabled(tool != TMapTool::IHFSensor);
            // Sets the default again on each update: 0 on the Sensors tab, except for IHFSensor,
            // and 1 otherwise. A mode chosen earlier is therefore not kept over a change of tool
            // or tab. IHFSensor is held at 1, since its box is also disabled.
            mode->setCurrentIndex(tab == SensorsTab && tool != TMapTool::IHFSensor ? 0 : 1);
            OutputModeComboBoxChange(mode->currentIndex());
            mode->setToolTip(tab == SensorsTab      ? QStringLiteral("Sensor output mode")
                                 : tab == ShapesTab ? QStringLiteral("Shape output mode")
                                                    : QStringLiteral("Point source output mode"));
        }
    }
    // 6. The measure panel, never on narrow screens; a box dragged gives a width and a height.
    QWidget* measure = Widget("TapeMeasurePanel");
    if (measure == nullptr)
        return;
    // Hidden first, so that each return below leaves the panel hidden.
    measure->hide();
    if (Form.ScreenWidth() <= 600)
        return;
    // onItsTab is true only when toolRecord is not null, which makes reading its caption here
    // valid.
    if (onItsTab && *toolRecord->MeasureCaption != '\0')
        ShowMeasurePanel(toolRecord->MeasureCaption, info != nullptr && info->Placing == TPlacingKind::Box);
}

void TMapToolBar::ShowMeasurement(TMapObject* object, bool show)
{
    QWidget* measure = Widget("TapeMeasurePanel");
    if (measure == nullptr || object == nullptr)
        return;
    // Visibility is settled before the caption is looked up, so a kind without a length caption
    // still shows or hides the panel but keeps the old caption and values.
    measure->setVisible(show && Form.ScreenWidth() > 600);
    const TKindUiRecord* kind = TUiRegistry::Instance().FindKind(object->Kind);
    const char* caption = kind != nullptr ? kind->LengthCaption : "";
    if (*caption == '\0')
        return;
    if (MeasureCaption != nullptr)
        MeasureCaption->setText(QString::fromLatin1(caption));
    if (auto* tape = Form.findChild<TNumberEdit*>(QStringLiteral("TapeNE")))
        tape->SetValue(0.0);
    if (QWidget* height = Widget("HeightNE"))
        height->hide();
}

// ---- Option controls --------------------------------------------------------------------------------

void TMapToolBar::RotationAngleNumberEditValueUpdate(double degrees)
{
    TProject* project = Project();
    // Degrees to radians: 90 becomes about 1.5708. A value within 0.0001 radian of the last one
    // sent, about 0.006 degrees, is dropped, so confirming the same angle twice turns the
    // selection once.
    double angle = degrees * Pi / 180.0;
    if (project == nullptr || std::fabs(angle - Form.LastRotation) < 0.0001)
        return;
    TMessage message;
    message.Msg = WM_USER_ROTATE_SELECTED;
    // Points at a local variable, so receivers must read the angle while SendMessage runs and must
    // not keep the pointer.
    message.Data = &angle;
    project->SendMessage(message);
    Form.LastRotation = angle;
}

void TMapToolBar::RescaleNumberEditValueUpdate(double scale)
{
    TProject* project = Project();
    // A factor this close to zero would shrink the selection to almost nothing: 0.005 is dropped,
    // 0.5 is sent. Unlike the rotation, no last value is compared, so entering 2 twice sends the
    // message twice.
    if (project == nullptr || std::fabs(scale) < 0.01)
        return;
    TMessage message;
    message.Msg = WM_USER_RESCALE_SELECTED;
    message.Data = &scale;
    project->SendMessage(message);
}

void TMapToolBar::PaintColorSwatches(QComboBox& box, const TProject& project)
{
    // Owner-drawn swatches: each item shows its key colour, the last one the project's map colour, which
    // a project of its own may have changed.
    for (int i = 0; i < box.count(); ++i) {
        QPixmap swatch(40, 12);
        swatch.fill(project.GetDrawingColor(i));
        box.setItemIcon(i, QIcon(swatch));
    }
}

void TMapToolBar::ColorComboBoxChange(int index)
{
    // An index of -1, meaning no item is chosen, leaves the drawing colour as it is.
    if (TProject* project = Project(); project != nullptr && index >= 0)
        project->SetDrawingColor(project->GetDrawingColor(index));
}

void TMapToolBar::LineWidthNEValueUpdate(double width)
{
    if (TProject* project = Project())
        project->LineWidth = RoundHalfAway(width);
}

void TMapToolBar::OutputModeComboBoxChange(int index)
{
    if (TProject* project = Project())
        project->OutputMode = static_cast<uint8_t>(std::max(index, 0));
    // setChecked sends toggled but not triggered, so DrawMIClick does not run again from here. An
    // index of -1 is stored in the project as 0 but leaves both items unchecked.
    if (QAction* given = Action("DrawGivenModeMI"))
        given->setChecked(index == 0);
    if (QAction* find = Action("DrawFindModeMI"))
        find->setChecked(index == 1);
}

void TMapToolBar::TapeNEValueUpdate(double length)
{
    if (TProject* project = Project())
        project->CalibrateGrid(length);
}

void TMapToolBar::TapeCBChange(int index)
{
    // The index is passed on as the unit itself, so the order of the box's items must match the
    // numbers SetDistanceUnit takes.
    if (TProject* project = Project(); project != nullptr && project->MapGrid != nullptr)
        project->MapGrid->SetDistanceUnit(index);
}

void TMapToolBar::MapGridSBDblClick()
{
    // As if the grid were double-clicked on the map.
    if (TProject* project = Project(); project != nullptr && project->MapGrid != nullptr)
        project->MapGrid->HandleMessageWrapper(WM_LBUTTONDBLCLK, 0, 0);
}

// ---- Editing and selection --------------------------------------------------------------------------

void TMapToolBar::CopyMIClick()
{
    // Copy and paste act only while the pointer is the tool; the delete, order and merge handlers
    // below make no such test.
    if (TProject* project = Project(); project != nullptr && project->MapTool == TMapTool::Pointer)
        project->CopySelection();
}

void TMapToolBar::PasteMIClick()
{
    if (TProject* project = Project(); project != nullptr && project->MapTool == TMapTool::Pointer)
        project->PasteSelection();
}

void TMapToolBar::EditDelMIClick()
{
    if (TProject* project = Project())
        project->DeleteSelectedObjects();
}

void TMapToolBar::EditFrontMIClick()
{
    if (TProject* project = Project())
        project->BringSelectedToFront();
}

void TMapToolBar::EditBackMIClick()
{
    if (TProject* project = Project())
        project->SendSelectedToBack();
}

void TMapToolBar::EditMergeMIClick(bool merge)
{
    if (TProject* project = Project())
        project->MergeSelection(merge);
}

void TMapToolBar::EditLockMIClick()
{
    // If the project's NotifyChanges is off, the item's mark and the button's glyph still change,
    // but the project is not told.
    QAction* item = Action("EditLockMI");
    if (item == nullptr)
        return;
    // The item is checkable: the trigger has inverted its mark already.
    if (TProject* project = Project(); project != nullptr && project->NotifyChanges)
        project->SetLockPositions(item->isChecked());
}

void TMapToolBar::ShowLockGlyph(bool locked)
{
    if (QToolButton* lock = Button("LockSB")) {
        lock->setIcon(LockGlyph(locked));
        // The property names what pressing will do, so it is the opposite of the icon: when
        // locked, the icon is the closed lock and the property reads UNLOCK.
        lock->setProperty("Glyph", locked ? QStringLiteral("UNLOCK") : QStringLiteral("LOCK"));
        lock->setToolTip(locked ? QStringLiteral("Unlock object positions") : QStringLiteral("Lock object positions"));
    }
}

void TMapToolBar::SelectMenuItemClick(QAction* item)
{
    TProject* project = Project();
    if (project == nullptr || item == nullptr)
        return;
    for (const TSelectItem& entry : SelectItems) {
        if (item->objectName() != QLatin1String(entry.Item))
            continue;
        // SLLMI, for example, sends 1 and 7 and then checks VLLMI, while SelNoneMI sends 0 and 0
        // and touches no View item.
        project->SendMessage(WM_USER_SELECT_REQUEST, entry.Select ? 1 : 0, entry.Category);
        if (entry.ViewItem != nullptr)
            if (QAction* view = Action(entry.ViewItem))
                view->setChecked(true);
        return;
    }
}

bool TMapToolBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        // Returning true keeps the event from the button, which would otherwise treat the second
        // press as the start of another click.
        if (watched == Button("PointerSB")) {
            PointerSBDblClick();
            return true;
        }
        // The first click has already chosen the grid tool. If the second reached the button,
        // SpeedButtonClick could take it for a second press of the active tool and go back to the
        // pointer.
        if (watched == Button("MapGridSB")) {
            MapGridSBDblClick();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
