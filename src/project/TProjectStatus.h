#pragma once
// The project-status object: the one object of every project that stands for its status. It owns the
// project-status window (reached through the shell view), keeps the project's readiness to run (no error
// codes anywhere) and the number of models, and carries the program version text and the project's
// random seed in project files (tagged fields 2 and 3, each optional on reading).
#include "mapobjects/TMoveableMapObject.h"

class TProjectStatus : public TMoveableMapObject
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 69;
    static constexpr int NoModelsActiveError = 10;

    TProjectStatus(TProject* project, TPoint position);
    TProjectStatus(TProject* project, TLegacyStream& legacy);
    TProjectStatus(TProject* project, TProjectStream& stream);
    ~TProjectStatus() override;

    void SetSimulationReady(bool ready);
    void SetModelCount(int32_t count);
    void ShowStatusWindow(bool show);
    void RefreshErrorList();
    void RefreshStatusWindow();
    void AddLogLine(const std::string& text);
    void LogStepReports(bool force);
    void LogObjectData(TMapObject* object);
    // Every enabled object's error, warning or notice lines, in list order.
    void ListErrorMessages(TStringList& list) const;
    void ListWarningMessages(TStringList& list) const;
    void ListNoticeMessages(TStringList& list) const;
    // The steps of the run under way or done that produced no results (none once it is rewound): how
    // many, and the error lines the status window lists for them, the first ones each on a line of
    // its own and the rest on one more.
    int32_t RunFailureCount() const;
    void ListRunFailures(TStringList& list) const;
    // What the window says of the run's failed steps after "The simulation is completed" (empty for
    // none).
    std::string RunFailureText() const;

    void BuildPopupMenu() override;
    void OnPopupCommand(const TPopupMenuItem& item) override;
    void ShowPropertiesDialog(bool flag) override;
    void Draw(QPainter* canvas) override;
    void ClearChangeSet() override;
    void DrawIcon(QPainter* canvas, const TRect& rect) override;
    void Write(TProjectStream& stream) const override;
    void AppendErrorMessages(TStringList& list) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TProjectStatus>();
    void OnRunEvent(int event, int argument) override;
    void ShowInInfoPanel(TPoint point) override;
    void UpdateInfoPanel(TPoint point) override;
    void WriteSummary(TStringList& list) const override;
    // The object stays hidden whatever is asked.
    void SetShown(bool shown) override;

    bool SimulationReady = false;
    int32_t ModelCount = 0;

private:
    void SetIdentity();
    void Enter();
};

inline const std::string ShowStatusItem = "&Show status";
inline const std::string HideStatusItem = "&Hide status";

template <> TChangeInterest HeardChangesOf<TProjectStatus>();
