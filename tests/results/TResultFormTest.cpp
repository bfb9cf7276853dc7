// The result-window handle: it makes its form on first need, the person's close frees the form and the
// next Show makes a new one at the bounds it closed with, images come from a form never shown, and the
// owner's end takes the form without its close step.
#include "app/UiTestApp.h"
#include "mapobjects/MapObjectFixtures.h"
#include "results/TResultForm.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vortisan::test {
namespace {

// Drives a result-window handle through its ResultWindow interface and watches the form behind it
// with a form that counts. The fixture has the form's factory build the handle for an object in
// the project, and the tests then show, move, close, save or destroy it. The counters live outside
// the form because they must outlast the forms that raise them. The whole file shares them, so
// SetUp zeroes them before the handle exists.
int FormsMade = 0;
int FormsClosed = 0;
int SensorListUpdates = 0;

class TCountingForm : public TResultForm
{
public:
    explicit TCountingForm(TMapObject& owner) : TResultForm(owner)
    {
        ++FormsMade;
        // Expectations below rest on this size: the centred bounds, the kept width of 300 and the
        // saved image of 300 by 200.
        resize(300, 200);
    }
    void UpdateSensorList() override { ++SensorListUpdates; }

protected:
    void FormClose() override { ++FormsClosed; }
};

class TResultFormTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        EnsureApp();
        ProjectFixture::SetUp();
        FormsMade = FormsClosed = SensorListUpdates = 0;
        Owner = new TTestObject(Project.get(), {10, 10});
        Handle = ResultFormFactory<TCountingForm>()(*Owner);
    }
    void TearDown() override
    {
        // The handle was made for Owner, an object created in the project, so it goes before the
        // base fixture tears down.
        Handle.reset();
        ProjectFixture::TearDown();
    }
    TResultFormHandle& Window() { return static_cast<TResultFormHandle&>(*Handle); }

    TTestObject* Owner = nullptr;
    std::unique_ptr<ResultWindow> Handle;
};

TEST_F(TResultFormTest, NothingIsMadeUntilTheWindowIsNeededAndThenItIsACentredToolWindowNeverOnTop)
{
    Handle->UpdateResults();
    EXPECT_EQ(FormsMade, 0);
    EXPECT_FALSE(Handle->IsVisible());

    Handle->Show();
    ASSERT_NE(Window().Form(), nullptr);
    EXPECT_EQ(FormsMade, 1);
    EXPECT_EQ(SensorListUpdates, 1);
    EXPECT_TRUE(Handle->IsVisible());
    EXPECT_EQ(Window().Form()->windowType(), Qt::Tool);
    EXPECT_FALSE(Window().Form()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Centred: left = (screen width - 300) / 2, top = (screen height - 200) / 2, halves toward zero.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(Handle->GetBounds(), (TWindowBounds{(screen.width() - 300) / 2, (screen.height() - 200) / 2, 300, 200}));
}

TEST_F(TResultFormTest, ClosingFreesTheFormAndTheNextShowMakesANewOneWhereTheLastClosed)
{
    Handle->SetBounds({40, 60, 320, 240});
    Handle->Show();
    EXPECT_EQ(Handle->GetBounds(), (TWindowBounds{40, 60, 320, 240}));
    Window().Form()->move(50, 70);
    Window().Form()->close();
    // No event loop runs here, so deferred deletions are delivered by hand; a form waiting for one
    // would still exist at the checks below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(Window().Form(), nullptr);
    EXPECT_EQ(FormsClosed, 1);
    EXPECT_FALSE(Handle->IsVisible());
    EXPECT_EQ(Handle->GetBounds(), (TWindowBounds{50, 70, 320, 240}));

    Handle->Show();
    EXPECT_EQ(FormsMade, 2);
    EXPECT_EQ(Handle->GetBounds(), (TWindowBounds{50, 70, 320, 240}));
}

TEST_F(TResultFormTest, BoundsOffEveryScreenAreIgnored)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The second box already has width 300, so there the inequality carries the proof; for the
    // other two the width check also shows that the form kept its own size.
    for (const TWindowBounds& bounds :
         {TWindowBounds{-100, -100, -100, -100}, TWindowBounds{screen.right() + 500, 10, 300, 200},
          TWindowBounds{10, 10, 0, 200}}) {
        Handle->SetBounds(bounds);
        Handle->Show();
        EXPECT_NE(Handle->GetBounds(), bounds);
        EXPECT_EQ(Handle->GetBounds().Width, 300);
    }
}

TEST_F(TResultFormTest, AnImageComesFromAFormNeverShown)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath("plot.bmp").toStdString();
    // The handle has no form yet, so saving has to make one.
    ASSERT_TRUE(Handle->SaveImage(path));
    EXPECT_FALSE(Handle->IsVisible());
    const QImage image(QString::fromStdString(path));
    EXPECT_EQ(image.size(), QSize(300, 200));
    EXPECT_FALSE(Handle->SaveImage(folder.filePath("missing/plot.bmp").toStdString()));
}

TEST_F(TResultFormTest, TheOwnersEndTakesTheFormWithoutItsCloseStep)
{
    Handle->Show();
    // A QPointer turns null when its object is destroyed, so this proves that the form goes with
    // the handle, with no deferred deletion to wait for.
    QPointer<TResultForm> form = Window().Form();
    Handle.reset();
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(FormsClosed, 0);
}

} // namespace
} // namespace vortisan::test
