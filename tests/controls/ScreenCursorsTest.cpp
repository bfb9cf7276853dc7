// The screen's cursors by number: the 22 drawn pictures with their hot spots, and the platform's stock
// cursors for the other numbers.
#include "controls/ScreenCursors.h"
#include "app/UiTestApp.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <gtest/gtest.h>

using vortisan::test::EnsureApp;

namespace {

struct TExpectedCursor
{
    int Number;
    const char* Resource;
    QPoint HotSpot;
};

// The numbers and names are the program's fixed cursor table. The hot spots were read off the pictures
// (tools/draw-cursors.py): the centre of the small crosshair of the placing cursors, the pencil's point,
// the lowest point of the falling drop of paint, the plug's pin, the tips of the pliers' jaws, the centres
// of the crosses and of the lens.
const TExpectedCursor ExpectedCursors[] = {
    {1, "PENCILCURSOR", {2, 29}}, {2, "PAINTCURSOR", {4, 29}},  {3, "CROSSCURSOR", {15, 15}},
    {4, "PTSRCCURSOR", {7, 7}},   {5, "CRECTCURSOR", {7, 7}},   {6, "TOWERCURSOR", {7, 7}},
    {7, "ANCURSOR", {7, 7}},      {8, "FACURSOR", {7, 7}},      {9, "CSCURSOR", {7, 7}},
    {10, "FSCURSOR", {7, 7}},     {11, "TSCURSOR", {7, 7}},     {12, "HFCURSOR", {7, 7}},
    {13, "CABLECURSOR", {4, 4}},  {14, "PLIERSCURSOR", {4, 4}}, {15, "TRUCKCURSOR", {7, 7}},
    {16, "SONDECURSOR", {7, 7}},  {17, "PSCURSOR", {7, 7}},     {18, "XCURSOR", {15, 15}},
    {19, "ZOOMCURSOR", {12, 12}}, {20, "CUPCURSOR", {7, 7}},    {21, "WVANECURSOR", {7, 7}},
    {22, "SONICCURSOR", {7, 7}},
};

// The resource's picture drawn here, apart from the program's own drawing, at the cursors' 32 pixels.
QImage PictureOf(const char* resource)
{
    QFile file(QStringLiteral(":/cursors/%1.svg").arg(QLatin1String(resource)));
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    QSvgRenderer renderer(file.readAll());
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    renderer.render(&painter, QRectF(0, 0, 32, 32));
    return image;
}

QImage ImageOf(const QCursor& cursor)
{
    return cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(ScreenCursorsTest, EveryProgramCursorIsItsOwnPictureWithItsHotSpotOnTheInk)
{
    EnsureApp();
    ASSERT_EQ(ProgramCursors().size(), std::size(ExpectedCursors));
    for (const TExpectedCursor& expected : ExpectedCursors) {
        SCOPED_TRACE(expected.Resource);
        const TProgramCursor& entry = ProgramCursors()[static_cast<size_t>(expected.Number - 1)];
        EXPECT_EQ(entry.Number, expected.Number);
        EXPECT_STREQ(entry.Resource, expected.Resource);

        const QCursor cursor = ScreenCursor(expected.Number);
        ASSERT_EQ(cursor.shape(), Qt::BitmapCursor) << "a drawn cursor, not a stock one";
        EXPECT_EQ(cursor.hotSpot(), expected.HotSpot);
        const QImage drawn = ImageOf(cursor);
        ASSERT_EQ(drawn.size(), QSize(32, 32));
        const QImage picture = PictureOf(expected.Resource);
        ASSERT_FALSE(picture.isNull()) << "the resource is missing";
        EXPECT_EQ(drawn, picture);
        // The point that acts is never a see-through pixel of the picture.
        EXPECT_GE(qAlpha(drawn.pixel(expected.HotSpot)), 128);
    }
}

TEST(ScreenCursorsTest, NoTwoProgramCursorsLookAlike)
{
    EnsureApp();
    for (int a = 1; a <= 22; ++a)
        for (int b = a + 1; b <= 22; ++b)
            EXPECT_NE(ImageOf(ScreenCursor(a)), ImageOf(ScreenCursor(b))) << a << " and " << b;
}

TEST(ScreenCursorsTest, OtherNumbersGiveThePlatformsStockCursors)
{
    EnsureApp();
    const struct
    {
        int Number;
        Qt::CursorShape Shape;
    } cases[] = {
        {0, Qt::ArrowCursor},          {-11, Qt::WaitCursor},    {-18, Qt::ForbiddenCursor}, {-20, Qt::WhatsThisCursor},
        {-21, Qt::PointingHandCursor}, {-22, Qt::SizeAllCursor}, {-2, Qt::ArrowCursor},      {23, Qt::ArrowCursor},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScreenCursor(c.Number).shape(), c.Shape) << c.Number;
}

} // namespace
