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
#include <numbers>

namespace {

TNumberEdit* PointEdit(QWidget* page, const char* name, double value)
{
    TNumberEdit* edit = MakeNumberEdit(page, {name, esDouble, 1, 3});
    edit->SetValue(value);
    return edit;
}

} // namespace

QString TTransectPlotDataForm::RangeCaption(int points)
{
    return QStringLiteral("Within the following range (of %1 points):").arg(points);
}

TTransectPlotDataForm::TTransectPlotDataForm(QWidget* parent, TTransectPlot* plot)
    : TPlotDataForm(parent, "TTransectPlotDataForm", "IDH_WORKPROFILE", QStringLiteral("Transect Plot"), plot,
                    plot->GetPlatform(), {nullptr, false, false}),
      Transect(plot), Line(plot->GetPlatform())
{
    QGridLayout* grid = PropertiesGrid;
    grid->addWidget(MakeLabel(PTS, "VL", QStringLiteral("Points:")), 2, 0);
    // A typo must not size a huge list of locations: the line sensors' limit holds here too.
    SNE = MakeNumberEdit(PTS, {"SNE", esWhole, 0, 0, false, false, 2.0,
                               double(TMultiSegmentPlatform::MaximumLocationCount)});
    SNE->SetDefaultValue(30.0);
    SNE->SetValue(Line->GetLocationCount());
    grid->addWidget(SNE, 2, 1);

    for (int row = 0; row < 2; ++row) {
        QLabel* label = MakeLabel(PTS, row == 0 ? "l2" : "L3",
                                  row == 0 ? QStringLiteral("Start Height:") : QStringLiteral("End Height:"));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, 3 + row, 0);
    }
    StartHtNE = MakeNumberEdit(PTS, {"StartHtNE", esPositiveDouble, 1, 4});
    StartHtNE->SetValue(Line->GetStartHeightInUnits());
    grid->addWidget(StartHtNE, 3, 1);
    EndHtNE = MakeNumberEdit(PTS, {"EndHtNE", esPositiveDouble, 1, 4});
    EndHtNE->SetValue(Line->GetEndHeightInUnits());
    grid->addWidget(EndHtNE, 4, 1);
    HCB = MakeUnitCombo(PTS, "HCB", HeightUnitNames, Line->HeightUnit);
    grid->addWidget(HCB, 3, 2);

    StartAtOpening = Line->GetMapPosition();
    EndAtOpening = plot->GetEndPoint();
    const TDoublePoint start = Line->GetStartPoint();
    const TDoublePoint end = Line->GetEndPoint();
    grid->addWidget(MakeLabel(PTS, "L6", QStringLiteral("Start:")), 5, 0);
    grid->addWidget(MakeLabel(PTS, "XLabel", QStringLiteral("X:")), 5, 1, Qt::AlignRight);
    XNE = PointEdit(PTS, "XNE", start.x);
    grid->addWidget(XNE, 5, 2);
    grid->addWidget(MakeLabel(PTS, "YLabel", QStringLiteral("Y:")), 5, 3, Qt::AlignRight);
    YNE = PointEdit(PTS, "YNE", start.y);
    grid->addWidget(YNE, 5, 4);
    grid->addWidget(MakeLabel(PTS, "L7", QStringLiteral("End:")), 6, 0);
    grid->addWidget(MakeLabel(PTS, "EndXLabel", QStringLiteral("X:")), 6, 1, Qt::AlignRight);
    EndXNE = PointEdit(PTS, "EndXNE", end.x);
    grid->addWidget(EndXNE, 6, 2);
    grid->addWidget(MakeLabel(PTS, "EndYLabel", QStringLiteral("Y:")), 6, 3, Qt::AlignRight);
    EndYNE = PointEdit(PTS, "EndYNE", end.y);
    grid->addWidget(EndYNE, 6, 4);
    const TMapGrid* mapGrid = GridOf(plot);
    LocationUnitsLabel = MakeLabel(PTS, "LocationUnitsLabel",
                                   mapGrid != nullptr ? QString::fromStdString(mapGrid->GetUnitName()) : QString());
    grid->addWidget(LocationUnitsLabel, 5, 5);

    AngleAtOpening = plot->GetAngle();
    grid->addWidget(MakeLabel(PTS, "AL", QStringLiteral("Grid angle:")), 7, 0);
    ANE = MakeNumberEdit(PTS, {"ANE", esDouble, 1, 1, true, true, 0.0, 180.0});
    ANE->SetHasModulus(true);
    ANE->SetModulus(180.0);
    ANE->SetValue(AngleAtOpening / std::numbers::pi * 180.0);
    grid->addWidget(ANE, 7, 1);
    grid->addWidget(MakeLabel(PTS, "DL", QStringLiteral("degrees")), 7, 2);

    DrawLocationsAtOpening = plot->DrawLocations;
    DrawLocationsCB = new QCheckBox(QStringLiteral("&Show locations"), PTS);
    DrawLocationsCB->setObjectName(QStringLiteral("DrawLocationsCB"));
    DrawLocationsCB->setChecked(DrawLocationsAtOpening != 0);
    grid->addWidget(DrawLocationsCB, 8, 2, 1, 3);
    ViewPlotButton->setText(QStringLiteral("&View Plot"));
    FinishProperties(8);

    BuildRangePage();
    LoadPages();

    connect(XNE, &TNumberEdit::OnValueUpdate, this,
            [this] { Line->SetStartPoint({XNE->GetValue(), YNE->GetValue()}); });
    connect(YNE, &TNumberEdit::OnValueUpdate, this,
            [this] { Line->SetStartPoint({XNE->GetValue(), YNE->GetValue()}); });
    connect(EndXNE, &TNumberEdit::OnValueUpdate, this,
            [this] { Line->SetEndPoint({EndXNE->GetValue(), EndYNE->GetValue()}); });
    connect(EndYNE, &TNumberEdit::OnValueUpdate, this,
            [this] { Line->SetEndPoint({EndXNE->GetValue(), EndYNE->GetValue()}); });
    // The line turns about its start point.
    connect(ANE, &TNumberEdit::OnValueUpdate, this, [this] {
        RotateAboutPoint(*Transect, Line->GetMapPosition(), ANE->GetValue() * std::numbers::pi / 180.0);
    });
    connect(DrawLocationsCB, &QCheckBox::clicked, this,
            [this](bool on) { Transect->SetDrawLocations(on ? 1 : 0); });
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
    WRRB = new QRadioButton(RangeCaption(Line->GetLocationCount()), GroupBox1);
    WRRB->setObjectName(QStringLiteral("WRRB"));
    grid->addWidget(WRRB, 1, 0, 1, 3);
    SRL = MakeLabel(GroupBox1, "SRL", QStringLiteral("Start index:"));
    grid->addWidget(SRL, 2, 1);
    SRNE = MakeNumberEdit(GroupBox1, {"SRNE", esWhole, 0, 0, false, false});
    SRNE->SetValue(Line->FirstSample);
    grid->addWidget(SRNE, 2, 2);
    ERL = MakeLabel(GroupBox1, "ERL", QStringLiteral("End index:"));
    grid->addWidget(ERL, 3, 1);
    ERNE = MakeNumberEdit(GroupBox1, {"ERNE", esWhole, 0, 0, false, false});
    ERNE->SetValue(Line->LastSample);
    grid->addWidget(ERNE, 3, 2);
    grid->setColumnMinimumWidth(0, 16);
    grid->setColumnStretch(3, 1);
    layout->addWidget(GroupBox1);
    layout->addStretch(1);

    const bool range = Line->FirstSample != 0 || Line->LastSample < Line->GetLocationCount() - 1;
    (range ? WRRB : ALRB)->setChecked(true);
    RangeRBClick();
    connect(ALRB, &QRadioButton::clicked, this, &TTransectPlotDataForm::RangeRBClick);
    connect(WRRB, &QRadioButton::clicked, this, &TTransectPlotDataForm::RangeRBClick);
    connect(SRNE, &TNumberEdit::OnValueUpdate, this, &TTransectPlotDataForm::SRNEValueUpdate);
}

