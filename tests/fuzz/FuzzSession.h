#pragma once
// What every fuzz target gives each input: an offscreen QGuiApplication (fonts and pictures need one), a
// fresh session and headless stand-ins for the view and the questions, so that no input
// sees what an earlier one left behind. Qt's own warnings are silenced: a damaged file may ask for an
// image too large to make, and the target only cares that this is handled.
#include "TestApp.h"

#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <istream>
#include <memory>
#include <string>

namespace vortisan::fuzz {

inline void QuietQtMessages(QtMsgType, const QMessageLogContext&, const QString&)
{}

// A temporary folder for the files a target writes, for the life of the program; the path ends with
// "/".
inline const std::string& FuzzFolder()
{
    static QTemporaryDir home;
    static const std::string path = [] {
        if (!home.isValid())
            std::abort();
        return home.path().toStdString() + "/";
    }();
    return path;
}

class TFuzzSession
{
public:
    TFuzzSession()
    {
        static const bool once = [] {
            vortisan::test::EnsureGuiApp();
            qInstallMessageHandler(QuietQtMessages);
            return true;
        }();
        (void)once;
        Session().Reset();
    }
    ~TFuzzSession() { Session().Reset(); }
    TFuzzSession(const TFuzzSession&) = delete;
    TFuzzSession& operator=(const TFuzzSession&) = delete;

    HeadlessShellView View;
    ShellViewScope ViewScope{View};
    HeadlessPrompter Prompts;
    PrompterScope PromptScope{Prompts};
};

inline std::string Bytes(const std::uint8_t* data, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Opens a project from the stream as the program does, then does with a project that loaded what the
// program does next: the posted messages of the end-of-load reset, hit tests at the map's
// corners and centre and under every object, and a save into memory.
void OpenAndUse(std::istream& stream);

} // namespace vortisan::fuzz
