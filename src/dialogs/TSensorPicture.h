#pragma once
// The drawn tower of the instrument platform dialog: sky, lattice mast, guy wires and ground, and one
// labelled box per sensor of the platform in two columns beside the mast. Sensors are selected by
// click, Ctrl+click (toggle), Shift+click (a range), a rubber band and Tab; the selection lives in the
// sensors' own selected flags. A sensor whose own dialog is open is drawn grey and is neither selected
// by click, band or Ctrl+A nor edited nor removed from here.
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <vector>

class TSensor;
class TSensorPlatform;

// Rows of the two-column box layout: 8 up to 16 sensors, else half the count plus one.
int SensorRowsPerColumn(int sensorCount);
// Height of the picture for that many rows.
int SensorPictureHeight(int rows);
// The box of sensor i in a picture of the width (left column first).
QRect SensorBoxRect(int index, int rows, int width);
// The rows (0 at the top, rows - 1 at the foot) of one column's boxes for sensors at the heights, given
// highest first, on a mast whose top is at `top`: each box stands at the row of its height on the mast,
// moved as little as the boxes above and below it need. At most `rows` heights.
std::vector<int> SensorRowsByHeight(const std::vector<double>& heights, double top, int rows);

class TSensorPicture : public QWidget
{
    Q_OBJECT

public:
    static constexpr int PictureWidth = 329;
    static inline const char* OpenDialogText = "Sensor is already showing its editor form.";

    TSensorPicture(QWidget* parent, TSensorPlatform* platform);

    // Sizes the picture and the boxes from the platform's sensors (any number) and repaints.
    void DrawSensorPicture();
    // The mast's height in metres while the dialog edits it (before the platform takes it); negative: the
    // platform's own. Redraws the boxes at their places on a mast of that height.
    void SetMastHeight(double metres);
    // -1 when no box holds the point.
    int SensorIndexAt(QPoint point) const;
    void SetAllSelected(bool select);
    // Tab: the next sensor after the current one (or the first) alone is selected.
    void SelectNext();
    int SelectedCount() const { return Selected; }
    // The selected sensors, in the platform's order.
    std::vector<TSensor*> SelectedSensors() const;
    TSensor* CurrentSensor() const { return Current; }
    void ForgetSensor(const TSensor* sensor);
    QRect BoxRect(int index) const;
    QString HintText(int index) const;

Q_SIGNALS:
    void SelectionChanged();
    void EditRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TSensor* SensorAt(int index) const;
    void Select(TSensor* sensor, bool select);
    void Recount();

    TSensorPlatform* Platform;
    std::vector<QRect> Boxes;
    int Rows = 8;
    double MastHeight = -1.0;
    int Selected = 0;
    bool Dragging = false;
    bool PressedOnOpenDialog = false;
    int HintIndex = -1;
    QPoint PressPoint;
    QPoint CurrentPoint;
    TSensor* Current = nullptr;
};
