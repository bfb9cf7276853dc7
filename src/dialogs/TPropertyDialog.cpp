#include "dialogs/TPropertyDialog.h"

#include "controls/StoredText.h"
#include "controls/TNumberEdit.h"
#include "controls/WindowHelp.h"
#include "controls/WindowPlacement.h"
#include "mapobjects/TCableRoutes.h"
#include "mapobjects/TMapObject.h"
#include "mapobjects/TObjectList.h"
#include "platform/ShellView.h"
#include "project/TConfiguration.h"
#include "project/TProject.h"
#include "project/TProjectImage.h"
#include "project/TSession.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

#include <map>

namespace {

// The dynamic property that marks an edit holding a file or folder name.
constexpr const char* StoredPathProperty = "VortisanPath";

std::map<std::string, QPoint>& LastPositions()
{
    static std::map<std::string, QPoint> positions;
    return positions;
}

std::function<void(const std::string&)>& HelpHandler()
{
    static std::function<void(const std::string&)> handler;
    return handler;
}

} // namespace

TPropertyDialog::TPropertyDialog(QWidget* parent, std::string formName, std::string helpKeyword)
    : QDialog(parent), FormName(std::move(formName)), HelpKeyword(std::move(helpKeyword)),
      CableRoutes(std::make_unique<TCableRoutes>())
{
    setObjectName(QString::fromStdString(FormName));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // F1 opens what the Help button opens, also where the topic follows the focus.
    SetWindowHelp(this, [this] { return HelpTopic(); });
}

TPropertyDialog::~TPropertyDialog() = default;

void TPropertyDialog::Watch(TMapObject* object)
{
    if (object == nullptr)
        return;
    if (Watched.empty()) {
        TProject* project = object->GetProject();
        if (project != nullptr && !project->IsModified()) {
            auto image = std::make_unique<TComparableSnapshot>();
            if (image->Take(*project)) {
                UnchangedProject = project;
                OpeningImage = std::move(image);
                qApp->installEventFilter(this);
            }
        }
    }
    // Its bytes are compared at the close even when nothing noted a change of it.
    if (OpeningImage != nullptr)
        OpeningImage->Watch(*object);
    Watched.emplace_back(object, object->ObjectId);
}

bool TPropertyDialog::ObjectsAlive() const
{
    for (const auto& [object, id] : Watched) {
        if (!MapObjectList().Contains(object) || object->ObjectId != id || object->IsDeletionPending() ||
            object->BeingDestroyed)
            return false;
    }
    return true;
}

bool TPropertyDialog::CommitPendingEdits()
{
    // The edit's exit commits what it holds, as leaving it by the mouse would; the focus goes to the
    // form so that the edit is left for good.
    setFocus(Qt::OtherFocusReason);
    bool allValid = true;
    for (TNumberEdit* edit : findChildren<TNumberEdit*>()) {
        if (!edit->isModified() || !edit->isEnabled())
            continue;
        const std::string typed = edit->text().trimmed().toStdString();
        double value = 0;
        const bool valid = typed.empty() || typed == "." || typed == "-" || TNumberEdit::ParseNumber(typed, value);
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(edit, &out);
        if (!valid && allValid) {
            allValid = false;
            edit->setFocus(Qt::OtherFocusReason);
        }
    }
    return allValid;
}

std::vector<TPropertyDialog::TStoredText> TPropertyDialog::StoredTexts() const
{
    std::vector<TStoredText> texts;
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        // Numbers, and the edits inside spin boxes and lists, hold no stored text; a disabled or
        // read-only edit is not written back.
        if (qobject_cast<TNumberEdit*>(edit) != nullptr || edit->property(StoredPathProperty).toBool() ||
            edit->isReadOnly() || !edit->isEnabled() ||
            qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) != nullptr ||
            qobject_cast<QComboBox*>(edit->parentWidget()) != nullptr)
            continue;
        texts.push_back({edit, edit->text()});
    }
    for (QPlainTextEdit* memo : findChildren<QPlainTextEdit*>())
        if (!memo->isReadOnly() && memo->isEnabled())
            texts.push_back({memo, memo->toPlainText()});
    return texts;
}

