/*
 * Edits one multimeter in a modal dialog whose controls fall into two groups. The constructor
 * loads the controls from the meter, records the values that Cancel needs, and connects the
 * signals last, so that filling the dialog does not itself edit the meter. A click on a style
 * button or the fixed width box goes straight to the meter, and UndoLiveEdits reverses it from the
 * recorded values. Name and switch stay in their controls until WriteBack.
 */
#include "dialogs/TMultimeterForm.h"

#include "devices/TMultiMeter.h"
#include "dialogs/DialogControls.h"
#include "dialogs/TInputConnectionPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

TMultimeterForm::TMultimeterForm(QWidget* parent, TMultiMeter* meter)
    : TPropertyDialog(parent, "TMultimeterForm", "IDH_MULTIMETER"), Meter(meter), SavedFixedWidth(meter->FixedWidth),
      SavedStyle(meter->Style), SavedPosition(meter->GetMapPosition()), SavedWidth(meter->Width)
{
    Watch(meter);
    setWindowTitle(QStringLiteral("Multimeter"));
    auto* outer = new QVBoxLayout(this);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(MakeLabel(this, "L1", QStringLiteral("Name:"), QStringLiteral("Sensor name (unique)")));
    NE = new QLineEdit(QString::fromStdString(meter->GetDisplayName()), this);
    NE->setObjectName(QStringLiteral("NE"));
    new TEnterSwallower(NE);
    nameRow->addWidget(NE, 1);
    nameRow->addWidget(MakeLabel(this, "L8", QStringLiteral("Enabled:"), QStringLiteral("Enable/disable sensor")));
    EnabledCB = MakeSwitchCombo(this, "EnabledCB", meter->Enabled);
    nameRow->addWidget(EnabledCB);
    outer->addLayout(nameRow);

    auto* styleRow = new QHBoxLayout;
    auto* styleBox = new QGroupBox(QStringLiteral("Style"), this);
    styleBox->setObjectName(QStringLiteral("SGB"));
    auto* styles = new QHBoxLayout(styleBox);
    const auto radio = [styleBox, styles](const char* name, const char* caption) {
        auto* button = new QRadioButton(QString::fromLatin1(caption), styleBox);
        button->setObjectName(QString::fromLatin1(name));
        styles->addWidget(button);
        return button;
    };
    StRB = radio("StRB", "Large");
    SRB = radio("SRB", "Small");
    LRB = radio("LRB", "Label");
    styleRow->addWidget(styleBox);
    FixedWidthCB = new QCheckBox(QStringLiteral("Fixed width display"), this);
    FixedWidthCB->setObjectName(QStringLiteral("FixedWidthCB"));
    styleRow->addWidget(FixedWidthCB);
    outer->addLayout(styleRow);

    Connection = new TInputConnectionPanel(this, meter, meter->GetInputChannel());
    outer->addWidget(Connection, 1);
    outer->addLayout(MakeButtonRow());

    FixedWidthCB->setChecked(meter->FixedWidth);
    FixedWidthCB->setEnabled(meter->Style == TMultiMeter::LargeStyle);
    (meter->Style == TMultiMeter::LargeStyle       ? StRB
         : meter->Style == TMultiMeter::LabelStyle ? LRB
                                                   : SRB)
        ->setChecked(true);
    // Qt emits clicked for the person's clicks but not for setChecked, so selecting the opening
    // style in code cannot restyle the meter. The fixed width box uses toggled, which setChecked
    // does emit, and MeterStyleRBClick relies on that.
    for (QRadioButton* button : {StRB, SRB, LRB})
        connect(button, &QRadioButton::clicked, this, &TMultimeterForm::MeterStyleRBClick);
    connect(FixedWidthCB, &QCheckBox::toggled, this, [this](bool on) { Meter->SetFixedWidth(on); });
}

void TMultimeterForm::MeterStyleRBClick()
{
    // The three buttons exclude one another within their group box, so label is what remains when
    // the other two are unchecked.
    const uint8_t style = SRB->isChecked() ? TMultiMeter::SmallStyle
        : StRB->isChecked()                ? TMultiMeter::LargeStyle
                                           : TMultiMeter::LabelStyle;
    Meter->SetMeterStyle(style);
    const bool large = style == TMultiMeter::LargeStyle;
    // Going from large with fixed width on to small greys the box and then unchecks it; the
    // toggled signal calls SetFixedWidth(false).
    FixedWidthCB->setEnabled(large);
    // The box passes its state to the meter: another style turns fixed width off.
    FixedWidthCB->setChecked(large && Meter->FixedWidth);
}

void TMultimeterForm::WriteBack()
{
    Meter->SetName(NE->text().toStdString());
    Meter->SetEnabled(EnabledCB->currentIndex() != 0);
}

void TMultimeterForm::UndoLiveEdits()
{
    // These calls go to the meter and not through the controls, so MeterStyleRBClick does not run
    // and cannot turn the saved fixed width off again.
    Meter->SetMeterStyle(SavedStyle);
    Meter->SetFixedWidth(SavedFixedWidth);
    Meter->SetPosition(SavedPosition.x, SavedPosition.y);
    // The symbol as it was: its width, and its anchor, which follows the width.
    Meter->Width = SavedWidth;
    Meter->UpdateScreenPosition();
    Connection->PutBackOpeningConnection();
}

bool ShowMultimeterForm(TMapObject& object, bool)
{
    auto* meter = dynamic_cast<TMultiMeter*>(&object);
    // An object of another kind opens no dialog and gives false, the same answer as Cancel.
    if (meter == nullptr)
        return false;
    TMultimeterForm form(QApplication::activeWindow(), meter);
    return form.exec() == QDialog::Accepted;
}
