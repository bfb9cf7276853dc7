/*
 * Turns one clicked sensor kind and a count into new sensors on a platform. The constructor builds
 * a radio button for each offered registry record and greys those the platform cannot take; a
 * click stores the kind and unlocks Add. The platform gains no sensor until done() runs with
 * Accepted: it commits the typed number, checks the total against the limit and only then creates
 * the sensors. The kind clicked last lives in a function-local static, so it outlasts the dialog.
 */
#include "dialogs/TSensorSelectionForm.h"

#include "dialogs/DialogControls.h"
#include "dialogs/TRadioGroup.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/Units.h"
#include "platform/Prompter.h"
#include "platforms/TSensorPlatform.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"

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

// Returned by reference, so the click handler writes the same byte that LastChosenKind reads.
uint8_t& LastKind()
{
    static uint8_t kind = 255;
    return kind;
}

// The sensor kinds offered, by their slots.
std::vector<const TKindRecord*> OfferedKinds()
{
    // A negative AddSlot or a missing Make function keeps a kind out of the dialog.
    std::vector<const TKindRecord*> offered;
    for (const TKindRecord* record : TKindRegistry::Instance().Records())
        if (record->IsSensorKind() && record->Sensor.AddSlot >= 0 && record->Sensor.Make)
            offered.push_back(record);
    // The sort is stable, so records with equal slots stay in registry order.
    std::ranges::stable_sort(offered, {}, [](const TKindRecord* record) { return record->Sensor.AddSlot; });
    return offered;
}

// The main window's wind statistics tool button, when there is a main window.
bool StatisticsToolEnabled()
{
    // The first top-level window that holds the button decides, however deeply the button is
    // nested. Without such a button the kind is not held back.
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
    PointPlatform = platform->GetPlatformKind() == PlatformLayout::Point;

    RBGB = new QGroupBox(QStringLiteral("Sensor type"), this);
    RBGB->setObjectName(QStringLiteral("RBGB"));
    auto* choices = new QVBoxLayout(RBGB);
    for (const TKindRecord* record : OfferedKinds()) {
        const uint8_t kind = record->Sensor.Index;
        auto* button = new QRadioButton(QString::fromLatin1(record->Sensor.AddCaption), RBGB);
        button->setObjectName(QStringLiteral("SensorTypeRB") + QString::number(Choices.size()));
        bool enabled = platform->CanAddSensor(kind, false);
        if (kind == SensorKindIndex::WindStatistics)
            enabled = enabled && StatisticsToolEnabled();
        button->setEnabled(enabled);
        // The kind is captured by value because the loop variable is gone when the click comes.
        // LastKind keeps the click even if the dialog is then cancelled.
        connect(button, &QRadioButton::clicked, this, [this, kind] {
            OKButton->setEnabled(true);
            ChosenKind = kind;
            LastKind() = kind;
        });
        choices->addWidget(button);
        Choices.push_back(button);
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
    // Push buttons in a QDialog are auto-default, so without this Enter in the number field could
    // press one of them.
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

// The number field is greyed for other platforms, so its content is ignored there and one sensor
// is requested.
int TSensorSelectionForm::RequestedCount() const
{
    return PointPlatform ? RoundHalfAway(SCNE->GetValue()) : 1;
}

// Both accept() and reject() end here. Returning before QDialog::done keeps the dialog open, so
// the user can lower the number: with 48 sensors present, 3 more make 51 and are refused, while 2
// make 50 and pass.
void TSensorSelectionForm::done(int result)
{
    if (result == Accepted) {
        // The number typed but still uncommitted counts.
        if (SCNE->isModified()) {
            // A made-up loss of focus commits the typed text. sendEvent delivers it before
            // returning, so RequestedCount below reads the new number.
            QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
            QApplication::sendEvent(SCNE, &out);
        }
        const int count = RequestedCount();
        if (count + Platform->GetSensorCount() > MaxSensors) {
            CurrentPrompter().MessageBox(TooManyText, PlainMessageCaption, Prompter::Buttons::OK, Prompter::Icon::None);
            return;
        }
        if (ChosenKind >= 0) {
            // The clamp makes a missing selection (-1) count as 0, Measured; cast unclamped it
            // would become 255.
            const auto mode = static_cast<uint8_t>(std::max(0, OutputModeRG->ItemIndex()));
            for (int i = 0; i < count; ++i)
                CreateSensorOfKind(ChosenKind, Platform, mode, NewSensorTop);
        }
    }
    QDialog::done(result);
}
