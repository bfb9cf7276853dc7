#pragma once
// The species a source emits as its dialog edits them: one working entry per offered species (mass,
// area and time unit, and the rate in those units), the list of the checked species to pick one from,
// and the unit lists and rate box of the picked species. A number typed is kept in the units shown when
// OK is pressed: a unit change does not convert it. The entry of each species remembers whether the
// person chose its units or typed its rate, for dialogs that write only what was touched.
#include "dialogs/TSpeciesCheckList.h"

#include <QObject>

#include <array>
#include <cstdint>

class QComboBox;
class QPushButton;
class QWidget;
class TNumberEdit;
class TRadioGroup;

// The Species page of a source ("TTS"): the group "Active tracer species" holding the species list.
QWidget* MakeSpeciesPage(TSpeciesCheckList*& list);
// The output mode of a source ("ModeRG"): measured (0) or solved for (1).
TRadioGroup* MakeOutputModeGroup(QWidget* page);
// The list of the checked species to pick one from ("SpeciesCB") and the "Set all" button of its units.
QComboBox* MakeSpeciesCombo(QWidget* parent);
QPushButton* MakeSetAllButton(QWidget* parent);

class TSpeciesRates : public QObject
{
    Q_OBJECT

public:
    struct TEntry
    {
        uint8_t Mass = 3; // "g"
        uint8_t Area = 0;
        uint8_t Time = 1; // "/s"
        double Rate = 0.0;
        bool MassTouched = false;
        bool TimeTouched = false;
        bool RateTouched = false;
    };
    // The controls it drives; `areaUnits` may be null (a point source has no area).
    struct TControls
    {
        TSpeciesCheckList* List = nullptr;
        QComboBox* SpeciesCB = nullptr;
        TNumberEdit* VNE = nullptr;
        QComboBox* MUCB = nullptr;
        QComboBox* AUCB = nullptr;
        QComboBox* TUCB = nullptr;
        QPushButton* SetAllButton = nullptr;
    };

    TSpeciesRates(QObject* parent, const TControls& controls);

    std::array<TEntry, OfferedSpeciesCount> Work{};
    // The species picked in the species list, or -1 while it is empty.
    int Selected() const;
    // Refills the species list from the checked (and partly checked) species and shows the first.
    void Refill();
    // Shows the units and rate of the picked species.
    void ShowSelected();

Q_SIGNALS:
    // After the picked species' units and rate were shown.
    void Shown(int species);
    // After the species list was refilled.
    void Refilled();

private:
    TControls C;
    // Whether a number was typed into the rate box since it last showed a species: passing through the
    // box without typing keeps the rate exactly as it was (and a blank box blank).
    bool Typed = false;
};
