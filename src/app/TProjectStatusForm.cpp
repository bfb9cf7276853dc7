/*
 * Shows the state of the current project in two exchangeable views: a list of errors, warnings and
 * notices, and the running text log of the simulation. UpdateStatus rebuilds the list, the
 * explanation above it and the status bar from the project's status, while LogRunEvent refreshes
 * them, adds the log lines of a run event and switches the view. List items carry the address of
 * the reporting object, which ItemObject checks before a click selects or edits it. The window's
 * last corner and the log's file name are static, so they outlast each instance.
 */
#include "app/TProjectStatusForm.h"
#include "app/THelpForm.h"
#include "controls/MenuLetters.h"
#include "controls/ToolWindows.h"
#include "controls/WindowPlacement.h"
#include "controls/WindowHelp.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TMapObject.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TStringList.h"
#include "mapobjects/Units.h"
#include "platform/TMessageQueue.h"
#include "platform/Prompter.h"
#include "platform/TCheckedFile.h"
#include "project/TConfiguration.h"
#include "project/TProject.h"
#include "project/TProjectStatus.h"
#include "project/TSession.h"
#include "project/TSimulationLog.h"

#include <QAction>
#include <QCursor>
#include <QDateTime>
#include <QFileInfo>
#include <QFontDialog>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The prefixes go into PrefixedTextRole, which the delegate measures and draws; the item's own
// text stays without them.
const QString ErrorPrefix = QStringLiteral("Error: ");
const QString WarningPrefix = QStringLiteral("Warning: ");
const QString NoticePrefix = QStringLiteral("Notice: ");
// Draws a message item: its severity dot at (2, 3), its prefixed text 12 pixels in. A message without a
// reporting object gets the hollow dot.
class TStatusItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        static const QColor colours[3] = {QColor(220, 0, 0), QColor(230, 180, 0), QColor(0, 90, 220)};
        // The value indexes the three colours, so it is forced into 0 to 2. An item without the
        // role reads as 0, the first colour.
        const int severity = std::clamp(index.data(TProjectStatusForm::SeverityRole).toInt(), 0, 2);
        // The stored address is only compared with zero here and never followed, since the object
        // may be gone by the time the item is painted.
        const bool hasObject = index.data(TProjectStatusForm::ObjectRole).toULongLong() != 0;
        const QRect dot(option.rect.left() + 2, option.rect.top() + 3, 9, 9);
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(colours[severity].darker(130));
        painter->setBrush(hasObject ? QBrush(colours[severity]) : QBrush(Qt::NoBrush));
        // The outline reaches one pixel beyond the rectangle it is given, so the rectangle shrinks
        // by one to keep the dot within its 9 by 9 square.
        painter->drawEllipse(dot.adjusted(0, 0, -1, -1));
        painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
        painter->setFont(option.font);
        const QRect textRect = option.rect.adjusted(12 + 2, 0, 0, 0);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                          index.data(TProjectStatusForm::PrefixedTextRole).toString());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString text = index.data(TProjectStatusForm::PrefixedTextRole).toString();
        // The width covers the 14 pixels before the text and 2 spare ones after it; the list
        // derives its horizontal scroll range from it. The height of 16 holds the dot, which ends
        // 12 pixels down.
        return QSize(option.fontMetrics.horizontalAdvance(text) + 16, 16);
    }
};

} // namespace

// One corner for all instances, kept for as long as the program runs. hideEvent writes it through
// the reference; OfferBesideMap and PlaceWindow read it. Until the first hide it holds (-100,
// -100).
QPoint& TProjectStatusForm::RememberedCorner()
{
    static QPoint corner(-100, -100);
    return corner;
}

// Empty until a name is chosen in SaveAs1Click; FileSaveMIClick takes the empty name as the sign
// to ask for one.
std::string& TProjectStatusForm::LastLogFileName()
{
    static std::string name;
    return name;
}

