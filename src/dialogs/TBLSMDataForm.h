#pragma once
// The backward LS model's dialog: the number of particles, the horizontal tracking distance and its
// mode, the touchdown placement, whether stored touchdown catalogs are used and how a catalog is matched
// (standardized values or tolerances), and how random numbers are drawn. Most of these are shared by
// every backward model of the run. Everything waits for OK except "Restore default values", which puts
// the shared settings back to the factory values at once.
#include "dialogs/TPropertyDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
class TBackwardLSModel;
class TNumberEdit;
class TRadioGroup;

class TBLSMDataForm : public TPropertyDialog
{
    Q_OBJECT

public:
    TBLSMDataForm(QWidget* parent, TBackwardLSModel* model);

    QTabWidget* PageControl = nullptr;
    QWidget* ParametersTabSheet = nullptr;
    QWidget* CatalogsTabSheet = nullptr;
    TNumberEdit* ParticleNE = nullptr;
    QLabel* TDL = nullptr;
    TNumberEdit* HTDNE = nullptr;
    QComboBox* HTDCB = nullptr;
    TRadioGroup* TDRG = nullptr;
    TRadioGroup* TDPRG = nullptr;
    QCheckBox* TDCatalogUseCB = nullptr;
    TRadioGroup* RNRG = nullptr;
    TNumberEdit* ZsNE = nullptr;
    QRadioButton* StandardRB = nullptr;
    QRadioButton* UserRB = nullptr;
    QWidget* HidePanel = nullptr;
    TNumberEdit* ZoNE = nullptr;
    TNumberEdit* LNE = nullptr;
    TNumberEdit* SuNE = nullptr;
    TNumberEdit* SvNE = nullptr;
    TNumberEdit* SwNE = nullptr;
    QPushButton* ResetButton = nullptr;
    QPushButton* RestoreButton = nullptr;

    // Whether the Catalogs page is offered.
    bool CatalogsShown() const;

protected:
    void WriteBack() override;
    void StoreOnClose(bool accepted) override;

private:
    void TDRGClick();
    void TDCatalogUseCBClick();
    void ShowCatalogs(bool show);
    void ResetButtonClick();

    TBackwardLSModel* Model;
    double TrackingValue = 0.0;
};

bool ShowBLSMDataForm(TMapObject& object, bool flag);
