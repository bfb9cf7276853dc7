#include "app/AppIcons.h"
#include "app/QtPrompter.h"
#include "automation/TAutomationServer.h"
#include "app/TCommandLine.h"
#include "app/TMainForm.h"
#include "app/TShellWindows.h"
#include "app/TUiRegistry.h"
#include "app/UnattendedBatch.h"
#include "controls/TFileViewForm.h"
#include "core/ProgramExamples.h"
#include "dispersion/TCatalogManager.h"
#include "platform/DialogService.h"
#include "platform/ResultWindowService.h"
#include "platform/EventPump.h"
#include "platform/FileViewer.h"
#include "platform/Prompter.h"
#include "platform/QtEventPump.h"
#include "platform/SettingsStore.h"
#include "platform/ShellView.h"
#include "platform/TTerminationSignals.h"
#include "project/TBatchRunner.h"
#include "project/ExampleProjects.h"
#include "project/TConfiguration.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <QApplication>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// All went well but the settings could not be written back.
constexpr int SettingsNotSavedExitCode = 4;

// Where the program keeps its files; on stderr, so that stdout carries only what was asked for.
void PrintFolders(TConfiguration& configuration)
{
    std::fprintf(stderr, "Vortisan %s\n", ProgramVersionText.c_str());
    std::fprintf(stderr, "Settings:  %s\n", configuration.Registry().FilePath().c_str());
    std::fprintf(stderr, "Home:      %s\n", configuration.ProgramFolder.c_str());
    std::fprintf(stderr, "Projects:  %s\n", configuration.ProjectsFolder.c_str());
    std::fprintf(stderr, "Output:    %s\n", configuration.OutputFolder.c_str());
    std::fprintf(stderr, "Catalogs:  %s\n", configuration.CatalogsFolder.c_str());
    std::fprintf(stderr, "Help:      %s\n", configuration.HelpFolder.c_str());
    for (const std::string& note : configuration.StartNotes)
        std::fprintf(stderr, "%s\n", note.c_str());
}

int WriteExamples(const std::string& folder)
{
    std::vector<std::string> written;
    std::string error;
    if (!WriteExampleProjects(folder, written, error, ProgramExamples())) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    for (const std::string& path : written)
        std::fprintf(stderr, "Written:   %s\n", path.c_str());
    return 0;
}

// While the first project opens: before anything is asked or told, the clients' held calls are let
// through (a box can stay up long; they are answered as the program stands).
class TPrompterLettingCallsThrough : public Prompter
{
public:
    TPrompterLettingCallsThrough(Prompter& shown, TAutomationServer& automation)
        : Shown(shown), Automation(automation)
    {
    }
    int MessageBox(const std::string& text, const std::string& caption, Buttons buttons, Icon icon) override
    {
        LetCallsThrough();
        return Shown.MessageBox(text, caption, buttons, icon);
    }
    bool OpenFileName(TFileQuestion& question) override
    {
        LetCallsThrough();
        return Shown.OpenFileName(question);
    }
    bool SaveFileName(TFileQuestion& question) override
    {
        LetCallsThrough();
        return Shown.SaveFileName(question);
    }

private:
    // A program asked to end keeps them: they are told it is ending.
    void LetCallsThrough()
    {
        if (!TerminationRequested())
            Automation.LetCallsThrough();
    }
    Prompter& Shown;
    TAutomationServer& Automation;
};

