/*
 * Edits a transect plot together with the platform that holds its locations: their number, the
 * heights of the line's ends, and the part of the stored data to use. The point count drives the
 * range page, since a new count resets the end index and the caption. Most entries wait for
 * WriteBack, but the switch for drawing the locations acts on the plot at once and is left to
 * UndoLiveEdits. The range is forced into order only in WriteBack, so the two index boxes may
 * disagree while the dialog is open.
 */
#include "dialogs/TTransectPlotDataForm.h"

#include "dialogs/DialogControls.h"
#include "mapobjects/TMapGrid.h"
#include "platforms/TMultiSegmentPlatform.h"
#include "platforms/TTransectPlatform.h"
#include "platforms/TTransectPlot.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

QString TTransectPlotDataForm::RangeCaption(int points)
{
    return QStringLiteral("Within the following range (of %1 points):").arg(points);
}

// The plot's platform is used throughout without a test, so it must not be null;
// ShowTransectPlotDataForm checks this first.
TTransectPlotDataForm::TTransectPlotDataForm(QWidget* parent, TTransectPlot* plot)
    : TPlotDataForm(parent, "TTransectPlotDataForm", "IDH_WORKPROFILE", QStringLiteral("Transect Plot"), plot,
                    plot->GetPlatform(), {nullptr, false, false}),
      Transect(plot), Samples(plot->GetPlatform())
{
    QGridLayout* grid = PropertiesGrid;
    grid->addWidget(MakeLabel(PTS, "VL", QStringLiteral("Points:")), 2, 0);
    // A typo must not size a huge list of locations: the line sensors' limit holds here too.
    SNE = MakeNumberEdit(
        PTS, {"SNE", esWhole, 0, 0, false, false, 2.0, double(TMultiSegmentPlatform::MaximumLocationCount)});
    SNE->SetDefaultValue(30.0);
    SNE->SetValue(Samples->GetLocationCount());
    grid->addWidget(SNE, 2, 1);

    // The callback sets the plot's drawing switch directly, and WriteBack does not write it again.
    BuildLineRows(3, Samples->GetStartHeightInUnits(), Samples->GetEndHeightInUnits(), Samples->HeightUnit,
                  plot->DrawLocations != 0, [this](bool on) { Transect->SetDrawLocations(on ? 1 : 0); });
    ViewPlotButton->setText(QStringLiteral("&View Plot"));

    BuildRangePage();
    LoadPages();

    // Connected after BuildRangePage, because the handler uses ERNE and WRRB, which are made
    // there.
    connect(SNE, &TNumberEdit::OnValueUpdate, this, &TTransectPlotDataForm::SNEValueUpdate);
    connect(ViewPlotButton, &QPushButton::clicked, this, [this] { Transect->ShowPlotWindow(); });
}

void TTransectPlotDataForm::BuildRangePage()
{
    auto* layout = new QVBoxLayout(OTS);
    GroupBox1 = new QGroupBox(QStringLiteral("Stored data"), OTS);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(GroupBox1);
    ALRB = new QRadioButton(QStringLiteral("All locations"), GroupBox1);
    ALRB->setObjectName(QStringLiteral("ALRB"));
    grid->addWidget(ALRB, 0, 0, 1, 3);
    WRRB = new QRadioButton(RangeCaption(Samples->GetLocationCount()), GroupBox1);
    WRRB->setObjectName(QStringLiteral("WRRB"));
    grid->addWidget(WRRB, 1, 0, 1, 3);
    SRL = MakeLabel(GroupBox1, "SRL", QStringLiteral("Start index:"));
    grid->addWidget(SRL, 2, 1);
    SRNE = MakeNumberEdit(GroupBox1, {"SRNE", esWhole, 0, 0, false, false});
    SRNE->SetValue(Samples->FirstSample);
    grid->addWidget(SRNE, 2, 2);
    ERL = MakeLabel(GroupBox1, "ERL", QStringLiteral("End index:"));
    grid->addWidget(ERL, 3, 1);
    ERNE = MakeNumberEdit(GroupBox1, {"ERNE", esWhole, 0, 0, false, false});
    ERNE->SetValue(Samples->LastSample);
    grid->addWidget(ERNE, 3, 2);
    grid->setColumnMinimumWidth(0, 16);
    grid->setColumnStretch(3, 1);
    layout->addWidget(GroupBox1);
    layout->addStretch(1);

    // A stored range that covers every location counts as "All": with 30 locations, 0 to 29
    // selects ALRB, while 0 to 28 or 5 to 29 selects WRRB.
    const bool range = Samples->FirstSample != 0 || Samples->LastSample < Samples->GetLocationCount() - 1;
    (range ? WRRB : ALRB)->setChecked(true);
    // The dialog is not visible yet, so this call only greys or enables the boxes and keeps the
    // stored indices.
    RangeRBClick();
    connect(ALRB, &QRadioButton::clicked, this, &TTransectPlotDataForm::RangeRBClick);
    connect(WRRB, &QRadioButton::clicked, this, &TTransectPlotDataForm::RangeRBClick);
    connect(SRNE, &TNumberEdit::OnValueUpdate, this, &TTransectPlotDataForm::SRNEValueUpdate);
}

