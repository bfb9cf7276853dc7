#include "dialogs/TSensorSelectionForm.h"

#include "dialogs/DialogControls.h"
#include "dialogs/TRadioGroup.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/Units.h"
#include "platform/Prompter.h"
#include "platforms/TSensorPlatform.h"
#include "sensors/SensorFactory.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr std::array<const char*, TSensorSelectionForm::ChoiceCount> ChoiceCaptions = {
    "&Concentration sensor",   "&Standard anemometer", "S&onic anemometer", "C&up anemometer", "Wind &vane",
    "&Wind statistics sensor", "&Temperature sensor",  "&Pressure sensor"};

uint8_t& LastKind()
{
    static uint8_t kind = 255;
    return kind;
}

// The map-object kind of a sensor kind, for asking whether its class is built.
TKind MapKindOf(uint8_t sensorKind)
{
    switch (sensorKind) {
    case 0: return TKind::StandardAnemometer;
    case 2: return TKind::LSConcentrationSensor;
    case 4: return TKind::Thermometer;
    case 6: return TKind::PressureSensor;
    case 10: return TKind::WindStatisticsSensor;
    case 11: return TKind::SonicAnemometer;
    case 12: return TKind::CupAnemometer;
    case 13: return TKind::WindVane;
    default: return TKind::LSConcentrationSensor;
    }
}

// The main window's wind statistics tool button, when there is a main window.
bool StatisticsToolEnabled()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (const QWidget* button = top->findChild<QWidget*>(QStringLiteral("StatisticsSensorSB")))
            return button->isEnabled();
    return true;
}

} // namespace

TSensorSelectionForm::TSensorSelectionForm(QWidget* parent, TSensorPlatform* platform)
    : QDialog(parent), Platform(platform)
{
    setObjectName(QStringLiteral("TSensorSelectionForm"));
    setWindowTitle(QStringLiteral("Add Sensor"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    PointPlatform = platform->Kind == TKind::PointPlatform;

    RBGB = new QGroupBox(QStringLiteral("Sensor type"), this);
    RBGB->setObjectName(QStringLiteral("RBGB"));
    auto* choices = new QVBoxLayout(RBGB);
    for (int i = 0; i < ChoiceCount; ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(ChoiceCaptions[static_cast<std::size_t>(i)]), RBGB);
        button->setObjectName(QStringLiteral("SensorTypeRB") + QString::number(i));
        const uint8_t kind = ChoiceKinds[static_cast<std::size_t>(i)];
        // A kind whose class is not in the program yet is not offered.
        bool enabled =
            TKindRegistry::Instance().Find(MapKindOf(kind)) != nullptr && platform->CanAddSensor(kind, false);
        if (kind == 10)
            enabled = enabled && StatisticsToolEnabled();
        button->setEnabled(enabled);
        connect(button, &QRadioButton::clicked, this, [this, kind] {
            OKButton->setEnabled(true);
            ChosenKind = kind;
            LastKind() = kind;
        });
        choices->addWidget(button);
        Choices[static_cast<std::size_t>(i)] = button;
    }

    NP = new QFrame(this);
    NP->setObjectName(QStringLiteral("NP"));
    NP->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* number = new QHBoxLayout(NP);
    auto* label = MakeLabel(NP, "ST", QStringLiteral("Number to add:"));
    number->addWidget(label);
    SCNE = MakeNumberEdit(NP, {"SCNE", esWhole, 0, 0, false, false});
    SCNE->SetDefaultValue(1);
    SCNE->SetValue(1);
    SCNE->setMaximumWidth(70);
    number->addWidget(SCNE);
    number->addStretch(1);
    NP->setEnabled(PointPlatform);

    OutputModeRG = new TRadioGroup(this, "OutputModeRG", QStringLiteral("Output mode"),
                                   {QStringLiteral("&Measured"), QStringLiteral("&Unknown")}, 2);
    OutputModeRG->SetItemIndex(PointPlatform ? 0 : 1);
    OutputModeRG->setEnabled(PointPlatform);

    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    OKButton = new QPushButton(QStringLiteral("&Add"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setEnabled(false);
    for (QPushButton* button : {CancelButton, OKButton})
        button->setAutoDefault(false);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    setMinimumWidth(280);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RBGB);
    layout->addWidget(NP);
    layout->addWidget(OutputModeRG);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(CancelButton);
    row->addWidget(OKButton);
    layout->addLayout(row);
}

uint8_t TSensorSelectionForm::LastChosenKind()
{
    return LastKind();
}

int TSensorSelectionForm::RequestedCount() const
{
    return PointPlatform ? RoundHalfAway(SCNE->GetValue()) : 1;
}

void TSensorSelectionForm::done(int result)
{
    if (result == Accepted) {
        // The number typed and not yet committed counts.
        if (SCNE->isModified()) {
            QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
            QApplication::sendEvent(SCNE, &out);
        }
        const int count = RequestedCount();
        if (count + Platform->GetSensorCount() > MaxSensors) {
            CurrentPrompter().MessageBox(TooManyText, PlainMessageCaption, Prompter::Buttons::OK, Prompter::Icon::None);
            return;
        }
        if (ChosenKind >= 0) {
            const auto mode = static_cast<uint8_t>(std::max(0, OutputModeRG->ItemIndex()));
            for (int i = 0; i < count; ++i)
                CreateSensorOfKind(ChosenKind, Platform, mode);
        }
    }
    QDialog::done(result);
}
