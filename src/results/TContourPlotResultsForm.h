#pragma once
// The results of a grid plot (a contour plot on the map, a cross-section plot, a condition-number
// plot): for one sensor of the plot's grid platform and one of its channels, the value at every grid
// location, as a table and as a contour image with legend, overlays, zoom and read-out. Refreshed by
// its plot at every step; saves the data as text and the image as JPEG, and opens the platform's own
// data file in the text viewer.
//
// The window follows the platform's grid: when the grid changes size the table, the control's arrays
// and its images are made again for the new size before any value is read.
#include "results/ContourRendering.h"
#include "results/TResultForm.h"

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QAction;
class T2DPlatform;
class TContourControl;
class TDataChannel;
class TNBGEPaintBox;
class TSensor;

class TContourPlotResultsForm : public TResultForm
{
    Q_OBJECT

public:
    explicit TContourPlotResultsForm(TMapObject& owner);
    ~TContourPlotResultsForm() override;

    // The platform's grid size or sensors changed: the table and the control follow, the sensor list
    // is filled again.
    void UpdateSensorList() override;
    // The step's values: the table always (unless minimized), the image when the plot page shows.
    void UpdateResults() override { RefreshResults(); }
    bool SaveImage(const std::string& path) override;

    void RefreshResults();
    TContourControl* Control() const { return Contour; }
    bool PlotOutdated() const { return Outdated; }

    QFrame* Panel1 = nullptr;
    QGroupBox* CGB = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* SensorCB = nullptr;
    QComboBox* ChannelCB = nullptr;
    QPushButton* ViewFileButton = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* PlotTS = nullptr;
    QScrollArea* ScrollBox = nullptr;
    QFrame* StatusPanel = nullptr;
    QLabel* XPanel = nullptr;
    QLabel* YPanel = nullptr;
    QLabel* ZPanel = nullptr;
    QLabel* VPanel = nullptr;
    QToolButton* ZISB = nullptr;
    QToolButton* ZOSB = nullptr;
    QPushButton* DrawBB = nullptr;
    QFrame* DrawPanel = nullptr;
    QCheckBox* SCB = nullptr;
    QCheckBox* GridCB = nullptr;
    QCheckBox* GPCB = nullptr;
    QCheckBox* MaxCB = nullptr;
    QCheckBox* MinCB = nullptr;
    QPushButton* StyleBB = nullptr;
    QFrame* StylePanel = nullptr;
    QRadioButton* SmoothRB = nullptr;
    QRadioButton* StepRB = nullptr;
    QPushButton* DataBB = nullptr;
    QFrame* DataPanel = nullptr;
    QRadioButton* RawRB = nullptr;
    QRadioButton* Log10RB = nullptr;
    QFrame* LegendPanel = nullptr;
    TNBGEPaintBox* LegendPB = nullptr;
    QWidget* DataTS = nullptr;
    QTableWidget* StringGrid = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QMenu* FileMI = nullptr;
    QMenu* Save1 = nullptr;
    QAction* SelectedDMI = nullptr;
    QAction* SensorDMI = nullptr;
    QAction* ADMI = nullptr;
    QAction* SaveImage1 = nullptr;
    QAction* CloseMI = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void FormClose() override;

private:
    void BuildLayout();
    void BuildPlotPage();
    void BuildMenu();
    void SizeForGrid();
    void FormShow();
    void SensorCBChange();
    void ChannelCBChange();
    void UpdatePlot();
    void PageControlChange();
    void MCBClick();
    void StyleRBClick();
    void DataRBClick();
    void DropButtonClick(QPushButton* button, QFrame* panel);
    void ZoomSBClick(bool zoomIn);
    void ShowPointInfo(double x, double y, double z, const QString& text);
    void ShowMouseInside(bool inside);
    void SelectedDMIClick(QAction* item);
    void SaveImage1Click();
    void ViewFileButtonClick();
    void EnableViewFile();
    void SetStatusColour(const QColor& colour);
    // The chosen sensor while it is still one of the platform's, else null.
    TSensor* LiveSensor() const;
    TDataChannel* ChosenChannel() const;
    // The grid size the table was built for differs from the platform's.
    bool GridChanged() const;
    std::vector<TSensor*> ListedSensors() const;

    T2DPlatform* Platform = nullptr;
    bool ContourOwner = false;
    TSensor* Sensor = nullptr;
    TContourControl* Contour = nullptr;
    double ZoomFactor = 1.0;
    bool Outdated = true;
    int TableNX = 0;
    int TableNY = 0;
};