void TPropertyDialog::MarkAsPath(QWidget* edit)
{
    edit->setProperty(StoredPathProperty, true);
}

bool TPropertyDialog::StoredTextsFit()
{
    for (const TStoredText& stored : StoredTexts())
        if (RefusedAsUnstorable(stored.Control, stored.Text))
            return false;
    return true;
}

void TPropertyDialog::done(int result)
{
    if (Closing)
        return;
    if (result == Accepted && (!CommitPendingEdits() || !StoredTextsFit()))
        return;
    Closing = true;
    if (ObjectsAlive()) {
        if (result == Accepted) {
            WriteBack();
        } else {
            UndoLiveEdits();
            // An end moved down and back leaves a cable's run low: it goes back up as it was.
            CableRoutes->PutBack();
        }
        StoreOnClose(result == Accepted);
        // Whatever did it (a live edit put back, a change that outlasts Cancel, a dialog opened from
        // this one), the bytes tell whether there is something to save; the page the dialog closed on
        // is remembered, yet is no change of the project (the comparable image leaves it out).
        if (result != Accepted && UnchangedProject != nullptr) {
            const bool same = OpeningImage->SameNow();
            UnchangedProject->SetModified(!same);
            if (same)
                OpeningImage->Resume();
        }
    }
    // Asked no more: a client's run while the dialog object outlives its close costs no image.
    if (OpeningImage != nullptr) {
        OpeningImage->Close();
        qApp->removeEventFilter(this);
    }
    LastPositions()[FormName] = pos();
    QDialog::done(result);
    Closing = false;
    // What the dialog changed may change what the objects report without a report of their own coming
    // or going (a system's state named in a message that stays): the status window shows them afresh.
    CurrentShellView().UpdateStatus();
}

QPoint TPropertyDialog::LastPosition(const std::string& formName)
{
    const auto found = LastPositions().find(formName);
    return found != LastPositions().end() ? found->second : NoLastPosition;
}

void TPropertyDialog::ForgetLastPositions()
{
    LastPositions().clear();
}

void TPropertyDialog::SetHelpHandler(std::function<void(const std::string&)> handler)
{
    HelpHandler() = std::move(handler);
}

void TPropertyDialog::OpenHelp(const std::string& keyword)
{
    if (HelpHandler())
        HelpHandler()(keyword);
}

QHBoxLayout* TPropertyDialog::MakeButtonRow(bool withCancel, const QString& okText, const char* okName)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    HB = new QPushButton(QStringLiteral("&Help"), this);
    HB->setObjectName(QStringLiteral("HB"));
    connect(HB, &QPushButton::clicked, this, [this] { OpenHelp(HelpTopic()); });
    row->addWidget(HB);
    if (withCancel) {
        CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
        CancelButton->setObjectName(QStringLiteral("CancelButton"));
        connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
        row->addWidget(CancelButton);
    }
    OKButton = new QPushButton(okText, this);
    OKButton->setObjectName(QString::fromLatin1(okName));
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(OKButton);
    // No default button: Enter in a field never closes the dialog.
    for (QPushButton* button : {HB, CancelButton, OKButton})
        if (button != nullptr) {
            button->setAutoDefault(false);
            button->setDefault(false);
        }
    return row;
}

bool TPropertyDialog::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::Drop:
        TComparableSnapshot::UserActs();
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void TPropertyDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (Placed || event->spontaneous())
        return;
    Placed = true;
    const TConfiguration* configuration = Session().Program.Configuration;
    const bool atLast = configuration != nullptr && configuration->DialogsAtLastPosition;
    PlaceDialogWindow(*this, LastPosition(FormName), atLast);
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}
