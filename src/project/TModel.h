#pragma once
// The base of every model (the wind model, the backward and forward LS models, the LS algebra engine).
// It adds the calculate-when-ready protocol, the run-state line of the models' summaries, the project's
// list of models, and the models' screen anchor and region.
//
// `Valid` is a model's results-current flag: a model clears it (SetValid(false)) when an input or a
// setting changes and sets it when Calculate has produced results, so CalculateIfReady computes at most
// once per change.
#include "project/TClockedMapObject.h"

#include <cstdint>
#include <string>
#include <vector>

class TModel : public TClockedMapObject
{
public:
    // An LS model's recalculation state changed, which the sensors and sources it serves follow.
    static constexpr uint8_t RunStateChanged = 59;

    // The family of constructors; each joins the project's model list. None registers the object.
    TModel(TProject* project, TPoint position);
    TModel(const TModel& source);
    TModel(TProject* project, TLegacyStream& legacy);
    TModel(TProject* project, TProjectStream& stream);
    ~TModel() override;

    void UpdateScreenPosition() override;
    void Write(TProjectStream& stream) const override;
    void WriteSummary(TStringList& list) const override;
    QRegion CreateRegion() const override;

    // Computes the model's results; nothing in the base.
    virtual void Calculate(float argument);
    // Called instead of Calculate when the model cannot run; nothing in the base.
    virtual void OnNotReady();
    // In the base: the project has no error codes. Models add their own conditions.
    virtual bool IsReady() const;
    // Why the model's results are not valid, for the line of a step that produced none; empty when the
    // model has nothing to add to its own messages (the base).
    virtual std::string NoResultsReason() const;
    // What a run concluded from its data (a solution refused, a reading left far off its fit) says nothing
    // of the next run: the clock calls this when a run starts and at Rewind. Nothing in the base.
    virtual void ForgetRunVerdicts();

    // Only while the results are not current: Calculate (then change 42) when ready, else OnNotReady.
    void CalculateIfReady(float argument);
    void SetInnerDialogPage(int32_t index);
    // The summary's line of the model's state ("Model is ready."), which WriteSummary puts under the
    // heading; a model that writes a state of its own adds this one only where it has none.
    void WriteStateLine(TStringList& list) const;

    int32_t InnerDialogPage = 0;
    // Stored and read back; nothing depends on them.
    int32_t ModelValue1 = 0;
    int32_t ModelValue2 = 0;
    int32_t ModelValue3 = 0;

private:
    void SetIdentity();
    void JoinModelList();
};

// The models of the current project, in the order of their construction.
const std::vector<TMapObject*>& ModelList();
