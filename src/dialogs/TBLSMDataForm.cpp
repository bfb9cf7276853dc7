/*
 * Builds the dialog, loads it from the model and copies the controls back in WriteBack. The
 * constructor connects its signals last, so filling the controls sets off none of the handlers.
 * TrackingValue, not the distance edit, holds the tracking distance, because TDRGClick blanks that
 * edit while the mode is not user-defined. ShowCatalogs adds or removes the Catalogs page, and
 * CatalogsShown reads that state back from the tab widget, so there is no separate flag to keep in
 * step. Tolerances are fractions in the model and percentages in the edits.
 */
#include "dialogs/TBLSMDataForm.h"

#include "controls/TNumberEdit.h"
#include "dialogs/DialogControls.h"
#include "dialogs/TRadioGroup.h"
#include "dispersion/TBackwardLSModel.h"
#include "project/TSession.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A new backward model's tracking distance is user-defined and its touchdowns placed as required.
constexpr bool DefaultUserTrackingDistance = true;
constexpr bool DefaultPlaceAsRequired = true;

// One tolerance row: label, the plus-minus sign, the edit in percent and "%".
TNumberEdit* AddTolerance(QGridLayout* grid, int row, QWidget* parent, const char* labelName, const QString& caption,
                          const TNumberRow& edit)
{
    // Label, sign, edit and percent mark take columns 0 to 3, so rows added to the same grid line
    // up.
    grid->addWidget(MakeLabel(parent, labelName, caption), row, 0);
    auto* sign = MakeLabel(parent, "", QStringLiteral("\u00B1"));
    grid->addWidget(sign, row, 1);
    TNumberEdit* number = MakeNumberEdit(parent, edit);
    grid->addWidget(number, row, 2);
    grid->addWidget(MakeLabel(parent, "", QStringLiteral("%")), row, 3);
    return number;
}

} // namespace

