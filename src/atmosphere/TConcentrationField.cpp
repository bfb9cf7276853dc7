/*
 * Keeps the dispersion models in step with the sources and concentration sensors of the project
 * and runs them on the clock. Change notices arrive in ObjectChanged, which creates or deletes the
 * forward, backward and algebra models; at pass 29 OnClockEvent runs those that are linked and the
 * field takes its validity from the algebra engine. The tracer tables are not members: they are
 * reached through MolecularWeights() and TracerNames(), so a change made through one field shows
 * in another. The links are plain pointers, found again by ResolveLinks after loading and cleared
 * when a linked object announces its removal.
 */
#include "atmosphere/TConcentrationField.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TAtmosphereParts.h"
#include "atmosphere/TSensorInterfaces.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "project/TClock.h"
#include "project/TModel.h"
#include "project/TProject.h"
#include "project/TTracerSpecies.h"

#include <cmath>

namespace {

// An object flagged as being destroyed counts as gone even while the list still holds it. The
// tests for "no concentration sensor left", which decide on deleting the algebra engine, rely on
// this.
bool IsLive(const TMapObject* object)
{
    return object != nullptr && !object->BeingDestroyed;
}


// Every concentration sensor of the project but the background sensor (with `enabledOnly` the enabled
// ones), and the arriving object when it is one and not in the list yet.
std::vector<const TConcentrationReadout*> ConcentrationSensors(bool enabledOnly, const TMapObject* arriving = nullptr)
{
    std::vector<const TConcentrationReadout*> sensors;
    const auto take = [&](const TMapObject* object) {
        // The background sensor is recognised by its interface, not by the field's link, so it is
        // left out even when no field is at hand. CountMixingRatioNeeds adds it separately and
        // would otherwise count it twice.
        if (dynamic_cast<const TBackgroundSensorReadout*>(object) != nullptr || !IsLive(object) ||
            (enabledOnly && !object->Enabled))
            return;
        if (const auto* sensor = dynamic_cast<const TConcentrationReadout*>(object))
            sensors.push_back(sensor);
    };
    for (const TMapObject* object : MapObjectList().Items())
        take(object);
    // A sensor already in the list was taken by the loop; the test keeps it from being counted
    // twice.
    if (arriving != nullptr && !arriving->IsRegistered())
        take(arriving);
    return sensors;
}

} // namespace

// Disabled sensors count here too, unlike in UsesMixingRatioUnits. With two sensors showing 3 and
// 1 such species and a background sensor showing 2, the result is 4, or 6 with
// `includeBackground`.
int CountMixingRatioNeeds(const TConcentrationField* field, bool includeBackground, TMapObject* arriving)
{
    int count = 0;
    for (const TConcentrationReadout* sensor : ConcentrationSensors(false, arriving))
        count += CountMixingRatioSpecies(*sensor);
    // A null field is allowed and simply contributes no background sensor.
    if (const TBackgroundSensorReadout* background = field != nullptr ? field->Background() : nullptr;
        includeBackground && background != nullptr)
        count += CountMixingRatioSpecies(*background);
    return count;
}

// ---- Construction -----------------------------------------------------------------------------------

void TConcentrationField::SetIdentity()
{
    Kind = KindCode(TKind::ConcentrationField);
    BaseName = Name = "Concentration Field";
    InUse = true;
    SetupInteger1 = 0;
    SetupInteger2 = 0;
}

TConcentrationField::TConcentrationField(TProject* project, TAtmosphere* atmosphere, bool legacy)
    : TPhysicalField(project, atmosphere, legacy)
{
    SetIdentity();
    // The atmosphere must have its point platform by now; otherwise the sensor is asked for with a
    // null platform.
    if (!legacy)
        BackgroundSensor = NewBackgroundSensor(project, atmosphere != nullptr ? atmosphere->PointPlatform : nullptr);
    // Has to follow the creation of the sensor: ZeroWeightGases finds the used gases through it
    // and returns an empty list without it.
    CheckMolecularWeights();
    AddToProject(true);
}