// A tool window of its owner: it stays above the main window, yet a modal dialog comes above it, so that
// the window never hides a question's buttons.
TProjectStatusForm::TProjectStatusForm(QWidget* parent) : QMainWindow(parent, Qt::Tool)
{
    MakeToolWindow(*this, parent);
    setObjectName(QStringLiteral("ProjectStatusForm"));
    setWindowTitle(QStringLiteral("Project Status"));
    SetWindowHelp(this, "IDH_STATUSFORM");
    resize(520, 320);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    StatusPanel = new QLabel(central);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    StatusPanel->setWordWrap(true);
    StatusPanel->setFrameShape(QFrame::Panel);
    StatusPanel->setFrameShadow(QFrame::Raised);
    StatusPanel->setMargin(4);
    layout->addWidget(StatusPanel);

    Views = new QStackedWidget(central);
    StatusLB = new QListWidget(Views);
    StatusLB->setObjectName(QStringLiteral("StatusLB"));
    StatusLB->setToolTip(QStringLiteral("Double click on an item to show its property editor"));
    // Every line at its own width, so that the horizontal scroll bar reaches the end of the longest.
    StatusLB->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    StatusLB->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    StatusLB->setItemDelegate(new TStatusItemDelegate(StatusLB));
    // Mouse events of a list widget arrive at its viewport, so a filter on the list itself would
    // miss the clicks.
    StatusLB->viewport()->installEventFilter(this);
    Memo = new QPlainTextEdit(Views);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Works on Memo, so it must come after Memo is created.
    ApplyLineLimit(Session().Program.Defaults.ProjectStatus.MaxLines);
    Views->addWidget(StatusLB);
    Views->addWidget(Memo);
    layout->addWidget(Views, 1);
    setCentralWidget(central);

    BuildMenus();
    BuildStatusBar();
}

TProjectStatusForm::~TProjectStatusForm() = default;

// The bound of 1 matters because Qt reads a maximum block count of 0 or less as no limit at all.
void TProjectStatusForm::ApplyLineLimit(int maxLines)
{
    // The oldest lines go first once the log holds more than "MaxLines"; a lower limit trims the open log
    // at once, a higher one keeps every line it holds.
    Memo->setMaximumBlockCount(std::max(1, maxLines));
}

void TProjectStatusForm::BuildMenus()
{
    QMenuBar* bar = menuBar();
    // Gives each action its object name and makes the form its parent instead of the menu, so it
    // can be found as a direct child of the form. Adding it to the menu a second time makes no
    // second entry: a widget holds an action once and only moves it to the end.
    auto addAction = [this](QMenu* menu, const char* name, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setParent(this);
        menu->addAction(action);
        return action;
    };
    QMenu* fileMenu = bar->addMenu(QStringLiteral("&File"));
    fileMenu->setObjectName(QStringLiteral("FileMenu"));
    connect(addAction(fileMenu, "FileSaveMI", QStringLiteral("&Save...")), &QAction::triggered, this,
            &TProjectStatusForm::FileSaveMIClick);
    connect(addAction(fileMenu, "SaveAs1", QStringLiteral("Save &As...")), &QAction::triggered, this,
            &TProjectStatusForm::SaveAs1Click);
    connect(addAction(fileMenu, "CloseMI", QStringLiteral("&Close")), &QAction::triggered, this,
            &TProjectStatusForm::CloseMIClick);
    QMenu* editMenu = bar->addMenu(QStringLiteral("&Edit"));
    editMenu->setObjectName(QStringLiteral("EditMenu"));
    connect(addAction(editMenu, "ClearLogMI", QStringLiteral("&Clear Log")), &QAction::triggered, this,
            &TProjectStatusForm::ClearLogMIClick);
    QMenu* viewMenu = bar->addMenu(QStringLiteral("&View"));
    viewMenu->setObjectName(QStringLiteral("ViewMenu"));
    StatusListMI = addAction(viewMenu, "StatusListMI", QStringLiteral("St&atus List"));
    SimulationLogMI = addAction(viewMenu, "SimulationLogMI", QStringLiteral("Simulation L&og"));
    StatusListMI->setCheckable(true);
    SimulationLogMI->setCheckable(true);
    StatusListMI->setChecked(true);
    // The handlers listen to triggered, which setChecked does not send. ShowLogView can therefore
    // set both check marks without calling ViewClick again.
    connect(StatusListMI, &QAction::triggered, this, &TProjectStatusForm::ViewClick);
    connect(SimulationLogMI, &QAction::triggered, this, &TProjectStatusForm::ViewClick);
    connect(addAction(viewMenu, "Font1", QStringLiteral("&Font...")), &QAction::triggered, this,
            &TProjectStatusForm::Font1Click);
    QMenu* helpMenu = bar->addMenu(QStringLiteral("&Help"));
    helpMenu->setObjectName(QStringLiteral("HelpMenu"));
    connect(addAction(helpMenu, "ProjectStatus1", QStringLiteral("Project &Status")), &QAction::triggered, this,
            [] { THelpForm::ShowKeyword("IDH_STATUSFORM"); });
    // Comes last, when the bar holds all its menus.
    AnswerMenuLetters(*bar);
}

