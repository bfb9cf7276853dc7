// The map is drawn on a thread of Qt's global pool while the caller waits: to the same pixels as on the
// caller's thread (text, cables, outlines and a clipped repaint included), and an exception thrown while
// drawing reaches the caller.
#include "project/MapDrawingThread.h"
#include "project/TProject.h"

#include "mapobjects/MapObjectFixtures.h"
#include "mapobjects/TConnector.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TLocationLabel.h"
#include "mapobjects/TTextBox.h"

#include "TestApp.h"

#include <QImage>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace {

using vortisan::test::ProjectFixture;
using vortisan::test::TTestObject;

// Notes the thread it is drawn on, or throws from its drawing.
class TThreadProbe : public TTestObject
{
public:
    explicit TThreadProbe(TProject* project) : TTestObject(project, TPoint{50, 50}, "Probe") {}
    void Draw(QPainter*) override
    {
        DrawnOn = QThread::currentThread();
        if (Throws)
            throw std::runtime_error("drawing failed");
    }
    QThread* DrawnOn = nullptr;
    bool Throws = false;
};

class TMapDrawingThreadTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        // Text is drawn only where fonts exist.
        vortisan::test::EnsureGuiApp();
        ProjectFixture::SetUp();
    }
    void TearDown() override
    {
        SetMapDrawnOnPoolThread(true);
        ProjectFixture::TearDown();
    }
    // Text boxes and labels over the map, long cables from the first output into every text box, some
    // of each selected (their outlines invert what lies under them).
    void MakeMixedMap()
    {
        View.SetMenuItemChecked("VDCMI", true);
        TDataChannel* source = nullptr;
        for (TMapObject* object : List().Items())
            for (TDataChannel* channel : object->GetDataBus().GetChannels())
                if (source == nullptr && channel->Mode == ChannelMode::Output)
                    source = channel;
        ASSERT_NE(source, nullptr);
        std::vector<TTextBox*> boxes;
        for (int i = 0; i < 40; ++i)
            boxes.push_back(new TTextBox(Project.get(), TPoint{20 + (i * 137) % 700, 20 + (i * 53) % 540}));
        std::vector<TLocationLabel*> labels;
        for (int i = 0; i < 40; ++i)
            labels.push_back(new TLocationLabel(Project.get(), TPoint{30 + (i * 41) % 740, 30 + (i * 229) % 540}));
        std::vector<TConnector*> cables;
        for (TTextBox* box : boxes)
            cables.push_back(CreateConnector(Project.get(), source, box->GetDataBus().GetChannels().front()));
        Project->ProcessMessages();
        for (int i = 0; i < 40; i += 3) {
            boxes[static_cast<std::size_t>(i)]->SelectObject(true, false);
            labels[static_cast<std::size_t>(i)]->SelectObject(true, false);
            if (cables[static_cast<std::size_t>(i)] != nullptr)
                cables[static_cast<std::size_t>(i)]->SelectObject(true, false);
        }
        Project->ProcessMessages();
    }
    QImage Redrawn(bool onPool)
    {
        SetMapDrawnOnPoolThread(onPool);
        Project->RedrawMap();
        return Project->MapBitmap.copy();
    }
};

TEST_F(TMapDrawingThreadTest, TheMapIsDrawnOnAThreadOfQtsPoolWhileTheCallerWaits)
{
    auto* probe = new TThreadProbe(Project.get());
    Project->RedrawMap();
    ASSERT_NE(probe->DrawnOn, nullptr);
    EXPECT_NE(probe->DrawnOn, QThread::currentThread());
    EXPECT_TRUE(QThreadPool::globalInstance()->contains(probe->DrawnOn));

    probe->DrawnOn = nullptr;
    Project->RepaintRect(TRect{40, 40, 80, 80});
    EXPECT_TRUE(QThreadPool::globalInstance()->contains(probe->DrawnOn)) << "a clipped repaint too";

    probe->DrawnOn = nullptr;
    Project->RedrawMap();
    SetMapDrawnOnPoolThread(false);
    Project->RedrawMap();
    EXPECT_EQ(probe->DrawnOn, QThread::currentThread()) << "switched off, the caller draws";
}

TEST_F(TMapDrawingThreadTest, APoolDrawnMapHasThePixelsOfOneDrawnByTheCaller)
{
    MakeMixedMap();
    const QImage byCaller = Redrawn(false);
    const QImage onPool = Redrawn(true);
    ASSERT_EQ(onPool.size(), byCaller.size());
    // Not a blank map: text, cables and outlines give it many colours.
    std::set<QRgb> colours;
    for (int y = 0; y < onPool.height(); y += 3)
        for (int x = 0; x < onPool.width(); ++x)
            colours.insert(onPool.pixel(x, y));
    EXPECT_GE(colours.size(), 5u);
    EXPECT_TRUE(onPool == byCaller) << "every pixel alike";

    // A clipped repaint over the same map, after a part was scribbled over.
    for (bool pool : {false, true}) {
        Redrawn(true);
        Project->MapBitmap.fill(Qt::red);
        SetMapDrawnOnPoolThread(pool);
        Project->RepaintRect(TRect{100, 80, 460, 390});
        const QImage repainted = Project->MapBitmap.copy();
        EXPECT_EQ(repainted.pixel(99, 200), qRgb(255, 0, 0)) << "outside the rectangle nothing is drawn";
        EXPECT_TRUE(repainted.copy(100, 80, 360, 310) == byCaller.copy(100, 80, 360, 310)) << "pool " << pool;
    }
}

TEST_F(TMapDrawingThreadTest, AnExceptionThrownWhileDrawingReachesTheCaller)
{
    auto* probe = new TThreadProbe(Project.get());
    probe->Throws = true;
    EXPECT_THROW(Project->RedrawMap(), std::runtime_error);
    EXPECT_THROW(Project->RepaintRect(TRect{0, 0, 100, 100}), std::runtime_error);
    probe->Throws = false;
    probe->DrawnOn = nullptr;
    Project->RedrawMap();
    EXPECT_TRUE(QThreadPool::globalInstance()->contains(probe->DrawnOn)) << "the next redraw is drawn as ever";
}

} // namespace
