#pragma once
// The LS algebra engine's view of its project: the background sensor of the concentration field, the
// atmosphere's wind model, the enabled area sources, point sources and LS concentration sensors (each
// through a small adapter, in the order of their class-wide lists) and the point-source groups.
#include "dispersion/TLSAlgebraInputs.h"

#include <map>
#include <memory>
#include <vector>

class TProject;
class TMapObject;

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
    class TAreaSourceInput;
    class TPointSourceInput;
    class TSensorInput;
    // One adapter per object, kept while the object is in its list: the engine may ask for the lists again
    // (a change it reacts to during a calculation) while it still holds the adapters of the first answer.
    template <class Adapter, class Object>
    std::vector<typename Adapter::Interface*> Adapt(std::map<const TMapObject*, std::unique_ptr<Adapter>>& adapters,
                                                    const std::vector<Object*>& objects);

    TProject* Project = nullptr;
    std::unique_ptr<TBackground> Background;
    std::map<const TMapObject*, std::unique_ptr<TAreaSourceInput>> AreaSourceInputs;
    std::map<const TMapObject*, std::unique_ptr<TPointSourceInput>> PointSourceInputs;
    std::map<const TMapObject*, std::unique_ptr<TSensorInput>> SensorInputs;
};
