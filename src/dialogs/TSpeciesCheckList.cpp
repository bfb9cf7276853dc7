/*
 * Keeps a checkable list of gases in line with one rule: entry 0 excludes the others, and the list
 * is never left with nothing marked. A click reaches ItemChanged, which reads the boxes into an
 * array of states, lets ApplySpeciesRule correct it, shows the result and then emits
 * ChecksChanged. Loading runs the same rule but emits nothing. The Updating flag separates the
 * class's own edits of the items from the person's.
 */
#include "dialogs/TSpeciesCheckList.h"

#include <algorithm>

void ApplySpeciesRule(TSpeciesStates& states, int changed)
{
    // Only a full check of entry 0 clears the rest; a partly checked entry 0 leaves them alone.
    if (changed == 0 && states[0] == Qt::Checked)
        std::fill(states.begin() + 1, states.end(), Qt::Unchecked);
    else if (changed > 0 && changed < OfferedSpeciesCount && states[static_cast<std::size_t>(changed)] == Qt::Checked)
        states[0] = Qt::Unchecked;
    // A partly checked species is enough to keep entry 0 from being set here.
    if (std::all_of(states.begin(), states.end(), [](Qt::CheckState state) { return state == Qt::Unchecked; }))
        states[0] = Qt::Checked;
}

// The plain checks pass through states and back, so both overloads share one rule.
void ApplySpeciesRule(TSpeciesChecks& checks, int changed)
{
    TSpeciesStates states{};
    for (std::size_t s = 0; s < checks.size(); ++s)
        states[s] = checks[s] ? Qt::Checked : Qt::Unchecked;
    ApplySpeciesRule(states, changed);
    for (std::size_t s = 0; s < checks.size(); ++s)
        checks[s] = states[s] == Qt::Checked;
}

TSpeciesCheckList::TSpeciesCheckList(QWidget* parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("SpeciesCLB"));
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemChanged, this, &TSpeciesCheckList::ItemChanged);
    connect(this, &QListWidget::itemPressed, this, [this](QListWidgetItem* item) { Q_EMIT SpeciesPressed(row(item)); });
}

void TSpeciesCheckList::Load(const TTracerNameTable& names, const TSpeciesChecks& checks)
{
    TSpeciesStates states{};
    for (std::size_t s = 0; s < checks.size(); ++s)
        states[s] = checks[s] ? Qt::Checked : Qt::Unchecked;
    LoadStates(names, states);
}

void TSpeciesCheckList::LoadStates(const TTracerNameTable& names, const TSpeciesStates& states)
{
    Updating = true;
    clear();
    for (int species = 0; species < OfferedSpeciesCount; ++species) {
        Mixed[static_cast<std::size_t>(species)] = states[static_cast<std::size_t>(species)] == Qt::PartiallyChecked;
        new QListWidgetItem(QString::fromStdString(names[static_cast<std::size_t>(species)]), this);
    }
    Updating = false;
    // A load can hold a conflict: with entries 0 and 5 both checked, the first pass clears 5. The
    // pass with -1 then only fills an empty selection.
    TSpeciesStates shown = states;
    if (shown[0] == Qt::Checked)
        ApplySpeciesRule(shown, 0);
    ApplySpeciesRule(shown, -1);
    ShowStates(shown);
    // The rows are new and carry default flags, so the lock and the tristate flags must be set
    // again.
    SetLocked(Locked);
}

TSpeciesChecks TSpeciesCheckList::Checks() const
{
    TSpeciesChecks checks{};
    const TSpeciesStates states = States();
    for (std::size_t s = 0; s < checks.size(); ++s)
        checks[s] = states[s] == Qt::Checked;
    return checks;
}

TSpeciesStates TSpeciesCheckList::States() const
{
    TSpeciesStates states{};
    states.fill(Qt::Unchecked);
    for (int species = 0; species < count() && species < OfferedSpeciesCount; ++species)
        states[static_cast<std::size_t>(species)] = item(species)->checkState();
    return states;
}

bool TSpeciesCheckList::IsChecked(int species) const
{
    return species >= 0 && species < count() && item(species)->checkState() == Qt::Checked;
}

// Updating stays false here, so a real change runs ItemChanged, which may correct other boxes and
// emits ChecksChanged.
void TSpeciesCheckList::SetChecked(int species, bool checked)
{
    if (species >= 0 && species < count())
        item(species)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TSpeciesCheckList::SetName(int species, const std::string& name)
{
    if (species >= 0 && species < count()) {
        // Changing an item's text also raises itemChanged; without the guard a rename would be
        // announced as a change of the checks.
        Updating = true;
        item(species)->setText(QString::fromStdString(name));
        Updating = false;
    }
}

Qt::ItemFlags TSpeciesCheckList::FlagsOf(int species) const
{
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    if (!Locked)
        flags |= Qt::ItemIsEnabled;
    if (species >= 0 && species < OfferedSpeciesCount && Mixed[static_cast<std::size_t>(species)])
        flags |= Qt::ItemIsUserTristate;
    return flags;
}

void TSpeciesCheckList::SetLocked(bool locked)
{
    Locked = locked;
    Updating = true;
    // setFlags raises itemChanged too, hence the guard around the loop.
    for (int i = 0; i < count(); ++i)
        item(i)->setFlags(FlagsOf(i));
    Updating = false;
}

void TSpeciesCheckList::ShowStates(const TSpeciesStates& states)
{
    Updating = true;
    for (int species = 0; species < count() && species < OfferedSpeciesCount; ++species)
        item(species)->setCheckState(states[static_cast<std::size_t>(species)]);
    Updating = false;
}

void TSpeciesCheckList::ItemChanged(QListWidgetItem* changed)
{
    // ShowStates below changes items itself; this test stops those changes from entering the rule
    // again.
    if (Updating)
        return;
    TSpeciesStates states = States();
    ApplySpeciesRule(states, row(changed));
    ShowStates(states);
    Q_EMIT ChecksChanged();
}
