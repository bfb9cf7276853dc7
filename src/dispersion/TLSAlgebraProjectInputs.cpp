#include "dispersion/TLSAlgebraProjectInputs.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "atmosphere/TWindModel.h"
#include "project/TProject.h"
#include "sensors/TBGConcentrationSensor.h"

#include <array>

// The background sensor as the engine reads and writes it. The sensor keeps no solved values of its own
// yet, so the engine's results for it are held here.
class TLSAlgebraProjectInputs::TBackground : public TLSAlgebraBackground
{
public:
    TBGConcentrationSensor* Sensor = nullptr;

    std::string GetDisplayName() const override { return Sensor != nullptr ? Sensor->GetDisplayName() : ""; }
    bool MeasuresTracer(int tracer) const override { return Sensor != nullptr && Sensor->MeasuresSpecies(tracer); }
    bool IsSpeciesUnknown(int) const override { return false; }
    double GetBackgroundConcentration(int tracer, double) const override { return GetConcentration(tracer); }
    double GetConcentration(int tracer) const override { return InRange(tracer) ? Concentration[Index(tracer)] : 0.0; }
    void SetConcentration(int tracer, double concentration) override
    {
        if (InRange(tracer)) Concentration[Index(tracer)] = concentration;
    }
    void SetDeviation(int tracer, double deviation) override
    {
        if (InRange(tracer)) Deviation[Index(tracer)] = deviation;
    }
    double GetGroupValue(int group) const override { return InGroups(group) ? Groups[Index(group)] : 0.0; }
    void SetGroupValue(int group, double value) override
    {
        if (InGroups(group)) Groups[Index(group)] = value;
    }
    void RefreshUnits(int) override {}
    void NotifyDataChanged() override {}

private:
    static bool InRange(int tracer) { return tracer >= 0 && tracer < 52; }
    static bool InGroups(int group) { return group >= 0 && group < LSAlgebraGroupCount; }
    static size_t Index(int i) { return static_cast<size_t>(i); }
    std::array<double, 52> Concentration{};
    std::array<double, 52> Deviation{};
    TGroupValues Groups{};
};

TLSAlgebraProjectInputs::TLSAlgebraProjectInputs(TProject* project)
    : Project(project), Background(std::make_unique<TBackground>())
{
}

TLSAlgebraProjectInputs::~TLSAlgebraProjectInputs() = default;

TLSAlgebraBackground* TLSAlgebraProjectInputs::GetBackground()
{
    const TAtmosphere* atmosphere = Project != nullptr ? Project->Atmosphere : nullptr;
    const TConcentrationField* field = atmosphere != nullptr ? atmosphere->ConcentrationField : nullptr;
    Background->Sensor = field != nullptr ? field->BackgroundSensor : nullptr;
    return Background->Sensor != nullptr ? Background.get() : nullptr;
}

std::vector<TLSAlgebraSource*> TLSAlgebraProjectInputs::GetAreaSources()
{
    return {};
}

std::vector<TLSAlgebraSource*> TLSAlgebraProjectInputs::GetPointSources()
{
    return {};
}

std::vector<TLSAlgebraSensor*> TLSAlgebraProjectInputs::GetSensors()
{
    return {};
}

bool TLSAlgebraProjectInputs::IsWindModelValid() const
{
    const TAtmosphere* atmosphere = Project != nullptr ? Project->Atmosphere : nullptr;
    return atmosphere != nullptr && atmosphere->WindModel != nullptr && atmosphere->WindModel->IsValid();
}

double TLSAlgebraProjectInputs::GetWindSpeed(double height) const
{
    const TAtmosphere* atmosphere = Project != nullptr ? Project->Atmosphere : nullptr;
    return atmosphere != nullptr && atmosphere->WindModel != nullptr ? atmosphere->WindModel->GetWindSpeed(height) : 0.0;
}

void TLSAlgebraProjectInputs::SetGroupDetected(int, int, bool) {}

std::string TLSAlgebraProjectInputs::GetGroupDisplayName(int) const
{
    return {};
}
