#pragma once
// The view of the current project's map inside the main window's scroll box: it shows the map bitmap at
// the project's zoom factor and hands the mouse and the keyboard to the project window as its messages.
// Mouse positions go out in view pixels; the project divides the zoom out.
#include <QWidget>

#include <functional>

class TProject;

// What the main window says when something fails unexpectedly under the pointer: the map's mouse
// handling and the status bar it updates.
inline constexpr const char* UnexpectedPointerErrorText = "Sorry, an unspecified internal error occurred.";

class TProjectView : public QWidget
{
    Q_OBJECT

public:
    explicit TProjectView(QWidget* parent = nullptr);

    void SetProject(TProject* project);
    TProject* GetProject() const { return Project; }
    // Takes the size of the map at the project's zoom factor.
    void FitToMap();
    // The background shown where the project has drawn nothing (the map colour, 0x00BBGGRR).
    void SetMapColor(uint32_t color);

    // Virtual key of a Qt key (0 when the key has none that the map uses).
    static intptr_t VirtualKey(int qtKey);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // Runs the project's handling of a pointer event; a failure in it stops any run with the window's
    // message instead of leaving the event loop.
    static void Guarded(const std::function<void()>& work);
    // Tab moves between the objects of the map, not out of it.
    bool focusNextPrevChild(bool) override { return false; }

private:
    void SendMouse(unsigned msg, QMouseEvent* event);
    void SendKey(unsigned msg, QKeyEvent* event);

    TProject* Project = nullptr;
    QColor Background{0xFF, 0xFF, 0xD0};
};
