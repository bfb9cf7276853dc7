#pragma once
// The property dialog of the path concentration sensors: the line sensor (two end points, one start and
// one end height), the multi-path sensor (a table of nodes with their heights, measuring points spread
// along the path) and the multi-point sensor (a table of intakes, no path items). One form, built with
// the parts its sensor has: the Properties page, the Species page with the user gases, and the
// Measurement page with the units, the path length unit and the round trip.
#include "dialogs/TPropertyDialog.h"
#include "mapobjects/Units.h"

#include <cstdint>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class TConcentrationSensor;
class TLaser;
class TLinearPlatform;
class TLinePlatform;
class TMapObject;
class TMultiSegmentPlatform;
class TNPointMapObject;
class TNumberEdit;
class TRadioGroup;
class TSensorSpeciesPages;

// What a path sensor's dialog holds.
struct TPathSensorParts
{
    // A node table in place of the two end points.
    bool NodeTable = false;
    // The number of points, the path length unit and the round trip.
    bool PathItems = true;
};

class TPathSensorDataForm : public TPropertyDialog
{
    Q_OBJECT

public:
    // The line sensor's dialog.
    TPathSensorDataForm(QWidget* parent, TLaser* line);
    // The multi-path (path items) or the multi-point sensor's dialog.
    TPathSensorDataForm(QWidget* parent, TNPointMapObject* chain, TMultiSegmentPlatform* platform, bool pathItems);

    void done(int result) override;

    QTabWidget* PageControl = nullptr;
    QLineEdit* NameEdit = nullptr;
    TNumberEdit* XNE = nullptr;
    TNumberEdit* YNE = nullptr;
    TNumberEdit* EndXNE = nullptr;
    TNumberEdit* EndYNE = nullptr;
    QLabel* LocationUnitsLabel = nullptr;
    TNumberEdit* StartHtNE = nullptr;
    TNumberEdit* EndHtNE = nullptr;
    QComboBox* HCB = nullptr;
    TNumberEdit* SubdivisionsNE = nullptr;
    QComboBox* EnabledCB = nullptr;
    QTableWidget* StringGrid = nullptr;
    QCheckBox* SICB = nullptr;
    QCheckBox* SHCB = nullptr;
    QMenu* MultiPointSensorPopupMenu = nullptr;
    QAction* InsertNodeAbovePMI = nullptr;
    QAction* DeleteNodePMI = nullptr;
    QAction* InsertNodeBelowPMI = nullptr;
    // The Species and Measurement pages; the length unit, the round trip and the path length join the
    // latter.
    TSensorSpeciesPages* Pages = nullptr;
    QComboBox* LUCB = nullptr;
    TRadioGroup* PathLengthRG = nullptr;
    QLabel* PathPanel = nullptr;

    // The node table's first row where some of X, Y and height is missing or not a number (0 based),
    // or -1; `complete` counts the rows with all three.
    int FirstBadRow(int& complete) const;

protected:
    void WriteBack() override;
    void UndoLiveEdits() override;
    void StoreOnClose(bool accepted) override;

private:
    void Build(const QString& caption);
    QWidget* BuildLineProperties();
    QWidget* BuildNodeProperties();
    void BuildSpeciesAndMeasurement();

    // Geometry, live.
    void XYNEValueUpdate();
    void EndNEValueUpdate();
    void PathLengthRGClick();
    void LUCBChange();
    void UpdatePathPanel();

    // The node table.
    void LoadNodeTable();
    void HCBChange();
    void StringGridMousePress(int row, int column);
    void StringGridItemChanged(QTableWidgetItem* item);
    void CommitCell(int row, int column);
    void NodeCommand(int command);
    void ApplyNodeTable();
    // The platform's channels as the dialog found them, for the node count put back.
    void RestoreChannels();

    TPathSensorParts Parts;
    TMapObject* Owner = nullptr;
    TLaser* Line = nullptr;
    TLinePlatform* LinePlatform = nullptr;
    TNPointMapObject* Chain = nullptr;
    TMultiSegmentPlatform* Segments = nullptr;
    TLinearPlatform* Platform = nullptr;
    TConcentrationSensor* Sensor = nullptr;

    uint8_t TwoWayAtOpening = 0;
    TDoublePoint StartAtOpening{};
    TDoublePoint EndAtOpening{};
    std::vector<TDoublePoint> NodesAtOpening;
    std::vector<double> HeightsAtOpening;
    // The ids of the platform's channels: a node inserted or deleted makes them afresh.
    std::vector<int32_t> ChannelIdsAtOpening;
    bool ShowIndicesAtOpening = true;
    bool ShowHeightsAtOpening = true;
    int CurrentRow = -1;
    int CurrentColumn = -1;
    bool LoadingTable = false;
};

bool ShowLaserDataForm(TMapObject& object, bool flag);
bool ShowMultiPathDataForm(TMapObject& object, bool flag);
bool ShowMultiPointDataForm(TMapObject& object, bool flag);
