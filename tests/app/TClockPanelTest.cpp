// The clock panel: its date and time texts, its parts and its refresh.
#include "app/TClockPanel.h"
#include "app/UiTestApp.h"

#include <QDate>
#include <QEventLoop>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Checks the clock panel's two text functions against tables of expected strings, then a live
// panel: its blank start, the refresh its timer brings and the widths of its two labels. The live
// tests call EnsureApp first, since Qt widgets need an application object. They find the labels
// and the timer by objectName, so renaming one in the panel makes these tests fail.
TEST(TClockPanelTest, DateTextNamesTheDayOfTheWeek)
{
    // 30 June 2024 was a Sunday; 15 March 2007 a Thursday; 2 January 2000 a Sunday.
    struct TCase
    {
        QDate Date;
        // Monday, Wednesday and Friday take one letter; days that share a first letter take two:
        // Tu and Th, Sa and Su. The year keeps its last two digits, so 2000 gives "00".
        const char* Text;
    } cases[] = {
        {QDate(2024, 6, 30), "24/06/30 Su"},  {QDate(2024, 7, 1), "24/07/01 M"},   {QDate(2024, 7, 2), "24/07/02 Tu"},
        {QDate(2024, 7, 3), "24/07/03 W"},    {QDate(2024, 7, 4), "24/07/04 Th"},  {QDate(2024, 7, 5), "24/07/05 F"},
        {QDate(2024, 7, 6), "24/07/06 Sa"},   {QDate(2007, 3, 15), "07/03/15 Th"}, {QDate(2000, 1, 2), "00/01/02 Su"},
        {QDate(2099, 12, 31), "99/12/31 Th"},
    };
    for (const auto& tc : cases)
        EXPECT_EQ(TClockPanel::DateText(tc.Date).toStdString(), tc.Text) << tc.Text;
}

TEST(TClockPanelTest, TimeTextHasNoLeadingZeroOnTheHour)
{
    struct TCase
    {
        QTime Time;
        const char* Text;
    } cases[] = {
        {QTime(0, 0, 5), "0:00:05"},
        {QTime(9, 5, 7), "9:05:07"},
        {QTime(12, 0, 0), "12:00:00"},
        {QTime(23, 59, 59), "23:59:59"},
    };
    for (const auto& tc : cases)
        EXPECT_EQ(TClockPanel::TimeText(tc.Time).toStdString(), tc.Text) << tc.Text;
}

TEST(TClockPanelTest, PanelsStartBlankAndTheTimerRefreshesThem)
{
    EnsureApp();
    TClockPanel clock;
    auto* date = clock.findChild<QLabel*>(QStringLiteral("DatePanel"));
    auto* time = clock.findChild<QLabel*>(QStringLiteral("TimePanel"));
    auto* timer = clock.findChild<QTimer*>(QStringLiteral("Timer"));
    ASSERT_TRUE(date && time && timer);
    EXPECT_EQ(date->text(), QStringLiteral("00/00/00"));
    EXPECT_EQ(time->text(), QStringLiteral("00:00:00"));
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 500);

    // The day is read before and after the wait, because midnight may pass in between; the text of
    // either day is accepted.
    const QDate before = QDate::currentDate();
    QEventLoop loop;
    // Timers fire only while events are processed, hence the loop. 700 ms outlasts one interval of
    // 500 ms, so a refresh falls within it.
    QTimer::singleShot(700, &loop, &QEventLoop::quit);
    loop.exec();
    const QDate after = QDate::currentDate();
    EXPECT_TRUE(date->text() == TClockPanel::DateText(before) || date->text() == TClockPanel::DateText(after))
        << date->text().toStdString();
    // The hour has no leading zero here, so the starting text "00:00:00" does not match: a match
    // also shows that the refresh took place.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^([0-9]|1[0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$"))
                    .match(time->text())
                    .hasMatch())
        << time->text().toStdString();
}

TEST(TClockPanelTest, TimePanelKeepsSixtyPixelsAndTheDateTakesTheRest)
{
    EnsureApp();
    for (const int width : {180, 320}) {
        TClockPanel clock;
        clock.resize(width, 25);
        clock.show();
        QCoreApplication::processEvents();
        auto* date = clock.findChild<QLabel*>(QStringLiteral("DatePanel"));
        auto* time = clock.findChild<QLabel*>(QStringLiteral("TimePanel"));
        EXPECT_EQ(time->width(), 60);
        // contentsRect leaves out a frame, if there is one. Without a frame, a panel 180 wide
        // would give the date 120.
        EXPECT_EQ(date->width(), clock.contentsRect().width() - 60);
        EXPECT_LT(date->x(), time->x());
    }
}

} // namespace
