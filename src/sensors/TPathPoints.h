#pragma once
// The measuring points of a path sensor (an open-path line, a path folded over mirrors, a set of
// intakes whose samples are mixed), with the weight each point carries in the sensor's one value. The
// weights of a path sum to 1. A model that computes a result per point gives the sensor the weighted
// mean (PathAverage).
#include <cstddef>
#include <vector>

struct TPathPoint
{
    double x = 0.0; // map pixels
    double y = 0.0; // map pixels
    double z = 0.0; // metres above the ground
    double Weight = 0.0; // share in the path's value
};

// The weighted mean of per-point values, sum(w_i * v_i) / sum(w_i) over the points that have a value
// (values and points in the same order; a shorter value list uses its own length). Returns false, and
// leaves `mean` alone, when no weight is positive.
inline bool PathAverage(const std::vector<TPathPoint>& points, const std::vector<double>& values, double& mean)
{
    double weighted = 0.0;
    double total = 0.0;
    const std::size_t n = points.size() < values.size() ? points.size() : values.size();
    for (std::size_t i = 0; i < n; ++i) {
        weighted += points[i].Weight * values[i];
        total += points[i].Weight;
    }
    if (!(total > 0.0))
        return false;
    mean = weighted / total;
    return true;
}

// Equal weights 1/n for n points.
inline void WeighEqually(std::vector<TPathPoint>& points)
{
    for (TPathPoint& point : points)
        point.Weight = 1.0 / static_cast<double>(points.size());
}
