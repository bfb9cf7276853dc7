// Location labels: placement of the text by its measured extent, the marker and text drawn where
// they belong, hits on the square and the text, copies, the summary, the record written and read
// (long descriptions included), and refused description counts in tagged and legacy records.
#include "mapobjects/TLocationLabel.h"

#include "MapObjectFixtures.h"
#include "RecordRoundTrip.h"
#include "TestApp.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TRotationPoint.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>

namespace {

using vortisan::test::ProjectFixture;

// Each test gets its own project from the base fixture. Labels from Make() are held here as bare
// pointers and are not deleted by the tests; the one object held by a unique_ptr is the clone.
class TLocationLabelTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        // A label has its text measured as soon as it is built, and Qt's font code needs a GUI
        // application, so this comes before any project object is made.
        vortisan::test::EnsureGuiApp();
        ProjectFixture::SetUp();
    }
    // The default location (100, 100) keeps the expected numbers simple: text to the right or
    // below starts at 110, text to the left or above ends at 90.
    TLocationLabel* Make(TPoint at = TPoint{100, 100}) { return new TLocationLabel(Project.get(), at); }
};

// The bounding box of every pixel of the colour.
QRect InkOf(const QImage& image, QRgb colour)
{
    // A default QRect is null, and uniting it with a pixel's rectangle gives that rectangle. With
    // no matching pixel the result stays null, which isEmpty() reports. The match is exact, so
    // antialiased blends with the background are not counted.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

// Replaces the 4-byte value of a short field with the given key in a record.
void PatchInt32Field(std::string& bytes, uint16_t key, int32_t value)
{
    // A field starts with '*', the key with its low byte first, and the size of its value. Key
    // 8214 (0x2016) is looked for as '*', 0x16, 0x20, 4.
    const char header[] = {'*', static_cast<char>(key & 0xFF), static_cast<char>(key >> 8), 4};
    // The length is passed because a key may hold a zero byte, which would end a C string early.
    // The first match in the record is the one patched.
    const auto at = bytes.find(std::string(header, 4));
    // ASSERT_NE returns from this helper alone, not from the calling test, and it needs a void
    // function. That is why the bytes are changed in place.
    ASSERT_NE(at, std::string::npos);
    // The four bytes are overwritten in host byte order, and the record keeps its length, so
    // whatever follows stays where it was.
    std::memcpy(&bytes[at + 4], &value, 4);
}

TEST_F(TLocationLabelTest, TheTextStandsBesideTheLocationByItsMeasuredExtent)
{
    TLocationLabel* label = Make();
    EXPECT_EQ(label->Kind, 47);
    EXPECT_EQ(label->Layer, 7);
    EXPECT_EQ(label->Name, "Unspecified Location");
    EXPECT_EQ(label->Font.Color, QColor(128, 0, 0));
    EXPECT_EQ(label->Font.Size, 10);
    ASSERT_GT(label->TextWidth, 0);
    EXPECT_EQ(label->TextWidth, MeasureTextWidth(label->Font, "Unspecified Location"));
    EXPECT_EQ(label->TextHeight, MeasureTextHeight(label->Font, "Unspecified Location"));
    // The gap is 10 pixels on both axes: 100 + 10 = 110.
    EXPECT_EQ(label->TextLeft, 110);
    EXPECT_EQ(label->TextTop, 110);

    label->SetLabelLeft(true);
    // On the left, the gap is kept to the text's right edge, so the left edge depends on the
    // measured width: 100 - 10 - TextWidth.
    EXPECT_EQ(label->TextLeft, 90 - label->TextWidth);
    EXPECT_TRUE(label->ChangeCodes.Has(TLocationLabel::LabelChanged));
    label->SetLabelUpper(true);
    EXPECT_EQ(label->TextTop, 90 - label->TextHeight);

    // A larger font: the text still ends 10 pixels left of the location.
    const int before = label->TextWidth;
    TFont larger = label->Font;
    larger.Size = 20;
    label->SetFont(larger);
    EXPECT_GT(label->TextWidth, before);
    EXPECT_EQ(label->TextLeft + label->TextWidth, 90);

    // The name, moves and drags keep the layout.
    label->SetName("Well 7");
    // The name is measured in the 20 point font set above, not the default one, and TextLeft has
    // to follow the new width to keep the right edge at 90.
    EXPECT_EQ(label->TextWidth, MeasureTextWidth(larger, "Well 7"));
    EXPECT_EQ(label->TextLeft + label->TextWidth, 90);
    label->SetPosition(200, 150);
    EXPECT_EQ(label->TextLeft + label->TextWidth, 190);
    EXPECT_EQ(label->TextTop + label->TextHeight, 140);

    // A rotation from the angle edit moves the text with the location.
    Project->RotationPoint->Reset(100.0, 150.0);
    label->SaveGeometry();
    Project->RotationPoint->SetAngle(Pi / 2);
    TMessage rotate;
    rotate.Msg = WM_USER_ROTATE_SELECTED;
    label->Rotate(rotate);
    // The location (200, 150) lies 100 pixels right of the pivot. With y pointing down, a quarter
    // turn takes the offset (100, 0) to (0, 100), giving (100, 250).
    EXPECT_EQ(label->Position, (TPoint{100, 250})) << "a quarter turn about (100, 150)";
    EXPECT_EQ(label->TextLeft + label->TextWidth, label->Position.x - 10);
    EXPECT_EQ(label->TextTop + label->TextHeight, label->Position.y - 10);
}

TEST_F(TLocationLabelTest, MarkerAndTextAreDrawnWhereTheyBelong)
{
    TLocationLabel* label = Make(TPoint{60, 60});
    label->SetName("Tower");
    QImage image(300, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        label->Draw(&painter);
    }
    const QRgb red = qRgb(255, 0, 0);
    EXPECT_EQ(image.pixel(56, 56), red); // corner of the marker
    EXPECT_EQ(image.pixel(64, 64), red); // opposite corner (right and bottom at x + 5 excluded)
    EXPECT_EQ(image.pixel(65, 65), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(62, 60), red); // the cross
    // This point is inside the square but on neither arm of the cross, so it shows the fill.
    EXPECT_EQ(image.pixel(58, 58), qRgb(255, 255, 255)); // white inside
    // The text's dark red (128, 0, 0) differs from the marker's (255, 0, 0), so the box covers
    // text pixels and leaves the marker out.
    const QRect ink = InkOf(image, qRgb(128, 0, 0));
    ASSERT_FALSE(ink.isEmpty());
    // The cell is one column wider than the measured width, so ink in column TextLeft + TextWidth
    // still counts as inside.
    const QRect cell(label->TextLeft, label->TextTop, label->TextWidth + 1, label->TextHeight);
    EXPECT_TRUE(cell.contains(ink)) << "text ink outside its measured cell";
    EXPECT_EQ(label->TextLeft, 70);

    label->SetShowMarker(false);
    // Without a fresh fill, the marker from the first drawing would still be in the image and the
    // check below would fail.
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        label->Draw(&painter);
    }
    EXPECT_EQ(image.pixel(56, 56), qRgb(255, 255, 255));
}