void TProjectStatusForm::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    static const char* const texts[4] = {" Status:  Not Ready", "Errors:", "Warnings:", "Notices:"};
    static const int widths[4] = {130, 100, 100, 100};
    // UpdateStatus writes to these panels by index: 0 the state, 1 errors, 2 warnings, 3 notices.
    // The last one stretches over the rest of the bar.
    for (int i = 0; i < 4; ++i) {
        StatusBarPanels[i] = new QLabel(QString::fromLatin1(texts[i]), bar);
        StatusBarPanels[i]->setObjectName(QStringLiteral("StatusBarPanel%1").arg(i));
        StatusBarPanels[i]->setMinimumWidth(widths[i]);
        StatusBarPanels[i]->setFrameShape(QFrame::Panel);
        StatusBarPanels[i]->setFrameShadow(QFrame::Sunken);
        bar->addWidget(StatusBarPanels[i], i == 3 ? 1 : 0);
    }
}

// ---- Status -----------------------------------------------------------------------------------------

void TProjectStatusForm::UpdateStatus()
{
    const TProjectState& state = Session().Project;
    // A hidden window skips the work, because showEvent calls this method again and so brings the
    // content up to date. During a run the content is refreshed even while hidden.
    if (!isVisible() && !state.SimulationRunning)
        return;
    TProject* project = CurrentProject();
    const TProjectStatus* status = project != nullptr ? project->ProjectStatus : nullptr;
    const int32_t objectErrors = GetProjectErrorCount();
    // Every step of the run that produced no results is an error of the run, as its log and the batch's
    // exit code say.
    const int32_t failedSteps = status != nullptr ? status->RunFailureCount() : 0;
    // Two errors reported by objects and three failed steps show as 5. The parts are kept apart,
    // as each has its own source for the messages listed below.
    const int32_t errors = objectErrors + failedSteps;
    const int32_t warnings = GetProjectWarningCount();
    const int32_t notices = GetProjectNoticeCount();
    WarningsExist = warnings > 0;
    NoticesExist = notices > 0;
    // The list is refilled only when there is a project status, so without a project it stays
    // empty.
    StatusLB->clear();

    const bool ready = status != nullptr && status->SimulationReady;
    QString stateText;
    // The first match wins: a project that is not ready shows so whatever the run flags say, and a
    // paused run shows as paused even if it also counts as running.
    if (!ready)
        stateText = QStringLiteral("Not Ready");
    else if (state.SimulationPaused)
        stateText = QStringLiteral("Paused");
    else if (state.SimulationDone)
        stateText = QStringLiteral("Done");
    else if (state.SimulationRunning)
        stateText = QStringLiteral("Running");
    else
        stateText = QStringLiteral("Ready");
    StatusBarPanels[0]->setText(QStringLiteral(" Status:  ") + stateText);
    StatusBarPanels[1]->setText(QStringLiteral(" Errors:  %1").arg(errors));
    StatusBarPanels[2]->setText(QStringLiteral(" Warnings:  %1").arg(warnings));
    StatusBarPanels[3]->setText(QStringLiteral(" Notices:  %1").arg(notices));

    QString text = QStringLiteral(" The simulation is ");
    if (state.SimulationPaused) {
        text += QStringLiteral("paused.  Use Run or Stop to continue.");
    } else if (state.SimulationRunning) {
        text += QStringLiteral("running.  Use Stop or Pause to end.");
    } else if (state.SimulationDone) {
        // An empty failure text ends the sentence at "completed."; otherwise the text follows
        // after ", but " and is expected to bring its own closing full stop.
        const std::string failed = status != nullptr ? status->RunFailureText() : std::string();
        text += QStringLiteral("completed") +
            (failed.empty() ? QStringLiteral(".") : QStringLiteral(", but ") + QString::fromStdString(failed)) +
            QStringLiteral("  Use Rewind to continue.");
    } else {
        // Puts the sentence together from the kinds of message present. Ready with warnings only
        // reads "enabled to run; however, the following warnings have been generated:". Not ready
        // with all three kinds reads "not enabled; the following errors, warnings and notices have
        // been generated:".
        text += ready ? QStringLiteral("enabled to run") : QStringLiteral("not enabled");
        if (ready && !WarningsExist && !NoticesExist) {
            text += QStringLiteral(", with no errors, warnings, or notices reported.");
        } else {
            text += ready ? QStringLiteral("; however,") : QStringLiteral(";");
            text += QStringLiteral(" the following ");
            if (!ready) {
                text += QStringLiteral("errors");
                // The joint after "errors" depends on what follows: a comma before two more kinds,
                // "and" before a single one, nothing when errors stand alone.
                if (WarningsExist && NoticesExist)
                    text += QStringLiteral(", ");
                else if (WarningsExist || NoticesExist)
                    text += QStringLiteral(" and ");
            }
            if (WarningsExist && NoticesExist)
                text += QStringLiteral("warnings and notices");
            else if (WarningsExist)
                text += QStringLiteral("warnings");
            else if (NoticesExist)
                text += QStringLiteral("notices");
            text += QStringLiteral(" have been generated:");
        }
    }
    StatusPanel->setText(text);

    if (status != nullptr) {
        // One list serves all kinds in turn. Object errors and failed steps are gathered in it and
        // added together under the error prefix; it is cleared before warnings and before notices,
        // so that earlier messages are not added again under another prefix.
        TStringList list;
        if (objectErrors >= 1)
            status->ListErrorMessages(list);
        if (failedSteps >= 1)
            status->ListRunFailures(list);
        AddMessages(list, ErrorPrefix, Error);
        if (WarningsExist) {
            list.Clear();
            status->ListWarningMessages(list);
            AddMessages(list, WarningPrefix, Warning);
        }
        if (notices >= 1) {
            list.Clear();
            status->ListNoticeMessages(list);
            AddMessages(list, NoticePrefix, Notice);
        }
    }
}

