/*
 * Loads a forward LS model's settings into edits and radio groups, and hands them back to the
 * model in WriteBack. The constructor builds the controls, fills them from the model and only then
 * connects the handlers, so loading sets off none of them. The index of CVRG decides which of two
 * panels is shown; opening, click and reset go through CVRGClick to keep the two in step.
 * ShowFLSMDataForm runs the form modally for a map object of the right type.
 */
#include "dialogs/TFLSMDataForm.h"

#include "controls/TNumberEdit.h"
#include "dialogs/DialogControls.h"
#include "dialogs/TRadioGroup.h"
#include "dispersion/TForwardLSModel.h"
#include "project/ProgramDefaults.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

// One row of a box panel: caption, the edit, and the unit when there is one.
TNumberEdit* AddBoxRow(QGridLayout* grid, int row, QWidget* panel, const char* labelName, const QString& caption,
                       const char* editName, const QString& unit = {})
{
    QLabel* label = MakeLabel(panel, labelName, caption);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, row, 0);
    // The edits hold whole sizes and 0.001 is their lower limit, so the smallest half that goes
    // back to the model is 0.0005. The 1.0 set next stands only until the constructor loads the
    // model's own value.
    TNumberEdit* edit = MakeNumberEdit(panel, {editName, esPositiveDouble, 2, 3, true, true, 0.001});
    edit->SetValue(1.0);
    grid->addWidget(edit, row, 1);
    // The ratio rows pass no unit, and their third column stays empty.
    if (!unit.isEmpty())
        grid->addWidget(MakeLabel(panel, "", unit), row, 2);
    return edit;
}

QFrame* MakeBoxPanel(QWidget* parent, const char* name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return panel;
}

} // namespace