TEST_F(TLocationLabelTest, ItIsHitOnItsSquareAndItsTextEvenWithoutTheMarker)
{
    TLocationLabel* label = Make();
    label->SetShowMarker(false);
    // The square reaches 5 pixels each way from (100, 100), and both bounds count: 95 and 105 hit,
    // 106 misses.
    EXPECT_TRUE(label->HitTest(95, 95));
    EXPECT_TRUE(label->HitTest(105, 105));
    EXPECT_FALSE(label->HitTest(106, 95));
    EXPECT_TRUE(label->HitTest(label->TextLeft, label->TextTop));
    EXPECT_TRUE(label->HitTest(label->TextLeft + label->TextWidth, label->TextTop + label->TextHeight))
        << "bounds included";
    EXPECT_FALSE(label->HitTest(label->TextLeft + label->TextWidth + 1, label->TextTop));

    const QRegion region = label->CreateRegion();
    EXPECT_TRUE(region.contains(QPoint(96, 96)));
    EXPECT_TRUE(region.contains(QPoint(104, 104)));
    // Unlike HitTest, which accepts 105, the region's square stops at 104. The text's far corner
    // is nevertheless part of the region, as the next check shows.
    EXPECT_FALSE(region.contains(QPoint(105, 100)));
    EXPECT_TRUE(region.contains(QPoint(label->TextLeft + label->TextWidth, label->TextTop + label->TextHeight)));
}

