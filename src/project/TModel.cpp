/*
 * Keeps each model in the session's model list while it lives: the constructors join it and the
 * destructor leaves it. Results are brought up to date through CalculateIfReady, which tests the
 * results flag, asks the virtual IsReady, then hands over to Calculate or OnNotReady. Write and
 * the stream constructor share field numbers 0 to 3.
 */
#include "project/TModel.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TProjectStream.h"
#include "project/TProject.h"
#include "project/TProjectStatus.h"
#include "project/TSession.h"
#include "mapobjects/ComparisonWriting.h"

#include <algorithm>

const std::vector<TMapObject*>& ModelList()
{
    return Session().Project.ModelList;
}

void TModel::SetIdentity()
{
    Deletable = false;
    Selectable = true;
    Valid = false;
    InClipRegion = true;
    Family = FamilyCode::Model;
    Layer = 11;
}

void TModel::JoinModelList()
{
    Session().Project.ModelList.push_back(this);
}

TModel::TModel(TProject* project, TPoint position) : TClockedMapObject(project, position)
{
    SetIdentity();
    JoinModelList();
}

// A member added to the class needs an entry here as well, or a copy silently gets its default.
TModel::TModel(const TModel& source)
    : TClockedMapObject(source), InnerDialogPage(source.InnerDialogPage), ModelValue1(source.ModelValue1),
      ModelValue2(source.ModelValue2), ModelValue3(source.ModelValue3)
{
    JoinModelList();
}

TModel::TModel(TProject* project, TLegacyStream& legacy) : TClockedMapObject(project, legacy)
{
    legacy.ReadInt32(ModelValue1);
    legacy.ReadInt32(ModelValue2);
    legacy.ReadInt32(ModelValue3);
    Valid = false;
    InClipRegion = true;
    JoinModelList();
    UpdateScreenPosition();
}

TModel::TModel(TProject* project, TProjectStream& stream) : TClockedMapObject(project, stream)
{
    // The field numbers below are used under this class ID, so it is set before the first read, as
    // Write does.
    stream.SetClassID(ClassIDs::TModel);
    stream.ReadInt32(0, ModelValue1);
    stream.ReadInt32(1, ModelValue2);
    stream.ReadInt32(2, ModelValue3);
    stream.ReadInt32(3, InnerDialogPage);
    Valid = false;
    InClipRegion = true;
    JoinModelList();
}

TModel::~TModel()
{
    std::erase(Session().Project.ModelList, this);
}

void TModel::Write(TProjectStream& stream) const
{
    TClockedMapObject::Write(stream);
    stream.SetClassID(ClassIDs::TModel);
    stream.WriteInt32(0, ModelValue1);
    stream.WriteInt32(1, ModelValue2);
    stream.WriteInt32(2, ModelValue3);
    stream.WriteInt32(3, TComparisonWriting::NoSetting(InnerDialogPage));
}

void TModel::UpdateScreenPosition()
{
    // Halfway along the width and 4 above the bottom edge: position (100, 50) with width 40 and
    // height 30 gives (120, 76).
    ScreenPosition = TPoint{Position.x + Width / 2, Position.y + Height - 4};
}

QRegion TModel::CreateRegion() const
{
    return QRegion(Position.x, Position.y, Width, Height);
}

void TModel::Calculate(float)
{}
void TModel::OnNotReady()
{}

bool TModel::IsReady() const
{
    // Tested left to right, so a missing project or status object means not ready.
    return Project != nullptr && Project->ProjectStatus != nullptr && Project->ProjectStatus->SimulationReady;
}

void TModel::ForgetRunVerdicts()
{}

std::string TModel::NoResultsReason() const
{
    return {};
}

// Valid is not set here: if Calculate leaves it false, the next call computes again, and the
// change is marked either way.
void TModel::CalculateIfReady(float argument)
{
    if (Valid)
        return;
    if (IsReady()) {
        Calculate(argument);
        MarkChanged(ChangeCode::ModelCalculated, false);
    } else {
        OnNotReady();
    }
}

void TModel::SetInnerDialogPage(int32_t index)
{
    if (index == InnerDialogPage)
        return;
    InnerDialogPage = index;
    MarkChanged(ChangeCode::DialogPage, false);
}

void TModel::WriteSummary(TStringList& list) const
{
    list.Add(BlankText + Name + " :", HeadingLineTag);
    WriteStateLine(list);
}

void TModel::WriteStateLine(TStringList& list) const
{
    const auto& flags = Session().Project;
    const char* state = nullptr;
    // The first match wins: while running, Valid results read as completed even if the run is
    // paused, and paused is tested before running. When nothing matches, no line is added.
    if (flags.SimulationDone || (flags.SimulationRunning && Valid))
        state = "run completed.";
    else if (flags.SimulationPaused)
        state = "is paused.";
    else if (flags.SimulationRunning)
        state = "is running.";
    else if (flags.SingleStepMode)
        state = "is stepping.";
    else if (flags.SimulationAtRest && ErrorCount == 0)
        state = "is ready.";
    else if (flags.SimulationAtRest)
        state = "is not ready.";
    if (state != nullptr)
        list.Add(BlankText + "Model " + state, StateLineTag);
}
