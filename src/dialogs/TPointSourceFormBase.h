#pragma once
// The pages of the point source dialogs, built once for the dialog of one source and the dialog of every
// selected source: name and position, release height with its unit and the "Default" box, group index
// and the group's display flag, enabled flag, icon size, the tracers emitted with a rate and units
// each, and the jet release, whose controls stay hidden and whose values go back unchanged. A source
// in a group takes its rates from the group: the controls the group decides are tinted while the group
// index names one.
#include "dialogs/TPropertyDialog.h"
#include "dialogs/TSpeciesRates.h"

#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TAnnotationPosition;
class TNumberEdit;
class TPointSource;
class TRadioGroup;

class TPointSourceFormBase : public TPropertyDialog
{
    Q_OBJECT

public:
    // The tint of what a group decides, as the Windows colour values the program keeps: sky blue
    // behind the boxes, navy for the texts.
    static constexpr uint32_t GroupedBackground = 0xF0CAA6;
    static constexpr uint32_t GroupedText = 0x800000;

    QTabWidget* PageControl = nullptr;
    QLineEdit* NameEdit = nullptr;
    TAnnotationPosition* Position = nullptr;
    TNumberEdit* XNumberEdit = nullptr;
    TNumberEdit* YNumberEdit = nullptr;
    TNumberEdit* HNE = nullptr;
    QComboBox* HUCB = nullptr;
    QCheckBox* DCB = nullptr;
    TNumberEdit* GINE = nullptr;
    QCheckBox* ShowGroupIDCB = nullptr;
    QComboBox* EnabledCB = nullptr;
    QLabel* JRL = nullptr;
    QComboBox* HasJetCB = nullptr;
    QLabel* ISL = nullptr;
    TRadioGroup* IconRG = nullptr;
    TSpeciesCheckList* SpeciesCLB = nullptr;
    TRadioGroup* ModeRG = nullptr;
    QGroupBox* OutputGB = nullptr;
    QComboBox* SpeciesCB = nullptr;
    TNumberEdit* VNE = nullptr;
    QComboBox* MUCB = nullptr;
    QComboBox* TUCB = nullptr;
    QPushButton* SetAllButton = nullptr;
    QGroupBox* ReleaseCB = nullptr;
    QLabel* JSL = nullptr;
    TNumberEdit* JetSpeedNE = nullptr;
    QComboBox* JSUCB = nullptr;
    TNumberEdit* JetAzimuthNE = nullptr;
    TNumberEdit* JetAltitudeNE = nullptr;

protected:
    TPointSourceFormBase(QWidget* parent, TPointSource* owner, const char* formName, const char* helpKeyword);

    // Live edits: what the group index, the display flag and the icon size do while the dialog shows.
    virtual void GINEValueUpdate() = 0;
    virtual void ShowGroupIDCBClick() = 0;
    virtual void IconRGClick() = 0;
    virtual void HasJetCBChange();

    // The group colouring: grouped while the group index typed is not zero.
    void ColourGroup();
    // Measured sources show the rate box; unknown ones only the units of the rate solved for.
    void ModeRGClick();
    // The release properties follow the jet switch.
    void EnableRelease();
    // "Default" is ticked, and locked, when the height and unit shown are those of new sources.
    void ShowDefaultHeight();
    // The height and unit shown become those of new point sources.
    void StoreDefaultHeight() const;
    void OpenOnPage(int page);
    // Connects the handlers; called once the controls show the values at opening.
    void ConnectHandlers();
    // Cancel: the source back in the group it had at opening, with the display flag it had. The setter
    // takes the flag only from a member of a group (and passes it to the group), so a source that is
    // back outside every group gets its flag as it was directly: unseen until it joins a group, and
    // saved with it.
    static void RestoreGrouping(TPointSource& source, int group, bool show);

    TPointSource* Owner;
    TSpeciesRates* Species = nullptr;

private:
    QWidget* MakePropertiesPage();
    QWidget* MakeMeasurementPage();
};
