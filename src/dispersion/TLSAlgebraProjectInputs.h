#pragma once
// The LS algebra engine's view of its project: the background sensor of the concentration field, the
// atmosphere's wind model, the enabled point sources (each through a small adapter, in the order of their
// class-wide enabled list) and the point-source groups. The area sources and LS concentration sensors join
// the lists as their classes take part in the project; until then those lists are empty.
#include "dispersion/TLSAlgebraInputs.h"

#include <memory>
#include <vector>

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
    class TPointSourceInput;
    TProject* Project = nullptr;
    std::unique_ptr<TBackground> Background;
    // The adapters of the last GetPointSources, alive until the next call.
    std::vector<std::unique_ptr<TPointSourceInput>> PointSourceInputs;
};
