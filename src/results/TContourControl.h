#pragma once
// The contour image of a grid plot: the values of an nx x ny grid as a smoothly shaded or stepped
// colour image with its legend (a paint box of the owner's), overlays of the sources, the map grid,
// the grid points and the extremes, zoom, the position, height and value under the pointer for the
// owner, and the value at a pressed point in a small panel. The images keep the base size; zooming
// stretches them onto the control.
//
// Two kinds of grid: a contour grid lying on the map, whose image covers the plot's rectangle so that
// map overlays line up; and an upright section grid, whose image is 600 x 400 and whose vertical axis
// is height. The arithmetic lives in ContourRendering.h.
#include "mapobjects/Units.h"
#include "controls/TNBGEPaintBox.h"
#include "results/ContourRendering.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <string>

class TInfoPanel;
class TSectionPlatform;
class TSensorPlatform;

class TContourControl : public QWidget
{
    Q_OBJECT

public:
    // The platform decides the kind of grid; origin is the plot's corner on the map (pixels) and
    // extent the map pixels the image spans (the base size when not given).
    TContourControl(QWidget* owner, TSensorPlatform* platform, TNBGEPaintBox* legend, int width, int height,
                    TPoint origin, int nx, int ny, QSize extent = {});
    ~TContourControl() override;

    // A grid of another size: values and images start again, empty, until the next values.
    void SetGridSize(int nx, int ny);
    int GridWidth() const { return NX; }
    int GridHeight() const { return NY; }

    // New raw values (nx x ny; a grid of another size is refused) and the image drawn from them.
    void UpdateValues(const TValueGrid& values);

    void SetStepStyle(bool step);
    void SetShowSources(bool show);
    void SetShowMapGrid(bool show);
    void SetShowGridPoints(bool show);
    void SetShowMinimum(bool show);
    void SetShowMaximum(bool show);
    void SetZoom(double factor);
    // The owner calls Render after it.
    void SetLog10(bool on);
    void Render();
    // The output image as a JPEG file (quality 75); false when it cannot be written.
    bool SaveJPEG(const std::string& fileName, std::string* problem = nullptr) const;

    // What the pointer reads at a pixel of the control: the value's text ("not valid" for a missing
    // corner or log10 of nothing), the map position and the height in the platform's display unit.
    struct TPointReading
    {
        double X = 0.0;
        double Y = 0.0;
        double Z = 0.0;
        QString Text;
    };
    TPointReading ReadingAt(QPoint pixel) const;

    const QImage& OutputImage() const { return Output; }
    const TColorScale& Scale() const { return ColorScale; }
    const TGridExtremes& Extremes() const { return Found; }
    const TValueGrid& ShownValues() const { return Shown; }
    double Zoom() const { return ZoomFactor; }
    bool HasImage() const { return ImageMade; }
    bool IsMapGrid() const { return MapGrid; }
    TInfoPanel* InfoPanel() const { return Panel; }
    QSize BaseSize() const { return {BaseWidth, BaseHeight}; }

Q_SIGNALS:
    void OnPointInfo(TContourControl* sender, double x, double y, double z, const QString& text);
    void OnMouseInside(TContourControl* sender, bool inside);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void ComposeImage();
    void DrawLegend(QPainter& canvas);
    void SetSwitch(bool& field, bool value);
    QString ValueText(QPoint pixel) const;

    TSensorPlatform* Platform;
    TSectionPlatform* Section = nullptr;
    bool MapGrid = false;
    QPointer<TNBGEPaintBox> Legend;
    int NX;
    int NY;
    TValueGrid Raw;
    TValueGrid Shown;
    int BaseWidth;
    int BaseHeight;
    QSize Extent;
    double ZoomFactor = 1.0;
    TPoint Origin;
    QImage Output;
    QImage Stepped;
    QImage Smooth;
    bool StepStyle = false;
    bool ShowSources;
    bool ShowMapGrid;
    bool ShowGridPoints = false;
    bool ShowMinimum = false;
    bool ShowMaximum = true;
    bool Log10 = false;
    bool ImageMade = false;
    TGridExtremes Found;
    TColorScale ColorScale;
    TInfoPanel* Panel = nullptr;
};
