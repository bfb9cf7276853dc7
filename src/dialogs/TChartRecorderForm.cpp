/*
 * Connects the general data logger dialog to a chart recorder: it hands over the recorder's
 * present format settings and input sources, and writes the edited ones back. Sources travel as a
 * vector indexed by input slot, with null for an unconnected slot, both when read from the
 * recorder and when connected to it.
 */
#include "dialogs/TChartRecorderForm.h"

#include "controls/TNumberEdit.h"
#include "devices/TChartRecorder.h"
#include "mapobjects/TDataBus.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The result has InputCount entries even when inputs are missing, so that a position in it remains
// the slot number.
std::vector<TDataChannel*> SourcesOf(const TChartRecorder& recorder)
{
    std::vector<TDataChannel*> sources;
    for (int i = 0; i < TChartRecorder::InputCount; ++i) {
        const TDataChannel* input = recorder.Input(i);
        sources.push_back(input != nullptr ? input->GetInputSource() : nullptr);
    }
    return sources;
}

} // namespace

// The base class is constructed before the Recorder member is set, so its arguments must come from
// the parameter.
TChartRecorderForm::TChartRecorderForm(QWidget* parent, TChartRecorder* recorder)
    : TDataLoggerForm(parent, recorder,
                      {recorder->InlineMessages, recorder->FixedSignificantFigures, recorder->SignificantFigures,
                       recorder->NumberFormat},
                      {TChartRecorder::InputCount, true, true}, SourcesOf(*recorder), "TChartRecorderForm", "IDH_CHARTRECORDER",
                      QStringLiteral("Chart Recorder")),
      Recorder(recorder)
{
    SaveToFileCB->setChecked(recorder->SaveToFile);
    connect(ShowPlotButton, &QPushButton::clicked, this, [this] { Recorder->ShowResultsWindow(); });
}

void TChartRecorderForm::WriteFormatValues()
{
    // The stored codes are 0 for general, 1 for scientific and 3 when neither button is checked; 2
    // is not written here.
    Recorder->SetNumberFormat(GeneralNumberFormatRB->isChecked() ? 0 : ScientificNumberFormatRB->isChecked() ? 1 : 3);
    Recorder->SetFixedSignificantFigures(FixedSFRB->isChecked());
    Recorder->SetSignificantFigures(static_cast<int32_t>(SigFigNE->GetValue()));
    Recorder->SetSaveToFile(SaveToFileCB->isChecked());
    Recorder->SetInlineMessages(WriteToOutputCB->isChecked());
}

std::vector<TDataChannel*> TChartRecorderForm::DeviceSources() const
{
    return SourcesOf(*Recorder);
}

bool TChartRecorderForm::ConnectSources(const std::vector<TDataChannel*>& sources)
{
    Recorder->SetChannelCount(0);
    bool joined = true;
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (sources[i] != nullptr) {
            TDataChannel* input = Recorder->Input(static_cast<int>(i));
            // ConnectFrom stands before `joined` so that an earlier failure does not skip later
            // slots: if slot 0 fails, slot 1 is still connected, and the result stays false.
            joined = input != nullptr && input->ConnectFrom(sources[i]) && joined;
        }
    // Makes the first connected slot the chart's channel and refreshes the chart.
    Recorder->SetChannelCount(TChartRecorder::InputCount);
    return joined;
}

// Returns false for an object that is not a chart recorder as well as for a dialog that was not
// accepted.
bool ShowChartRecorderForm(TMapObject& object, bool)
{
    auto* recorder = dynamic_cast<TChartRecorder*>(&object);
    if (recorder == nullptr)
        return false;
    TChartRecorderForm form(QApplication::activeWindow(), recorder);
    return form.exec() == QDialog::Accepted;
}
