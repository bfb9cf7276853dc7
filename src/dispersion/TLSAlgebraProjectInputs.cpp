#include "dispersion/TLSAlgebraProjectInputs.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "atmosphere/TWindModel.h"
#include "dispersion/TPointSource.h"
#include "dispersion/TPointSourceGroup.h"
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
        if (InRange(tracer))
            Concentration[Index(tracer)] = concentration;
    }
    void SetDeviation(int tracer, double deviation) override
    {
        if (InRange(tracer))
            Deviation[Index(tracer)] = deviation;
    }
    double GetGroupValue(int group) const override { return InGroups(group) ? Groups[Index(group)] : 0.0; }
    void SetGroupValue(int group, double value) override
    {
        if (InGroups(group))
            Groups[Index(group)] = value;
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

// A point source as the engine reads and writes it: the per-group solutions are the source's own.
class TLSAlgebraProjectInputs::TPointSourceInput : public TLSAlgebraSource
{
public:
    explicit TPointSourceInput(TPointSource* source) : Source(source) {}

    std::string GetDisplayName() const override { return Source->GetDisplayName(); }
    bool EmitsTracer(int tracer) const override { return Source->EmitsTracer(tracer); }
    bool IsRateUnknown() const override { return Source->IsRateUnknown(); }
    int GetGroupIndex() const override { return Source->GetGroup() != nullptr ? Source->GroupIndex : 0; }
    double GetEmissionRate(int tracer) const override { return Source->GetEmissionRate(tracer); }
    void SetEmissionRate(int tracer, double rate) override { Source->SetEmissionRate(tracer, rate); }
    void SetRateStdDev(int tracer, double deviation) override { Source->SetRateStdDev(tracer, deviation); }
    void SetRateValid(int tracer, bool valid) override { Source->SetRateValid(tracer, valid); }
    void SetDetected(int tracer, bool detected) override { Source->SetDetected(tracer, detected); }
    double GetGroupRate(int group) const override { return Source->GetGroupSolution(group); }
    void SetGroupRate(int group, double rate) override { Source->SetGroupSolution(group, rate); }

private:
    TPointSource* Source;
};

TLSAlgebraProjectInputs::TLSAlgebraProjectInputs(TProject* project)
    : Project(project), Background(std::make_unique<TBackground>())
{}

TLSAlgebraProjectInputs::~TLSAlgebraProjectInputs() = default;

TLSAlgebraBackground* TLSAlgebraProjectInputs::GetBackground()
{
    const TAtmosphere* atmosphere = Project != nullptr ? Project->Atmosphere : nullptr;
    const TConcentrationField* field = atmosphere != nullptr ? atmosphere->ConcentrationField : nullptr;
    Background->Sensor = field != nullptr ? dynamic_cast<TBGConcentrationSensor*>(field->BackgroundSensor) : nullptr;
    return Background->Sensor != nullptr ? Background.get() : nullptr;
}

std::vector<TLSAlgebraSource*> TLSAlgebraProjectInputs::GetAreaSources()
{
    return {};
}

std::vector<TLSAlgebraSource*> TLSAlgebraProjectInputs::GetPointSources()
{
    PointSourceInputs.clear();
    std::vector<TLSAlgebraSource*> sources;
    for (TPointSource* source : TPointSource::EnabledSources()) {
        PointSourceInputs.push_back(std::make_unique<TPointSourceInput>(source));
        sources.push_back(PointSourceInputs.back().get());
    }
    return sources;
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
    return atmosphere != nullptr && atmosphere->WindModel != nullptr ? atmosphere->WindModel->GetWindSpeed(height)
                                                                     : 0.0;
}

void TLSAlgebraProjectInputs::SetGroupDetected(int groupIndex, int tracer, bool detected)
{
    if (TPointSourceGroup* group = TPointSourceGroup::Find(groupIndex))
        group->SetDetected(tracer, detected);
}

std::string TLSAlgebraProjectInputs::GetGroupDisplayName(int groupIndex) const
{
    const TPointSourceGroup* group = TPointSourceGroup::Find(groupIndex);
    return group != nullptr ? group->GetDisplayName() : std::string();
}
