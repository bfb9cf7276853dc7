#pragma once
// The condition number plot's dialog. Its controls show fixed starting values and are tied to nothing:
// OK and Cancel only close it and Help does nothing, so the plot and its platform stay as they are.
#include <QDialog>

class QPushButton;
class TConditionNumberPlot;
class TContourPlatform;
class TMapObject;

class TConditionPlotForm : public QDialog
{
    Q_OBJECT

public:
    TConditionPlotForm(QWidget* parent, TConditionNumberPlot* plot, TContourPlatform* platform);

    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HB = nullptr;

private:
    QWidget* BuildPropertiesPage(QWidget* parent);
    QWidget* BuildOptionsPage(QWidget* parent);

    TConditionNumberPlot* Plot;
    TContourPlatform* Platform;
};

bool ShowConditionPlotForm(TMapObject& object, bool flag);