QString TProjectStatusForm::Explanation() const
{
    return StatusPanel->text();
}

void TProjectStatusForm::AddMessages(const TStringList& list, const QString& prefix, TSeverity severity)
{
    for (const TTextLine& line : list) {
        const QString text = QString::fromStdString(line.Text);
        // Naming the list as parent appends the item and gives the list its ownership, so
        // StatusLB->clear() also deletes it.
        auto* item = new QListWidgetItem(text, StatusLB);
        // The address is stored as a plain number. It may outlive the object, so it has to be read
        // back through ItemObject.
        item->setData(ObjectRole, QVariant::fromValue<qulonglong>(reinterpret_cast<quintptr>(line.Object)));
        item->setData(PrefixedTextRole, prefix + text);
        item->setData(SeverityRole, static_cast<int>(severity));
    }
}

// Turns an item back into its object, or null when there is no item, no reporting object, or the
// object has left the project or is being destroyed. Callers must be ready for null.
TMapObject* TProjectStatusForm::ItemObject(const QListWidgetItem* item) const
{
    if (item == nullptr)
        return nullptr;
    auto* object = reinterpret_cast<TMapObject*>(static_cast<quintptr>(item->data(ObjectRole).toULongLong()));
    // The list may be older than the objects: only an object that is still in the project counts.
    if (object == nullptr || !MapObjectList().Contains(object) || object->BeingDestroyed)
        return nullptr;
    // The order of the tests above counts: BeingDestroyed is read only after the address was found
    // in the object list, so a stale pointer is never followed.
    return object;
}

