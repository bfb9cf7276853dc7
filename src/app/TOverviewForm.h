#pragma once
// The map overview: a small captionless window that shows the whole map shrunk to a tenth, with a frame
// round the part of the map that the main window shows. A drag with Ctrl held that starts inside the
// frame scrolls the map; a plain drag moves the window. Its corner is kept in the settings "POFSPX" and
// "POFSPY".
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>

class QAction;
class QMenu;
class TProject;

class TOverviewForm : public QWidget
{
    Q_OBJECT

public:
    static constexpr double Shrink = 0.1;

    // The window takes a tenth of the project's map size (each side truncated).
    TOverviewForm(QWidget* owner, TProject* project);

    // The frame follows the map's scroll position and the size of its visible part.
    void UpdateViewRect();
    // The map picture changed.
    void RepaintMap();
    // The frame of the visible area in window pixels, and the picture the window shows.
    QRect FrameRect() const { return Frame; }
    QImage Picture() const;
    TProject* GetProject() const { return Project; }

    // The map area on the screen (for the placement), and the View item that loses its check mark when
    // the window's own Close command closes it.
    std::function<QRect()> MapArea;
    std::function<void()> ViewItemUnchecked;

    void CloseMIClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ComputeFrame();
    void RememberCorner() const;

    TProject* Project = nullptr;
    QImage Shrunk;
    QRect Frame;
    QMenu* PopupMenu = nullptr;
    QAction* CloseMI = nullptr;
    // Ctrl-drag of the frame: the grab offset from the frame's corner.
    bool Dragging = false;
    QPoint PressPoint;
    QPoint GrabOffset;
    // Plain drag of the window.
    bool Moving = false;
    QPoint MoveStart;
    QPoint CornerAtStart;
};
