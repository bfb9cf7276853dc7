#pragma once
// The list of the gases a sensor may measure or a source may emit: the first 42 species of the tracer
// table ("Tracer" to the five user gases), each with a check box. It never stands empty: checking
// "Tracer" unchecks the others, checking another species unchecks "Tracer", and unchecking the last
// species checks "Tracer" again. A list that stands for several objects at once shows a species that
// only some of them carry partly checked; a click cycles it through checked, unchecked and back.
#include "project/TTracerSpecies.h"

#include <QListWidget>

#include <array>
#include <string>

inline constexpr int OfferedSpeciesCount = FirstParticulateTracer; // 42: the gases

using TSpeciesChecks = std::array<bool, OfferedSpeciesCount>;
using TSpeciesStates = std::array<Qt::CheckState, OfferedSpeciesCount>;

// The rule after species `changed` was switched to checks[changed] (-1: only keep the list from
// standing empty). A partly checked species counts as carried.
void ApplySpeciesRule(TSpeciesStates& states, int changed);
void ApplySpeciesRule(TSpeciesChecks& checks, int changed);

class TSpeciesCheckList : public QListWidget
{
    Q_OBJECT

public:
    explicit TSpeciesCheckList(QWidget* parent = nullptr);

    // Fills the list with the names and the checks (the rule is applied: "Tracer" alone, or named gases).
    void Load(const TTracerNameTable& names, const TSpeciesChecks& checks);
    // The same with partly checked species, which the person may return to their mixed state.
    void LoadStates(const TTracerNameTable& names, const TSpeciesStates& states);
    TSpeciesChecks Checks() const;
    TSpeciesStates States() const;
    bool IsChecked(int species) const;
    // Switches one species as a click on its box does, the rule included.
    void SetChecked(int species, bool checked);
    void SetName(int species, const std::string& name);
    // A list whose sensor may not change: the boxes take no clicks.
    void SetLocked(bool locked);

Q_SIGNALS:
    // A species was pressed (its name and weight may be edited).
    void SpeciesPressed(int species);
    // The checked set changed.
    void ChecksChanged();

private:
    void ShowStates(const TSpeciesStates& states);
    void ItemChanged(QListWidgetItem* item);
    Qt::ItemFlags FlagsOf(int species) const;
    bool Updating = false;
    bool Locked = false;
    // The species that opened partly checked: only they may go back to that state.
    std::array<bool, OfferedSpeciesCount> Mixed{};
};