TConcentrationField::TConcentrationField(TProject* project, TProjectStream& stream) : TPhysicalField(project, stream)
{
    // The base constructor has read its own fields; from here on the field numbers are those of
    // this class's block.
    stream.SetClassID(TConcentrationField::ClassID);
    // The file's tables replace the current ones only when the whole record is there.
    TMolecularWeightTable weights{};
    std::array<std::string, TracerCount - FirstUserTracer> names;
    bool complete = stream.ReadStruct(0, weights);
    // The read stands to the left of && so that each name is still read after an earlier one has
    // failed. User tracer 37 is at field 1, the next at field 2, as Write stores them.
    for (std::size_t i = 0; i < names.size(); ++i)
        complete = stream.ReadString(static_cast<int>(i) + 1, names[i]) && complete;
    stream.ReadBoolDefault(18, AdjustForSensorHeight, false);
    if (complete && stream.Ok) {
        MolecularWeights() = weights;
        for (std::size_t i = 0; i < names.size(); ++i)
            TracerNames()[FirstUserTracer + i] = names[i];
    }
    AddLoadedToProject();
}

TConcentrationField::~TConcentrationField()
{
    BackwardModel = nullptr;
    ForwardModel = nullptr;
    AlgebraEngine = nullptr;
    BackgroundSensor = nullptr;
}

void TConcentrationField::Write(TProjectStream& stream) const
{
    TPhysicalField::Write(stream);
    stream.SetClassID(TConcentrationField::ClassID);
    stream.WriteStruct(0, MolecularWeights());
    for (int species = FirstUserTracer; species < TracerCount; ++species)
        stream.WriteString(species - FirstUserTracer + 1, TracerNames()[static_cast<std::size_t>(species)]);
    stream.WriteBool(18, AdjustForSensorHeight);
}

void TConcentrationField::ResolveLinks()
{
    TPhysicalField::ResolveLinks();
    BackwardModel = dynamic_cast<TModel*>(FindMapObjectOfKind(TKind::BackwardLSModel));
    ForwardModel = dynamic_cast<TModel*>(FindMapObjectOfKind(TKind::ForwardLSModel));
    AlgebraEngine = dynamic_cast<TModel*>(FindMapObjectOfKind(TKind::LSAlgebraEngine));
    BackgroundSensor = FindMapObjectOfKind(TKind::BGConcentrationSensor);
    // An object of the right kind that does not offer the readout interface is dropped, so after
    // loading a set link can also be read through Background().
    if (Background() == nullptr)
        BackgroundSensor = nullptr;
}

// ---- Settings and tracer tables ---------------------------------------------------------------------

void TConcentrationField::SetAdjustForSensorHeight(bool adjust)
{
    if (adjust == AdjustForSensorHeight)
        return;
    AdjustForSensorHeight = adjust;
    // The field is marked not valid before the notice goes out, so receivers already see that its
    // results belong to the former choice.
    SetValid(false);
    MarkChanged(SettingChanged, true);
}

void TConcentrationField::SetTracerName(int species, const std::string& name)
{
    if (species < FirstUserTracer || species >= TracerCount)
        return;
    std::string& current = TracerNames()[static_cast<std::size_t>(species)];
    if (name == current)
        return;
    current = name;
    // Has to be set before MarkChanged, because receivers look here to learn which tracer changed.
    // SetMolecularWeight keeps the same order.
    CurrentChannelIndex = species;
    MarkChanged(TracerNameChanged, true);
    CheckMolecularWeights();
}

void TConcentrationField::SetMolecularWeight(int species, double weight)
{
    if (species < FirstUserTracer || species >= TracerCount)
        return;
    double& current = MolecularWeights()[static_cast<std::size_t>(species)];
    // Differences below 1e-12 count as no change, so writing back a value that went through a
    // dialog or a conversion sends no notice.
    if (std::fabs(weight - current) < 1e-12)
        return;
    current = weight;
    CurrentChannelIndex = species;
    MarkChanged(MolecularWeightChanged, true);
    // Comes after the new weight is stored: setting a used gas to 0 raises error 107, and giving
    // it a weight of 28 clears the error unless another used gas still lacks one.
    CheckMolecularWeights();
}

// The background sensor counts even when disabled; the other sensors count only while enabled. The
// search stops at the first hit.
bool TConcentrationField::UsesMixingRatioUnits() const
{
    if (const TBackgroundSensorReadout* background = Background();
        background != nullptr && background->UsesMixingRatioUnits())
        return true;
    for (const TConcentrationReadout* sensor : ConcentrationSensors(true))
        if (sensor->UsesMixingRatioUnits())
            return true;
    return false;
}

