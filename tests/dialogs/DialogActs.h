#pragma once
// What a person does in a property dialog, for the tests that go through every kind's dialog: every
// control changed once as a person changes it, the dialog left by Cancel, Escape or its close box, and a
// kind's dialog opened by its UI record as a double click opens it, with something done while it is up.
#include "DialogFixtures.h"

#include "app/TUiRegistry.h"
#include "controls/TNumberEdit.h"
#include "dialogs/StyleQuestions.h"
#include "dialogs/TSpeciesCheckList.h"
#include "mapobjects/TMapObject.h"
#include "mapobjects/TObjectList.h"
#include "shapes/TMapShape.h"
#include "shapes/TProjectColor.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vortisan::test {

// Makes the page that holds the control the current one of every tab widget above it.
inline void BringForward(QWidget* control, const QWidget* form)
{
    for (QWidget* widget = control; widget != nullptr && widget != form; widget = widget->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(widget->parentWidget()))
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(widget);
}

inline bool HoldsPath(const QWidget* edit)
{
    return edit->property("VortisanPath").toBool();
}

// Changes one control as the user would: a number one more, committed with Enter; a text typed and
// committed; the next item of a list; a box switched; a radio button chosen; a gas switched.
inline void ChangeControl(QWidget* control)
{
    if (auto* number = qobject_cast<TNumberEdit*>(control)) {
        if (number->isReadOnly())
            return;
        number->selectAll();
        QTest::keyClicks(number, QString::number(number->GetValue() + 1));
        QTest::keyClick(number, Qt::Key_Return);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        if (edit->isReadOnly() || HoldsPath(edit) || qobject_cast<QComboBox*>(edit->parentWidget()) != nullptr ||
            qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) != nullptr)
            return;
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("Changed"));
        QTest::keyClick(edit, Qt::Key_Return);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        if (!memo->isReadOnly())
            memo->setPlainText(memo->toPlainText() + QStringLiteral(" changed"));
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        if (combo->isEditable() || combo->count() < 2)
            return;
        const int next = (combo->currentIndex() + 1) % combo->count();
        combo->setCurrentIndex(next);
        Q_EMIT combo->activated(next);
    } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
        box->click();
    } else if (auto* radio = qobject_cast<QRadioButton*>(control)) {
        if (!radio->isChecked())
            radio->click();
    } else if (auto* gases = qobject_cast<TSpeciesCheckList*>(control)) {
        gases->SetChecked(1, !gases->IsChecked(1));
    } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) {
        if (!spin->isReadOnly())
            spin->stepUp();
    }
}

// Every control of every page changed once, in the order the dialog holds them, but those named in
// `leave`.
inline void ChangeEveryControl(QDialog* form, const std::vector<QString>& leave = {})
{
    std::vector<QPointer<QWidget>> controls;
    for (QWidget* control : form->findChildren<QWidget*>())
        if (std::find(leave.begin(), leave.end(), control->objectName()) == leave.end())
            controls.emplace_back(control);
    for (const QPointer<QWidget>& control : controls) {
        if (control.isNull() || !form->isVisible())
            continue;
        BringForward(control, form);
        if (control->isVisible() && control->isEnabled())
            ChangeControl(control);
        QCoreApplication::processEvents();
    }
}

// One thing the user does in a dialog while it is open; its nested dialog, if it opens one, is answered
// by `Nested` (else the nested dialog is cancelled).
struct TAct
{
    const char* Name;
    std::function<void(QDialog*)> Do;
    std::function<void(QDialog*)> Nested;
};

enum class TClosing
{
    Cancel,
    Escape,
    CloseBox,
    OK
};

inline const char* NameOf(TClosing closing)
{
    switch (closing) {
    case TClosing::Cancel:
        return "Cancel";
    case TClosing::Escape:
        return "Escape";
    case TClosing::CloseBox:
        return "the close box";
    case TClosing::OK:
        return "OK";
    }
    return "";
}

