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
#include "project/ExampleProjects.h"
#include "project/TConfiguration.h"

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

int RunWindow(QApplication& app, TConfiguration& configuration)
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
        OpenFileViewer(path, columnCount, delimiter, nullptr, true)->activateWindow();
    });
    int exitCode = 0;
    {
        TMainForm form(configuration);
        ShellViewScope viewScope(form);
        // Client programs drive real-time runs through the session bus; a second instance cannot own
        // the name and says so once its window is up.
        TAutomationServer automation;
        std::string automationProblem;
        automation.Start(automationProblem);
        form.show();
        if (configuration.ShowSplash) {
            // Owned by the window; it closes itself once the window has been activated.
            auto* splash = new TSplashForm(&form, [&form] { return !form.FirstActivation; });
            splash->show();
        }
        // The first activation opens the first project once the window is up.
        QTimer::singleShot(0, &form, [&form, automationProblem] {
            form.FormActivate();
            if (!automationProblem.empty())
                form.SetStatusMessage(" " + automationProblem);
        });
        exitCode = app.exec();
    }
    SetFileViewer({});
    SetCurrentDialogService(nullptr);
    SetCurrentEventPump(nullptr);
    return exitCode;
}

} // namespace

int main(int argc, char** argv)
{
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
    QGuiApplication::setApplicationName(QStringLiteral("Vortisan"));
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
        } else
            exitCode = RunWindow(app, *configuration);

        // A clean end: the configuration writes its values, normal termination among them.
        const bool settingsSaved = configuration->WriteRegistry();
        for (const std::string& note : configuration->Registry().TakeLockNotes())
            std::fprintf(stderr, "%s\n", note.c_str());
        if (!settingsSaved) {
            std::fprintf(stderr, "The settings could not be saved to %s\n",
                         configuration->Registry().FilePath().c_str());
            if (exitCode == 0)
                exitCode = 1;
        }
    }
    return exitCode;
}