// `yieldsName`: the bus started this copy for a client, with no project named: a copy the user starts
// takes the automation name from it.
int RunWindow(QApplication& app, TConfiguration& configuration, bool yieldsName)
{
    QtPrompter prompter;
    PrompterScope prompterScope(prompter);
    QtEventPump pump;
    SetCurrentEventPump(&pump);
    RegistryDialogService dialogs;
    TUiRegistry::Instance().InstallDialogs(dialogs);
    SetCurrentDialogService(&dialogs);
    RegistryResultWindowService resultWindows;
    TUiRegistry::Instance().InstallResultWindows(resultWindows);
    ResultWindowServiceScope resultWindowScope(resultWindows);
    SetFileViewer([](const std::string& path, char delimiter, int columnCount) {
        if (TFileViewForm* viewer = OpenFileViewer(path, columnCount, delimiter, nullptr, true))
            viewer->activateWindow();
    });
    // The services go before the objects they point to, however the window part ends.
    struct TServicesReset
    {
        ~TServicesReset()
        {
            SetFileViewer({});
            SetCurrentDialogService(nullptr);
            SetCurrentEventPump(nullptr);
        }
    } servicesReset;
    int exitCode = 0;
    {
        // Client programs drive real-time runs through the session bus. The name is taken before the
        // window is built, so that a client calling meanwhile does not make the bus start another copy;
        // a second instance cannot own the name and says so once its window is up. Calls wait until the
        // first project has opened: it is that project they are meant for.
        TAutomationServer automation;
        std::string automationProblem;
        automation.Start(automationProblem, yieldsName);
        automation.HoldCalls();
        // A copy the bus started for a client that finds the name served (the user's copy took it first)
        // has nothing to serve: it ends without a window.
        if (yieldsName && !automation.OwnsName()) {
            std::fprintf(stderr, "%s This copy, started for a client, ends.\n", automationProblem.c_str());
            return 0;
        }
        TMainForm form(configuration);
        ShellViewScope viewScope(form);
        // A copy the bus started that has given the name up to the user's copy has nothing to serve: it
        // ends, unless something has been done in it.
        automation.NameLost = [&form] {
            const TProject* project = form.GetProject();
            const bool untouched = (project == nullptr || !project->IsModified()) &&
                Session().Project.SimulationAtRest && !form.IsBatchRunning();
            if (untouched)
                form.close();
            else
                form.SetStatusMessage(" Automation: another copy of Vortisan serves Vortisan.RealTimeDataCAS now.");
        };
        form.show();
        if (configuration.ShowSplash) {
            // Owned by the window; it closes itself once the window has been activated.
            auto* splash = new TSplashForm(&form, [&form] { return !form.FirstActivation; });
            splash->show();
        }
        // A desktop logging out or Ctrl-C ends the program as Exit does, a run stopped first.
        TTerminationSignals signals([&form, &automation](const std::string& name) {
            automation.EndHeldCalls();
            form.EndForSignal(name);
        });
        // The first activation opens the first project once the window is up. A program asked to end
        // before (the signal may have come while the settings were waited for, before the window could
        // hear it) opens nothing and ends; one asked to end during the open stops reading and ends. The
        // calls held meanwhile are never carried out then: they are told that the program is ending.
        QTimer::singleShot(0, &form, [&form, &automation, &prompter, automationProblem] {
            if (TerminationRequested()) {
                // Nor does a later activation open it.
                form.FirstActivation = false;
                automation.EndHeldCalls();
                form.EndForSignal(TerminationSignalReceived());
                return;
            }
            {
                TPrompterLettingCallsThrough opening(prompter, automation);
                PrompterScope openingScope(opening);
                form.FormActivate();
            }
            if (TerminationRequested()) {
                automation.EndHeldCalls();
                form.EndForSignal(TerminationSignalReceived());
                return;
            }
            automation.LetCallsThrough();
            if (!automationProblem.empty())
                form.SetStatusMessage(" " + automationProblem);
        });
        exitCode = app.exec();
        automation.NameLost = nullptr;
        if (!signals.Received().empty() && exitCode == 0)
            exitCode = TBatchResult::SomeProjectsDidNotRun;
    }
    return exitCode;
}

} // namespace

