#pragma once
// A panel that shows the local date and time, refreshed twice a second.
#include <QDate>
#include <QFrame>
#include <QString>
#include <QTime>

class QLabel;
class QTimer;

class TClockPanel : public QFrame
{
    Q_OBJECT

public:
    explicit TClockPanel(QWidget* parent = nullptr);
    ~TClockPanel() override;

    // Refreshes the date and time texts from the local clock.
    virtual void Update();

    // "07/03/15 Th": two-digit year, month and day, then the day of the week.
    static QString DateText(const QDate& date);
    // "9:05:07": the hour without a leading zero.
    static QString TimeText(const QTime& time);

    QLabel* DatePanel() const { return FDatePanel; }
    QLabel* TimePanel() const { return FTimePanel; }
    QTimer* Timer() const { return FTimer; }

protected Q_SLOTS:
    void TimerEvent();

private:
    QLabel* FDatePanel = nullptr;
    QLabel* FTimePanel = nullptr;
    QTimer* FTimer = nullptr;
};
