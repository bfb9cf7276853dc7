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
#include <numbers>

TVerticalPlotDataForm::TVerticalPlotDataForm(QWidget* parent, TVerticalPlot* plot, TSectionPlatform* platform)
    : TPlotDataForm(parent, "TVerticalPlotDataForm", "IDH_WORKCONTOUR", QStringLiteral("Cross-section Plot"), plot,
                    platform, {"DFNE", false, false}),
      Section(plot), Grid(platform)
{
    QGridLayout* grid = PropertiesGrid;
    grid->addWidget(MakeLabel(PTS, "VL", QStringLiteral("Points:")), 2, 0);
    grid->addWidget(MakeLabel(PTS, "EXL", QStringLiteral("X:")), 2, 1, Qt::AlignRight);
    XSNE = MakeNumberEdit(PTS, {"XSNE", esWhole, 0, 0, false, false, 2.0});
    XSNE->SetDefaultValue(2.0);
    XSNE->SetValue(platform->GetXSubdivisions());
    grid->addWidget(XSNE, 2, 2);
    grid->addWidget(MakeLabel(PTS, "EYL", QStringLiteral("Y:")), 2, 3, Qt::AlignRight);
    YSNE = MakeNumberEdit(PTS, {"YSNE", esWhole, 0, 0, false, false, 2.0});
    YSNE->SetDefaultValue(2.0);
    YSNE->SetValue(platform->GetYSubdivisions());
    grid->addWidget(YSNE, 2, 4);

    for (int row = 0; row < 2; ++row) {
        QLabel* label = MakeLabel(PTS, row == 0 ? "l2" : "L3",
                                  row == 0 ? QStringLiteral("Start Height:") : QStringLiteral("End Height:"));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, 3 + row, 0);
    }
    StartHtNE = MakeNumberEdit(PTS, {"StartHtNE", esPositiveDouble, 1, 4});
    StartHtNE->SetValue(platform->GetStartHeightInUnits());
    grid->addWidget(StartHtNE, 3, 1, 1, 2);
    EndHtNE = MakeNumberEdit(PTS, {"EndHtNE", esPositiveDouble, 1, 4});
    EndHtNE->SetValue(platform->GetEndHeightInUnits());
    grid->addWidget(EndHtNE, 4, 1, 1, 2);
    HCB = MakeUnitCombo(PTS, "HCB", HeightUnitNames, platform->HeightUnit);
    grid->addWidget(HCB, 3, 3, 1, 2);

    StartAtOpening = platform->GetMapPosition();
    EndAtOpening = platform->GetEndPoint();
    const TMapGrid* mapGrid = GridOf(plot);
    const TDoublePoint start = mapGrid != nullptr ? mapGrid->PixelToMap(StartAtOpening) : StartAtOpening;
    const TDoublePoint end = mapGrid != nullptr ? mapGrid->PixelToMap(EndAtOpening) : EndAtOpening;
    const std::array<const char*, 4> names{"XNE", "YNE", "EndXNE", "EndYNE"};
    const std::array<double, 4> values{start.x, start.y, end.x, end.y};
    std::array<TNumberEdit*, 4> edits{};
    for (std::size_t i = 0; i < edits.size(); ++i) {
        edits[i] = MakeNumberEdit(PTS, {names[i], esDouble, 1, 3});
        edits[i]->SetValue(values[i]);
    }
    XNE = edits[0];
    YNE = edits[1];
    EndXNE = edits[2];
    EndYNE = edits[3];
    grid->addWidget(MakeLabel(PTS, "L6", QStringLiteral("Start:")), 5, 0);
    grid->addWidget(MakeLabel(PTS, "XLabel", QStringLiteral("X:")), 5, 1, Qt::AlignRight);
    grid->addWidget(XNE, 5, 2);
    grid->addWidget(MakeLabel(PTS, "YLabel", QStringLiteral("Y:")), 5, 3, Qt::AlignRight);
    grid->addWidget(YNE, 5, 4);
    grid->addWidget(MakeLabel(PTS, "L7", QStringLiteral("End:")), 6, 0);
    grid->addWidget(MakeLabel(PTS, "EndXLabel", QStringLiteral("X:")), 6, 1, Qt::AlignRight);
    grid->addWidget(EndXNE, 6, 2);
    grid->addWidget(MakeLabel(PTS, "EndYLabel", QStringLiteral("Y:")), 6, 3, Qt::AlignRight);
    grid->addWidget(EndYNE, 6, 4);
    LocationUnitsLabel = MakeLabel(PTS, "LocationUnitsLabel",
                                   mapGrid != nullptr ? QString::fromStdString(mapGrid->GetUnitName()) : QString());
    grid->addWidget(LocationUnitsLabel, 5, 5);

    AngleAtOpening = plot->GetAngle();
    grid->addWidget(MakeLabel(PTS, "AL", QStringLiteral("Grid angle:")), 7, 0);
    ANE = MakeNumberEdit(PTS, {"ANE", esDouble, 1, 1, true, true, 0.0, 180.0});
    ANE->SetHasModulus(true);
    ANE->SetModulus(180.0);
    ANE->SetValue(AngleAtOpening / std::numbers::pi * 180.0);
    grid->addWidget(ANE, 7, 1, 1, 2);
    grid->addWidget(MakeLabel(PTS, "DL", QStringLiteral("degrees")), 7, 3);

    DrawLocationsAtOpening = plot->DrawLocations != 0;
    DrawLocationsCB = new QCheckBox(QStringLiteral("&Show locations"), PTS);
    DrawLocationsCB->setObjectName(QStringLiteral("DrawLocationsCB"));
    DrawLocationsCB->setChecked(DrawLocationsAtOpening);
    grid->addWidget(DrawLocationsCB, 8, 2, 1, 3);
    FinishProperties(8);

    LoadPages();

    for (TNumberEdit* edit : {XNE, YNE})
        connect(edit, &TNumberEdit::OnValueUpdate, this, [this] { Grid->SetPosition(TypedPixel(XNE, YNE)); });
    for (TNumberEdit* edit : {EndXNE, EndYNE})
        connect(edit, &TNumberEdit::OnValueUpdate, this, [this] { Grid->SetEndPoint(TypedPixel(EndXNE, EndYNE)); });
    // The plane turns about its start point.
    connect(ANE, &TNumberEdit::OnValueUpdate, this, [this] {
        RotateAboutPoint(*Section, Grid->GetMapPosition(), ANE->GetValue() * std::numbers::pi / 180.0);
    });
    connect(DrawLocationsCB, &QCheckBox::clicked, this, [this](bool on) { Section->SetDrawLocations(on); });
    connect(ViewPlotButton, &QPushButton::clicked, this, [this] { Section->ShowPlotWindow(); });
}

