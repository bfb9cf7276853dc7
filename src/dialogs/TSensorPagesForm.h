#pragma once
// The frame of a wind or weather sensor's dialog: the shared Properties page first, the dialog's own
// pages after it, the button row below. Cancel puts back the position and the name; every close
// remembers the page that was open.
#include "dialogs/TPropertyDialog.h"
#include "dialogs/TSensorPropertiesPage.h"

#include <functional>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QTabWidget;
class TNumberEdit;
class TRadioGroup;
class TSensor;
struct TNumberRow;

class TSensorPagesForm : public TPropertyDialog
{
    Q_OBJECT

public:
    QTabWidget* PageControl = nullptr;
    TSensorPropertiesPage* PropertiesTabSheet = nullptr;

protected:
    TSensorPagesForm(QWidget* parent, TSensor* sensor, std::string formName, std::string helpKeyword,
                     const TSensorPageOptions& options = {});

    // A page of the dialog's own, named and captioned; its Tag is its place among the pages.
    QWidget* AddPage(const char* name, const QString& caption);
    // A group box on a page, with a grid for its rows.
    static QGridLayout* AddGroup(QWidget* page, const char* name, const QString& caption, QGroupBox** group = nullptr);
    // A row of controls that close up when one of them is hidden (a value box before its unit list).
    static QHBoxLayout* Row(QGridLayout* grid, int row, int column);
    // Row 0 of a measurement group: "Mode:" and the Measured/Unknown choice ("ModeRG") set to the mode.
    static TRadioGroup* AddModeRow(QGridLayout* grid, QWidget* parent, uint8_t mode);
    // A value row of a measurement group: the label in column 0, then side by side the number box, the
    // unit list that `makeUnits` makes (after the box, so that Tab goes from the box to it) and, when
    // `noteName` is given, "East of North"; the row closes up when the box is hidden.
    static TNumberEdit* AddValueRow(QGridLayout* grid, int row, QLabel* label, const TNumberRow& edit,
                                    const std::function<QComboBox*()>& makeUnits, const char* noteName = nullptr);
    // The unit list of one of the sensor's channels, filled and set by the sensor; empty and disabled
    // when the sensor offers no units for it.
    QComboBox* ChannelUnitCombo(QWidget* parent, const char* name, int channelIndex) const;
    // Lays out the pages and the buttons; opens the page with the Tag (a hidden page opens page 1).
    void Finish(int page);

    void UndoLiveEdits() override;
    // The Tag of the open page.
    void StoreOnClose(bool accepted) override;

    TSensor* SensorObject;
};
