#pragma once
// Controls of the property dialogs made from one row of a layout table: a numeric edit with its style,
// digits and bounds, a unit combo from a unit-name table, the "false"/"true" switch, a label. Every
// control carries its name as objectName, so that tests and the demonstration find it.
#include "controls/StoredText.h"
#include "controls/SwatchCombo.h"
#include "controls/TNumberEdit.h"

#include <QObject>
#include <QPalette>
#include <QPoint>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QBoxLayout;
class QComboBox;
class QMimeData;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;
class TMapGrid;
class TMapObject;
class TMultiPointMapObject;
struct TDoublePoint;

// What the data devices' dialogs say when writing back failed part way.
inline const std::string DataDeviceUpdateFailedText =
    "An error occurred while updating the data file; some properties or connections may not be correct.";

// The mass unit lists of concentrations end with the mixing ratios ("ppbv", "ppmv"), from this item on;
// they need no volume unit.
inline constexpr int FirstMixingRatioItem = 9;

// The angle units of a sensor's direction offset; angles are kept in radians and shown in degrees when
// the unit is "degrees" (index 0), else as they are.
inline constexpr std::array<std::string_view, 2> SensorAngleUnits{"degrees", "radians"};
double SensorAngleShown(double radians, int unit);
double SensorAngleStored(double shown, int unit);

// One numeric edit of a layout table. Digits: MinDigits to MaxDigits decimals, each bound only when
// its flag is on; the edit commits its value when it is left.
struct TNumberRow
{
    const char* Name = "";
    TNumberEditStyle Style = esWhole;
    int MinDigits = 2;
    int MaxDigits = 3;
    bool HasMinDigits = true;
    bool HasMaxDigits = true;
    std::optional<double> MinValue{};
    std::optional<double> MaxValue{};
};

TNumberEdit* MakeNumberEdit(QWidget* parent, const TNumberRow& row);
// A drop-down list of the names, showing all of them, with the index selected (-1: none).
QComboBox* MakeUnitCombo(QWidget* parent, const char* name, std::span<const std::string_view> names, int selected);
QComboBox* MakeUnitCombo(QWidget* parent, const char* name, const std::vector<std::string>& names, int selected);
// The "false"/"true" list of an enabled switch (item 1 = on).
QComboBox* MakeSwitchCombo(QWidget* parent, const char* name, bool on);
// A push button that never takes Enter for itself (Enter in a field never presses it).
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption);
// The same button, added at the end of a row or column of buttons.
QPushButton* AddPushButton(QBoxLayout* buttons, QWidget* parent, const char* name, const char* caption);
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, const QString& hint = {});
// The device group of a data device's Properties page ("GB1"): its unique name ("NE", Enter swallowed) and
// its enabled switch ("EnabledCB").
QGroupBox* MakeDeviceGroup(QWidget* page, const QString& caption, const QString& name, bool enabled,
                           QLineEdit*& nameEdit, QComboBox*& enabledCombo);
// Enables a control and its label together; a disabled label is drawn in the grey-text colour.
void SetControlEnabled(QWidget* control, QLabel* label, bool enabled);
// The map grid of the object's project, through which positions are shown in map units; null when
// the object (or its project) has none.
const TMapGrid* GridOf(const TMapObject* object);

// A sunken panel that shows a computed value (left-aligned).
QLabel* MakeValuePanel(QWidget* parent, const char* name);
// A lowered one-line panel of a connection editor in the background colour of the role: the name of
// the column under the pointer, the channel that names an output file.
QLabel* MakeChannelPanel(QWidget* parent, const char* name, QPalette::ColorRole background);
// A computed value as its panel shows it: a blank, then the value.
QString BlankThen(double value);
// Turns the object to the angle (radians) about the point (map pixels): the project's pivot is placed
// there first, then the object turns as the rotate message turns one selected object.
void RotateAboutPoint(TMultiPointMapObject& object, TDoublePoint pivot, double radians);
// The size of a data file's preview grid as it opens.
inline constexpr int DataPreviewColumns = 20;
inline constexpr int DataPreviewRows = 15;
// The preview of a data file's first lines: read-only cells, columns numbered from 1, no row header.
QTableWidget* MakePreviewGrid(QWidget* parent, int rows, int columns);
// Shows the rows (cells as given); the grid keeps at least `minColumns` columns and five beyond the
// longest row. No rows: an empty grid.
void ShowPreviewRows(QTableWidget* grid, const std::vector<std::vector<std::string>>& rows, int minColumns);
// Lets a widget (the viewport of a list) take drops that the test accepts; the drop runs the action.
class TDropTarget : public QObject
{
public:
    using TTest = std::function<bool(const QMimeData*)>;
    using TAction = std::function<void(const QMimeData*)>;
    TDropTarget(QWidget* widget, TTest accepts, TAction drop);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TTest Accepts;
    TAction Drop;
};

// Lets a widget start a drag of what the maker gives (nothing when it gives null) once the mouse, held
// down, has moved far enough.
class TDragSource : public QObject
{
public:
    TDragSource(QWidget* widget, std::function<QMimeData*()> maker);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* Widget;
    std::function<QMimeData*()> Maker;
    QPoint PressedAt;
    bool Pressed = false;
};

// Enter in a name box is swallowed and selects the whole text; the action (if any) then runs.
class TEnterSwallower : public QObject
{
public:
    TEnterSwallower(QLineEdit* edit, std::function<void()> action = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* Edit;
    std::function<void()> Action;
};

// Runs the action when the pointer leaves the widget.
class TLeaveWatcher : public QObject
{
public:
    TLeaveWatcher(QWidget* widget, std::function<void()> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> Action;
};