// ---- Log --------------------------------------------------------------------------------------------

void TProjectStatusForm::AddLogLine(const std::string& text)
{
    Memo->appendPlainText(QString::fromStdString(text));
    // Moving the cursor to the end scrolls the newest line into view.
    Memo->moveCursor(QTextCursor::End);
    // The mirror is optional and gets each line as it was passed in, whatever the line limit later
    // removes from the memo.
    if (LogMirror)
        LogMirror(text);
}

void TProjectStatusForm::ClearLog()
{
    Memo->clear();
}

QStringList TProjectStatusForm::LogLines() const
{
    // Splitting an empty text would give one empty line. With this test an empty log has no lines,
    // and saving it writes an empty file.
    if (Memo->document()->isEmpty())
        return {};
    return Memo->toPlainText().split(QLatin1Char('\n'));
}

// Brings status and log in line with one event of a run. The steps are ordered: the status first,
// then the clearing for a new run, then the event's own lines, which would be lost if the clearing
// came after them. The view is switched last.
void TProjectStatusForm::LogRunEvent(int event)
{
    UpdateStatus();
    // A batch keeps one log over all its projects.
    if (event == RunEvent::Initialised && SimulationLogOn() && !(BatchRunning && BatchRunning()))
        ClearLog();
    // Without the ProjectFileName callback the lines are made with an empty name.
    for (const std::string& line : RunEventLogLines(event, ProjectFileName ? ProjectFileName() : std::string()))
        AddLogLine(line);
    // The log comes to the front when a run is initialised, and the status list returns once it is
    // stopped or rewound. Other events leave the view as the user set it.
    if (event == RunEvent::Initialised && !LogViewShown())
        ShowLogView(true);
    if ((event == RunEvent::Stopped || event == RunEvent::Rewound) && LogViewShown())
        ShowLogView(false);
}

void TProjectStatusForm::LogMapObjects(bool force)
{
    // The lines are composed elsewhere; sending each through AddLogLine means the mirror sees them
    // too.
    for (const std::string& line : MapObjectsLogLines(force))
        AddLogLine(line);
}

void TProjectStatusForm::LogObjectData(TMapObject* object)
{
    for (const std::string& line : ObjectDataLogLines(object))
        AddLogLine(line);
}

// ---- Views ------------------------------------------------------------------------------------------

bool TProjectStatusForm::LogViewShown() const
{
    // The current page of the stack is the only record of which view is shown; no separate flag
    // has to be kept in step with it.
    return Views->currentWidget() == Memo;
}

void TProjectStatusForm::ShowLogView(bool log)
{
    // The casts give both branches one type, as the two widget pointers have none in common that
    // the conditional operator would find. The check marks are set here as well, so every switch
    // of view, by menu or by run event, keeps them right.
    Views->setCurrentWidget(log ? static_cast<QWidget*>(Memo) : static_cast<QWidget*>(StatusLB));
    StatusListMI->setChecked(!log);
    SimulationLogMI->setChecked(log);
}

