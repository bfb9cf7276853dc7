#pragma once
// The results of a profile plot: every attached sensor's values at each height of the profile, as a
// table and as a profile plot that follow each step. The window is made by the plot on first need
// through the result-window service and frees itself when closed; the plot's platform keeps the plot's
// display switches and the page last shown.
#include "results/TSensorResultsForm.h"

class QCheckBox;
class TProfileControl;
class TProfilePlatform;

class TProfileResultsForm : public TSensorResultsForm
{
    Q_OBJECT
public:
    explicit TProfileResultsForm(TMapObject& owner);

    void UpdateSensorList() override;
    bool SaveImage(const std::string& path) override;

    TProfileControl* Plot = nullptr;
    QCheckBox* LineCheckBox = nullptr;
    QCheckBox* LabelCheckBox = nullptr;
    QCheckBox* MarkerCheckBox = nullptr;

protected:
    void PlotReload() override;
    void SeriesChecked(int item, bool checked) override;
    QColor SeriesColour(int item) const override;
    bool SavePlotFile(const std::string& path) override;
    void FormClose() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TProfilePlatform* ProfilePlatform() const;
};
