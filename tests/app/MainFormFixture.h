#pragma once
// A main window over a configuration in a temporary home folder, with a scripted prompter, for the
// offscreen tests of the window. The window is not shown; tests drive it by the objectNames of its
// controls.
#include "app/TMainForm.h"
#include "app/TMapToolBar.h"
#include "app/TProjectView.h"
#include "app/TUiRegistry.h"
#include "controls/TNumberEdit.h"
#include "app/UiTestApp.h"
#include "mapobjects/TMapObject.h"
#include "platform/DialogService.h"
#include "platform/EventPump.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "platform/ShellView.h"
#include "project/TClock.h"
#include "project/TConfiguration.h"
#include "project/TDataSources.h"
#include "project/TProject.h"
#include "project/TProjectFile.h"
#include "project/TSession.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vortisan::test {

// A data source that delivers a fixed number of steps and lets the test act between them (the clock asks
// it after every step whether more data come).
class TTestSources : public TDataSources
{
public:
    bool AnyFileOpen() const override
    {
        const TProject* project = CurrentProject();
        const int steps = project != nullptr && project->Clock != nullptr ? project->Clock->StepCount : 0;
        if (BetweenSteps)
            BetweenSteps(steps);
        return steps < Steps;
    }
    bool InputFilesActive() const override { return true; }
    bool AnyFileDataDevice() const override { return true; }

    int Steps = 3;
    std::function<void(int)> BetweenSteps;
};

// Looks at the window in the last pass of every step, once the step's results are shown.
class TStepEndProbe : public TMapObject
{
public:
    TStepEndProbe(TProject* project, std::function<void()> look) : TMapObject(project), Look(std::move(look))
    {
        Kind = 201;
        AddToProject(true);
    }
    void OnClockEvent(float, uint8_t pass) override
    {
        if (pass == 36)
            Look();
    }
    std::function<void()> Look;
};

inline QByteArray ReadFileBytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class MainFormFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApp();
        ASSERT_TRUE(Home.isValid());
        Session().Reset();
        SetCurrentEventPump(&FixturePump());
        HomePath = Home.path().toStdString() + "/";
        Configuration = std::make_unique<TConfiguration>(std::make_unique<SettingsStore>(HomePath + "settings.ini"),
                                                         Arguments(), HomePath + "home/");
        Form = std::make_unique<TMainForm>(*Configuration);
        FormScope = std::make_unique<ShellViewScope>(*Form);
        Prompts.Clear();
    }
    void TearDown() override
    {
        FormScope.reset();
        Form.reset();
        Configuration.reset();
        SetCurrentEventPump(nullptr);
        Session().Reset();
    }
    // The pump the window works with: the headless one, whose scripted actions stand in for clicks while
    // a run waits; tests of what the map shows take the program's own.
    virtual EventPump& FixturePump() { return Pump; }
    // The command-line arguments the configuration is made with.
    virtual std::vector<std::string> Arguments() const { return {}; }

    // A path in the temporary folder.
    std::string PathOf(const std::string& name) const { return HomePath + name; }
    // The window's named action, button, label or other control. A missing one (a wrong name, another
    // type) fails the test and ends it (StopTest), so that the caller never uses a control that is not
    // there and the suite goes on.
    template <class T> T* Control(const char* name) const { return FindControl<T>(Form.get(), name); }
    QAction* Action(const char* name) const { return Control<QAction>(name); }
    QToolButton* Button(const char* name) const { return Control<QToolButton>(name); }
    QLabel* Label(const char* name) const { return Control<QLabel>(name); }
    void Trigger(const char* name) const { Action(name)->trigger(); }
    void Click(const char* name) const { Button(name)->click(); }
    std::string Title() const { return Form->windowTitle().toStdString(); }
    // Writes a new project file while the window has no project yet (a project being made takes over
    // the session's project state).
    void WriteProjectFile(const std::string& path, int width = 800, int height = 600) const
    {
        TProject project(width, height);
        std::string why;
        ASSERT_TRUE(SaveProjectFile(project, path, &why)) << why;
    }
    // A project written to "site.vsx" and opened in the window: its path.
    std::string OpenWrittenSite()
    {
        const std::string path = PathOf("site.vsx");
        WriteProjectFile(path);
        Form->FormActivate();
        Form->OpenProjectFile(path);
        return path;
    }
    // The window shown at a size that holds the map, exposed, with the project file opened in it as a
    // user opens it, and a moment for the event loop to draw it.
    void ShowAndOpen(const std::string& path)
    {
        Form->resize(1100, 800);
        Form->FormActivate();
        Form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        Form->OpenProjectFile(path);
        QTest::qWait(20);
    }
    static QByteArray ReadBytes(const std::string& path) { return ReadFileBytes(path); }
    static void WriteBytes(const std::string& path, const QByteArray& bytes)
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // The texts of the message boxes shown so far.
    std::vector<std::string> MessageTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& record : Prompts.Messages())
            texts.push_back(record.Text);
        return texts;
    }

    QTemporaryDir Home;
    std::string HomePath;
    HeadlessPrompter Prompts;
    PrompterScope PromptScope{Prompts};
    HeadlessEventPump Pump;
    std::unique_ptr<TConfiguration> Configuration;
    std::unique_ptr<TMainForm> Form;
    std::unique_ptr<ShellViewScope> FormScope;
};