int TTransectPlotDataForm::LastIndex() const
{
    // Indices start at 0, so 30 points give 29. A count below 2 is treated as 2, which keeps the
    // result at 1 or more.
    return std::max(WholeValue(SNE->GetValue()), 2) - 1;
}

void TTransectPlotDataForm::SNEValueUpdate()
{
    // An end index typed earlier is replaced: changing the count to 50 sets it to 49. The start
    // index is not touched here.
    ERNE->SetValue(LastIndex());
    WRRB->setText(RangeCaption(LastIndex() + 1));
}

void TTransectPlotDataForm::RangeRBClick()
{
    // A click on either button sets the full range again, so WriteBack can read the two boxes
    // without asking which button is checked.
    if (isVisible()) {
        SRNE->SetValue(0);
        ERNE->SetValue(LastIndex());
    }
    const bool range = WRRB->isChecked();
    SetControlEnabled(SRNE, SRL, range);
    SetControlEnabled(ERNE, ERL, range);
}

void TTransectPlotDataForm::SRNEValueUpdate()
{
    // Only the upper limit is applied here: with 30 points a start of 40 becomes 29. The
    // comparison with the end index waits for WriteBack.
    if (WholeValue(SRNE->GetValue()) > LastIndex())
        SRNE->SetValue(LastIndex());
}

void TTransectPlotDataForm::WriteBack()
{
    Plot->SetName(NameEdit->text().toStdString());
    Plot->SetEnabled(EnabledCB->currentIndex() != 0);
    // The unit comes before the two heights, which are given in units. An empty choice of -1 falls
    // back to 0.
    Samples->SetHeightUnits(static_cast<int8_t>(std::max(0, HCB->currentIndex())));
    Samples->SetStartHeightInUnits(StartHtNE->GetValue());
    Samples->SetEndHeightInUnits(EndHtNE->GetValue());
    Samples->SetLocationCount(WholeValue(SNE->GetValue()));
    // The range stays within the locations, its start at or before its end.
    const int last = std::clamp(WholeValue(ERNE->GetValue()), 0, LastIndex());
    // With 30 points, an end of 50 is cut to 29 and a start of 40 then also becomes 29, which
    // leaves a range of one location. The end must be settled first because it is the limit for
    // the start.
    const int first = std::clamp(WholeValue(SRNE->GetValue()), 0, last);
    Samples->SetLastSample(last);
    Samples->SetFirstSample(first);
}

void TTransectPlotDataForm::UndoLiveEdits()
{
    UndoLineEdits();
}

bool ShowTransectPlotDataForm(TMapObject& object, bool)
{
    auto* plot = dynamic_cast<TTransectPlot*>(&object);
    // A plot without a platform is refused here, before the constructor would use the missing
    // pointer.
    if (plot == nullptr || plot->GetPlatform() == nullptr)
        return false;
    TTransectPlotDataForm form(QApplication::activeWindow(), plot);
    return form.exec() == QDialog::Accepted;
}
