#pragma once
// The list of the gases a sensor may measure: the first 42 species of the tracer table ("Tracer" to the
// five user gases), each with a check box. It never stands empty: checking "Tracer" unchecks the
// others, checking another species unchecks "Tracer", and unchecking the last species checks "Tracer"
// again.
#include "project/TTracerSpecies.h"

#include <QListWidget>

#include <array>
#include <string>

inline constexpr int OfferedSpeciesCount = FirstParticulateTracer; // 42: the gases

using TSpeciesChecks = std::array<bool, OfferedSpeciesCount>;

// The rule after species `changed` was switched to checks[changed].
void ApplySpeciesRule(TSpeciesChecks& checks, int changed);

class TSpeciesCheckList : public QListWidget
{
    Q_OBJECT

public:
    explicit TSpeciesCheckList(QWidget* parent = nullptr);

    // Fills the list with the names and the checks (the rule is applied: "Tracer" alone, or named gases).
    void Load(const TTracerNameTable& names, const TSpeciesChecks& checks);
    TSpeciesChecks Checks() const;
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
    void ShowChecks(const TSpeciesChecks& checks);
    void ItemChanged(QListWidgetItem* item);
    bool Updating = false;
    bool Locked = false;
};