// The main window shown with its project, driven through its map view: mouse and keys on the view in
// view pixels (map pixels at zoom 1), number fields of the tool bars typed and committed.
class MapViewFixture : public MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        Form->FormActivate();
        Form->show();
        QApplication::processEvents();
        ASSERT_NE(Form->GetProject(), nullptr);
    }
    TProject& Project() const { return *Form->GetProject(); }
    TMapToolBar& Tools() const { return *Form->MapTools(); }
    TProjectView& View() const { return *Form->ProjectView(); }
    std::string Text(const char* label) const { return Label(label)->text().toStdString(); }

    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, QPointF(at), QPointF(View().mapToGlobal(at)), button, buttons, modifiers);
        QApplication::sendEvent(&View(), &event);
    }
    void MoveTo(QPoint at, Qt::MouseButtons buttons = Qt::NoButton)
    {
        Mouse(QEvent::MouseMove, at, Qt::NoButton, buttons);
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        MoveTo(from);
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
        MoveTo((from + to) / 2, Qt::LeftButton);
        MoveTo(to, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    // A person's click: the pointer brought there, pressed and released.
    void ClickMap(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        MoveTo(at);
        Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
        Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    // A click, then the second press that the system reports as a double click.
    void DoubleClickMap(QPoint at)
    {
        ClickMap(at);
        Mouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&View(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(&View(), &release);
    }
    // Types a value into a number field and commits it with Enter.
    void Type(const char* field, const char* text)
    {
        auto* edit = Control<TNumberEdit>(field);
        edit->setText(QString::fromLatin1(text));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(edit, &press);
    }
};

// The map view with the program's dialogs installed: a double click or a menu command opens the real
// dialog of the object.
class MapViewWithDialogsFixture : public MapViewFixture
{
protected:
    void SetUp() override
    {
        MapViewFixture::SetUp();
        TUiRegistry::Instance().InstallDialogs(Dialogs);
        SetCurrentDialogService(&Dialogs);
    }
    void TearDown() override
    {
        SetCurrentDialogService(nullptr);
        MapViewFixture::TearDown();
    }
    RegistryDialogService Dialogs;
};

// Runs `open`, which shows a modal window, and `inside` on that window once it is up (it must close the
// window); returns the window's objectName, empty when none came. A window that was modal before `open`
// is not taken for it, so that the call nests for a dialog opened from a dialog.
inline std::string InModalDialog(const std::function<void()>& open, const std::function<void(QWidget*)>& inside)
{
    std::string shown;
    QWidget* before = QApplication::activeModalWidget();
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == before)
            return;
        poll.stop();
        shown = modal->objectName().toStdString();
        inside(modal);
    });
    poll.start();
    open();
    poll.stop();
    return shown;
}

} // namespace vortisan::test
