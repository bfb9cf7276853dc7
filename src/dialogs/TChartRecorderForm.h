#pragma once
// The chart recorder's dialog: the output data file dialog with the recorder's 15 fixed input slots
// (filled by dragging channels onto them, moved by dragging one slot onto another, emptied by dragging
// back to the available data), a "Save data to file" switch that hides the file settings, and
// "View &Plot", which opens the chart. OK writes the values first and joins the slots last; when
// either fails the recorder keeps the inputs it had.
#include "dialogs/TDataLoggerForm.h"

class TChartRecorder;

class TChartRecorderForm : public TDataLoggerForm
{
    Q_OBJECT

public:
    TChartRecorderForm(QWidget* parent, TChartRecorder* recorder);

protected:
    void WriteFormatValues() override;
    std::vector<TDataChannel*> DeviceSources() const override;
    bool ConnectSources(const std::vector<TDataChannel*>& sources) override;

private:
    TChartRecorder* Recorder;
};

bool ShowChartRecorderForm(TMapObject& object, bool flag);