int TTransectPlotDataForm::LastIndex() const
{
    return std::max(WholeValue(SNE->GetValue()), 2) - 1;
}

void TTransectPlotDataForm::SNEValueUpdate()
{
    ERNE->SetValue(LastIndex());
    WRRB->setText(RangeCaption(LastIndex() + 1));
}

void TTransectPlotDataForm::RangeRBClick()
{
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
    if (WholeValue(SRNE->GetValue()) > LastIndex())
        SRNE->SetValue(LastIndex());
}

void TTransectPlotDataForm::WriteBack()
{
    Plot->SetName(NameEdit->text().toLatin1().toStdString());
    Plot->SetEnabled(EnabledCB->currentIndex() != 0);
    Line->SetHeightUnits(static_cast<int8_t>(std::max(0, HCB->currentIndex())));
    Line->SetStartHeightInUnits(StartHtNE->GetValue());
    Line->SetEndHeightInUnits(EndHtNE->GetValue());
    Line->SetLocationCount(WholeValue(SNE->GetValue()));
    // The range stays within the locations, its start at or before its end.
    const int last = std::clamp(WholeValue(ERNE->GetValue()), 0, LastIndex());
    const int first = std::clamp(WholeValue(SRNE->GetValue()), 0, last);
    Line->SetLastSample(last);
    Line->SetFirstSample(first);
}

void TTransectPlotDataForm::UndoLiveEdits()
{
    // An untouched line is left alone: turning it to its own angle would still mark the project changed.
    if (std::fabs(Transect->GetAngle() - AngleAtOpening) > 1e-10)
        RotateAboutPoint(*Transect, Line->GetMapPosition(), AngleAtOpening);
    if (Line->GetCarrier() != nullptr) {
        Line->SetPosition(StartAtOpening);
        Transect->SetEndPoint(EndAtOpening.x, EndAtOpening.y);
    }
    Transect->SetDrawLocations(DrawLocationsAtOpening);
}

bool ShowTransectPlotDataForm(TMapObject& object, bool)
{
    auto* plot = dynamic_cast<TTransectPlot*>(&object);
    if (plot == nullptr || plot->GetPlatform() == nullptr)
        return false;
    TTransectPlotDataForm form(QApplication::activeWindow(), plot);
    return form.exec() == QDialog::Accepted;
}
