/*
 * Edits a group of point sources through one set of controls, where blank means that the sources
 * differ. The constructor collects the selected sources with their opening values, then fills each
 * control through Shared or SharedNumber. Group index, display flag and icon size go to the
 * sources while the dialog is visible, and UndoLiveEdits reverses them source by source. WriteBack
 * writes what is not blank, and WriteSpecies compares the species boxes with the states recorded
 * in Mix to find what was changed.
 */
#include "dialogs/TMultiplePointSourceDataForm.h"

#include "controls/TNumberEdit.h"
#include "dialogs/TLocationLabelDataForm.h"
#include "dialogs/TRadioGroup.h"
#include "dispersion/TPointSource.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace {

// The value every source shares, or none.
template <class T> std::optional<T> Shared(const std::vector<TPointSource*>& sources, const std::function<T(const TPointSource&)>& value)
{
    if (sources.empty())
        return std::nullopt;
    const T first = value(*sources.front());
    for (const TPointSource* source : sources)
        if (!(value(*source) == first))
            return std::nullopt;
    return first;
}

// The number every source shares to within 1e-8, or none.
std::optional<double> SharedNumber(const std::vector<TPointSource*>& sources,
                                   const std::function<double(const TPointSource&)>& value)
{
    // LoadSpecies passes in the sources that emit a species, and there may be none. The answer is
    // then no shared number, so RatesDiffer becomes true.
    if (sources.empty())
        return std::nullopt;
    // Each value is compared with the first one, not with its neighbour. Offsets of 0, +0.6e-8 and
    // -0.6e-8 therefore count as shared, although the last two lie 1.2e-8 apart.
    const double first = value(*sources.front());
    for (const TPointSource* source : sources)
        if (std::fabs(value(*source) - first) >= 1e-8)
            return std::nullopt;
    return first;
}

void ShowNumber(TNumberEdit* edit, const std::optional<double>& value)
{
    if (value)
        edit->SetValue(*value);
    else
        edit->clear();
}

bool IsBlank(const QLineEdit* edit)
{
    return edit->text().trimmed().isEmpty();
}

// A blank edit that the person leaves without typing stays blank, so that OK leaves its value alone.
void KeepBlankUntilTyped(QObject* owner, TNumberEdit* edit)
{
    if (!IsBlank(edit))
        return;
    // Both lambdas hold this flag, so it lives as long as their connections. Qt emits textEdited
    // for typing but not for text set in code. Typing 5 and deleting it again makes the flag
    // false, and the edit goes back to blank.
    auto typed = std::make_shared<bool>(false);
    QObject::connect(edit, &QLineEdit::textEdited, owner, [typed](const QString& text) { *typed = !text.trimmed().isEmpty(); });
    QObject::connect(edit, &TNumberEdit::OnValueUpdate, owner, [typed, edit] {
        if (!*typed)
            edit->clear();
    });
}

} // namespace

