#pragma once
// A display of the test program's own, where a modal dialog really blocks the other windows: a virtual X
// server with a small window manager on it, started on first need when both are installed, the program's
// application made on it, and real pointer events sent through the server (xdotool), as a person's clicks
// come. Offscreen, synthetic clicks reach a window a modal dialog blocks, so these tests run here only.
// The server and the window manager end with the test program.
#include <QPoint>
#include <QStringList>

#include <string>

namespace vortisan::test {

class TRealDisplay
{
public:
    // The one display, started on the first call.
    static TRealDisplay& Instance();

    // Whether the display is up with its window manager and the application made on it; else why not.
    bool Ready() const { return Why.empty(); }
    const std::string& WhyNot() const { return Why; }

    // Moves the real pointer to the screen point and clicks a button there (1 the left, 3 the right).
    bool Click(QPoint point, int button = 1) const;
    // Moves the real pointer to the screen point, no button held.
    bool MoveTo(QPoint point) const;
    // Types the keys through the server into the window that has the keyboard, as a person types them:
    // xdotool's names, one chord after another ("alt+f", "F10", "Escape"), a little slower than
    // the list form so that a menu opened by one chord is up before the next.
    bool Keys(const std::string& keys) const;
    // Presses and lets go each key in turn (xdotool's names: "Tab", "ctrl+Right", "Return"), through the
    // server to the window that has the keyboard, as a person types them.
    bool Keys(const QStringList& keys) const;
    // Types the text into the window that has the keyboard.
    bool Type(const QString& text) const;
    // Holds the keys down, or lets them go, in the order given.
    bool KeysDown(const QStringList& keys) const;
    bool KeysUp(const QStringList& keys) const;

private:
    TRealDisplay();
    void Start();
    // Runs one xdotool command over the keys; key and type presses come delayMs apart.
    bool Run(const QString& command, const QStringList& keys, int delayMs = 20) const;

    std::string Why;
    std::string Xdotool;
};

} // namespace vortisan::test
