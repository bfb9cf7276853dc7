// The no-erase paint box: its owner's OnPaint draws it, and nothing erases it between paints.
#include "controls/TNBGEPaintBox.h"
#include "app/UiTestApp.h"

#include <QImage>
#include <QPainter>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// Shows a blue window holding the widget at its top-left corner, 100 x 100 pixels.
class TBlueWindow
{
public:
    explicit TBlueWindow(QWidget* child)
    {
        Window.resize(200, 100);
        QPalette palette = Window.palette();
        palette.setColor(QPalette::Window, Qt::blue);
        Window.setPalette(palette);
        Window.setAutoFillBackground(true);
        child->setParent(&Window);
        child->setGeometry(0, 0, 100, 100);
        Window.show();
        QCoreApplication::processEvents();
    }

    // The window as it is on the screen (the offscreen screen keeps what was painted).
    QImage Screen() const { return Window.screen()->grabWindow(Window.winId()).toImage(); }

    QWidget Window;
};

TEST(TNBGEPaintBoxTest, OnPaintDrawsTheBox)
{
    EnsureApp();
    auto* box = new TNBGEPaintBox;
    int paints = 0;
    box->OnPaint = [&paints](TNBGEPaintBox* sender, QPainter& canvas) {
        ++paints;
        canvas.fillRect(sender->rect(), Qt::red);
    };
    TBlueWindow window(box);
    EXPECT_TRUE(box->testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_GE(paints, 1);
    const QImage image = window.Screen();
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(150, 50), QColor(Qt::blue));
}

TEST(TNBGEPaintBoxTest, RepaintsLeaveNoBackgroundBetweenPaints)
{
    EnsureApp();
    // The first paint fills the box; later paints draw nothing. An erasing control would show the
    // window's blue after them, the paint box keeps the red of the earlier paint.
    auto* box = new TNBGEPaintBox;
    bool first = true;
    int paints = 0;
    box->OnPaint = [&](TNBGEPaintBox* sender, QPainter& canvas) {
        ++paints;
        if (first)
            canvas.fillRect(sender->rect(), Qt::red);
        first = false;
    };
    TBlueWindow window(box);
    for (int i = 0; i < 3; ++i)
        box->repaint();
    EXPECT_GE(paints, 4);
    EXPECT_EQ(window.Screen().pixelColor(50, 50), QColor(Qt::red));
}

TEST(TNBGEPaintBoxTest, AnErasingWidgetWouldShowTheBackground)
{
    EnsureApp();
    // The same sequence on an ordinary widget: this is what the paint box avoids.
    class TErasing : public QWidget
    {
    public:
        bool First = true;

    protected:
        void paintEvent(QPaintEvent*) override
        {
            if (First)
                QPainter(this).fillRect(rect(), Qt::red);
            First = false;
        }
    };
    auto* widget = new TErasing;
    TBlueWindow window(widget);
    widget->repaint();
    EXPECT_EQ(window.Screen().pixelColor(50, 50), QColor(Qt::blue));
}

} // namespace