inline void Close(QDialog* form, TClosing closing)
{
    auto* cancel = form->findChild<QPushButton*>(QStringLiteral("CancelButton"));
    auto* ok = form->findChild<QPushButton*>(QStringLiteral("OKButton"));
    if (closing == TClosing::OK && ok != nullptr && ok->isVisible() && ok->isEnabled())
        ok->click();
    else if (closing == TClosing::OK)
        form->accept(); // a dialog whose OK goes by another name
    else if (closing == TClosing::Cancel && cancel != nullptr && cancel->isVisible() && cancel->isEnabled())
        cancel->click();
    else if (closing == TClosing::Escape)
        QTest::keyClick(form, Qt::Key_Escape);
    else
        form->close(); // a dialog without Cancel closes by its close box
}

// Opens the kind's dialog on the object as its record does, runs the act in it and closes it the given
// way. Any dialog the act opens is answered by the act's Nested, else cancelled. Returns the name of the
// dialog that was shown ("" when none came).
inline std::string RunDialog(const TKindUiRecord& record, TMapObject& object, const TAct& act, TClosing closing)
{
    std::string shown;
    QPointer<QDialog> form;
    bool acted = false;
    QTimer opened;
    opened.setInterval(1);
    QObject::connect(&opened, &QTimer::timeout, [&] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (acted || modal == nullptr)
            return;
        acted = true;
        form = modal;
        shown = modal->objectName().toStdString();
        act.Do(modal);
        if (!form.isNull() && form->isVisible())
            Close(form, closing);
    });
    // A dialog opened from the dialog (a selection, a sensor's own dialog, a message) is answered so that
    // the act goes on.
    // The act answers the first one; one it left open, and any other, is cancelled.
    QTimer nested;
    nested.setInterval(1);
    bool answered = false;
    QObject::connect(&nested, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || form.isNull() || modal == form)
            return;
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (act.Nested && dialog != nullptr && !std::exchange(answered, true))
            act.Nested(dialog);
        else if (dialog != nullptr)
            dialog->reject();
        else
            modal->close();
    });
    opened.start();
    nested.start();
    record.Dialog(object, true);
    opened.stop();
    nested.stop();
    QTest::qWait(1);
    return shown;
}

// The object the kind's dialog opens on: the first of the kind; for a colour key, a shape of its colour.
inline TMapObject* FirstOfKind(TKind kind)
{
    for (TMapObject* object : MapObjectList().Items()) {
        if (object->IsDeletionPending() || object->BeingDestroyed)
            continue;
        if (auto* shape = dynamic_cast<TMapShape*>(object); shape != nullptr && shape->GetColorKey() != nullptr &&
            shape->GetColorKey()->Kind == KindCode(kind))
            return object;
        if (object->Kind == KindCode(kind) && kind != TKind::SourceColor && kind != TKind::SurfaceColor)
            return object;
    }
    return nullptr;
}

// The kinds whose UI record opens a property dialog.
inline std::vector<const TKindUiRecord*> DialogRecords()
{
    std::vector<const TKindUiRecord*> records;
    for (int code = 0; code <= 255; ++code)
        if (const TKindUiRecord* record = TUiRegistry::Instance().FindKind(static_cast<uint8_t>(code)))
            if (record->Dialog)
                records.push_back(record);
    return records;
}

// The dialogs of every kind with the program's own dialogs installed, a font or colour asked for by a
// dialog declined: a control that asks for one changes nothing.
class StyleDeclinedDialogFixture : public RegisteredDialogFixture
{
protected:
    void SetUp() override
    {
        RegisteredDialogFixture::SetUp();
        Previous = SetStyleQuestions({[](QWidget*, TFont&) { return false; }, [](QWidget*, QColor&) { return false; }});
    }
    void TearDown() override
    {
        SetStyleQuestions(Previous);
        RegisteredDialogFixture::TearDown();
    }

private:
    TStyleQuestions Previous;
};

} // namespace vortisan::test