// The two ratios have no control here. They are read before anything else, so that UndoLiveEdits
// can put back what the model held at opening. The model is kept as a plain pointer and must
// outlive the dialog.
TFLSMDataForm::TFLSMDataForm(QWidget* parent, TForwardLSModel* model)
    : TPropertyDialog(parent, "TFLSMDataForm", "IDH_FLSM"), Model(model),
      OpeningTimeScaleRatio(model->TimeScaleRatio), OpeningSecondRatio(model->SecondRatio)
{
    Watch(model);
    setWindowTitle(QStringLiteral("Forward LS Model"));
    auto* outer = new QVBoxLayout(this);

    auto* particles = new QHBoxLayout;
    QLabel* label = MakeLabel(this, "Label1", QStringLiteral("Number of Particles:"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    particles->addWidget(label);
    PNE = MakeNumberEdit(this, {"PNE", esWhole, 0, 0, false, false, 100.0});
    PNE->SetDefaultValue(100);
    PNE->SetValue(model->ParticleNumber);
    particles->addWidget(PNE);
    particles->addStretch(1);
    outer->addLayout(particles);

    CVRG = new TRadioGroup(this, "CVRG", QStringLiteral("Collection volume"),
                           {QStringLiteral("Fixed"), QStringLiteral("Scaled")}, 2);
    outer->addWidget(CVRG);

    // The fixed and the scaled box share one place: only one is ever shown.
    auto* boxes = new QWidget(this);
    // StackAll leaves it to CVRGClick to show or hide the panels; the default mode would show the
    // layout's current widget only. The layout's size hint covers both panels, so switching does
    // not need a new dialog size.
    auto* stack = new QStackedLayout(boxes);
    stack->setStackingMode(QStackedLayout::StackAll);
    FAP = MakeBoxPanel(boxes, "FAP");
    auto* fixedGrid = new QGridLayout(FAP);
    FHNE = AddBoxRow(fixedGrid, 0, FAP, "Label2", QStringLiteral("Sensor box height:"), "FHNE", QStringLiteral("m"));
    FWNE = AddBoxRow(fixedGrid, 1, FAP, "Label4", QStringLiteral("Sensor box width:"), "FWNE", QStringLiteral("m"));
    VAP = MakeBoxPanel(boxes, "VAP");
    auto* scaledGrid = new QGridLayout(VAP);
    WRNE = AddBoxRow(scaledGrid, 0, VAP, "Label8", QStringLiteral("Box width ratio:"), "WRNE");
    HRNE = AddBoxRow(scaledGrid, 1, VAP, "Label6", QStringLiteral("Box height ratio:"), "HRNE");
    stack->addWidget(FAP);
    stack->addWidget(VAP);
    outer->addWidget(boxes);

    RNRG = new TRadioGroup(this, "RNRG", QStringLiteral("Random number generation"),
                           {QStringLiteral("Just-in-time "), QStringLiteral("Precalculated ")}, 2);
    outer->addWidget(RNRG);

    auto* resetRow = new QHBoxLayout;
    ResetButton = new QPushButton(QStringLiteral("&Reset"), this);
    ResetButton->setObjectName(QStringLiteral("ResetButton"));
    ResetButton->setToolTip(QStringLiteral("Reset values to defaults"));
    // Push buttons in a dialog are auto-default, and Enter could otherwise press this one.
    ResetButton->setAutoDefault(false);
    resetRow->addWidget(ResetButton);
    resetRow->addStretch(1);
    outer->addLayout(resetRow);
    outer->addLayout(MakeButtonRow());

    // The model keeps halves; the person sets whole sizes.
    CVRG->SetItemIndex(model->FixedCollectionVolume ? 0 : 1);
    FHNE->SetValue(2.0 * model->HalfBoxHeight);
    FWNE->SetValue(2.0 * model->HalfBoxWidth);
    HRNE->SetValue(2.0 * model->HalfHeightRatio);
    WRNE->SetValue(2.0 * model->HalfWidthRatio);
    RNRG->SetItemIndex(model->UsePrecalculatedRandom ? 1 : 0);
    // The handler is not connected yet, so the panels are matched to the loaded index by hand.
    // Without this call both would show, one over the other.
    CVRGClick();
    connect(CVRG, &TRadioGroup::Clicked, this, &TFLSMDataForm::CVRGClick);
    connect(ResetButton, &QPushButton::clicked, this, &TFLSMDataForm::ResetButtonClick);
}

void TFLSMDataForm::CVRGClick()
{
    const bool fixed = CVRG->ItemIndex() == 0;
    FAP->setVisible(fixed);
    VAP->setVisible(!fixed);
}

void TFLSMDataForm::ResetButtonClick()
{
    // A default-constructed settings struct supplies the factory values. They are halves like the
    // model's, so they are doubled in the same way.
    const TForwardLSModelDefaults factory{};
    PNE->SetValue(TForwardLSModel::FactoryParticleNumber);
    CVRG->SetItemIndex(factory.FixedCollectionVolume ? 0 : 1);
    FHNE->SetValue(2.0 * factory.FixedHalfHeight);
    FWNE->SetValue(2.0 * factory.FixedHalfWidth);
    HRNE->SetValue(2.0 * factory.HalfHeightRatio);
    WRNE->SetValue(2.0 * factory.HalfWidthRatio);
    // The index may just have changed sides, and the visible panel has to follow it.
    CVRGClick();
}

// Sizes are halved again on the way back: a half height of 5 was loaded as 10 and returns as 5.
// The particle number loses any fraction before the cast, so 250.7 gives 250.
void TFLSMDataForm::WriteBack()
{
    Model->SetParticleNumber(static_cast<int32_t>(std::trunc(PNE->GetValue())));
    Model->SetFixedCollectionVolume(CVRG->ItemIndex() == 0);
    // The hidden box keeps its values too.
    Model->SetHalfBoxHeight(FHNE->GetValue() * 0.5);
    Model->SetHalfBoxWidth(FWNE->GetValue() * 0.5);
    Model->SetHalfHeightRatio(HRNE->GetValue() * 0.5);
    Model->SetHalfWidthRatio(WRNE->GetValue() * 0.5);
    Model->SetPrecalculatedRandom(RNRG->ItemIndex() != 0);
}

// Only the two ratios saved at opening are put back. What was typed needs no undoing, since the
// controls reach the model through WriteBack alone.
void TFLSMDataForm::UndoLiveEdits()
{
    Model->SetTimeScaleRatio(OpeningTimeScaleRatio);
    Model->SetSecondRatio(OpeningSecondRatio);
}

bool ShowFLSMDataForm(TMapObject& object, bool)
{
    // An object of another type gives false, the same answer as a dialog closed without OK.
    auto* model = dynamic_cast<TForwardLSModel*>(&object);
    if (model == nullptr)
        return false;
    TFLSMDataForm form(QApplication::activeWindow(), model);
    return form.exec() == QDialog::Accepted;
}
