#pragma once
// A main window over a configuration in a temporary home folder, with a scripted prompter, for the
// offscreen tests of the window. The window is not shown; tests drive it by the objectNames of its
// controls.
#include "app/TMainForm.h"
#include "app/UiTestApp.h"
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
#include <QLabel>
#include <QTemporaryDir>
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
    QAction* Action(const char* name) const
    {
        auto* action = Form->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(action, nullptr) << name;
        return action;
    }
    QToolButton* Button(const char* name) const
    {
        auto* button = Form->findChild<QToolButton*>(QString::fromLatin1(name));
        EXPECT_NE(button, nullptr) << name;
        return button;
    }
    QLabel* Label(const char* name) const
    {
        auto* label = Form->findChild<QLabel*>(QString::fromLatin1(name));
        EXPECT_NE(label, nullptr) << name;
        return label;
    }
    void Trigger(const char* name) const
    {
        if (QAction* action = Action(name))
            action->trigger();
    }
    void Click(const char* name) const
    {
        if (QToolButton* button = Button(name))
            button->click();
    }
    std::string Title() const { return Form->windowTitle().toStdString(); }
    // Writes a new project file while the window has no project yet (a project being made takes over
    // the session's project state).
    void WriteProjectFile(const std::string& path, int width = 800, int height = 600) const
    {
        TProject project(width, height);
        std::string why;
        ASSERT_TRUE(SaveProjectFile(project, path, &why)) << why;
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

} // namespace vortisan::test