int main(int argc, char** argv)
{
    // From the first instruction to the last clean-up (the settings written back, this copy's lock in the
    // home's Running folder removed) SIGTERM and SIGINT end the program through that clean-up, never at
    // once: the window and a batch stop their work at them first (a signal that came before they began
    // keeps them from beginning), and a wait for another copy's lock ends. Whatever comes first may take
    // a while on a loaded machine, so the handlers come before all of it.
    TTerminationSignals programSignals(nullptr);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    const TCommandLine commandLine = ParseCommandLine(arguments);
    // Help, version and a refused line need no display and start nothing.
    if (const std::optional<int> answered = AnswerCommandLine(commandLine, std::cout, std::cerr))
        return *answered;
    // The automation server's registration needs no display and starts nothing.
    if (commandLine.RegisterServer || commandLine.UnregisterServer) {
        std::string problem;
        const bool done = commandLine.RegisterServer
            ? TAutomationServer::RegisterServer(TAutomationServer::ProgramPath(), problem)
            : TAutomationServer::UnregisterServer(problem);
        if (!done) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            return 1;
        }
        std::fprintf(stderr, "%s %s\n", commandLine.RegisterServer ? "Registered:" : "Unregistered:",
                     TAutomationServer::ServiceFilePath().c_str());
        return 0;
    }
    const bool noDisplay = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
    if (commandLine.Headless()) {
        // Unattended runs never open a window.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    } else if (noDisplay && !std::getenv("QT_QPA_PLATFORM")) {
        std::fprintf(stderr,
                     "Vortisan needs a display to show its window. Without one, run a batch of projects:\n"
                     "  vortisan --batch FILE\n");
        return 1;
    }

    // Unattended runs show nothing, but the plots' result windows draw their per-step images on the
    // offscreen platform, so both kinds of run need the widget application.
    QApplication app(argc, argv);
    TerminationSignalsReachTheEventLoop();
    QGuiApplication::setApplicationName(QStringLiteral("Vortisan"));
    // The desktop finds the installed entry (vortisan.desktop) and its icon by these names.
    QGuiApplication::setDesktopFileName(QStringLiteral("vortisan"));
    QApplication::setWindowIcon(ProgramIcon());
    // Numbers in files, channels and settings always use the point.
    std::setlocale(LC_NUMERIC, "C");

    // A start by the user keeps the bus's way of starting the program up to date; a start by the bus
    // for a client does not touch it.
    if (!commandLine.Headless() && !commandLine.Automation && !commandLine.Embedding)
        TAutomationServer::RegisterQuietly(TAutomationServer::ProgramPath());

    // Until a window shows them, notices of the start go to the terminal.
    HeadlessPrompter startPrompter;
    startPrompter.SetLogSink([](const std::string& caption, const std::string& text) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    });
    int exitCode = 0;
    {
        std::unique_ptr<TConfiguration> configuration;
        {
            PrompterScope startScope(startPrompter);
            configuration =
                std::make_unique<TConfiguration>(SettingsStore::CreateDefault(), commandLine.ProjectArguments);
            configuration->ApplyPriorityClass(configuration->PriorityClass);
        }
        PrintFolders(*configuration);

        if (commandLine.Headless()) {
            // Backward LS models of unattended runs find and make their touchdown catalogs in the
            // program's catalog folder, as the window's runs do.
            TCatalogManager catalogs;
            if (!commandLine.ExamplesFolder.empty())
                exitCode = WriteExamples(commandLine.ExamplesFolder);
            else
                exitCode = RunUnattendedBatch(*configuration, commandLine.BatchFile);
        } else {
            const bool yieldsName =
                (commandLine.Automation || commandLine.Embedding) && commandLine.ProjectArguments.empty();
            exitCode = RunWindow(app, *configuration, yieldsName);
        }

        // A clean end: the configuration writes its values, normal termination among them.
        const bool settingsSaved = configuration->WriteRegistry();
        for (const std::string& note : configuration->Registry().TakeLockNotes())
            std::fprintf(stderr, "%s\n", note.c_str());
        if (!settingsSaved) {
            std::fprintf(stderr, "The settings could not be saved to %s\n",
                         configuration->Registry().FilePath().c_str());
            if (exitCode == 0)
                exitCode = SettingsNotSavedExitCode;
        }
    }
    // A program asked to end did not end as it would have: whatever the signal cut short says so.
    if (TerminationRequested() && (exitCode == 0 || exitCode == SettingsNotSavedExitCode))
        exitCode = TBatchResult::SomeProjectsDidNotRun;
    IgnoreTerminationSignalsAfterwards();
    return exitCode;
}
