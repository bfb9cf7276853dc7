// The graphics scroll box: scroll ranges for children larger and smaller than the box, and the
// area the child leaves uncovered.
#include "app/TGraphicsScrollBox.h"
#include "app/UiTestApp.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// A child that paints its whole area in one colour.
class TSolidChild : public QWidget
{
public:
    TSolidChild(int w, int h)
    {
        resize(w, h);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
};

TEST(TGraphicsScrollBoxTest, ScrollsAChildLargerThanTheBox)
{
    EnsureApp();
    struct TCase
    {
        int BoxWidth, BoxHeight, ChildWidth, ChildHeight;
        bool Horizontal, Vertical;
    } cases[] = {
        {300, 200, 1000, 800, true, true},
        {300, 200, 100, 50, false, false},
        {300, 200, 1000, 50, true, false},
        {500, 400, 2000, 1500, true, true},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(testing::Message() << tc.BoxWidth << "x" << tc.BoxHeight << " child " << tc.ChildWidth << "x"
                                        << tc.ChildHeight);
        TGraphicsScrollBox box;
        box.setWidget(new TSolidChild(tc.ChildWidth, tc.ChildHeight));
        box.resize(tc.BoxWidth, tc.BoxHeight);
        box.show();
        QCoreApplication::processEvents();
        QScrollBar* h = box.horizontalScrollBar();
        QScrollBar* v = box.verticalScrollBar();
        // The child keeps its size; the range is what does not fit into the viewport.
        EXPECT_EQ(box.widget()->size(), QSize(tc.ChildWidth, tc.ChildHeight));
        EXPECT_EQ(h->maximum(), std::max(0, tc.ChildWidth - box.viewport()->width()));
        EXPECT_EQ(v->maximum(), std::max(0, tc.ChildHeight - box.viewport()->height()));
        EXPECT_EQ(h->maximum() > 0, tc.Horizontal);
        EXPECT_EQ(v->maximum() > 0, tc.Vertical);
        EXPECT_LT(box.viewport()->width(), tc.BoxWidth);

        h->setValue(h->maximum());
        v->setValue(v->maximum());
        EXPECT_EQ(box.widget()->pos(), QPoint(-h->maximum(), -v->maximum()));
        if (tc.Horizontal && tc.Vertical) {
            // At the end the child's far corner sits in the viewport's far corner.
            EXPECT_EQ(box.widget()->geometry().bottomRight(), box.viewport()->rect().bottomRight());
        }
    }
}

TEST(TGraphicsScrollBoxTest, FillsOnlyWhatTheChildLeavesUncovered)
{
    EnsureApp();
    TGraphicsScrollBox box;
    box.setWidget(new TSolidChild(100, 50));
    box.resize(300, 200);
    QPalette palette = box.palette();
    palette.setColor(QPalette::Window, Qt::blue);
    box.setPalette(palette);
    box.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(box.viewport()->testAttribute(Qt::WA_OpaquePaintEvent));

    const QImage image = box.viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(99, 49), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(150, 100), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(50, 60), QColor(Qt::blue));
}

} // namespace