// Both pages are built before any value is loaded. The Catalogs page is laid out even when it
// stays out of the tabs, because ResetButtonClick and WriteBack use its edits whether or not it is
// shown.
TBLSMDataForm::TBLSMDataForm(QWidget* parent, TBackwardLSModel* model)
    : TPropertyDialog(parent, "TBLSMDataForm", "IDH_BLSM"), Model(model)
{
    Watch(model);
    setWindowTitle(QStringLiteral("Backward LS Model"));
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    ParametersTabSheet = new QWidget;
    ParametersTabSheet->setObjectName(QStringLiteral("ParametersTabSheet"));
    auto* grid = new QGridLayout;
    QLabel* particles = MakeLabel(ParametersTabSheet, "Label1", QStringLiteral("Number of Particles:"));
    particles->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(particles, 0, 0);
    ParticleNE = MakeNumberEdit(ParametersTabSheet, {"ParticleNE", esWhole, 0, 0, false, false, 100.0});
    ParticleNE->SetDefaultValue(100);
    grid->addWidget(ParticleNE, 0, 1);
    TDL = MakeLabel(ParametersTabSheet, "TDL", QStringLiteral("Tracking distance:"));
    TDL->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(TDL, 1, 0);
    HTDNE = MakeNumberEdit(ParametersTabSheet, {"HTDNE", esPositiveDouble, 2, 6, true, true, 1e-05});
    grid->addWidget(HTDNE, 1, 1);
    std::vector<std::string> units(std::begin(TBackwardLSModel::TrackingDistanceUnitNames),
                                   std::end(TBackwardLSModel::TrackingDistanceUnitNames));
    // The entries follow the model's own table of names, and WriteBack stores the selected index
    // as the unit code, so the order of that table matters.
    HTDCB = MakeUnitCombo(ParametersTabSheet, "HTDCB", units, model->GetTrackingDistanceUnit());
    grid->addWidget(HTDCB, 1, 2);
    const QStringList twoModes{QStringLiteral("Minimum required"), QStringLiteral("User-defined")};
    // The order of the buttons carries meaning: index 0 stands for false and index 1 for true in
    // loading, reset and WriteBack. The same holds for TDPRG and RNRG below.
    TDRG = new TRadioGroup(ParametersTabSheet, "TDRG", QStringLiteral("Horizontal tracking distance mode"), twoModes, 2);
    TDPRG = new TRadioGroup(ParametersTabSheet, "TDPRG", QStringLiteral("Touchdown placement"),
                            {QStringLiteral("All available"), QStringLiteral("As required")}, 2);
    auto* catalogs = new QGroupBox(QStringLiteral("Touchdown catalogs"), ParametersTabSheet);
    catalogs->setObjectName(QStringLiteral("GroupBox1"));
    TDCatalogUseCB = new QCheckBox(QStringLiteral("Use precalculated catalogs if available"), catalogs);
    TDCatalogUseCB->setObjectName(QStringLiteral("TDCatalogUseCB"));
    (new QVBoxLayout(catalogs))->addWidget(TDCatalogUseCB);
    RNRG = new TRadioGroup(ParametersTabSheet, "RNRG", QStringLiteral("Random number generation"),
                           {QStringLiteral("Just-in-time "), QStringLiteral("Precalculated ")}, 2);
    auto* parameters = new QVBoxLayout(ParametersTabSheet);
    parameters->addLayout(grid);
    for (QWidget* w : std::initializer_list<QWidget*>{TDRG, TDPRG, catalogs, RNRG})
        parameters->addWidget(w);
    parameters->addStretch(1);

    CatalogsTabSheet = new QWidget;
    CatalogsTabSheet->setObjectName(QStringLiteral("CatalogsTabSheet"));
    auto* catalogLayout = new QVBoxLayout(CatalogsTabSheet);
    auto* zcGrid = new QGridLayout;
    // This row sits outside HidePanel, so the Zc tolerance stays in view for standardized and
    // user-selected values alike.
    ZsNE = AddTolerance(zcGrid, 0, CatalogsTabSheet, "Label7", QStringLiteral("Zc tolerance:"),
                        {"ZsNE", esPositiveDouble, 2, 2});
    catalogLayout->addLayout(zcGrid);
    // The two buttons share a parent, which is what makes Qt treat them as exclusive; moving one
    // into another widget would let both be checked.
    StandardRB = new QRadioButton(QStringLiteral("Standardized values for Zo and L"), CatalogsTabSheet);
    StandardRB->setObjectName(QStringLiteral("StandardRB"));
    UserRB = new QRadioButton(QStringLiteral("User-selected values"), CatalogsTabSheet);
    UserRB->setObjectName(QStringLiteral("UserRB"));
    catalogLayout->addWidget(StandardRB);
    catalogLayout->addWidget(UserRB);
    // The five tolerances that standardized catalogs do not use, on one panel: shown only while the
    // values are user-selected.
    HidePanel = new QWidget(CatalogsTabSheet);
    HidePanel->setObjectName(QStringLiteral("HidePanel"));
    auto* tolerances = new QGridLayout(HidePanel);
    const TNumberRow tolerance{"", esPositiveDouble, 1, 1, true, true, 1e-05};
    // Each row copies the common edit settings and changes only the name, so a new limit for these
    // five edits belongs in the shared template.
    auto row = [&](int index, const char* label, const QString& caption, const char* name) {
        TNumberRow edit = tolerance;
        edit.Name = name;
        return AddTolerance(tolerances, index, HidePanel, label, caption, edit);
    };
    ZoNE = row(0, "ZoL", QStringLiteral("Zo tolerance: "), "ZoNE");
    LNE = row(1, "LL", QStringLiteral("L tolerance: "), "LNE");
    SuNE = row(2, "Label6", QStringLiteral("Su/u* tolerance: "), "SuNE");
    SvNE = row(3, "Label15", QStringLiteral("Sv/u* tolerance: "), "SvNE");
    SwNE = row(4, "Label30", QStringLiteral("Sw/u* tolerance: "), "SwNE");
    catalogLayout->addWidget(HidePanel);
    catalogLayout->addStretch(1);

    // Only this page is added here. The Catalogs page joins it through ShowCatalogs once the
    // model's setting is known.
    PageControl->addTab(ParametersTabSheet, QStringLiteral("&Parameters"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(PageControl);
    auto* extra = new QHBoxLayout;
    ResetButton = new QPushButton(QStringLiteral("&Set to default values"), this);
    ResetButton->setObjectName(QStringLiteral("ResetButton"));
    ResetButton->setToolTip(QStringLiteral("Reset values to defaults"));
    RestoreButton = new QPushButton(QStringLiteral("&Restore default values "), this);
    RestoreButton->setObjectName(QStringLiteral("RestoreButton"));
    RestoreButton->setToolTip(QStringLiteral("Reset values to defaults"));
    extra->addWidget(ResetButton);
    extra->addWidget(RestoreButton);
    extra->addStretch(1);
    outer->addLayout(extra);
    outer->addLayout(MakeButtonRow());
    HB->setObjectName(QStringLiteral("HSB"));

    // Enter in an edit commits the number; it never presses a button of the pages.
    for (QPushButton* button : findChildren<QPushButton*>())
        if (button != OKButton && button != CancelButton && button != HB)
            button->setAutoDefault(false);
    ParticleNE->SetValue(model->ParticleNumber);
    // The number belongs to the unit already selected in HTDCB. Choosing another unit does not
    // convert it: 100 stays 100 and is then stored under the new unit.
    TrackingValue = model->GetTrackingDistanceInUnits();
    HTDNE->SetValue(TrackingValue);
    TDRG->SetItemIndex(model->GetUserTrackingDistance() ? 1 : 0);
    TDPRG->SetItemIndex(model->GetPlaceAsRequired() ? 1 : 0);
    StandardRB->setChecked(model->GetStandardCatalogs());
    UserRB->setChecked(!model->GetStandardCatalogs());
    HidePanel->setVisible(UserRB->isChecked());
    // The model keeps fractions and the edits show percent: 0.1 appears as 10, and WriteBack
    // multiplies by 0.01 to get 0.1 again.
    ZoNE->SetValue(model->GetZoTolerance() * 100.0);
    ZsNE->SetValue(model->GetZcTolerance() * 100.0);
    LNE->SetValue(model->GetLTolerance() * 100.0);
    SuNE->SetValue(model->GetSuTolerance() * 100.0);
    SvNE->SetValue(model->GetSvTolerance() * 100.0);
    SwNE->SetValue(model->GetSwTolerance() * 100.0);
    TDCatalogUseCB->setChecked(model->GetUseCatalogs());
    // This has to come before the choice of page below, which needs the Catalogs page among the
    // tabs. TDRGClick then relies on the index already set in TDRG.
    ShowCatalogs(TDCatalogUseCB->isChecked());
    TDRGClick();
    RNRG->SetItemIndex(model->UsePrecalculatedRandom ? 1 : 0);
    // The remembered page is reopened only if it is offered; otherwise the dialog opens on
    // Parameters.
    if (model->DialogPage != 0 && CatalogsShown())
        PageControl->setCurrentWidget(CatalogsTabSheet);

    connect(TDRG, &TRadioGroup::Clicked, this, &TBLSMDataForm::TDRGClick);
    connect(TDPRG, &TRadioGroup::Clicked, this, &TBLSMDataForm::TDRGClick);
    // Keeps the full value outside the edit, so a change to the minimum mode and back can show it
    // again.
    connect(HTDNE, &TNumberEdit::OnValueUpdate, this, [this] { TrackingValue = HTDNE->GetValue(); });
    connect(TDCatalogUseCB, &QCheckBox::clicked, this, &TBLSMDataForm::TDCatalogUseCBClick);
    for (QRadioButton* button : {StandardRB, UserRB})
        connect(button, &QRadioButton::clicked, this, [this] { HidePanel->setVisible(UserRB->isChecked()); });
    connect(ResetButton, &QPushButton::clicked, this, &TBLSMDataForm::ResetButtonClick);
    // The shared settings are restored first and the controls reloaded after that. The dialog
    // keeps no copy of the earlier settings, so Cancel has nothing here to put back.
    connect(RestoreButton, &QPushButton::clicked, this, [this] {
        TBackwardLSModel::RestoreFactoryDefaults();
        ResetButtonClick();
    });
}

bool TBLSMDataForm::CatalogsShown() const
{
    // indexOf gives -1 for a page that is not among the tabs.
    return PageControl->indexOf(CatalogsTabSheet) >= 0;
}

// A repeated call with the same argument leaves the tabs alone, since the page is added only when
// absent and removed only when present. removeTab does not delete the page, so its edits keep
// their contents while it is out of sight and can be shown again.
void TBLSMDataForm::ShowCatalogs(bool show)
{
    if (show && !CatalogsShown())
        PageControl->addTab(CatalogsTabSheet, QStringLiteral("&Catalogs"));
    else if (!show && CatalogsShown())
        PageControl->removeTab(PageControl->indexOf(CatalogsTabSheet));
    // The distance mode and the touchdown placement can be chosen only while catalogs are in use.
    TDRG->setEnabled(show);
    TDPRG->setEnabled(show);
}

void TBLSMDataForm::TDRGClick()
{
    // The distance shows only while the person sets it; the value typed is kept meanwhile.
    const bool user = TDRG->ItemIndex() == 1;
    HTDNE->setEnabled(user);
    HTDCB->setEnabled(user);
    // The text shows two decimals, so 100 reads 100.00, while TrackingValue keeps any further
    // digits.
    if (user)
        HTDNE->setText(QString::fromStdString(TNumberEdit::FormatPattern("#####0.00", TrackingValue)));
    else
        HTDNE->setText(QString());
    SetControlEnabled(HTDCB, TDL, user);
}

// Turning catalogs on or off takes the distance mode from the model again, so a mode clicked since
// opening but not yet accepted is dropped. TDRGClick comes last because it reads the index set
// here.
void TBLSMDataForm::TDCatalogUseCBClick()
{
    const bool use = TDCatalogUseCB->isChecked();
    TDRG->SetItemIndex(Model->GetUserTrackingDistance() ? 1 : 0);
    // Without catalogs the placement is fixed at "As required"; with them it returns to the
    // model's stored choice.
    TDPRG->SetItemIndex(use ? (Model->GetPlaceAsRequired() ? 1 : 0) : 1);
    ShowCatalogs(use);
    TDRGClick();
}

// Loads the program's defaults into the controls only; the model changes when WriteBack runs.
void TBLSMDataForm::ResetButtonClick()
{
    const auto& d = Session().Program.Defaults.BackwardLSModel;
    ParticleNE->SetValue(d.ParticleNumber);
    // The default distance goes with the first unit in the list. If another unit stayed selected,
    // the same number would mean a different length.
    HTDCB->setCurrentIndex(0);
    TrackingValue = d.TrackingDistance;
    HTDNE->SetValue(d.TrackingDistance);
    TDCatalogUseCB->setChecked(d.UseStoredCatalogs);
    TDRG->SetItemIndex(DefaultUserTrackingDistance ? 1 : 0);
    TDPRG->SetItemIndex(DefaultPlaceAsRequired ? 1 : 0);
    StandardRB->setChecked(d.UseStandardCatalogs);
    // Qt does not let the checked button of an exclusive pair be unchecked directly. With
    // StandardRB checked and a default of false, the call above has no effect and this one makes
    // the switch.
    UserRB->setChecked(!d.UseStandardCatalogs);
    if (d.UseStoredCatalogs != CatalogsShown()) {
        const bool enabled = TDRG->isEnabled();
        ShowCatalogs(d.UseStoredCatalogs);
        TDRG->setEnabled(enabled);
        TDPRG->setEnabled(enabled);
    }
    ZsNE->SetValue(d.ZcTolerance * 100.0);
    ZoNE->SetValue(d.ZoTolerance * 100.0);
    LNE->SetValue(d.LTolerance * 100.0);
    SuNE->SetValue(d.SigmaUTolerance * 100.0);
    SvNE->SetValue(d.SigmaVTolerance * 100.0);
    SwNE->SetValue(d.SigmaWTolerance * 100.0);
    if (HTDNE->isEnabled())
        TDRGClick();
}

void TBLSMDataForm::WriteBack()
{
    Model->SetParticleNumber(static_cast<int32_t>(std::trunc(ParticleNE->GetValue())));
    // The unit is set before the distance, because TrackingValue is a number in that unit. It is
    // read from the member, as the edit is blank in the minimum mode.
    Model->SetTrackingDistanceUnit(static_cast<uint8_t>(HTDCB->currentIndex()));
    Model->SetTrackingDistanceInUnits(TrackingValue);
    Model->SetUserTrackingDistance(TDRG->ItemIndex() != 0);
    Model->SetPlaceAsRequired(TDPRG->ItemIndex() != 0);
    Model->SetUseCatalogs(TDCatalogUseCB->isChecked());
    // Standardized matching is stored only together with catalog use: with catalogs off this
    // passes false even if StandardRB is checked.
    Model->SetStandardCatalogs(StandardRB->isChecked() && TDCatalogUseCB->isChecked());
    Model->SetZoTolerance(ZoNE->GetValue() * 0.01);
    Model->SetZcTolerance(ZsNE->GetValue() * 0.01);
    Model->SetLTolerance(LNE->GetValue() * 0.01);
    Model->SetSuTolerance(SuNE->GetValue() * 0.01);
    Model->SetSvTolerance(SvNE->GetValue() * 0.01);
    Model->SetSwTolerance(SwNE->GetValue() * 0.01);
    Model->SetPrecalculatedRandom(RNRG->ItemIndex() != 0);
}

// The page is remembered only after OK. With the Catalogs page removed, the current page is
// Parameters and 0 is stored.
void TBLSMDataForm::StoreOnClose(bool accepted)
{
    if (accepted)
        Model->SetDialogPage(PageControl->currentWidget() == CatalogsTabSheet ? 1 : 0);
}

// Runs the dialog modally and returns true only for OK. An object that is not a backward model
// gives false and no dialog.
bool ShowBLSMDataForm(TMapObject& object, bool)
{
    auto* model = dynamic_cast<TBackwardLSModel*>(&object);
    if (model == nullptr)
        return false;
    TBLSMDataForm form(QApplication::activeWindow(), model);
    return form.exec() == QDialog::Accepted;
}
