/*
 * Fills the shared sensor results window with what a profile plot needs: page titles, a
 * TProfileControl and three boxes that switch its lines, labels and markers. Table and check list
 * come from the base class, and the control reads its values from them. The platform holds the
 * display switches and the page between windows: showEvent and the constructor take them from it,
 * hideEvent and FormClose write them back.
 */
#include "results/TProfileResultsForm.h"

#include "platforms/TProfilePlatform.h"
#include "platforms/TProfilePlot.h"
#include "results/TProfileControl.h"
#include "sensors/TSensor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{

// A free function because its result goes to the base constructor, before this object's own
// members exist. An owner that is not a profile plot gives null, so later uses test the platform
// first.
TSensorPlatform* ProfilePlatformOf(TMapObject& owner)
{
    auto* plot = dynamic_cast<TProfilePlot*>(&owner);
    if (plot == nullptr)
        return nullptr;
    return plot->GetProfilePlatform();
}

} // namespace

TProfileResultsForm::TProfileResultsForm(TMapObject& owner)
    : TSensorResultsForm(owner, ProfilePlatformOf(owner), TResultTableLayout{2, 65, true, true})
{
    setWindowTitle(QStringLiteral("Profile Plot Results"));
    resize(428, 500);
    DataPage->setObjectName(QStringLiteral("DTS"));
    PlotPage->setObjectName(QStringLiteral("PTS"));
    PageControl->addTab(DataPage, QStringLiteral(" Data"));
    PageControl->addTab(PlotPage, QStringLiteral("  Plot"));

    // The plot must exist before UpdateSensorList runs below, since that sets its height label.
    Plot = new TProfileControl(PlotPanel, StringGrid, Platform(), CheckListBox, XPanel, YPanel);
    PlotLayout->addWidget(Plot);
    YPanel->setText(QStringLiteral("Y:"));
    LineCheckBox = new QCheckBox(QStringLiteral("Line"), Panel2);
    LineCheckBox->setObjectName(QStringLiteral("LineCheckBox"));
    LabelCheckBox = new QCheckBox(QStringLiteral("Label"), Panel2);
    LabelCheckBox->setObjectName(QStringLiteral("LabelCheckBox"));
    MarkerCheckBox = new QCheckBox(QStringLiteral("Marker"), Panel2);
    MarkerCheckBox->setObjectName(QStringLiteral("MarkerCheckBox"));
    Panel2Layout->addWidget(LineCheckBox);
    Panel2Layout->addWidget(LabelCheckBox);
    Panel2Layout->addWidget(MarkerCheckBox);
    connect(LineCheckBox, &QCheckBox::toggled, Plot, &TProfileControl::SetShowLine);
    connect(LabelCheckBox, &QCheckBox::toggled, Plot, &TProfileControl::SetShowLabels);
    connect(MarkerCheckBox, &QCheckBox::toggled, Plot, &TProfileControl::SetShowMarkers);
    connect(SaveFileMI, &QAction::triggered, this,
            [this] { AskAndSaveData("profile.dat", "Save Profile Plot Results"); });
    connect(SavePlot1, &QAction::triggered, this,
            [this] { AskAndSavePlot("profile.bmp", "Save Profile Plot Results"); });

    UpdateSensorList();
    RememberedChoice = SensorCB->currentIndex();
    UpdateViewFileButton();
    PageControl->setCurrentWidget(Platform() != nullptr && Platform()->DialogSubPage != 0 ? PlotPage : DataPage);
}

TProfilePlatform* TProfileResultsForm::ProfilePlatform() const
{
    return dynamic_cast<TProfilePlatform*>(Platform());
}

void TProfileResultsForm::UpdateSensorList()
{
    // The first sensor's unit stands for the whole axis; with no sensor attached the previous
    // label stays.
    if (Platform() != nullptr && Platform()->GetSensorCount() > 0)
        Plot->SetYLabel("Height (" + Platform()->GetSensor(0)->GetHeightUnitName() + ")");
    TSensorResultsForm::UpdateSensorList();
}

void TProfileResultsForm::PlotReload()
{
    Plot->Reload(true);
}

void TProfileResultsForm::SeriesChecked(int, bool)
{
    // The list takes no clicks while the plot reads the table and redraws.
    CheckListBox->setEnabled(false);
    Plot->RefreshData();
    CheckListBox->setEnabled(true);
}

// Uses the plot's own palette, so a list item matches its curve.
QColor TProfileResultsForm::SeriesColour(int item) const
{
    return ProfileSeriesColour(item);
}

bool TProfileResultsForm::SaveImage(const std::string& path)
{
    // A window never shown draws its plot for the picture alone.
    if (!isVisible()) {
        // Activating the layout gives the hidden plot its size. Qt holds back resize events until
        // a widget is shown, so Reload is what redraws the picture at that size.
        layout()->activate();
        Plot->Reload(true);
    }
    return Plot->SaveImage(path);
}

bool TProfileResultsForm::SavePlotFile(const std::string& path)
{
    return Plot->SaveImage(path);
}

void TProfileResultsForm::showEvent(QShowEvent* event)
{
    if (const TProfilePlatform* platform = ProfilePlatform()) {
        MarkerCheckBox->setChecked(platform->ShowMarkers != 0);
        LineCheckBox->setChecked(platform->ShowLines != 0);
        LabelCheckBox->setChecked(platform->ShowLabels != 0);
    }
    // Set directly as well, because toggled fires only on a change: a new box is unchecked while
    // the plot starts with lines and markers on, so a stored 0 would otherwise not reach it.
    Plot->SetShowMarkers(MarkerCheckBox->isChecked());
    Plot->SetShowLine(LineCheckBox->isChecked());
    Plot->SetShowLabels(LabelCheckBox->isChecked());
    TSensorResultsForm::showEvent(event);
    UpdateResults();
}

void TProfileResultsForm::hideEvent(QHideEvent* event)
{
    if (TProfilePlatform* platform = ProfilePlatform()) {
        platform->SetShowMarkers(MarkerCheckBox->isChecked() ? 1 : 0);
        platform->SetShowLines(LineCheckBox->isChecked() ? 1 : 0);
        platform->SetShowLabels(LabelCheckBox->isChecked() ? 1 : 0);
    }
    RememberedChoice = SensorCB->currentIndex();
    TSensorResultsForm::hideEvent(event);
}

void TProfileResultsForm::FormClose()
{
    // Stores 1 for the plot page and 0 for the data page; the constructor opens the plot page for
    // a value other than 0.
    if (Platform() != nullptr)
        Platform()->SetDialogSubPage(PageControl->currentWidget() == PlotPage ? 1 : 0);
}
