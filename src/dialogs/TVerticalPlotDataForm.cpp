/*
 * Edits a cross-section plot together with the platform that holds its grid. The constructor fills
 * the rows from both objects, and WriteBack hands the name and switch to the plot and the heights
 * and grid size to the platform. The line rows act on the plot while the dialog is open, so
 * UndoLiveEdits has to take them back.
 */
#include "dialogs/TVerticalPlotDataForm.h"

#include "dialogs/DialogControls.h"
#include "mapobjects/TMapGrid.h"
#include "platforms/TSectionPlatform.h"
#include "platforms/TVerticalPlot.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

TVerticalPlotDataForm::TVerticalPlotDataForm(QWidget* parent, TVerticalPlot* plot, TSectionPlatform* platform)
    : TPlotDataForm(parent, "TVerticalPlotDataForm", "IDH_WORKCONTOUR", QStringLiteral("Cross-section Plot"), plot,
                    platform, {"DFNE", false, false}),
      Section(plot), Grid(platform)
{
    BuildGridPointRows(2, platform->GetXSubdivisions(), platform->GetYSubdivisions());

    // The callback applies "Show locations" at once rather than in WriteBack, so the map follows
    // the box.
    BuildLineRows(3, platform->GetStartHeightInUnits(), platform->GetEndHeightInUnits(), platform->HeightUnit,
                  plot->DrawLocations != 0, [this](bool on) { Section->SetDrawLocations(on); });

    LoadPages();

    connect(ViewPlotButton, &QPushButton::clicked, this, [this] { Section->ShowPlotWindow(); });
}

void TVerticalPlotDataForm::WriteBack()
{
    Plot->SetName(NameEdit->text().toStdString());
    Plot->SetEnabled(EnabledCB->currentIndex() != 0);
    // A combo box with nothing chosen gives -1, which becomes unit 0. The unit goes in before the
    // heights, because they are handed over as typed, in that unit.
    Grid->SetHeightUnits(static_cast<int8_t>(std::max(0, HCB->currentIndex())));
    Grid->SetStartHeightInUnits(StartHtNE->GetValue());
    Grid->SetEndHeightInUnits(EndHtNE->GetValue());
    Grid->SetGridSize(WholeValue(XSNE->GetValue()), WholeValue(YSNE->GetValue()));
    WriteOutput();
}

void TVerticalPlotDataForm::UndoLiveEdits()
{
    UndoLineEdits();
}

bool ShowVerticalPlotDataForm(TMapObject& object, bool)
{
    auto* plot = dynamic_cast<TVerticalPlot*>(&object);
    // The form reads the platform throughout its constructor, so a plot without one gets no
    // dialog.
    if (plot == nullptr || plot->GetPlatform() == nullptr)
        return false;
    TVerticalPlotDataForm form(QApplication::activeWindow(), plot, plot->GetPlatform());
    return form.exec() == QDialog::Accepted;
}
