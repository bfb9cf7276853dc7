#pragma once
// A fresh project with its atmosphere for the property dialogs, shown offscreen: controls are found by
// their names, numbers typed key by key, buttons clicked, and the event loop let run in between.
#include "controls/TNumberEdit.h"
#include "app/TUiRegistry.h"
#include "app/UiTestApp.h"
#include "dialogs/TPropertyDialog.h"
#include "platform/DialogService.h"
#include "project/TProject.h"
#include "project/TSession.h"
#include "sensors/SensorFixtures.h"
#include "shapes/ImagePicture.h"
#include "ScratchFiles.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace vortisan::test {

// A small white picture written once as a bitmap file under the scratch name `name`: its path.
inline std::string WhiteBitmapFile(const std::string& name)
{
    const std::string path = ScratchPath(name);
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const std::vector<uint8_t> bytes = EncodeBitmapFile(picture);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Lets the project take the work it has posted (repaints, queued calls) and the event loop turn once.
inline void DrainProjectWork()
{
    if (TProject* project = Session().Project.CurrentProject)
        project->ProcessMessages();
    QTest::qWait(1);
}

// Clicks the named button, which must be visible and enabled, and lets the events run.
inline void PressButton(QWidget* form, const char* name)
{
    auto* button = FindControl<QAbstractButton>(form, name);
    if (!button->isVisible() || !button->isEnabled())
        StopTest(std::string("The button ") + name + " cannot be pressed: it is hidden or disabled");
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::qWait(1);
}
// Types the text over what the named edit shows, without committing it.
inline void TypeInto(QWidget* form, const char* name, const QString& text)
{
    auto* edit = FindControl<QLineEdit>(form, name);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}
// Types and commits with Enter.
inline void EnterInto(QWidget* form, const char* name, const QString& text)
{
    TypeInto(form, name, text);
    QTest::keyClick(FindControl<QLineEdit>(form, name), Qt::Key_Return);
}
// Chooses an item of a list as the user does (the list's activated signal).
inline void ChooseItem(QWidget* form, const char* name, int index)
{
    auto* combo = FindControl<QComboBox>(form, name);
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}
// The texts of the message boxes asked so far.
inline std::vector<std::string> MessageTexts(const HeadlessPrompter& prompts)
{
    std::vector<std::string> texts;
    for (const auto& record : prompts.Messages())
        texts.push_back(record.Text);
    return texts;
}

class DialogFixture : public SensorFixture
{
protected:
    void SetUp() override
    {
        EnsureApp();
        SensorFixture::SetUp();
        TPropertyDialog::ForgetLastPositions();
        PreviousMessage = TNumberEdit::SetMessageFunction(
            [this](QWidget*, const QString& text, const QString&) { EditMessages.push_back(text.toStdString()); });
    }
    void TearDown() override
    {
        TNumberEdit::SetMessageFunction(PreviousMessage);
        SensorFixture::TearDown();
    }

    template <class T> static T* Control(QWidget* form, const char* name) { return FindControl<T>(form, name); }
    static void Show(QWidget* form)
    {
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
    }
    static void Type(QWidget* form, const char* name, const QString& text) { TypeInto(form, name, text); }
    static void Enter(QWidget* form, const char* name, const QString& text) { EnterInto(form, name, text); }
    static void Choose(QWidget* form, const char* name, int index) { ChooseItem(form, name, index); }
    static void Press(QWidget* form, const char* name) { PressButton(form, name); }
    // Shows the form and keeps the events flowing for VORTISAN_SCREEN_HOLD seconds (1 without it), so
    // that a screenshot can be taken of it on a display.
    // The texts of the plain message boxes asked so far.
    std::vector<std::string> Messages() const { return MessageTexts(Prompts); }

    std::vector<std::string> EditMessages;
    TNumberEdit::TMessageFunction PreviousMessage;
};

// The fixture with the program's own dialogs installed: an object opens its dialog as the user opens it.
class RegisteredDialogFixture : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        TUiRegistry::Instance().InstallDialogs(Service);
        SetCurrentDialogService(&Service);
    }
    void TearDown() override
    {
        SetCurrentDialogService(nullptr);
        DialogFixture::TearDown();
    }
    RegistryDialogService Service;
};

} // namespace vortisan::test
