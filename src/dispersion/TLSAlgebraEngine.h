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
//
// The engine is the map object and runs a calculation tracer by tracer; its parts each do one thing:
// TLSAlgebraUnknowns classifies a tracer's unknowns and counts them, TLSAlgebraSystem builds and solves
// its system, TLSAlgebraRefusal says why a solution is refused, TLSAlgebraResults writes the solution and
// its statistics into the objects, and TLSAlgebraTracer is what the engine keeps of each tracer. Its
// channels are in TLSAlgebraEngineChannels.cpp.
#include "dispersion/LSAlgebraSolver.h"
#include "dispersion/TLSAlgebraInputs.h"
#include "dispersion/TLSAlgebraTracer.h"
#include "dispersion/TLSAlgebraUnknowns.h"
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
    // over-determined while a source emits its tracer, or unique with two or more sensors, or the data
    // left its unknowns dependent, refused its solution or left a reading far off its fit.
    static constexpr int SystemError = 59;
    static constexpr int SystemWarning = 59;

    // The solution statuses of a tracer (NotSolved, NothingToSolve, Inconsistent, Solved) come with the
    // readout the concentration sensors use.
    using TTracerCounts = TLSAlgebraTracer::TCounts;
    using TRefusal = TLSAlgebraRefusal::TKind;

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
    // Refusals, misfits and unknowns the data left dependent go; each system is taken by its counts
    // again, as in the project freshly opened. Nothing changes when no run left one.
    void ForgetRunVerdicts() override;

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
    std::string MisfitText(int tracer) const override;
    std::string MisfitMessage(int tracer) const override;
    // The tracer's line among the engine's warnings: the system state, or why its solution was refused,
    // or the reading its least-squares fit leaves far off.
    std::string TracerMessage(int tracer) const;
    // Why the engine has no valid results after a step: the message of each tracer whose solution the
    // last calculation refused.
    std::string NoResultsReason() const override;
    LSSystemState GetSystemState(int tracer) const;
    const TTracerCounts& GetCounts(int tracer) const;

    // One record per tracer (52).
    std::array<TLSAlgebraTracer, TracerCount> Tracers{};
    bool ClassifySuspended = false;
    uint8_t CurrentTracer = 0;
    // The project's background concentration sensor (kind 25), found again when a project is opened.
    TMapObject* BackgroundSensor = nullptr;

private:
    void SetIdentity();
    void GatherObjects();
    void SolveTracer(int tracer);
    // No solution for the tracer: the results cleared and the engine not valid.
    void ClearSolution(int tracer);
    // Whether every measured tracer's system is under-determined (error 59).
    bool AllUnderdetermined() const;
    // Warning 59 from the system states and from what the data made of them: unknowns left dependent, a
    // solution refused, a reading left far off.
    void UpdateSystemWarning();
    // Each misfit of the step's fits, in the simulation log.
    void LogMisfits() const;
    int TracerOfChannel(const TDataChannel* channel) const;
    // The labels of a tracer's two channels follow its current name (a user gas renamed).
    void RelabelTracerChannels();
    std::string ChannelValue(TDataChannel* channel, bool precise);
    void FilterMeasuredTracers(TChannelMenu& list) const;

    std::unique_ptr<TLSAlgebraInputs> Inputs;
    // The objects of the current calculation (valid while Calculate or Classify runs).
    TLSAlgebraUnknowns Objects;
};

template <> TChangeInterest HeardChangesOf<TLSAlgebraEngine>();
