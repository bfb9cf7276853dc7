#pragma once
// The forward LS model's dialog: the number of particles, the collection volume around each sensor (a
// box of fixed size, or one scaled with distance and height) and how random numbers are drawn. The
// model keeps half the box sizes and ratios; the dialog shows the whole ones. Everything waits for OK,
// the values of the hidden box included; "&Reset" puts the factory values into the controls only.
#include "dialogs/TPropertyDialog.h"

class QFrame;
class QPushButton;
class TForwardLSModel;
class TMapObject;
class TNumberEdit;
class TRadioGroup;

class TFLSMDataForm : public TPropertyDialog
{
    Q_OBJECT

public:
    TFLSMDataForm(QWidget* parent, TForwardLSModel* model);

    TNumberEdit* PNE = nullptr;
    TRadioGroup* CVRG = nullptr;
    QFrame* FAP = nullptr;
    TNumberEdit* FHNE = nullptr;
    TNumberEdit* FWNE = nullptr;
    QFrame* VAP = nullptr;
    TNumberEdit* WRNE = nullptr;
    TNumberEdit* HRNE = nullptr;
    TRadioGroup* RNRG = nullptr;
    QPushButton* ResetButton = nullptr;

protected:
    void WriteBack() override;
    void UndoLiveEdits() override;

private:
    void CVRGClick();
    void ResetButtonClick();

    TForwardLSModel* Model;
    double OpeningTimeScaleRatio;
    double OpeningSecondRatio;
};

bool ShowFLSMDataForm(TMapObject& object, bool flag);
