#pragma once
// The LS algebra engine's view of its project: the background sensor of the concentration field and the
// atmosphere's wind model. The area sources, point sources and LS concentration sensors join the lists as
// their classes take part in the project; until then the lists are empty and the engine classifies and
// solves the background sensor's tracers with what there is.
#include "dispersion/TLSAlgebraInputs.h"

#include <memory>

class TProject;

class TLSAlgebraProjectInputs : public TLSAlgebraInputs
{
public:
    explicit TLSAlgebraProjectInputs(TProject* project);
    ~TLSAlgebraProjectInputs() override;

    TLSAlgebraBackground* GetBackground() override;
    std::vector<TLSAlgebraSource*> GetAreaSources() override;
    std::vector<TLSAlgebraSource*> GetPointSources() override;
    std::vector<TLSAlgebraSensor*> GetSensors() override;
    bool IsWindModelValid() const override;
    double GetWindSpeed(double height) const override;
    void SetGroupDetected(int groupIndex, int tracer, bool detected) override;
    std::string GetGroupDisplayName(int groupIndex) const override;

private:
    class TBackground;
    TProject* Project = nullptr;
    std::unique_ptr<TBackground> Background;
};
