#pragma once
// The concentration field: the physical field that stands for the trace gases. It keeps the molecular
// weights of the 52 tracer species and the names of the user tracers (the session's tracer tables) and
// saves them with the project; it creates and deletes the dispersion models as sources and concentration
// sensors come and go, and runs them at pass 29; it keeps the link to the background concentration
// sensor and the "Concentration adjustments" choice that the temperature and pressure fields consult.
//
// The models and the background sensor are ordinary objects of the object list: the field links to them
// but owns none of them.
#include "atmosphere/TPhysicalField.h"

#include <cstdint>
#include <string>

class TModel;
class TBackgroundSensorReadout;

class TConcentrationField : public TPhysicalField
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 14;
    // A user tracer whose molecular weight is zero is emitted or measured.
    static constexpr int ZeroMolecularWeightError = 107;
    // A molecular weight below this counts as zero (g/mol).
    static constexpr double SmallestMolecularWeight = 0.9;
    // Change codes.
    static constexpr uint8_t SettingChanged = 41;
    static constexpr uint8_t TracerNameChanged = 106;
    static constexpr uint8_t MolecularWeightChanged = 107;

    // A new field; without `legacy` it creates the background sensor on the atmosphere's point platform.
    TConcentrationField(TProject* project, TAtmosphere* atmosphere, bool legacy);
    TConcentrationField(TProject* project, TProjectStream& stream);
    // Clears the links; deletes none of the linked objects.
    ~TConcentrationField() override;

    // ---- Overrides, in slot order ----
    void OnResetRequest() override;
    void OnClockEvent(float time, uint8_t pass) override;
    void Write(TProjectStream& stream) const override;
    void ResolveLinks() override;
    void AppendErrorMessages(TStringList& list) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TConcentrationField>();
    void WriteSummary(TStringList& list) const override;

    void SetAdjustForSensorHeight(bool adjust);
    // Both act only for the user tracers (index 37 and above); the index of a change is left in
    // CurrentChannelIndex for the receivers.
    void SetTracerName(int species, const std::string& name);
    void SetMolecularWeight(int species, double weight);
    // Whether the background sensor or an enabled concentration sensor shows a species in ppbv or ppmv.
    bool UsesMixingRatioUnits() const;
    // Error 107 while a used gas has a molecular weight below 0.9 g/mol.
    void CheckMolecularWeights();

    bool AdjustForSensorHeight = false;
    // The dispersion models and the background sensor, linked by kind.
    TModel* BackwardModel = nullptr;
    TModel* ForwardModel = nullptr;
    TModel* AlgebraEngine = nullptr;
    TMapObject* BackgroundSensor = nullptr;
    // The background sensor as the field reads it, or null.
    TBackgroundSensorReadout* Background() const;

private:
    void SetIdentity();
    // The names of the used gases whose molecular weight counts as zero.
    std::vector<std::string> ZeroWeightGases() const;
    void ArrangeModelIcons();
    void EnsureAlgebraEngine();
    // Deletes a linked model and clears the link.
    void DeleteModel(TModel*& model);
    // The rules for point sources (forward model) and area sources (backward model); `make` makes the
    // model.
    void FollowSource(TMapObject* sender, uint8_t code, TModel*& model, TModel* (*make)(TProject*),
                      const TMapObject* otherModel);
};

// The number of (concentration sensor, species) pairs shown in ppbv or ppmv over all concentration
// sensors of the project, plus, with `includeBackground` and a background sensor, those of the
// background sensor: the conversions that need temperature and pressure. `arriving` is a sensor that
// announced itself but is not in the object list yet.
int CountMixingRatioNeeds(const TConcentrationField* field, bool includeBackground, TMapObject* arriving = nullptr);

template <> TChangeInterest HeardChangesOf<TConcentrationField>();
