#include "platform/Prompter.h"
#include "platform/Settingsstore.h"
#include "project/Tconfiguration.h"

#include <QGuiApplication>
#include <QStringList>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Without a display the program still starts, headless.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    // Numbers in files, channels and settings always use the point.
    std::setlocale(LC_NUMERIC, "C");

    // Until the main window shows them, notices go to the terminal.
    HeadlessPrompter prompter;
    prompter.SetLogSink([](const std::string& caption, const std::string& text) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    });
    PrompterScope prompterScope(prompter);

    std::vector<std::string> arguments;
    const QStringList appArguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < appArguments.size(); ++i)
        arguments.push_back(appArguments[i].toStdString());

    int exitCode = 0;
    {
        TConfiguration configuration(SettingsStore::CreateDefault(), arguments);
        configuration.ApplyPriorityClass(configuration.PriorityClass);

        std::printf("Vortisan %s\n", ProgramVersionText.c_str());
        std::printf("Settings:  %s\n", configuration.Registry().FilePath().c_str());
        std::printf("Home:      %s\n", configuration.ProgramFolder.c_str());
        std::printf("Projects:  %s\n", configuration.ProjectsFolder.c_str());
        std::printf("Output:    %s\n", configuration.OutputFolder.c_str());
        std::printf("Catalogs:  %s\n", configuration.CatalogsFolder.c_str());
        std::printf("Help:      %s\n", configuration.HelpFolder.c_str());
        std::fflush(stdout);

        // A clean end: the configuration writes its values, normal termination among them.
        if (!configuration.WriteRegistry()) {
            std::fprintf(stderr, "The settings could not be saved to %s\n", configuration.Registry().FilePath().c_str());
            exitCode = 1;
        }
    }
    return exitCode;
}