TMultiplePointSourceDataForm::TMultiplePointSourceDataForm(QWidget* parent, TPointSource* owner)
    : TPointSourceFormBase(parent, owner, "TMultiplePointSourceDataForm", "IDH_POINTSOURCE_GROUPING")
{
    // Sources and Openings grow together, so index k of one belongs to index k of the other;
    // UndoLiveEdits depends on that. The opening values are taken here, before a control can
    // change a source.
    for (TPointSource* source : TPointSource::AllSources())
        if (source->Selected) {
            Sources.push_back(source);
            Openings.push_back({source->ShowGroupIndex, source->GroupIndex, source->IconSize});
            Watch(source);
        }
    // With nothing selected the dialog edits the owner alone, so Sources has at least one entry
    // from here on.
    if (Sources.empty()) {
        Sources.push_back(owner);
        Openings.push_back({owner->ShowGroupIndex, owner->GroupIndex, owner->IconSize});
        Watch(owner);
    }

    // Name and position belong to one source.
    NameEdit->clear();
    XNumberEdit->clear();
    YNumberEdit->clear();
    for (QWidget* control : std::initializer_list<QWidget*>{NameEdit, XNumberEdit, YNumberEdit})
        control->setEnabled(false);
    // The captions are found by object name. A name that is not there gives null and is passed
    // over.
    for (const char* label : {"L1", "L3", "L5", "L6", "LocationUnitsLabel"})
        if (auto* caption = findChild<QLabel*>(QString::fromLatin1(label)))
            caption->setEnabled(false);

    const auto& s = Sources;
    // Index -1 shows an empty combo box, and WriteBack reads it as "leave alone". One enabled and
    // one disabled source give the values 1 and 0, hence no shared value and -1.
    const auto choose = [](QComboBox* combo, const std::optional<int>& index) { combo->setCurrentIndex(index.value_or(-1)); };
    ShowGroupFlag();
    choose(EnabledCB, Shared<int>(s, [](const TPointSource& p) { return p.Enabled ? 1 : 0; }));
    choose(HasJetCB, Shared<int>(s, [](const TPointSource& p) { return p.JetRelease ? 1 : 0; }));
    ModeRG->SetItemIndex(Shared<int>(s, [](const TPointSource& p) { return p.GivenMode != 0 ? 1 : 0; }).value_or(-1));
    IconRG->SetItemIndex(Shared<int>(s, [](const TPointSource& p) { return int{p.IconSize}; }).value_or(-1));
    choose(HUCB, Shared<int>(s, [](const TPointSource& p) { return int{p.HeightUnit}; }));
    choose(JSUCB, Shared<int>(s, [](const TPointSource& p) { return int{p.JetSpeedUnit}; }));
    // The group colouring reads the owner's index while the box stays blank.
    GINE->SetValue(owner->GroupIndex);
    if (!Shared<int>(s, [](const TPointSource& p) { return p.GroupIndex; }))
        GINE->clear();
    ShowNumber(HNE, SharedNumber(s, [](const TPointSource& p) { return p.GetHeightInUnits(); }));
    ShowNumber(JetSpeedNE, SharedNumber(s, [](const TPointSource& p) { return p.GetJetSpeedInUnits(); }));
    ShowNumber(JetAltitudeNE, SharedNumber(s, [](const TPointSource& p) { return RadToDeg(p.JetAltitude); }));
    ShowNumber(JetAzimuthNE, SharedNumber(s, [](const TPointSource& p) { return RadToDeg(p.JetAzimuth); }));
    ModeRGClick();
    LoadSpecies();

    ShowDefaultHeight();
    EnableRelease();
    OpenOnPage(owner->DialogPage);
    ColourGroup();
    // This comes before ConnectHandlers because Qt runs the slots of a signal in the order they
    // were connected: an untyped edit is blank again before a later handler reads it.
    for (TNumberEdit* edit : {GINE, HNE, JetSpeedNE, JetAltitudeNE, JetAzimuthNE})
        KeepBlankUntilTyped(this, edit);
    ConnectHandlers();
}

// Records for each species how far the sources agree, and loads Species->Work with one source's
// units and rate for display. The record is kept in Mix, since BlankMixed and WriteSpecies both
// need the state at opening.
void TMultiplePointSourceDataForm::LoadSpecies()
{
    TSpeciesStates states{};
    for (int t = 0; t < OfferedSpeciesCount; ++t) {
        const std::size_t i = static_cast<std::size_t>(t);
        std::vector<TPointSource*> emitting;
        for (TPointSource* source : Sources)
            if (source->EmitsTracer(t))
                emitting.push_back(source);
        TSpeciesMix& mix = Mix[i];
        // With three sources, none emitting gives unchecked, three give checked, and one or two
        // give partly checked.
        mix.State = emitting.empty()                    ? Qt::Unchecked
                    : emitting.size() == Sources.size() ? Qt::Checked
                                                        : Qt::PartiallyChecked;
        // A set keeps each unit once, so its size is the number of distinct units: units 1, 1 and
        // 2 give 2, and BlankMixed then blanks the unit box.
        std::set<int> masses, times;
        for (const TPointSource* source : emitting) {
            masses.insert(source->GetMassUnit(t));
            times.insert(source->GetTimeUnit(t));
        }
        mix.MassUnits = static_cast<int>(masses.size());
        mix.TimeUnits = static_cast<int>(times.size());
        mix.RatesDiffer = !SharedNumber(emitting, [t](const TPointSource& p) { return p.GetEmissionRateInUnits(t); });
        states[i] = mix.State;
        // The owner's units and rate, or those of the first source that emits the species.
        const TPointSource* shown = Owner->EmitsTracer(t) || emitting.empty() ? Owner : emitting.front();
        TSpeciesRates::TEntry& entry = Species->Work[i];
        // When no source emits the species, the owner is the one shown and the entry keeps the
        // values it already had.
        if (shown->EmitsTracer(t)) {
            entry.Mass = static_cast<uint8_t>(shown->GetMassUnit(t));
            entry.Time = static_cast<uint8_t>(shown->GetTimeUnit(t));
            entry.Rate = shown->GetEmissionRateInUnits(t);
        }
    }
    // Connected before the list is filled, so that a Shown signal sent during LoadStates or Refill
    // already reaches BlankMixed.
    connect(Species, &TSpeciesRates::Shown, this, &TMultiplePointSourceDataForm::BlankMixed);
    SpeciesCLB->LoadStates(TracerNames(), states);
    Species->Refill();
}