TDoublePoint TVerticalPlotDataForm::TypedPixel(const TNumberEdit* x, const TNumberEdit* y) const
{
    const TMapGrid* grid = GridOf(Plot);
    return grid != nullptr ? grid->MapToPixel(x->GetValue(), y->GetValue()) : TDoublePoint{x->GetValue(), y->GetValue()};
}

void TVerticalPlotDataForm::WriteBack()
{
    Plot->SetName(NameEdit->text().toLatin1().toStdString());
    Plot->SetEnabled(EnabledCB->currentIndex() != 0);
    Grid->SetHeightUnits(static_cast<int8_t>(std::max(0, HCB->currentIndex())));
    Grid->SetStartHeightInUnits(StartHtNE->GetValue());
    Grid->SetEndHeightInUnits(EndHtNE->GetValue());
    Grid->SetGridSize(WholeValue(XSNE->GetValue()), WholeValue(YSNE->GetValue()));
    WriteOutput();
}

void TVerticalPlotDataForm::UndoLiveEdits()
{
    // An untouched plane is left alone: turning it to its own angle would still mark the project changed.
    if (std::fabs(Section->GetAngle() - AngleAtOpening) > 1e-10)
        RotateAboutPoint(*Section, Grid->GetMapPosition(), AngleAtOpening);
    if (Grid->GetCarrier() != nullptr) {
        Grid->SetPosition(StartAtOpening);
        Grid->SetEndPoint(EndAtOpening);
    }
    Section->SetDrawLocations(DrawLocationsAtOpening);
}

bool ShowVerticalPlotDataForm(TMapObject& object, bool)
{
    auto* plot = dynamic_cast<TVerticalPlot*>(&object);
    if (plot == nullptr || plot->GetPlatform() == nullptr)
        return false;
    TVerticalPlotDataForm form(QApplication::activeWindow(), plot, plot->GetPlatform());
    return form.exec() == QDialog::Accepted;
}