TEST_F(TLocationLabelTest, ACopyStandsRightAndBelowWithoutDescription)
{
    TLocationLabel* label = Make();
    // Placement, marker, font and description are all moved off their defaults, so the checks can
    // tell what the copy takes over (marker and font) from what it resets (placement and
    // description).
    label->SetLabelLeft(true);
    label->SetLabelUpper(true);
    label->SetShowMarker(false);
    TFont font = label->Font;
    font.Bold = true;
    label->SetFont(font);
    label->Description = {"north well", "depth 12 m"};
    std::unique_ptr<TLocationLabel> copy(static_cast<TLocationLabel*>(label->Clone()));
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->LabelLeft);
    EXPECT_FALSE(copy->LabelUpper);
    EXPECT_FALSE(copy->ShowMarker);
    EXPECT_EQ(copy->Font, font);
    EXPECT_TRUE(copy->Description.empty());
    EXPECT_EQ(copy->TextLeft, 110);
    EXPECT_EQ(copy->TextTop, 110);
    // This is a reference to the live list, so the second count below sees the change that
    // attaching makes.
    const auto& labels = LocationLabelList();
    EXPECT_EQ(std::count(labels.begin(), labels.end(), copy.get()), 0) << "joins when attached";
    TPoint corner{0, 0};
    Project->AnchorPos = TPoint{0, 0};
    TMessage attach;
    attach.Msg = WM_USER_ATTACH_PASTED;
    // The attach message carries the project's address in WParam and a pointer to the corner point
    // in Data, so that local has to outlive the call.
    attach.WParam = reinterpret_cast<intptr_t>(Project.get());
    attach.Data = &corner;
    copy->AttachToProject(attach);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), copy.get()), 1);
}

TEST_F(TLocationLabelTest, TheSummaryListsTheDescription)
{
    TLocationLabel* label = Make();
    TStringList list;
    label->WriteSummary(list);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.Text(0), " Unspecified Location label ");
    EXPECT_EQ(list[0].Tag, StateLineTag);
    label->Description = {"first", "second"};
    TStringList two;
    label->WriteSummary(two);
    // Two description lines give two summary lines in all, not three, with "second" at index 1.
    ASSERT_EQ(two.Count(), 2u);
    EXPECT_EQ(two.Text(1), " second ");
}

TEST_F(TLocationLabelTest, SurvivesSaveAndOpenWithLongDescriptions)
{
    TLocationLabel* label = Make(TPoint{300, 200});
    label->SetName("Source area");
    label->SetLabelLeft(true);
    TFont font;
    font.Name = "Serif";
    font.Size = 14;
    font.Color = QColor(10, 20, 30);
    font.Italic = true;
    font.StrikeOut = true;
    label->SetFont(font);
    for (int i = 0; i < 250; ++i) // past the 200 field numbers of one class block
        label->Description.push_back("line " + std::to_string(i));
    // The flag starts as the opposite of the expected result, so a true below must have come from
    // the read.
    bool loadOK = false;
    TLocationLabel* back = vortisan::test::RoundTrip<TLocationLabel>(Project.get(), *label, loadOK);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(loadOK);
    EXPECT_EQ(back->Name, "Source area");
    EXPECT_TRUE(back->LabelLeft);
    EXPECT_FALSE(back->LabelUpper);
    EXPECT_EQ(back->TextLeft, label->TextLeft);
    EXPECT_EQ(back->TextWidth, label->TextWidth);
    EXPECT_EQ(back->Font, font);
    EXPECT_EQ(back->Description, label->Description);
    EXPECT_EQ(back->Position, (TPoint{300, 200}));
    const auto& labels = LocationLabelList();
    EXPECT_EQ(std::count(labels.begin(), labels.end(), back), 1);
}

TEST_F(TLocationLabelTest, ADescriptionCountOutsideTheLinesPresentFailsTheLoad)
{
    TLocationLabel* label = Make();
    label->Description = {"a", "b", "c"};
    const std::string record = vortisan::test::WriteRecord(Project.get(), *label);
    // The key is the class block number times 200 plus the field number: 41 * 200 + 14 = 8214.
    const uint16_t countKey = 41 * 200 + 14;
    // The record holds three lines. The counts tried are a negative one, one more than is present,
    // and a huge one that still fits an int32_t.
    for (int32_t count : {-1, 4, 2000000000}) {
        std::string damaged = record;
        PatchInt32Field(damaged, countKey, count);
        bool loadOK = true;
        vortisan::test::ReadRecord<TLocationLabel>(Project.get(), damaged, loadOK);
        EXPECT_FALSE(loadOK) << count;
    }
    // A count below the lines present is no error: the first two are read and "c" is dropped.
    std::string fewer = record;
    PatchInt32Field(fewer, countKey, 2);
    bool loadOK = false;
    TLocationLabel* back = vortisan::test::ReadRecord<TLocationLabel>(Project.get(), fewer, loadOK);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(loadOK);
    EXPECT_EQ(back->Description, (std::vector<std::string>{"a", "b"}));
}