std::vector<std::string> TConcentrationField::ZeroWeightGases() const
{
    std::vector<std::string> names;
    const TBackgroundSensorReadout* background = Background();
    if (background == nullptr)
        return names;
    // Particulate tracers start at FirstParticulateTracer and are left out. A gas is listed when
    // its weight is within 0.9 of zero and the background sensor counts at least one user: 0.5
    // g/mol is listed, 1.0 g/mol is not.
    for (int species = 0; species < FirstParticulateTracer; ++species) {
        const auto index = static_cast<std::size_t>(species);
        if (std::fabs(MolecularWeights()[index]) < SmallestMolecularWeight &&
            background->CountSpeciesUsers(species) > 0)
            names.push_back(TracerNames()[index]);
    }
    return names;
}

void TConcentrationField::CheckMolecularWeights()
{
    SetErrorCode(ZeroMolecularWeightError, !ZeroWeightGases().empty());
}

// ---- The dispersion models --------------------------------------------------------------------------

void TConcentrationField::ArrangeModelIcons()
{
    if (Atmosphere != nullptr)
        Atmosphere->ArrangeModelIcons();
}

void TConcentrationField::DeleteModel(TModel*& model)
{
    // The link is cleared before the deletion, so a removal notice that comes back into
    // ObjectChanged no longer matches it. `model` is a reference to the field's own member, hence
    // the copy.
    TModel* victim = model;
    model = nullptr;
    if (victim != nullptr && Project != nullptr)
        Project->DeleteObject(victim, true);
}

void TConcentrationField::EnsureAlgebraEngine()
{
    if (AlgebraEngine == nullptr)
        AlgebraEngine = NewAlgebraEngine(Project);
}

void TConcentrationField::FollowSource(TMapObject* sender, uint8_t code, TModel*& model, TModel* (*make)(TProject*),
                                       const TMapObject* otherModel)
{
    // Switching a source on counts as its arrival and switching it off as its removal;
    // `sender->Enabled` already holds the new state.
    const bool appeared = code == ChangeCode::Added || (code == ChangeCode::EnabledSwitched && sender->Enabled);
    const bool left = code == ChangeCode::Removed || (code == ChangeCode::EnabledSwitched && !sender->Enabled);
    if (appeared) {
        // While the project holds back change notices nothing is created and no icon is moved.
        if (!Project->NotifyChanges)
            return;
        if (model == nullptr) {
            model = make(Project);
            EnsureAlgebraEngine();
        }
        ArrangeModelIcons();
    } else if (left) {
        // The model goes with the last enabled source of its kind. With two point sources enabled,
        // disabling one keeps the forward model and disabling the other deletes it. The algebra
        // engine goes too only if the opposite model is missing and no concentration sensor is
        // left, not even a disabled one.
        if (model != nullptr && CountEnabledOfKind(static_cast<TKind>(sender->Kind)) == 0) {
            DeleteModel(model);
            if (AlgebraEngine != nullptr && otherModel == nullptr && ConcentrationSensors(false).empty())
                DeleteModel(AlgebraEngine);
        }
        ArrangeModelIcons();
    }
}

template <> TChangeInterest HeardChangesOf<TConcentrationField>()
{
    // Starts from the base's set because ObjectChanged hands each notice to the base first. A new
    // case there needs its kind or code listed here, or the notice may not arrive.
    TChangeInterest heard = HeardChangesOf<TPhysicalField>();
    // The sources are followed in every change; the algebra engine's validity too.
    heard.HearAllFrom({TKind::PointSource, TKind::SourceColor, TKind::LSAlgebraEngine})
        .Hear({ChangeCode::Added, ChangeCode::Removed, ChangeCode::EnabledSwitched,
               TBackgroundSensorReadout::SpeciesAddedOrRemoved});
    return heard;
}