void TProjectStatusForm::ViewClick()
{
    // Both items toggle: exactly one carries the check mark.
    ShowLogView(!LogViewShown());
}

void TProjectStatusForm::Font1Click()
{
    // The font applies to the view in front only; the other keeps its own. Cancelling the dialog
    // leaves ok false and changes nothing.
    QWidget* view = Views->currentWidget();
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, view->font(), this);
    if (ok)
        view->setFont(font);
}

void TProjectStatusForm::ResetViewFonts()
{
    // A font that sets nothing of its own takes every part from the window.
    StatusLB->setFont(QFont());
    Memo->setFont(QFont());
}

void TProjectStatusForm::ClearLogMIClick()
{
    ClearLog();
}

void TProjectStatusForm::CloseMIClick()
{
    close();
}

// ---- Saving the log ---------------------------------------------------------------------------------

void TProjectStatusForm::SaveAs1Click()
{
    TConfiguration* configuration = Session().Program.Configuration;
    TFileQuestion question;
    question.Title = "Save Simulation Log";
    question.DefaultExtension = "log";
    question.InitialFolder = configuration != nullptr ? configuration->ProjectsFolder : std::string();
    question.Filter = "(*.log)|*.log";
    question.FilterIndex = 1;
    // Proposes the name used last, or a fixed one when no log was saved under a chosen name yet.
    question.FileName = LastLogFileName().empty() ? std::string("SimulationLog.log") : LastLogFileName();
    question.OverwritePrompt = true;
    // The question carries the answer back as well: after a yes, FileName holds the chosen file.
    // Cancelling leaves both the folder and the remembered name untouched.
    if (!CurrentPrompter().SaveFileName(question))
        return;
    if (configuration != nullptr)
        configuration->ProjectsFolder = ExtractDirectory(question.FileName);
    // Must be set before FileSaveMIClick, which would come straight back here on an empty name.
    // The name stays remembered even if the writing then fails.
    LastLogFileName() = question.FileName;
    FileSaveMIClick();
}

void TProjectStatusForm::FileSaveMIClick()
{
    // No name yet: SaveAs1Click asks for one and, unless cancelled, calls this method again to do
    // the writing.
    if (LastLogFileName().empty()) {
        SaveAs1Click();
        return;
    }
    // Every line ends in CR and LF, the last one too, so the lines "a" and "b" make 6 bytes.
    std::string bytes;
    for (const QString& line : LogLines())
        bytes += Utf8ToLatin1(line.toStdString()) + "\r\n";
    // Written whole or not at all: a log saved before stays when this one does not fit.
    if (std::string problem; !ReplaceFile(LastLogFileName(), bytes, problem))
        CurrentPrompter().MessageBox("Unable to save log file (" + problem + ")", FileErrorCaption,
                                     Prompter::Buttons::OK, Prompter::Icon::Error);
}

// ---- Showing, hiding, the mouse ---------------------------------------------------------------------

void TProjectStatusForm::ShowStatus(bool show)
{
    // The window may be open already but behind others or inactive, so showing alone would not
    // bring it to the user.
    if (show) {
        QWidget::show();
        raise();
        activateWindow();
    } else {
        hide();
    }
}