// The fields that older files keep after the label's base part, by format version.
std::string LegacyTail(int version, int32_t lineCount, const std::vector<std::string>& lines, bool styles)
{
    // The order is marker byte, colour, font size, font name, then from version 5 the line count
    // and lines, and last the style bytes if asked for. The count is written as given, whatever
    // the number of lines, so a caller can make the two disagree.
    std::ostringstream out(std::ios::binary);
    out.put(0); // no marker
    // Red is in the lowest byte: 0x00302010 reads back as red 0x10, green 0x20, blue 0x30.
    const uint32_t colour = 0x00302010;
    out.write(reinterpret_cast<const char*>(&colour), 4);
    const int32_t size = 12;
    out.write(reinterpret_cast<const char*>(&size), 4);
    WriteStreamString(out, "Serif");
    if (version >= 5) {
        out.write(reinterpret_cast<const char*>(&lineCount), 4);
        for (const std::string& line : lines)
            WriteStreamString(out, line);
    }
    if (styles) {
        const char bytes[] = {1, 0, 0, 1}; // italic, bold, underline, strike-out
        out.write(bytes, 4);
    }
    return out.str();
}

TEST_F(TLocationLabelTest, LegacyFieldsByFormatVersion)
{
    struct Case
    {
        int Version;
        std::vector<std::string> Expected;
        bool Italic;
    };
    // Version 4 comes before the description, 7 has it without styles, and 10 has both. A missing
    // description reads as one empty line, not as an empty list.
    const std::vector<Case> cases{
        {4, {""}, false},
        {7, {"old", "notes"}, false},
        {10, {"old", "notes"}, true},
    };
    for (const Case& c : cases) {
        TLocationLabel* label = Make();
        std::istringstream bytes(LegacyTail(c.Version, 2, {"old", "notes"}, c.Version >= 10), std::ios::binary);
        TLegacyStream legacy(Project.get(), bytes);
        // FinishLegacyRead reports failure by clearing the project's flag, so the flag is set
        // before each read that is checked.
        Project->LoadOK = true;
        label->FinishLegacyRead(legacy, c.Version);
        EXPECT_TRUE(Project->LoadOK) << c.Version;
        EXPECT_FALSE(label->ShowMarker) << c.Version;
        EXPECT_EQ(label->Font.Color, QColor(0x10, 0x20, 0x30)) << c.Version;
        EXPECT_EQ(label->Font.Size, 12);
        EXPECT_EQ(label->Font.Name, "Serif");
        EXPECT_EQ(label->Description, c.Expected) << c.Version;
        EXPECT_EQ(label->Font.Italic, c.Italic);
        EXPECT_EQ(label->Font.StrikeOut, c.Italic);
        EXPECT_FALSE(label->Font.Bold);
    }
    // Version 1 keeps nothing but the label's base part.
    TLocationLabel* first = Make();
    // Shown is cleared first so that the check below proves the version 1 read sets it. The stream
    // is empty, so there are no bytes for that read to take.
    first->Shown = false;
    std::istringstream none(std::string(), std::ios::binary);
    TLegacyStream empty(Project.get(), none);
    first->FinishLegacyRead(empty, 1);
    EXPECT_TRUE(first->Shown);
    EXPECT_TRUE(first->ShowMarker);
    EXPECT_EQ(first->Description, (std::vector<std::string>{""}));
    // A count larger than the strings that follow fails the load.
    TLocationLabel* damaged = Make();
    // The count says 3 but two strings follow, so the third read runs past the end.
    std::istringstream bad(LegacyTail(7, 3, {"old", "notes"}, false), std::ios::binary);
    TLegacyStream badLegacy(Project.get(), bad);
    Project->LoadOK = true;
    damaged->FinishLegacyRead(badLegacy, 7);
    EXPECT_FALSE(Project->LoadOK);
    std::istringstream negative(LegacyTail(7, -2, {}, false), std::ios::binary);
    TLegacyStream negativeLegacy(Project.get(), negative);
    // The failed read above left the flag false, which would hide whether the negative count is
    // refused.
    Project->LoadOK = true;
    Make()->FinishLegacyRead(negativeLegacy, 7);
    EXPECT_FALSE(Project->LoadOK);
}

} // namespace