void TConcentrationField::ObjectChanged(TMapObject* sender, uint8_t code)
{
    TPhysicalField::ObjectChanged(sender, code);
    if (sender == nullptr || Project == nullptr || sender == this)
        return;
    // A linked object that goes away by any other road leaves no dangling link behind.
    if (code == ChangeCode::Removed) {
        // Done before the switch below, so that the tests for remaining models no longer see the
        // one that is leaving.
        if (sender == BackwardModel)
            BackwardModel = nullptr;
        else if (sender == ForwardModel)
            ForwardModel = nullptr;
        else if (sender == AlgebraEngine)
            AlgebraEngine = nullptr;
        else if (sender == BackgroundSensor)
            BackgroundSensor = nullptr;
    }
    switch (static_cast<TKind>(sender->Kind)) {
    case TKind::PointSource: FollowSource(sender, code, ForwardModel, NewForwardModel, BackwardModel); break;
    case TKind::SourceColor: FollowSource(sender, code, BackwardModel, NewBackwardModel, ForwardModel); break;
    case TKind::LSConcentrationSensor:
        // A concentration sensor needs the algebra engine but creates no dispersion model; those
        // follow the sources alone.
        if (code == ChangeCode::Added || (code == ChangeCode::EnabledSwitched && sender->Enabled)) {
            if (!Project->NotifyChanges)
                break;
            EnsureAlgebraEngine();
            ArrangeModelIcons();
        } else if (code == ChangeCode::Removed || code == ChangeCode::EnabledSwitched) {
            if (AlgebraEngine != nullptr && BackwardModel == nullptr && ForwardModel == nullptr &&
                ConcentrationSensors(false).empty())
                DeleteModel(AlgebraEngine);
            ArrangeModelIcons();
        }
        break;
    case TKind::LSAlgebraEngine:
        SetValid(sender->IsValid());
        // Fresh results of the engine are passed on as a data change of this field, after its
        // validity has been taken over.
        if (code == ChangeCode::ModelCalculated)
            NotifyDataChanged();
        else if (code == ChangeCode::Removed)
            ArrangeModelIcons();
        break;
    case TKind::BGConcentrationSensor:
        // A species added or removed changes which gases are in use, so error 107 has to be judged
        // again.
        if (code == TBackgroundSensorReadout::SpeciesAddedOrRemoved && Project->NotifyChanges)
            CheckMolecularWeights();
        break;
    default: break;
    }
}

// ---- Events -----------------------------------------------------------------------------------------

void TConcentrationField::OnClockEvent(float time, uint8_t pass)
{
    TPhysicalField::OnClockEvent(time, pass);
    if (pass != 29)
        return;
    // Asked again before each model, because a model's run may switch the passing of events off;
    // the models after it are then skipped. A missing project or clock counts as on.
    const auto passEventsOn = [this] {
        return Project == nullptr || Project->Clock == nullptr || Project->Clock->PassEventsOn;
    };
    if (BackwardModel != nullptr && passEventsOn())
        BackwardModel->CalculateIfReady(time);
    if (ForwardModel != nullptr && passEventsOn())
        ForwardModel->CalculateIfReady(time);
    if (AlgebraEngine != nullptr && passEventsOn())
        AlgebraEngine->CalculateIfReady(time);
    // Without an engine there is nothing to calculate and the field counts as valid.
    SetValid(AlgebraEngine != nullptr ? AlgebraEngine->IsValid() : true);
}

void TConcentrationField::OnResetRequest()
{
    TPhysicalField::OnResetRequest();
    TMapObject* platform = Atmosphere != nullptr ? Atmosphere->PointPlatform : nullptr;
    if (TBackgroundSensorReadout* background = Background()) {
        // The platform is set only when it differs, so a reset does not move a sensor that already
        // stands on it.
        if (background->GetPlatformObject() != platform)
            background->SetPlatformObject(platform);
    } else {
        // Also reached when the link is set but the object lacks the readout interface; the link
        // is then replaced.
        BackgroundSensor = NewBackgroundSensor(Project, platform);
    }
    if (BackwardModel != nullptr && CountEnabledOfKind(TKind::SourceColor) == 0)
        DeleteModel(BackwardModel);
    CheckMolecularWeights();
}

// ---- Messages and summary ---------------------------------------------------------------------------

void TConcentrationField::AppendErrorMessages(TStringList& list) const
{
    if (!ErrorCodes.Has(ZeroMolecularWeightError))
        return;
    std::string names;
    for (const std::string& name : ZeroWeightGases())
        names += name + ", ";
    // Cuts the last separator: "A, B, " becomes "A, B". The size test keeps the unsigned
    // subtraction from wrapping on an empty text.
    if (names.size() >= 2)
        names.resize(names.size() - 2);
    // The entry carries the atmosphere, not this field, as its object.
    list.AddObject("TAtmosphere: the following tracer(s) have specified molecular weights of zero: " + names,
                   Atmosphere);
}

TBackgroundSensorReadout* TConcentrationField::Background() const
{
    return dynamic_cast<TBackgroundSensorReadout*>(BackgroundSensor);
}

void TConcentrationField::WriteSummary(TStringList& list) const
{
    if (BackgroundSensor != nullptr)
        BackgroundSensor->WriteSummary(list);
}
