/*
 * Shows a modal notice with one check box and saves the choice when the notice closes. The
 * constructor decides from the object's type whether the box stands for the program option, and
 * done writes the option back under the same condition. The caller learns nothing about how the
 * notice was closed.
 */
#include "dialogs/TUserMessageForm.h"

#include "atmosphere/TMOSurfaceLayerModel.h"
#include "mapobjects/TKind.h"
#include "mapobjects/TMapObject.h"
#include "project/TSession.h"

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// A null object, or one of another type, makes the cast yield null; the box then starts ticked and
// its state is dropped at closing.
TUserMessageForm::TUserMessageForm(QWidget* parent, TMapObject* object)
    : QDialog(parent), TiesSetting(dynamic_cast<const TMOSurfaceLayerModel*>(object) != nullptr)
{
    setObjectName(QStringLiteral("TUserMessageForm"));
    setWindowTitle(QStringLiteral("Parameter Reset Notice"));
    InfoLabel = new QLabel(QStringLiteral("One or more surface layer model parameters are not valid and will be "
                                          "automatically adjusted to permit the model to run."),
                           this);
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    InfoLabel->setWordWrap(true);
    QFont font = InfoLabel->font();
    font.setPixelSize(13);
    InfoLabel->setFont(font);
    ShowCB = new QCheckBox(QStringLiteral("Display this message whenever model parameters are auto-reset"), this);
    ShowCB->setObjectName(QStringLiteral("ShowCB"));
    ShowCB->setChecked(TiesSetting ? Session().Program.Defaults.SurfaceLayerModel.ShowResetNotice : true);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(InfoLabel);
    layout->addWidget(ShowCB);
    layout->addLayout(buttons);
    setMinimumWidth(360);
}

// QDialog's accept and reject both end in done, so one override catches each way of closing.
void TUserMessageForm::done(int result)
{
    // OK, Escape and the close box all keep the choice of the check box.
    if (TiesSetting)
        Session().Program.Defaults.SurfaceLayerModel.ShowResetNotice = ShowCB->isChecked();
    // The option is stored first, so it is already up to date when exec returns to the caller.
    QDialog::done(result);
}

bool ShowUserMessageForm(TMapObject& object, bool)
{
    TUserMessageForm form(QApplication::activeWindow(), &object);
    // The result of exec is ignored: the notice offers no refusal, so closing it with Escape also
    // returns true.
    form.exec();
    return true;
}
