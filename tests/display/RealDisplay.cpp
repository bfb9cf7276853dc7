/*
 * Launches an X server and a window manager as child processes, makes the Qt application on that
 * display, and sends input by running xdotool. The steps in Start depend on their order: the
 * server reports its display number, DISPLAY is set from it, the window manager inherits that, and
 * the application comes last. A step that fails leaves its reason in Why, and from then on the
 * input methods return false without running anything.
 */
#include "display/RealDisplay.h"

#include "app/UiTestApp.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace vortisan::test {
namespace {

// Starts the program with the arguments; its standard output goes to `output` (-1: nowhere), its errors
// nowhere. It is ended when the test program ends, however that ends.
pid_t Spawn(const std::vector<std::string>& arguments, int output, int keepOpen)
{
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child != 0)
        return child;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no signal would come; a changed parent id
    // reveals that.
    if (getppid() != parent)
        _exit(1);
    const int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, STDIN_FILENO);
    dup2(output >= 0 ? output : nothing, STDOUT_FILENO);
    dup2(nothing, STDERR_FILENO);
    // Descriptors inherited from the test program are closed, except the one the new program must
    // write to.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keepOpen)
            close(fd);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // execv needs a null pointer at the end; it returns only on failure, and _exit then skips the
    // exit handlers copied from the parent.
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

} // namespace

// Start runs once, in the constructor, so a failed start is not tried again.
TRealDisplay& TRealDisplay::Instance()
{
    static TRealDisplay display;
    return display;
}

TRealDisplay::TRealDisplay()
{
    Start();
}

void TRealDisplay::Start()
{
    const std::string server = QStandardPaths::findExecutable(QStringLiteral("Xvfb")).toStdString();
    const std::string manager = QStandardPaths::findExecutable(QStringLiteral("openbox")).toStdString();
    Xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool")).toStdString();
    if (server.empty() || manager.empty() || Xdotool.empty()) {
        Why = "a real display needs Xvfb, openbox and xdotool (packages xvfb, openbox and xdotool of "
              "tools/packages.txt), and this machine lacks one";
        return;
    }
    // Qt picks its platform and display when the application is constructed, so an existing one
    // cannot be moved here.
    if (QCoreApplication::instance() != nullptr) {
        Why = "the application was made before the display";
        return;
    }
    // The server writes the number of the display it found free to the pipe.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        Why = "no pipe to the X server";
        return;
    }
    Spawn({server, "-displayfd", std::to_string(pipeEnds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
          -1, pipeEnds[1]);
    // With the parent's copy of the write end closed, a server that dies gives end of file, and
    // the loop stops without waiting out the 20 seconds.
    close(pipeEnds[1]);
    std::string number;
    pollfd ready{pipeEnds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos && poll(&ready, 1, 20000) > 0) {
        char buffer[32];
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        number.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    if (number.find('\n') == std::string::npos) {
        Why = "the X server did not start";
        return;
    }
    // Drops the newline: "7\n" becomes "7", and DISPLAY ":7".
    number.pop_back();
    setenv("DISPLAY", (":" + number).c_str(), 1);

    // The window manager runs its start command once it manages the screen.
    static QTemporaryDir scratch;
    const std::string started = scratch.filePath(QStringLiteral("started")).toStdString();
    const std::string touch = QStandardPaths::findExecutable(QStringLiteral("touch")).toStdString();
    Spawn({manager, "--sm-disable", "--startup", touch + " " + started}, -1, -1);
    // Looks for the file every 20 ms and gives up after about 20 seconds.
    for (int waited = 0; !QFileInfo::exists(QString::fromStdString(started)); waited += 20) {
        if (waited > 20000) {
            Why = "the window manager did not start";
            return;
        }
        QThread::msleep(20);
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "vortisan_display_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new TTestApplication(argc, argv);
    (void)app;
    // QApplication sets the locale from the environment on Unix; this restores the point as
    // decimal separator for C number functions.
    std::setlocale(LC_NUMERIC, "C");
}

bool TRealDisplay::Click(QPoint point, int button) const
{
    if (!Ready())
        return false;
    // With --sync, xdotool waits for the pointer to move before it clicks.
    return QProcess::execute(QString::fromStdString(Xdotool),
                             {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()),
                              QString::number(point.y()), QStringLiteral("click"), QString::number(button)}) == 0;
}

bool TRealDisplay::MoveTo(QPoint point) const
{
    if (!Ready())
        return false;
    return QProcess::execute(QString::fromStdString(Xdotool), {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                                               QString::number(point.x()), QString::number(point.y())}) == 0;
}

bool TRealDisplay::Keys(const std::string& keys) const
{
    return Run(QStringLiteral("key"), QString::fromStdString(keys).split(QLatin1Char(' '), Qt::SkipEmptyParts), 60);
}

bool TRealDisplay::Run(const QString& command, const QStringList& keys, int delayMs) const
{
    if (!Ready())
        return false;
    QStringList arguments{command};
    // For other commands, such as keydown and keyup, delayMs is ignored.
    if (command == QStringLiteral("key") || command == QStringLiteral("type"))
        arguments << QStringLiteral("--delay") << QString::number(delayMs);
    arguments << keys;
    return QProcess::execute(QString::fromStdString(Xdotool), arguments) == 0;
}

bool TRealDisplay::Keys(const QStringList& keys) const
{
    return Run(QStringLiteral("key"), keys);
}

bool TRealDisplay::Type(const QString& text) const
{
    // The text is one list element, so its spaces reach xdotool unchanged.
    return Run(QStringLiteral("type"), {text});
}

bool TRealDisplay::KeysDown(const QStringList& keys) const
{
    return Run(QStringLiteral("keydown"), keys);
}

bool TRealDisplay::KeysUp(const QStringList& keys) const
{
    return Run(QStringLiteral("keyup"), keys);
}

} // namespace vortisan::test
