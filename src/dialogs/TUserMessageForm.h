#pragma once
// The notice the surface-layer model shows before it puts its own unusable parameters back to usable
// values at a rewind. Its one check box is the program option that asks for the notice.
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class TMapObject;

class TUserMessageForm : public QDialog
{
    Q_OBJECT

public:
    TUserMessageForm(QWidget* parent, TMapObject* object);

    void done(int result) override;

    QLabel* InfoLabel = nullptr;
    QCheckBox* ShowCB = nullptr;
    QPushButton* OKButton = nullptr;

private:
    // The option belongs to the surface-layer model only.
    bool TiesSetting;
};

bool ShowUserMessageForm(TMapObject& object, bool flag);
