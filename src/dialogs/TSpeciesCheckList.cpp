#include "dialogs/TSpeciesCheckList.h"

#include <algorithm>

void ApplySpeciesRule(TSpeciesChecks& checks, int changed)
{
    if (changed == 0 && checks[0])
        std::fill(checks.begin() + 1, checks.end(), false);
    else if (changed > 0 && changed < OfferedSpeciesCount && checks[static_cast<std::size_t>(changed)])
        checks[0] = false;
    if (std::none_of(checks.begin(), checks.end(), [](bool on) { return on; }))
        checks[0] = true;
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
    Updating = true;
    clear();
    for (int species = 0; species < OfferedSpeciesCount; ++species) {
        auto* item = new QListWidgetItem(QString::fromLatin1(names[static_cast<std::size_t>(species)].c_str()), this);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    }
    Updating = false;
    TSpeciesChecks shown = checks;
    if (shown[0])
        ApplySpeciesRule(shown, 0);
    ApplySpeciesRule(shown, -1);
    ShowChecks(shown);
    SetLocked(Locked);
}

TSpeciesChecks TSpeciesCheckList::Checks() const
{
    TSpeciesChecks checks{};
    for (int species = 0; species < count() && species < OfferedSpeciesCount; ++species)
        checks[static_cast<std::size_t>(species)] = item(species)->checkState() == Qt::Checked;
    return checks;
}

bool TSpeciesCheckList::IsChecked(int species) const
{
    return species >= 0 && species < count() && item(species)->checkState() == Qt::Checked;
}

void TSpeciesCheckList::SetChecked(int species, bool checked)
{
    if (species >= 0 && species < count())
        item(species)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TSpeciesCheckList::SetName(int species, const std::string& name)
{
    if (species >= 0 && species < count()) {
        Updating = true;
        item(species)->setText(QString::fromLatin1(name.c_str()));
        Updating = false;
    }
}

void TSpeciesCheckList::SetLocked(bool locked)
{
    Locked = locked;
    Updating = true;
    for (int i = 0; i < count(); ++i) {
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
        if (!locked)
            flags |= Qt::ItemIsEnabled;
        item(i)->setFlags(flags);
    }
    Updating = false;
}

void TSpeciesCheckList::ShowChecks(const TSpeciesChecks& checks)
{
    Updating = true;
    for (int species = 0; species < count() && species < OfferedSpeciesCount; ++species)
        item(species)->setCheckState(checks[static_cast<std::size_t>(species)] ? Qt::Checked : Qt::Unchecked);
    Updating = false;
}

void TSpeciesCheckList::ItemChanged(QListWidgetItem* changed)
{
    if (Updating)
        return;
    TSpeciesChecks checks = Checks();
    ApplySpeciesRule(checks, row(changed));
    ShowChecks(checks);
    Q_EMIT ChecksChanged();
}
