#pragma once
// The forward LS model: for every enabled point source, the ratio of concentration to emission rate
// (C/Q, s/m^3) at every measuring point of every LS concentration sensor, per particle group. Particles
// are released at the source, followed downwind through the surface layer (ForwardKernel.h) and counted
// where they cross a small collection volume around each sensor location, in a frame aligned with the
// mean wind. A source keeps its results (its tracked flag) until something that changes its plume happens.
//
// The trajectories run on worker threads in fixed blocks of particles, each block with its own random
// stream seeded from the project's random seed, the step, the source and the block (ForwardBlockSeed), so
// the results do not depend on the number of threads; the GUI thread meanwhile pumps events and serves
// Pause and Stop.
#include "dispersion/ForwardKernel.h"
#include "dispersion/TLSModel.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class TConcentrationData;
class TCanvas;
class TPointSource;

// One collection volume: a sensor location in the frame of the source and the mean wind (m).
struct TFLSSensorLocation
{
    TFLSSensorLocation(TPointSource* source, TConcentrationData* record, double z, double y, double x)
        : X(x), Y(y), Z(z), Source(source), Record(record)
    {}
    double X = 0.0; // along the wind, positive downwind
    double Y = 0.0; // across the wind
    double Z = 0.0; // height
    TPointSource* Source = nullptr; // not owned
    TConcentrationData* Record = nullptr; // not owned
};

// The seed (1 .. 161,803,397) of a block's stream: the catalogs' hash (StreamSeeds.h) over the 16 bytes
// "FLSM", the project's random seed, the step number and the source's object id (each 4 bytes, little
// endian), with the block number and the stream (Gaussian or table index).
int32_t ForwardBlockSeed(uint32_t projectSeed, int32_t step, int32_t sourceId, int32_t block, bool tableIndex);

// The wind frame of a source (radians: wind direction + compass angle + pi/2) and the map scale: the
// location (x, y) in pixels relative to the source becomes X = dx C + dy S, Y = dx S - dy C with
// S = sin(theta) m, C = cos(theta) m.
TVolumeCentre ToWindFrame(double dx, double dy, double z, double theta, double metresPerPixel);

class TForwardLSModel : public TLSModel
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 29;
    // Status codes.
    static constexpr int CollectionHeightWarning = 13;
    static constexpr int CollectionWidthWarning = 16;
    static constexpr int TrajectoryInputError = 63;

    explicit TForwardLSModel(TProject* project);
    TForwardLSModel(TProject* project, TLegacyStream& legacy);
    TForwardLSModel(TProject* project, TProjectStream& stream);
    ~TForwardLSModel() override;

    // The particle number of a new model (the environment options' default; for the program's run).
    static std::int32_t& DefaultParticleNumber();
    // The particle number the program starts with, which the "Reset" buttons put back.
    static constexpr std::int32_t FactoryParticleNumber = 50000;

    // ---- Settings; each sets the recalculation state 2 when the value changes ----
    void SetFixedCollectionVolume(bool fixed);
    void SetHalfBoxHeight(double metres);
    void SetHalfBoxWidth(double metres);
    void SetHalfHeightRatio(double ratio);
    void SetHalfWidthRatio(double ratio);

    // ---- Overrides ----
    void Calculate(float argument) override;
    void Write(TProjectStream& stream) const override;
    void FinishLegacyRead(TLegacyStream& legacy, int version) override;
    void AppendWarningMessages(TStringList& list) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TForwardLSModel>();
    void WriteSummary(TStringList& list) const override;
    void ShowPropertiesDialog(bool flag) override;
    // The model's picture at its place on the map, and in lists.
    void Draw(QPainter* painter) override;
    void DrawIcon(QPainter* painter, const TRect& rect) override;

    // ---- The run, in its parts ----
    void BuildWindProfileTable();
    // False when a source could not be tracked (refused input, or the run was stopped).
    bool TrackSourceParticles();
    void ClearCollectionVolumes();
    void BuildCollectionVolumes(TPointSource* source);
    void ComputeTrackingDistance();
    // Tracks the current source's particles over its volumes; false when the run was stopped or refused.
    bool TrackTrajectories(bool precalculated);
    void StoreResults();
    // Draws a particle's path from the source's map position (map pixels) in pen mode "not" into the map
    // bitmap; drawing the same path again erases it. The window shows the bitmap stretched by the zoom, so
    // the path appears there at the zoomed points with the zoomed width.
    void DrawTrajectory(std::span<const TForwardPathPoint> points, TPoint source);

    // The threads the trajectories run on; 0 for every core this process may use.
    int ThreadCount = 0;
    // Time steps and counted crossings of the last source tracked.
    int64_t LastStepCount = 0;
    int64_t LastCrossingCount = 0;

    // ---- Fields, in declaration order ----
    bool FixedCollectionVolume = true;
    uint8_t SpareFlag1 = 0;
    uint8_t SpareFlag2 = 0;
    double MOLength = 0.0;
    double ReleaseHeight = 0.0;
    double Zo = 0.0;
    double SpareFifty = 50.0;
    double Stability16 = 0.0; // 16/L
    double Stability48 = 0.0; // -4.8/L
    double Spare100 = 100.0;
    double TrackingDistance = 0.0;
    double Spare500 = 500.0;
    double SpareRatio1 = 0.05;
    double SpareRatio2 = 0.05;
    double XMin = 1e18, XMax = -1e18, YMin = 1e18, YMax = -1e18, ZMin = 1e18, ZMax = 0.0;
    double HalfBoxHeight = 0.1;
    double HalfBoxWidth = 1.0;
    double HalfHeightRatio = 0.05;
    double HalfWidthRatio = 0.05;
    // U at Zo + 0.01 m i (the just-in-time wind table); empty when it could not be allocated.
    std::vector<double> WindTable;
    // accumulator[g M + i]: while a source is tracked, its sums; then its C/Q (s/m^3).
    std::vector<double> Accumulators;
    TPointSource* CurrentSource = nullptr;
    // The step's sources still to track when it began, and those done since: the progress runs over all.
    int SourcesToTrack = 0;
    int SourcesTracked = 0;
    std::vector<TPointSource*> TrackedSources;
    std::vector<std::unique_ptr<TFLSSensorLocation>> Volumes;

private:
    void SetIdentity();
    void AllocateWindTable();
    void TakeClassDefaults();
    // Warnings 13 and 16 for the current mode, with the upper bound of w of the rule used.
    void CheckWarnings(double widthLow, double widthHigh);
    bool WindModelIsSurfaceLayer() const;
    bool Continuing() const;
    void WaitWhilePaused();
    double ThetaOfWindFrame() const;
    // The pen of the trajectories: mode "not", solid, 1 pixel.
    static void PrepareTrajectoryPens(TCanvas& canvas);
};

template <> TChangeInterest HeardChangesOf<TForwardLSModel>();
