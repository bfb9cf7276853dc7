#pragma once
// The dialog of every selected point source at once. A control shows the value the sources share, or
// stays blank where they differ; OK leaves alone what was left blank, and a species changes only on the
// sources where the person changed it. The display flag, the group index and the icon size act on every
// selected source while the dialog shows; Cancel gives each source back its own. Name and position
// belong to one source and are not edited here.
#include "dialogs/TPointSourceFormBase.h"

#include <array>
#include <cstdint>
#include <vector>

class TMapObject;

class TMultiplePointSourceDataForm : public TPointSourceFormBase
{
    Q_OBJECT

public:
    TMultiplePointSourceDataForm(QWidget* parent, TPointSource* owner);

    const std::vector<TPointSource*>& Selection() const { return Sources; }

protected:
    void GINEValueUpdate() override;
    void ShowGroupIDCBClick() override;
    void IconRGClick() override;
    void HasJetCBChange() override;
    void WriteBack() override;
    void UndoLiveEdits() override;
    void StoreOnClose(bool accepted) override;

private:
    struct TOpening
    {
        bool ShowGroup = true;
        int Group = 0;
        uint8_t Icon = 0;
    };
    struct TSpeciesMix
    {
        Qt::CheckState State = Qt::Unchecked;
        int MassUnits = 0; // distinct units among the sources that emit the species
        int TimeUnits = 0;
        bool RatesDiffer = false;
    };
    void LoadSpecies();
    // The display flag as it opened: partly checked while the sources differ.
    void ShowGroupFlag();
    // Blanks the units and rate of a species that the sources do not share and the person did not set.
    void BlankMixed(int species);
    void WriteSpecies();

    std::vector<TPointSource*> Sources;
    std::vector<TOpening> Openings;
    std::array<TSpeciesMix, OfferedSpeciesCount> Mix{};
};

bool ShowMultiplePointSourceDataForm(TMapObject& object, bool flag);
