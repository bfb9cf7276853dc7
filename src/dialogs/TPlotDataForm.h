#pragma once
// The base of the plot dialogs (profile, transect, cross-section and contour plots). It builds the pages
// the four share: the Sensors page (the sensors on the plot's platform with their channels, units and
// enabled switch; sensors are added and removed at once), the Species page (the gases of a selected LS
// concentration sensor, changed at once, so Cancel keeps them) and, for the plots that write a data file
// each step, the Output page (the file, its column delimiter and the data it holds, written at OK).
// The forms build their own Properties page, and differ in what TPlotFormOptions says.
#include "dialogs/TPropertyDialog.h"
#include "dialogs/TurnGeometry.h"

#include "mapobjects/Units.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;
class TConcentrationSensor;
class TDataChannel;
class TNumberEdit;
class TTwoPointMapObject;
class TRadioGroup;
class TSensor;
class TSensorPlatform;
class TSpeciesCheckList;

struct TPlotFormOptions
{
    // The name of the Output page's file edit; null: the form builds its own Output page, and there is
    // no data list.
    const char* FileEditName = "DE";
    // "Set all" stands beside the third unit list when that shows; otherwise it follows the second.
    bool SetAllFollowsThirdUnits = true;
    // Choosing a sensor applies the whole "Set all" rule; otherwise the channel's part waits for the
    // next fill of the channel or species list.
    bool FullSetAllRuleOnSensorChange = true;
};

class TPlotDataForm : public TPropertyDialog
{
    Q_OBJECT

public:
    // The pages by their tag (the plot remembers the last one).
    enum Page : int
    {
        PropertiesPage = 0,
        SensorsPage = 1,
        SpeciesPage = 2,
        OutputPage = 3
    };
    static inline const char* NoSensorsText = "(no sensors attached)";
    // Concentration unit indices from "ppbv" on are mixing ratios: they need no volume unit.
    static constexpr int FirstMixingRatioUnit = 9;

    // The sensor whose channels the Sensors page shows; null when the platform has none.
    TSensor* CurrentSensor() const { return Sensor; }
    bool SpeciesPageShown() const;

    // ---- Sensors page ----
    void SensorCBChange();
    void ChannelCBChange();
    void UnitsCBChange(int list);
    void SECBChange();
    void ASBClick();
    void RSBClick();
    void SetAllButtonClick();
    // ---- Species page ----
    void SpeciesCLBClickCheck();
    // ---- Output page ----
    void SDOSCBClick();
    void OLSBClick();
    void SelectButtonClick(bool all);

    QTabWidget* PageControl = nullptr;
    QWidget* PTS = nullptr;
    QWidget* STS = nullptr;
    QWidget* TTS = nullptr;
    QWidget* OTS = nullptr;
    QLineEdit* NameEdit = nullptr;
    QComboBox* EnabledCB = nullptr;
    QPushButton* ViewPlotButton = nullptr;

    QComboBox* SensorCB = nullptr;
    QToolButton* ASB = nullptr;
    QToolButton* RSB = nullptr;
    QLabel* CL = nullptr;
    QComboBox* ChannelCB = nullptr;
    QLabel* UL = nullptr;
    QComboBox* UCB1 = nullptr;
    QComboBox* UCB2 = nullptr;
    QComboBox* UCB3 = nullptr;
    QPushButton* SetAllButton = nullptr;
    QLabel* SEL = nullptr;
    QComboBox* SECB = nullptr;

    TSpeciesCheckList* SpeciesCLB = nullptr;

    QCheckBox* SDOSCB = nullptr;
    QWidget* DataFilePanel = nullptr;
    QLabel* DLL = nullptr;
    QLineEdit* FileEdit = nullptr;
    QToolButton* OLSB = nullptr;
    TRadioGroup* DelimeterRG = nullptr;
    QListWidget* DataCLB = nullptr;
    QPushButton* SelectAllButton = nullptr;
    QPushButton* ClearAllButton = nullptr;
    QPushButton* ViewFileButton = nullptr;

