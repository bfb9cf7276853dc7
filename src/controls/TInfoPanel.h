#pragma once
// The information panel: a small borderless panel over the map that shows the live summary of one map
// object, its name as a dark-blue title bar and then its settings and values, some lines coloured. A
// press on the title bar drags the panel; a press anywhere else (the close box included) hides it.
//
// The main window keeps one panel for the map objects; other windows may make panels of their own.
// Where a point of the map lies in the parent and which part of the parent the panel stays in are
// given by the owner (by default the point is taken in the parent's coordinates and the panel stays in
// the parent).
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QPainter;
class TMapObject;
class TNBGEPaintBox;
class TStringList;

class TInfoPanel : public QWidget
{
    Q_OBJECT

public:
    // Line styles, as the objects write them.
    enum TLineStyle
    {
        Plain = 0,
        Blue = 1,
        Title = 2,
        Red = 3,
        Green = 4
    };
    static inline const QColor TitleColor{0, 0, 201};
    static inline const QColor BlueColor{0, 0, 255};
    static inline const QColor RedColor{255, 0, 0};
    static inline const QColor GreenColor{0, 128, 0};
    // The margin kept to the edges of the map area.
    static constexpr int EdgeMargin = 2;

    explicit TInfoPanel(QWidget* parent);
    ~TInfoPanel() override;

    // Shows the object's lines centred on the point (a point of the map, see MapToParent), inside the
    // map area. None hides the panel and leaves it empty.
    void ShowObjectInfo(TMapObject* object, QPoint point);
    // Rewrites the lines of the object shown, keeping the panel where it is.
    void UpdateInfo();
    void ClearLines();
    // Adds a line of its own (a value read-out, not an object's summary); the panel fits its lines.
    void AddLine(const QString& text, int style = Plain);
    // Lets go of an object that is being destroyed: the panel hides and empties when it shows it.
    void ForgetObject(const TMapObject* object);
    // The same for every panel of the program.
    static void ForgetObjectEverywhere(const TMapObject* object);

    TMapObject* ShownObject() const { return Object; }
    bool HasTitle() const { return TitleShown; }
    int LineCount() const { return static_cast<int>(Lines.size()); }
    QString LineText(int index) const { return Lines.at(static_cast<std::size_t>(index)).Text; }
    int LineStyle(int index) const { return Lines.at(static_cast<std::size_t>(index)).Style; }
    // The text height of the first line: the height of every line and of the title bar.
    int LineHeight() const;

    // A point of the map in the parent's coordinates, and the area of the parent the panel stays in.
    std::function<QPoint(QPoint)> MapToParent;
    std::function<QRect()> MapArea;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TLine
    {
        QString Text;
        int Style = Plain;
    };
    void TakeLines(const TStringList& list);
    void FitToLines();
    void Paint(QPainter& canvas);
    bool OnTitleBar(QPoint at) const;
    void MouseDown(QPoint at, Qt::MouseButton button);
    void MouseMove(QPoint at, QPoint global, Qt::MouseButtons buttons);

    bool TitleShown = false;
    TNBGEPaintBox* PaintBox = nullptr;
    std::vector<TLine> Lines;
    TMapObject* Object = nullptr;
    bool Dragging = false;
    QPoint GrabPoint;
};
