#pragma once
// What the profile and transect results windows share: a sensor choice (one attached sensor, or all of
// them when there are several), a table with a row per platform location and a column per value channel
// of the chosen sensors, a check list with an item per value column that says which series the plot
// shows, the two read-out labels, the "View File..." button for the platform's own data file, and the
// File menu (Save Data, Save Plot, Close). A run shows all sensors and puts the choice back at its end.
//
// The windows differ in their leading columns (the profile: its height; the transect: X, Y and height),
// the number format of the values, the colours of the series and the plot itself.
#include "results/TResultForm.h"

#include <QColor>

#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMenuBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;
class TSensor;
class TSensorPlatform;

// The table's layout rules of a window.
struct TResultTableLayout
{
    int FirstValueColumn = 2;
    int MinimumColumnWidth = 65;
    // The first sensor's height channel heads and fills column 1 (the profile), else heights are skipped.
    bool HeightColumn = true;
    bool PreciseValues = true;
};

class TSensorResultsForm : public TResultForm
{
    Q_OBJECT
public:
    TSensorResultsForm(TMapObject& owner, TSensorPlatform* platform, const TResultTableLayout& layout);

    void UpdateSensorList() override;
    void UpdateResults() override;
    void BeginRun() override;
    void EndRun() override;

    TSensorPlatform* Platform() const { return PlatformObject; }
    // The table as written to a data file: rows 0 to the location count, columns 1 to the last value column.
    std::vector<std::vector<std::string>> DataRows() const;
    // Writes DataRows to the file; tells the person when it cannot be created.
    bool SaveData(const std::string& path);

    QMenuBar* MainMenu1 = nullptr;
    QAction* SaveFileMI = nullptr;
    QAction* SavePlot1 = nullptr;
    QAction* Close1 = nullptr;
    QComboBox* SensorCB = nullptr;
    QPushButton* ViewFileButton = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* DataPage = nullptr;
    QWidget* PlotPage = nullptr;
    QTableWidget* StringGrid = nullptr;
    QWidget* PlotPanel = nullptr;
    QVBoxLayout* PlotLayout = nullptr;
    QListWidget* CheckListBox = nullptr;
    QWidget* Panel2 = nullptr;
    QVBoxLayout* Panel2Layout = nullptr;
    QLabel* XPanel = nullptr;
    QLabel* YPanel = nullptr;

protected:
    // The sensors whose channels fill the value columns: the chosen one, or all in platform order.
    std::vector<TSensor*> ChosenSensors() const;
    // The headings of the leading columns (row 0) after the table was cleared.
    virtual void LeadingHeadings() {}
    // The leading columns' values (after the value columns were filled).
    virtual void LeadingValues() {}
    // The plot takes the table anew (after new values or another choice of sensor).
    virtual void PlotReload() {}
    // The plot after a check of the list changed.
    virtual void SeriesChecked(int item, bool checked) = 0;
    virtual QColor SeriesColour(int item) const = 0;
    // Hands the chosen sensor change on: new columns, new values, the plot anew.
    void SensorCBChange();
    void UpdateGridColumns();
    void UpdateViewFileButton();
    void SetCell(int row, int column, const std::string& text);
    // The default name and title of the "Save Data" dialog.
    void AskAndSaveData(const std::string& defaultName, const std::string& title);
    void AskAndSavePlot(const std::string& defaultName, const std::string& title);
    // Shows a failed plot save in the window's own words.
    virtual bool SavePlotFile(const std::string& path) = 0;
    void ViewFileButtonClick();

    int RememberedChoice = 0;

private:
    // A channel the table shows: its sensor, its index on the sensor's bus and its column (1 for the
    // first sensor's height when the layout has a height column; value columns follow in order).
    struct TShownChannel
    {
        TSensor* Sensor;
        int Channel;
        int Column;
        bool Height;
    };
    // The active channels of the chosen sensors that have a column, in column order.
    std::vector<TShownChannel> ShownChannels() const;

    TSensorPlatform* PlatformObject;
    TResultTableLayout Layout;
};

// Whether results may be read: the last step or the whole run completed.
bool ResultDataAvailable();