bool TProjectStatusForm::OfferBesideMap(const QRect& mainFrame, const QRect& map,
                                        const std::function<bool(const QRect&)>& hidesMapObject)
{
    // An open window counts as success and is not moved. The result tells whether the window is
    // visible afterwards; false means that no fitting place was found and nothing was shown.
    if (isVisible())
        return true;
    const QSize size = ExpectedFrameSize(*this);
    const QPoint pointer = QCursor::pos();
    // The screen is chosen by the centre of the map, which matters when the main window spans
    // several.
    const QRect workArea = WorkAreaAt(map.center());
    std::optional<QPoint> corner;
    const TConfiguration* configuration = Session().Program.Configuration;
    // The last position is tried first, but only if the configuration asks for it and a corner has
    // been remembered.
    if (configuration != nullptr && configuration->DialogsAtLastPosition &&
        RememberedCorner().x() > NoLastPosition.x()) {
        const QRect last = FitFrameInto(QRect(RememberedCorner(), size), workArea);
        // The remembered place is dropped if the window would lie under the pointer, or if it
        // overlaps the map and the callback says that it hides an object there. Without a callback
        // an overlap is accepted.
        if (!last.contains(pointer) && !(last.intersects(map) && hidesMapObject && hidesMapObject(last)))
            corner = last.topLeft();
    }
    // Otherwise a place is sought from the work area, the two frames, the pointer and the window's
    // size; this may fail as well.
    if (!corner)
        corner = PlaceBesideMap(workArea, mainFrame, map, pointer, size, hidesMapObject);
    if (!corner)
        return false;
    // show() runs showEvent before it returns, and PlaceWindow there picks up the corner through
    // these two members. So they must be set before the call, and Offered cleared after it, or a
    // later ordinary show would land at the old offer.
    Offered = true;
    OfferCorner = *corner;
    // The click meant for the map still goes there.
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    QWidget::show();
    // Taken back at once, so that a later show by the user's own command activates the window as
    // usual.
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    Offered = false;
    return true;
}

void TProjectStatusForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Needed at each show, because UpdateStatus does nothing for a hidden window outside a run.
    UpdateStatus();
    if (ViewItemChecked)
        ViewItemChecked(true);
    // A window restored by the system keeps the place it had; only a show by the program places
    // it.
    if (!event->spontaneous())
        PlaceWindow();
}

void TProjectStatusForm::PlaceWindow()
{
    // The leading colons pick the free function; without them the name would mean this method,
    // which takes no arguments.
    if (Offered) {
        ::PlaceWindow(*this, OfferCorner);
        return;
    }
    const TConfiguration* configuration = Session().Program.Configuration;
    const bool lastPosition = configuration != nullptr && configuration->DialogsAtLastPosition;
    PlaceDialogWindow(*this, RememberedCorner(), lastPosition);
}

void TProjectStatusForm::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    // Hiding by the system, as when minimising, is not a close: the View item keeps its check mark
    // and the remembered corner does not change.
    if (event->spontaneous())
        return;
    if (ViewItemChecked)
        ViewItemChecked(false);
    RememberedCorner() = pos();
}

bool TProjectStatusForm::eventFilter(QObject* watched, QEvent* event)
{
    // A press is noted and then passed on, so the list still selects the row. A double click ends
    // here, and the list's own handling of it is skipped.
    if (watched == StatusLB->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            StatusLBMouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (event->type() == QEvent::MouseButtonDblClick) {
            StatusLBDblClick();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TProjectStatusForm::StatusLBMouseDown(const QPoint& point)
{
    // Stored before the early return, since the double click that may follow looks up its item by
    // this point, also where no object was found.
    LastMouseDown = point;
    TMapObject* object = ItemObject(StatusLB->itemAt(point));
    TProject* project = CurrentProject();
    // A message without a live object leaves the selection on the map as it is.
    if (object == nullptr || project == nullptr)
        return;
    // Only this object is selected on the map.
    project->SendMessage(WM_USER_SELECT_REQUEST, 0, 0);
    object->SetSelected(true);
}

void TProjectStatusForm::StatusLBDblClick()
{
    // While the finished run has not been rewound, properties stay locked, and the user is told so
    // instead of getting the editor.
    if (Session().Project.SimulationDone) {
        CurrentPrompter().MessageBox("Object properties cannot be modified until the Rewind button is pressed.",
                                     NoticeCaption, Prompter::Buttons::OK, Prompter::Icon::Information);
        return;
    }
    // The item is looked up afresh, because the list may have been rebuilt or the object removed
    // since the press. Without a live object nothing happens.
    if (TMapObject* object = ItemObject(StatusLB->itemAt(LastMouseDown)))
        object->EditProperties(nullptr, true);
}
