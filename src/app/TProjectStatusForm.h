#pragma once
// The "Project Status" tool window: whether the current project can run, the errors, warnings and
// notices its objects report, and the simulation log with the run events of every run. The main window
// keeps one for the program; it takes the part of the project's status window through the shell view.
#include <QMainWindow>

#include <functional>
#include <string>

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QStackedWidget;
class TMapObject;

class TProjectStatusForm : public QMainWindow
{
    Q_OBJECT

public:
    // Severities of the message list.
    enum TSeverity
    {
        Error = 0,
        Warning = 1,
        Notice = 2
    };
    // Item data of StatusLB: the reporting object, the prefixed text and the severity.
    static constexpr int ObjectRole = Qt::UserRole;
    static constexpr int PrefixedTextRole = Qt::UserRole + 1;
    static constexpr int SeverityRole = Qt::UserRole + 2;

    explicit TProjectStatusForm(QWidget* parent = nullptr);
    ~TProjectStatusForm() override;

    // What the window needs of the main window.
    std::function<std::string()> ProjectFileName;
    std::function<bool()> BatchRunning;
    std::function<void(bool)> ViewItemChecked; // the main window's "Project &Status" check mark
    // Receives every line added to the log (the headless batch run keeps the whole log on disc).
    std::function<void(const std::string&)> LogMirror;

    // Refreshes the status bar, the explanation and the message list; nothing while the window is
    // hidden and no simulation runs.
    void UpdateStatus();
    void LogRunEvent(int event);
    void LogMapObjects(bool force);
    void LogObjectData(TMapObject* object);
    void AddLogLine(const std::string& text);
    void ClearLog();
    // The most lines the log keeps ("MaxLines"), taken by the open log at once.
    void ApplyLineLimit(int maxLines);
    // Shows or hides the window as the project-status object asks.
    void ShowStatus(bool show);
    // Shows the window by itself (nobody asked for it), without taking the focus, where it hides nothing
    // being worked on: at the person's last place when that is to be kept and hides nothing, else as
    // PlaceBesideMap gives (`hidesMapObject` tells whether a frame, in screen pixels, would hide an object
    // on the map). Where every place would hide something the window stays closed until asked for; false
    // then.
    bool OfferBesideMap(const QRect& mainFrame, const QRect& map,
                        const std::function<bool(const QRect&)>& hidesMapObject);
    // The message list in front (a new project's window starts on it).
    void ShowStatusList() { ShowLogView(false); }
    // Both views take the window's own font again (a new project's window starts with it).
    void ResetViewFonts();
    bool LogViewShown() const;
    // The log's lines (for saving and for tests).
    QStringList LogLines() const;
    // The explanation pieces put together by the last update.
    QString Explanation() const;

    // The remembered window corner and the last saved log outlive the window (module state).
    static QPoint& RememberedCorner();
    static std::string& LastLogFileName();

public Q_SLOTS:
    void FileSaveMIClick();
    void SaveAs1Click();
    void CloseMIClick();
    void ClearLogMIClick();
    void ViewClick();
    void Font1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildStatusBar();
    void BuildMenus();
    void FillMessageList();
    void AddMessages(const class TStringList& list, const QString& prefix, TSeverity severity);
    void ShowLogView(bool log);
    void PlaceWindow();
    void StatusLBMouseDown(const QPoint& point);
    void StatusLBDblClick();
    TMapObject* ItemObject(const QListWidgetItem* item) const;

    QLabel* StatusPanel = nullptr;
    QStackedWidget* Views = nullptr;
    QListWidget* StatusLB = nullptr;
    QPlainTextEdit* Memo = nullptr;
    QLabel* StatusBarPanels[4] = {};
    QAction* StatusListMI = nullptr;
    QAction* SimulationLogMI = nullptr;
    QPoint LastMouseDown;
    bool WarningsExist = false;
    bool NoticesExist = false;
    bool Placing = false;
    // Set while the window is shown by itself: where its frame goes.
    bool Offered = false;
    QPoint OfferCorner;
};
