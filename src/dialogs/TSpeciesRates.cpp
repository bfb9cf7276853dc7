/*
 * Lets one set of unit lists and one rate box edit a whole table of species. Work holds the
 * entries, the species combo picks the one shown, and each choice or typed number goes straight
 * back to that entry. A change of the checks runs Refill, which rebuilds the combo and calls
 * ShowSelected to copy the entry into the controls. Construction only makes the connections, so
 * the controls show no entry until Refill or ShowSelected runs.
 */
#include "dialogs/TSpeciesRates.h"

#include "controls/TNumberEdit.h"
#include "dialogs/TRadioGroup.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <initializer_list>

// The page is made without a parent, so the caller must give it one; the group and the list belong
// to the page. The list comes back through the reference.
QWidget* MakeSpeciesPage(TSpeciesCheckList*& list)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TTS"));
    auto* group = new QGroupBox(QStringLiteral("Active tracer species"), page);
    group->setObjectName(QStringLiteral("GroupBox1"));
    list = new TSpeciesCheckList(group);
    (new QVBoxLayout(group))->addWidget(list);
    (new QVBoxLayout(page))->addWidget(group);
    return page;
}

TRadioGroup* MakeOutputModeGroup(QWidget* page)
{
    return new TRadioGroup(page, "ModeRG", QStringLiteral("Output mode"),
                           {QStringLiteral("&Measured"), QStringLiteral("&Unknown")}, 2);
}

QComboBox* MakeSpeciesCombo(QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("SpeciesCB"));
    return combo;
}

QPushButton* MakeSetAllButton(QWidget* parent)
{
    auto* button = new QPushButton(QStringLiteral("Set all"), parent);
    button->setObjectName(QStringLiteral("SetAllButton"));
    button->setToolTip(QStringLiteral("Apply units to all species"));
    return button;
}

// Apart from the area list, the controls are used without a null test and must exist by now.
TSpeciesRates::TSpeciesRates(QObject* parent, const TControls& controls) : QObject(parent), C(controls)
{
    connect(C.List, &TSpeciesCheckList::ChecksChanged, this, &TSpeciesRates::Refill);
    connect(C.SpeciesCB, &QComboBox::activated, this, &TSpeciesRates::ShowSelected);
    // The activated signal comes only from the person's choice, not from setCurrentIndex, so
    // showing an entry never marks it as touched. The area field has no such mark and passes
    // nullptr.
    const auto store = [this](QComboBox* combo, uint8_t TEntry::*field, bool TEntry::*touched) {
        if (combo == nullptr)
            return;
        connect(combo, &QComboBox::activated, this, [this, combo, field, touched] {
            if (const int s = Selected(); s >= 0 && combo->currentIndex() >= 0) {
                Work[static_cast<std::size_t>(s)].*field = static_cast<uint8_t>(combo->currentIndex());
                if (touched != nullptr)
                    Work[static_cast<std::size_t>(s)].*touched = true;
            }
        });
    };
    store(C.MUCB, &TEntry::Mass, &TEntry::MassTouched);
    store(C.AUCB, &TEntry::Area, nullptr);
    store(C.TUCB, &TEntry::Time, &TEntry::TimeTouched);
    // textEdited is not raised when the program sets the text, so Typed records typing alone.
    connect(C.VNE, &QLineEdit::textEdited, this, [this] { Typed = true; });
    connect(C.VNE, &TNumberEdit::OnValueUpdate, this, [this] {
        // Nothing was typed, so the stored rate is shown again instead of being replaced by what
        // the box reads.
        if (!Typed) {
            ShowSelected();
            return;
        }
        if (const int s = Selected(); s >= 0) {
            Work[static_cast<std::size_t>(s)].Rate = C.VNE->GetValue();
            Work[static_cast<std::size_t>(s)].RateTouched = true;
        }
    });
    // The units shown go to every species, listed or not; a list left blank gives nothing.
    connect(C.SetAllButton, &QPushButton::clicked, this, [this] {
        // Rates are not converted: a rate of 5 stays 5 under the new unit. The index tests keep -1
        // from being stored as 255 in a uint8_t.
        for (TEntry& entry : Work) {
            if (C.MUCB->currentIndex() >= 0) {
                entry.Mass = static_cast<uint8_t>(C.MUCB->currentIndex());
                entry.MassTouched = true;
            }
            if (C.AUCB != nullptr && C.AUCB->currentIndex() >= 0)
                entry.Area = static_cast<uint8_t>(C.AUCB->currentIndex());
            if (C.TUCB->currentIndex() >= 0) {
                entry.Time = static_cast<uint8_t>(C.TUCB->currentIndex());
                entry.TimeTouched = true;
            }
        }
    });
}

int TSpeciesRates::Selected() const
{
    // The species number is the item's data, not its row: with species 2 and 7 listed, row 1 gives
    // 7.
    return C.SpeciesCB->currentIndex() >= 0 ? C.SpeciesCB->currentData().toInt() : -1;
}

void TSpeciesRates::Refill()
{
    C.SpeciesCB->clear();
    for (int s = 0; s < C.List->count() && s < OfferedSpeciesCount; ++s)
        if (C.List->item(s)->checkState() != Qt::Unchecked)
            C.SpeciesCB->addItem(C.List->item(s)->text(), s);
    // With one species or none there is nothing to spread the units to.
    C.SetAllButton->setVisible(C.SpeciesCB->count() > 1);
    if (C.SpeciesCB->count() == 0) {
        for (QComboBox* combo : {C.MUCB, C.AUCB, C.TUCB})
            if (combo != nullptr)
                combo->setCurrentIndex(-1);
        C.VNE->clear();
    } else {
        // The pick returns to the first listed species after every refill, whichever was picked
        // before.
        C.SpeciesCB->setCurrentIndex(0);
        ShowSelected();
    }
    Q_EMIT Refilled();
}

void TSpeciesRates::ShowSelected()
{
    const int s = Selected();
    if (s < 0)
        return;
    const TEntry& entry = Work[static_cast<std::size_t>(s)];
    C.MUCB->setCurrentIndex(entry.Mass);
    if (C.AUCB != nullptr)
        C.AUCB->setCurrentIndex(entry.Area);
    C.TUCB->setCurrentIndex(entry.Time);
    C.VNE->SetValue(entry.Rate);
    // Cleared after the rate is shown, so the next update of the box counts as typed only if the
    // person edits it.
    Typed = false;
    Q_EMIT Shown(s);
}
