/*
 * Shows the local date and time in two sunken labels side by side, rewritten on a timer. The
 * constructor starts the timer, and each timeout goes through TimerEvent to the virtual Update, so
 * a subclass can change what a tick does. Until the first tick the labels hold their placeholder
 * texts. DateText and TimeText format only the value they are given.
 */
#include "app/TClockPanel.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace {

// Indexed by the day of the week from Sunday = 0.
const char* const DayAbbreviations[7] = {"Su", "M", "Tu", "W", "Th", "F", "Sa"};

constexpr int TimePanelWidth = 60;
constexpr int PanelHeight = 21;

QLabel* MakePanel(QWidget* parent, const char* name, const char* text)
{
    auto* panel = new QLabel(QString::fromLatin1(text), parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    panel->setAlignment(Qt::AlignCenter);
    panel->setMinimumHeight(PanelHeight);
    return panel;
}

// Pads to two digits but never cuts: 7 gives "07", while 123 would stay "123", so the year is
// reduced by % 100 before the call.
QString TwoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

TClockPanel::TClockPanel(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    FDatePanel = MakePanel(this, "DatePanel", "00/00/00");
    FTimePanel = MakePanel(this, "TimePanel", "00:00:00");
    FTimePanel->setFixedWidth(TimePanelWidth);

    // The date panel takes the width the time panel leaves.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FDatePanel, 1);
    layout->addWidget(FTimePanel, 0);
    resize(TimePanelWidth * 3, PanelHeight + 2 * lineWidth());

    FTimer = new QTimer(this);
    FTimer->setObjectName(QStringLiteral("Timer"));
    FTimer->setInterval(500);
    connect(FTimer, &QTimer::timeout, this, &TClockPanel::TimerEvent);
    FTimer->start();
}

TClockPanel::~TClockPanel() = default;

void TClockPanel::TimerEvent()
{
    Update();
}

void TClockPanel::Update()
{
    // One reading serves both labels, so date and time belong to the same instant even around
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    FDatePanel->setText(DateText(now.date()));
    FTimePanel->setText(TimeText(now.time()));
}

QString TClockPanel::DateText(const QDate& date)
{
    // dayOfWeek counts Monday = 1 to Sunday = 7.
    const int day = date.dayOfWeek() % 7;
    // Sunday's 7 has wrapped to index 0: 2 January 2005 gives "05/01/02 Su".
    return TwoDigits(date.year() % 100) + QLatin1Char('/') + TwoDigits(date.month()) + QLatin1Char('/') +
        TwoDigits(date.day()) + QLatin1Char(' ') + QString::fromLatin1(DayAbbreviations[day]);
}

QString TClockPanel::TimeText(const QTime& time)
{
    return QString::number(time.hour()) + QLatin1Char(':') + TwoDigits(time.minute()) + QLatin1Char(':') +
        TwoDigits(time.second());
}
