#pragma once
// The LS algebra engine: for each tracer that the background sensor measures it forms one linear system
// (one equation per measuring LS concentration sensor, one unknown per unknown emission rate and one for
// an unknown background), classifies it, solves it by least squares from the group means and from each
// particle group, and writes the solved rates into the sources, the solved background into the
// background sensor and predicted concentrations into the sensors in Unknown mode. The ten group
// solutions give the standard deviations; the condition number of the mean system gives the sensitivity.
//
// There is one engine per project; the concentration field creates it and runs it at pass 29 after the
// backward and forward models. The engine reaches the other objects only through TLSAlgebraInputs.
#include "dispersion/LSAlgebraSolver.h"
#include "dispersion/TLSAlgebraInputs.h"
#include "project/TTracerSpecies.h"
#include "project/TModel.h"
#include "atmosphere/TAlgebraSolutionReadout.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TLSAlgebraEngine : public TModel, public TAlgebraSolutionReadout
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 42;
    // Error 59: every tracer's system is under-determined. Warning 59: some system is nonexistent or
    // over-determined while a source emits its tracer, or unique with two or more sensors.
    static constexpr int SystemError = 59;
    static constexpr int SystemWarning = 59;

    // The solution statuses of a tracer (NotSolved, NothingToSolve, Inconsistent, Solved) come with the
    // readout the concentration sensors use.

    // The counts of one tracer, recomputed by CountUnknowns. Point sources of one group count once.
    struct TTracerCounts
    {
        int32_t KnownAreaSources = 0;
        int32_t UnknownAreaSources = 0;
        int32_t AllAreaSources = 0;
        int32_t KnownPointSources = 0;
        int32_t UnknownPointSources = 0;
        int32_t AllPointSources = 0;
        int32_t KnownSources = 0;
        int32_t UnknownRates = 0;
        int32_t AllSources = 0;
        int32_t MeasuringSensors = 0;
        int32_t UnknownSensors = 0;
        int32_t AllSensors = 0;
        int32_t BackgroundSensors = 0;
        int32_t KnownBackgrounds = 0;
        int32_t UnknownBackgrounds = 0;
    };

    explicit TLSAlgebraEngine(TProject* project);
    TLSAlgebraEngine(TProject* project, TLegacyStream& legacy);
    TLSAlgebraEngine(TProject* project, TProjectStream& stream);
    ~TLSAlgebraEngine() override;

    // ---- Overrides, in slot order ----
    // The LS algebra summary window, modal, with the pointer tool or when asked for.
    void ShowPropertiesDialog(bool flag) override;
    // The model's picture at its place on the map, and in lists.
    void Draw(QPainter* painter) override;
    void DrawIcon(QPainter* painter, const TRect& rect) override;
    void DefineChannels() override;
    void OnResetRequest() override;
    void Write(TProjectStream& stream) const override;
    void FinishLegacyRead(TLegacyStream& legacy, int version) override;
    void ResolveLinks() override;
    void FinishLoading() override;
    void AppendErrorMessages(TStringList& list) const override;
    void AppendWarningMessages(TStringList& list) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TLSAlgebraEngine>();
    void WriteSummary(TStringList& list) const override;
    void AddChannelMenuItems(TMapObject* other, TChannelMenu& owner, bool includeConnected, int tag) override;
    void ListChannels(TChannelMenu& list) override;
    void ListChannelsLinkedTo(TMapObject* other, TChannelMenu& list) override;
    bool HasChannels(TMapObject* other) const override;
    bool IsValidChannel(TDataChannel* channel) const override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    std::string GetChannelTextDefault(TDataChannel* channel) override;
    void Calculate(float argument) override;
    void OnNotReady() override;
    bool IsReady() const override;

    // The objects the engine reads and writes; the project's unless replaced.
    void SetInputs(std::unique_ptr<TLSAlgebraInputs> inputs);
    TLSAlgebraInputs& GetInputs() const { return *Inputs; }

    // Counts the unknowns and equations of every measured tracer, sets each system state and error and
    // warning 59. Nothing while suspended.
    void Classify();
    void SetClassifySuspended(bool suspended) { ClassifySuspended = suspended; }
    void CountUnknowns();

    bool HasSolution(int tracer) const override;
    uint8_t GetSolutionState(int tracer) const override;
    bool DetectionChecked(int tracer) const override;
    // The tracer's line among the engine's warnings: the system state, or why its solution was refused.
    std::string TracerMessage(int tracer) const;
    // Why the engine has no valid results after a step: the message of each tracer whose solution the
    // last calculation refused.
    std::string NoResultsReason() const override;
    LSSystemState GetSystemState(int tracer) const;
    const TTracerCounts& GetCounts(int tracer) const;

    // ---- Per-tracer results (52 entries each) ----
    std::array<uint8_t, TracerCount> SolutionStatus{};
    std::array<uint8_t, TracerCount> SystemState{};
    std::array<bool, TracerCount> SensorCoverage{};
    std::array<bool, TracerCount> UnknownCoverage{};
    std::array<int32_t, TracerCount> FirstUncovered{};
    std::array<double, TracerCount> MeanCondition{};
    std::array<double, TracerCount> ConditionDeviation{};
    std::array<double, TracerCount> Sensitivity{};
    std::array<double, TracerCount> MeanSystemCondition{};
    std::array<TTracerCounts, TracerCount> Counts{};
    // Why the last solution of a tracer failed numerically (Solved when it did not).
    std::array<LSSolveStatus, TracerCount> SolveFailure{};
    // Whether each tracer's first uncovered unknown is the background.
    std::array<bool, TracerCount> FirstUncoveredIsBackground{};
    // Per tracer: the last solution found the unknowns dependent (a numerical rank below their number),
    // and the system state was set to under-determined for that reason.
    std::array<bool, TracerCount> DependentUnknowns{};

    // Why the last calculation refused a tracer's solution.
    enum class TRefusal : uint8_t
    {
        None,
        Underdetermined, // too few measured concentrations for the unknowns: the system state says it
        DependentUnknowns, // the sensors see some unknowns only in fixed proportions
        NoMeasuringPoint, // a measuring sensor has no record
        MissingRatio, // a record holds no ratio for a source the system needs
        SensorSeesNothing, // with an unknown background, a sensor sees no unknown
        UnknownNotSeen, // no sensor sees an unknown
        NoFiniteSolution // the data give no finite least-squares solution
    };
    std::array<TRefusal, TracerCount> Refusal{};
    // The refusal in words, naming the objects ("Olive Area Source was not intercepted by any CH4
    // sensors"); empty for None and Underdetermined.
    std::array<std::string, TracerCount> RefusalReason{};
    // Per tracer: the last calculation checked which unknowns the sensors see, so the unknowns' detected
    // flags are its findings.
    std::array<bool, TracerCount> CoverageChecked{};

    TGroupValues GroupConditions{};
    bool ClassifySuspended = false;
    uint8_t CurrentTracer = 0;
    // The project's background concentration sensor (kind 25), found again when a project is opened.
    TMapObject* BackgroundSensor = nullptr;

