#pragma once
// The base of the property dialogs. A dialog copies the object's values into its controls when it is
// built; a few edits act on the object at once (the map shows them); the rest wait for OK. Every close
// goes one way: a number still being typed is committed first (a refused number keeps the dialog
// open), OK writes the values back through the object's setters, Cancel, Escape and the close box put
// the live edits back, and the dialog class remembers where it closed. A dialog whose object went
// while it was open writes nothing into it.
#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QHBoxLayout;
class QPushButton;
class TCableRoutes;
class TMapObject;
class TComparableSnapshot;
class TProject;

class TPropertyDialog : public QDialog
{
    Q_OBJECT

public:
    void done(int result) override;

    // Whether every object the dialog edits is still in the project and not waiting to be deleted.
    bool ObjectsAlive() const;
    // Commits the numbers typed but still uncommitted; false when one was refused (its message shown).
    bool CommitPendingEdits();
    // Whether every stored text fits Latin-1; the first that does not is refused (RefusedAsUnstorable).
    bool StoredTextsFit();

    // Where the last dialog of the form closed (NoLastPosition before any in this run).
    static QPoint LastPosition(const std::string& formName);
    static void ForgetLastPositions();
    // Opens a help topic by its keyword; no handler, no help.
    static void SetHelpHandler(std::function<void(const std::string& keyword)> handler);
    static void OpenHelp(const std::string& keyword);

    ~TPropertyDialog() override;

protected:
    TPropertyDialog(QWidget* parent, std::string formName, std::string helpKeyword);

    // An object the dialog writes into. A project that was unchanged when the dialog opened is, after
    // any close but OK, marked changed exactly when it would save otherwise than it would have then: what
    // Cancel keeps (a sensor removed, a unit, a mode) is saved, and live edits put back leave no mark.
    void Watch(TMapObject* object);
    // OK: the values go back through the setters, in the order the dialog gives.
    virtual void WriteBack() {}
    // Cancel: the live edits are put back (and after them, the courses of the cables whose ends are back).
    virtual void UndoLiveEdits() {}
    // The texts OK stores where files keep Latin-1 (names, labels, notes, symbols), each with the control
    // that shows it: OK refuses one that holds a character Latin-1 lacks, names the characters and puts
    // the focus on its control. By default every text edit of the dialog that is not marked as a path;
    // a dialog that stores texts from elsewhere (a list) adds them.
    struct TStoredText
    {
        QWidget* Control = nullptr;
        QString Text;
    };
    virtual std::vector<TStoredText> StoredTexts() const;
    // A file or folder name: kept whole whatever its characters, since it names a file on this machine.
    static void MarkAsPath(QWidget* edit);
    // Every close while the objects are alive: the page and anything else the object remembers.
    virtual void StoreOnClose(bool accepted) { (void)accepted; }
    // The keyword the Help button opens; a dialog whose topic depends on where the focus is says so.
    virtual std::string HelpTopic() const { return HelpKeyword; }

    // Help, Cancel and OK, on the right; without Cancel for a dialog that closes by its close box.
    QHBoxLayout* MakeButtonRow(bool withCancel = true, const QString& okText = QStringLiteral("&OK"),
                               const char* okName = "OKButton");

    void showEvent(QShowEvent* event) override;
    // A key or a mouse button about to reach any window while the project's image is open: what a run
    // changed until now is the run's, before the person's act changes anything.
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPushButton* HB = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* OKButton = nullptr;

private:
    std::string FormName;
    std::string HelpKeyword;
    std::vector<std::pair<TMapObject*, int32_t>> Watched;
    // The project unchanged at opening, and what it would have saved then.
    TProject* UnchangedProject = nullptr;
    std::unique_ptr<TComparableSnapshot> OpeningImage;
    // The cables' courses before the live edits moved their ends, for Cancel to put back.
    std::unique_ptr<TCableRoutes> CableRoutes;
    bool Placed = false;
    bool Closing = false;
};