void TMultiplePointSourceDataForm::BlankMixed(int species)
{
    const TSpeciesMix& mix = Mix[static_cast<std::size_t>(species)];
    const TSpeciesRates::TEntry& entry = Species->Work[static_cast<std::size_t>(species)];
    // What the person has set wins over the blanking. Two sources with mass units 1 and 2 and a
    // rate of 5 each show a blank mass unit beside the rate 5; once a unit is chosen, it stays.
    if (mix.MassUnits > 1 && !entry.MassTouched)
        MUCB->setCurrentIndex(-1);
    if (mix.TimeUnits > 1 && !entry.TimeTouched)
        TUCB->setCurrentIndex(-1);
    if (mix.RatesDiffer && !entry.RateTouched)
        VNE->clear();
}

void TMultiplePointSourceDataForm::ShowGroupFlag()
{
    const std::optional<bool> shared = Shared<bool>(Sources, [](const TPointSource& p) { return p.ShowGroupIndex; });
    // With a shared flag a click only switches between on and off. While the sources differ, the
    // third state stays reachable, and it leaves each source's flag alone.
    ShowGroupIDCB->setTristate(!shared.has_value());
    ShowGroupIDCB->setCheckState(!shared ? Qt::PartiallyChecked : *shared ? Qt::Checked : Qt::Unchecked);
}

void TMultiplePointSourceDataForm::GINEValueUpdate()
{
    const bool blank = IsBlank(GINE);
    // Index 0 means no group: the flag is unchecked and greyed. A blank box keeps the flag usable,
    // since the sources may belong to different groups. A typed 0 is not sent to the sources here
    // but waits for WriteBack.
    const bool grouped = !blank && std::fabs(GINE->GetValue()) > 0.1;
    ShowGroupIDCB->setEnabled(grouped || blank);
    if (grouped || blank)
        ShowGroupFlag();
    else
        ShowGroupIDCB->setCheckState(Qt::Unchecked);
    if (isVisible() && grouped)
        for (TPointSource* source : Sources)
            source->SetGroupIndex(RoundHalfAway(GINE->GetValue()));
    ColourGroup();
}

void TMultiplePointSourceDataForm::ShowGroupIDCBClick()
{
    // Until the dialog is visible, a change of the box comes from filling it and must not reach
    // the sources. The partly checked state carries no value to write.
    if (!isVisible() || ShowGroupIDCB->checkState() == Qt::PartiallyChecked)
        return;
    for (TPointSource* source : Sources)
        source->SetShowGroupIndex(ShowGroupIDCB->isChecked());
}

void TMultiplePointSourceDataForm::IconRGClick()
{
    if (!isVisible() || IconRG->ItemIndex() < 0)
        return;
    for (TPointSource* source : Sources)
        source->SetIconSize(IconRG->ItemIndex());
}

void TMultiplePointSourceDataForm::HasJetCBChange()
{
    EnableRelease();
}