private:
    // One column of the current tracer's system.
    struct TUnknown
    {
        enum class Type : uint8_t
        {
            AreaSource,
            PointSource,
            Group,
            Background
        };
        Type Kind = Type::AreaSource;
        TLSAlgebraSource* Source = nullptr; // area or point source
        int Position = 0; // index of an area or point source in its enabled list
        int GroupIndex = 0; // a group's number
        std::vector<int> Members; // a group's unknown-rate members (point positions)
    };
    // The system of the current tracer, one row per measuring sensor.
    struct TSystem
    {
        Eigen::MatrixXd A;
        Eigen::VectorXd B;
        Eigen::VectorXd X;
        Eigen::VectorXd W;
        Eigen::Index Rank = 0;
        std::vector<Eigen::Index> Dependent;
        // Why a row holds a value that is not a number, naming the object; empty when none does.
        std::string NotFinite;
    };

    void SetIdentity();
    void ClearTracerEntries();
    void GatherObjects();
    TTracerCounts CountTracer(int tracer) const;
    std::vector<TUnknown> BuildUnknownList(int tracer) const;
    // group < 0: the mean system.
    bool BuildSystem(int group, TSystem& system);
    bool SolveSystem(TSystem& system);
    void StoreMeanSolution(const TSystem& system);
    void StoreGroupSolution(int group, const TSystem& system);
    void PredictConcentrations(int group);
    void StoreStatistics();
    void StoreBackgroundDeviation();
    void ClearSolution();
    void SolveTracer(int tracer);
    // Whether every measured tracer's system is under-determined (error 59).
    bool AllUnderdetermined() const;
    // Warning 59 from the system states and the systems that the data left dependent.
    void UpdateSystemWarning();
    bool BackgroundUnknown(int tracer) const;
    // The ratio of a record for a source: the group's value, or with group < 0 the mean over the groups.
    bool Ratio(const TLSAlgebraSensor& sensor, int record, bool area, int position, int group, double& value);
    int TracerOfChannel(const TDataChannel* channel) const;
    std::string ChannelValue(TDataChannel* channel, bool precise);
    void FilterMeasuredTracers(TChannelMenu& list) const;
    std::string UnknownName(const TUnknown& unknown) const;
    // Records why the current tracer's solution is refused; the first reason found stands.
    void Refuse(TRefusal refusal, const std::string& reason);
    // The reason of a refusal because of dependent unknowns: the unknowns of those columns.
    std::string DependentReason(const std::vector<Eigen::Index>& columns) const;

    std::unique_ptr<TLSAlgebraInputs> Inputs;
    // The objects of the current calculation (valid while Calculate or Classify runs).
    std::vector<TLSAlgebraSource*> AreaSources;
    std::vector<TLSAlgebraSource*> PointSources;
    std::vector<TLSAlgebraSensor*> Sensors;
    TLSAlgebraBackground* Background = nullptr;
    std::vector<TUnknown> Unknowns;
    std::vector<TLSAlgebraSensor*> MeasuringSensors;
    // Records whose ratio tables do not match the sources (left not calculated for the current tracer).
    std::vector<std::pair<TLSAlgebraSensor*, int>> MismatchedRecords;
};

template <> TChangeInterest HeardChangesOf<TLSAlgebraEngine>();
