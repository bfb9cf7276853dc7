#pragma once
// The magnifying glass: a small captionless window that shows the 9 x 9 map pixels around the pointer,
// each as a block of 9 x 9 screen pixels, with an inverted frame round the centre pixel. A left press
// anywhere on it drags it; mouse moves over it go on to the map, so the map follows the pointer while it
// passes over the glass. Its corner is kept in the settings "MagStartX" and "MagStartY".
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

class QAction;
class QMenu;

class TMagnifierForm : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Pixels = 9; // map pixels across the glass
    static constexpr int Scale = 9; // screen pixels per map pixel
    static constexpr int ClientSize = Pixels * Scale;
    // Where the glass opens when no usable corner is remembered.
    static constexpr int DefaultCorner = 80;

    // `colour`: the colour of the pixels that lie off the map.
    TMagnifierForm(QWidget* owner, const QColor& colour);

    // Shows the map pixels around the point (map pixels) of the map bitmap.
    void UpdateView(const QImage& map, QPoint point);
    // Shows nothing: the pointer left the map.
    void ClearView();
    // The picture shown: 81 x 81 pixels.
    const QImage& Picture() const { return Shown; }

    // The map area on the screen (for the placement), the widget that takes the mouse moves over the
    // glass, and the View command that closes the glass (CloseMI runs it).
    std::function<QRect()> MapArea;
    QPointer<QWidget> MouseTarget;
    std::function<void()> CloseCommand;
    // Called when the glass closes (the View item loses its check mark).
    std::function<void()> Closed;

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
    // Draws the 9 x 9 pixels stretched over the window and inverts the frame round the centre.
    void Compose();
    void RememberCorner() const;

    QColor OffMapColour;
    QImage ZoomBitmap;
    QImage Shown;
    QMenu* PopupMenu = nullptr;
    QAction* CloseMI = nullptr;
    bool Dragging = false;
    QPoint DragStart;
    QPoint CornerAtStart;
};