void TMultiplePointSourceDataForm::WriteBack()
{
    // Each step skips a control left blank. The group comes before its display flag, which only a
    // member keeps.
    const bool groupTyped = !IsBlank(GINE);
    for (TPointSource* source : Sources) {
        if (groupTyped)
            source->SetGroupIndex(RoundHalfAway(GINE->GetValue()));
        if (ShowGroupIDCB->checkState() != Qt::PartiallyChecked)
            source->SetShowGroupIndex(ShowGroupIDCB->isChecked());
        if (IconRG->ItemIndex() >= 0)
            source->SetIconSize(IconRG->ItemIndex());
        if (ModeRG->ItemIndex() >= 0)
            source->SetGivenMode(static_cast<uint8_t>(ModeRG->ItemIndex()));
        if (EnabledCB->currentIndex() >= 0)
            source->SetEnabled(EnabledCB->currentIndex() != 0);
        if (HasJetCB->currentIndex() >= 0)
            source->SetJetRelease(HasJetCB->currentIndex() != 0);
        if (HUCB->currentIndex() >= 0)
            source->SetHeightUnits(HUCB->currentIndex());
    }
    // The loop above has to come first: WriteSpecies writes rates only to sources whose GivenMode
    // is 0, so the chosen mode must already be in place. The height unit is set there too, so the
    // height written below is read in the chosen unit.
    WriteSpecies();
    for (TPointSource* source : Sources) {
        if (JSUCB->currentIndex() >= 0)
            source->SetJetSpeedUnits(JSUCB->currentIndex());
        if (!IsBlank(HNE))
            source->SetHeightInUnits(HNE->GetValue());
    }
    StoreDefaultHeight();
}

void TMultiplePointSourceDataForm::WriteSpecies()
{
    const TSpeciesStates states = SpeciesCLB->States();
    for (int t = 0; t < OfferedSpeciesCount; ++t) {
        const std::size_t i = static_cast<std::size_t>(t);
        const TSpeciesRates::TEntry& entry = Species->Work[i];
        // Only a species whose box the person changed is added or removed; the others stay as each
        // source has them.
        if (states[i] != Mix[i].State) {
            for (TPointSource* source : Sources) {
                // If two of three sources emit the species and the box becomes checked, only the
                // third gets it, with the units and rate of the entry; the other two keep theirs
                // at this step. A box left partly checked adds and removes nothing.
                if (states[i] == Qt::Unchecked)
                    source->RemoveTracer(t);
                else if (states[i] == Qt::Checked && !source->EmitsTracer(t))
                    source->AddTracer(t, entry.Mass, entry.Time, entry.Rate);
            }
        }
        // Units chosen and rates typed go to every source that emits the species. A rate the sources
        // shared is read again in units the person chose, as the box shows it.
        const bool rate = entry.RateTouched || ((entry.MassTouched || entry.TimeTouched) && !Mix[i].RatesDiffer);
        for (TPointSource* source : Sources) {
            if (!source->EmitsTracer(t))
                continue;
            // Units go before the rate, so that a rate of 5 is taken as 5 in the units just
            // chosen.
            if (entry.MassTouched)
                source->SetMassUnit(t, entry.Mass);
            if (entry.TimeTouched)
                source->SetTimeUnit(t, entry.Time);
            if (rate && source->GivenMode == 0)
                source->SetEmissionRateInUnits(t, entry.Rate);
        }
    }
}

void TMultiplePointSourceDataForm::UndoLiveEdits()
{
    // Each source gets its own back.
    for (std::size_t k = 0; k < Sources.size(); ++k) {
        RestoreGrouping(*Sources[k], Openings[k].Group, Openings[k].ShowGroup);
        Sources[k]->SetIconSize(Openings[k].Icon);
    }
}

void TMultiplePointSourceDataForm::StoreOnClose(bool)
{
    // The open page is stored on every source after OK and Cancel alike, so the flag passed in is
    // not used.
    for (TPointSource* source : Sources)
        source->SetDialogPage(PageControl->currentIndex());
}

bool ShowMultiplePointSourceDataForm(TMapObject& object, bool)
{
    auto* source = dynamic_cast<TPointSource*>(&object);
    if (source == nullptr)
        return false;
    TMultiplePointSourceDataForm form(QApplication::activeWindow(), source);
    return form.exec() == QDialog::Accepted;
}
