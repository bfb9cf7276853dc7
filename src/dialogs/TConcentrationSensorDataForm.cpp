/*
 * Puts together the sensor's dialog from two helpers: PTS for the general properties, and Pages
 * for the species and measurement tabs. The form holds no sensor values itself; WriteBack and
 * UndoLiveEdits pass the work on to the helpers, and StoreOnClose notes the open tab on the
 * sensor, where the constructor reads it.
 */
#include "dialogs/TConcentrationSensorDataForm.h"

#include "dialogs/DialogControls.h"
#include "dialogs/TSensorPropertiesPage.h"
#include "dialogs/TSensorSpeciesPages.h"
#include "dialogs/TSpeciesCheckList.h"
#include "sensors/TConcentrationSensor.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

TConcentrationSensorDataForm::TConcentrationSensorDataForm(QWidget* parent, TConcentrationSensor* sensor)
    : TPropertyDialog(parent, "TConcentrationSensorDataForm", "IDH_POINTCSENSOR"), Sensor(sensor)
{
    Watch(sensor);
    setWindowTitle(QString::fromStdString(sensor->BaseName).trimmed());
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    PTS = new TSensorPropertiesPage(PageControl, sensor);
    PTS->setObjectName(QStringLiteral("PTS"));
    PageControl->addTab(PTS, QStringLiteral("&Properties"));

    Pages = new TSensorSpeciesPages(PageControl, sensor, {});
    PageControl->addTab(Pages->SpeciesPage, QStringLiteral("&Species"));
    PageControl->addTab(Pages->MeasurementPage, QStringLiteral("&Measurement"));
    // Deletable also decides about editing here: when it is false, the enabled switch is disabled
    // and the species list locked.
    const bool deletable = sensor->Deletable;
    Pages->SetEditable(deletable);
    SetControlEnabled(PTS->EnabledCB, PTS->EL, deletable);
    Pages->SpeciesCLB->SetLocked(!deletable);
    // Any stored page other than 0 or 1 opens the last tab.
    PageControl->setCurrentIndex(sensor->DialogPage == 0 ? 0 : sensor->DialogPage == 1 ? 1 : 2);
    // Connected after the opening tab is chosen, so that this first change commits nothing.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { CommitPendingEdits(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(MakeButtonRow());
}

void TConcentrationSensorDataForm::WriteBack()
{
    Pages->WriteBackGivenMode();
    PTS->WriteBack();
    Pages->WriteBackSpecies();
}

void TConcentrationSensorDataForm::UndoLiveEdits()
{
    PTS->UndoLiveEdits();
    Pages->UndoUnitChanges();
}

// The tab is kept after Cancel as well, as the argument is ignored.
void TConcentrationSensorDataForm::StoreOnClose(bool)
{
    Sensor->SetDialogPage(PageControl->currentIndex());
}

bool ShowConcentrationSensorDataForm(TMapObject& object, bool)
{
    auto* sensor = dynamic_cast<TConcentrationSensor*>(&object);
    if (sensor == nullptr)
        return false;
    TConcentrationSensorDataForm form(QApplication::activeWindow(), sensor);
    return form.exec() == QDialog::Accepted;
}
