/*
 * Sorts the sources, sensors and background of a calculation by tracer into known and unknown
 * parts. Gather has to run first, since the other methods work on the pointers it stores. Count
 * and List apply the same tests, so the unknown rates plus unknown backgrounds counted equal the
 * number of columns listed; likewise the measuring sensors counted equal the rows that
 * MeasuringSensors returns. A change to either side of such a pair needs the same change in the
 * other.
 */
#include "dispersion/TLSAlgebraUnknowns.h"

#include <algorithm>

namespace {

// Columns a list of point sources gives for a tracer: each source without a group, and each group once.
int32_t IndependentCount(const std::vector<TLSAlgebraSource*>& sources, int tracer, bool unknown)
{
    // A group number below 1 means no group. Four matching sources with group numbers 0, 2, 2 and
    // 0 give 3: two single sources and group 2 once.
    int32_t count = 0;
    std::vector<int> groups;
    for (const TLSAlgebraSource* s : sources) {
        if (!s->EmitsTracer(tracer) || s->IsRateUnknown() != unknown)
            continue;
        const int group = s->GetGroupIndex();
        if (group < 1) {
            ++count;
        } else if (std::find(groups.begin(), groups.end(), group) == groups.end()) {
            groups.push_back(group);
            ++count;
        }
    }
    return count;
}

} // namespace

void TLSAlgebraUnknowns::Gather(TLSAlgebraInputs& inputs)
{
    // The lists are copies of pointers, so the inputs and their objects must outlive this use, and
    // later changes to the inputs' lists show only after another Gather.
    Inputs = &inputs;
    Background = inputs.GetBackground();
    AreaSources = inputs.GetAreaSources();
    PointSources = inputs.GetPointSources();
    Sensors = inputs.GetSensors();
}

bool TLSAlgebraUnknowns::Measures(int tracer) const
{
    return Background != nullptr && Background->MeasuresTracer(tracer);
}

bool TLSAlgebraUnknowns::BackgroundUnknown(int tracer) const
{
    // Without a background object this is false, so Count then reports the background as known and
    // List adds no column for it.
    return Background != nullptr && Background->IsSpeciesUnknown(tracer);
}

TLSAlgebraTracer::TCounts TLSAlgebraUnknowns::Count(int tracer) const
{
    TLSAlgebraTracer::TCounts c;
    for (const TLSAlgebraSource* s : AreaSources) {
        if (!s->EmitsTracer(tracer))
            continue;
        ++(s->IsRateUnknown() ? c.UnknownAreaSources : c.KnownAreaSources);
    }
    c.AllAreaSources = c.KnownAreaSources + c.UnknownAreaSources;
    c.KnownPointSources = IndependentCount(PointSources, tracer, false);
    c.UnknownPointSources = IndependentCount(PointSources, tracer, true);
    c.AllPointSources = c.KnownPointSources + c.UnknownPointSources;
    c.KnownSources = c.KnownAreaSources + c.KnownPointSources;
    c.UnknownRates = c.UnknownAreaSources + c.UnknownPointSources;
    c.AllSources = c.AllAreaSources + c.AllPointSources;
    for (const TLSAlgebraSensor* s : Sensors) {
        if (!s->MeasuresTracer(tracer))
            continue;
        ++(s->IsUnknownMode() ? c.UnknownSensors : c.MeasuringSensors);
    }
    c.AllSensors = c.MeasuringSensors + c.UnknownSensors;
    // The background counts as exactly one, either known or unknown, whatever the tracer.
    c.BackgroundSensors = 1;
    c.KnownBackgrounds = BackgroundUnknown(tracer) ? 0 : 1;
    c.UnknownBackgrounds = 1 - c.KnownBackgrounds;
    return c;
}

std::vector<TLSAlgebraUnknown> TLSAlgebraUnknowns::List(int tracer) const
{
    using Type = TLSAlgebraUnknown::Type;
    std::vector<TLSAlgebraUnknown> unknowns;
    for (size_t k = 0; k < AreaSources.size(); ++k) {
        TLSAlgebraSource* s = AreaSources[k];
        if (!s->IsRateUnknown() || !s->EmitsTracer(tracer))
            continue;
        // The position is the index in the full list, not among the unknowns, because the ratio
        // tables are looked up by it.
        unknowns.push_back(TLSAlgebraUnknown{Type::AreaSource, s, static_cast<int>(k), 0, {}});
    }
    for (size_t p = 0; p < PointSources.size(); ++p) {
        TLSAlgebraSource* s = PointSources[p];
        if (!s->IsRateUnknown() || !s->EmitsTracer(tracer))
            continue;
        const int group = s->GetGroupIndex();
        if (group < 1) {
            unknowns.push_back(TLSAlgebraUnknown{Type::PointSource, s, static_cast<int>(p), 0, {}});
            continue;
        }
        // A group's column stands where its first unknown-rate member appears, and later members
        // only join it. Unknown point sources with group numbers 0, 2, 0 and 2 give three columns:
        // source 0, group 2 with members 1 and 3, then source 2.
        auto known = std::find_if(unknowns.begin(), unknowns.end(), [group](const TLSAlgebraUnknown& u) {
            return u.Kind == Type::Group && u.GroupIndex == group;
        });
        if (known == unknowns.end())
            unknowns.push_back(TLSAlgebraUnknown{Type::Group, nullptr, 0, group, {static_cast<int>(p)}});
        else
            known->Members.push_back(static_cast<int>(p));
    }
    if (BackgroundUnknown(tracer))
        unknowns.push_back(TLSAlgebraUnknown{Type::Background, nullptr, 0, 0, {}});
    return unknowns;
}

std::vector<TLSAlgebraSensor*> TLSAlgebraUnknowns::MeasuringSensors(int tracer) const
{
    // Keeps the order of Sensors, which fixes which sensor each row of the system belongs to.
    std::vector<TLSAlgebraSensor*> rows;
    for (TLSAlgebraSensor* s : Sensors)
        if (!s->IsUnknownMode() && s->MeasuresTracer(tracer))
            rows.push_back(s);
    return rows;
}

std::string TLSAlgebraUnknowns::Name(const TLSAlgebraUnknown& unknown) const
{
    // Area and point unknowns must carry a Source, as List gives them. Group and background names
    // are empty while no inputs or background are set.
    switch (unknown.Kind) {
    case TLSAlgebraUnknown::Type::AreaSource:
    case TLSAlgebraUnknown::Type::PointSource: return unknown.Source->GetDisplayName();
    case TLSAlgebraUnknown::Type::Group:
        return Inputs != nullptr ? Inputs->GetGroupDisplayName(unknown.GroupIndex) : "";
    case TLSAlgebraUnknown::Type::Background: return Background != nullptr ? Background->GetDisplayName() : "";
    }
    return "";
}