    // The rows of a plot on the line between two map points (transect, cross-section).
    TNumberEdit* StartHtNE = nullptr;
    TNumberEdit* EndHtNE = nullptr;
    QComboBox* HCB = nullptr;
    TNumberEdit* XNE = nullptr;
    TNumberEdit* YNE = nullptr;
    TNumberEdit* EndXNE = nullptr;
    TNumberEdit* EndYNE = nullptr;
    QLabel* LocationUnitsLabel = nullptr;
    TNumberEdit* ANE = nullptr;
    QCheckBox* DrawLocationsCB = nullptr;
    // The points of a grid plot along its two sides (cross-section, contour).
    TNumberEdit* XSNE = nullptr;
    TNumberEdit* YSNE = nullptr;

protected:
    TPlotDataForm(QWidget* parent, const char* formName, const char* helpKeyword, const QString& caption,
                  TMapObject* plot, TSensorPlatform* platform, TPlotFormOptions options);

    // The Properties page's grid: the name in row 0 and the enabled switch in row 1 are there; the form
    // adds its rows from 2 on, then puts "View Plot" (and anything beside it) in the row it gives.
    QGridLayout* PropertiesGrid = nullptr;
    void FinishProperties(int viewPlotRow);
    // For a plot on a line between two points: the start and end heights with their unit from `row` on,
    // then the start and end points (map units) and the grid angle, all three applied as typed (the
    // line turns about its start), and "Show locations" in the row "View Plot" goes to. Cancel puts
    // them back (UndoLineEdits).
    void BuildLineRows(int row, double startHeight, double endHeight, int heightUnit, bool drawLocations,
                       std::function<void(bool)> showLocations);
    void UndoLineEdits();
    // For a grid plot: "Points:" with the points along each side, in the row given.
    void BuildGridPointRows(int row, int nx, int ny);
    // Fills the shared pages from the platform and opens the page the plot remembers; the form calls it
    // once its Properties page is built.
    void LoadPages();
    // OK: the column delimiter, the data file, the save-each-step switch and the data it holds.
    void WriteOutput();
    void StoreOnClose(bool accepted) override;
    // The number typed in an edit, as the whole number the platform takes.
    static int WholeValue(double value);

    TMapObject* Plot;
    TSensorPlatform* Platform;

private:
    QWidget* BuildSensorsPage();
    QWidget* BuildSpeciesPage();
    QWidget* BuildOutputPage();
    void FillSensorList();
    void FillChannelList(int entry);
    void FillSpeciesList();
    void FillDataList();
    void FillUnits(QComboBox* combo, TDataChannel* channel, int list);
    void ShowSpeciesPage(bool shown);
    void ApplySetAllRule(bool withChannel);
    TSensor* SensorOfEntry(int entry) const;
    TDataChannel* CurrentChannel() const;
    TConcentrationSensor* LSSensor() const;
    // The species of the selected channel of an LS concentration sensor, or -1.
    int SpeciesOfChannel() const;

    TDoublePoint TypedPixel(const TNumberEdit* x, const TNumberEdit* y) const;

    TPlotFormOptions Options;
    TTwoPointMapObject* Line = nullptr;
    TDoublePoint StartAtOpening;
    TDoublePoint EndAtOpening;
    double AngleAtOpening = 0.0;
    std::optional<TTurnGeometry> LineGeometry;
    bool DrawLocationsAtOpening = false;
    std::function<void(bool)> ShowLocations;
    TSensor* Sensor = nullptr;
    int CheckedSpecies = 0;
    // The units each gas gets when it is switched on, as the sensor had them.
    std::array<uint8_t, 42> ConcentrationUnits{};
    std::array<uint8_t, 42> VolumeUnits{};
    // The data list's ticks given since the dialog opened, by channel: the list is filled again whenever
    // a sensor's channels change, and a tick stays with what it names until OK writes it (Cancel drops
    // it). A channel not here shows the platform's selection.
    std::map<const TDataChannel*, bool> DataTicks;
    bool FillingDataList = false;
};
