#pragma once
// The property dialog of the point concentration sensor: the general Properties page, the Species page
// (which gases it measures, and the names and weights of the five user gases of the tracer table) and
// the Measurement page (output mode, and per species the given concentration with its units).
#include "dialogs/TPropertyDialog.h"

class QTabWidget;
class TConcentrationSensor;
class TMapObject;
class TSensorPropertiesPage;
class TSensorSpeciesPages;

class TConcentrationSensorDataForm : public TPropertyDialog
{
    Q_OBJECT

public:
    TConcentrationSensorDataForm(QWidget* parent, TConcentrationSensor* sensor);

    QTabWidget* PageControl = nullptr;
    TSensorPropertiesPage* PTS = nullptr;
    // The Species and Measurement pages.
    TSensorSpeciesPages* Pages = nullptr;

protected:
    void WriteBack() override;
    void UndoLiveEdits() override;
    void StoreOnClose(bool accepted) override;

private:
    TConcentrationSensor* Sensor;
};

bool ShowConcentrationSensorDataForm(TMapObject& object, bool flag);
