// Text boxes: the size from the lines and the font, moves by alignment, the "Text" channel, drawing
// of box and text where the measured line height says, defaults of older records, the record written
// and read, and refused line counts.
#include "mapobjects/TTextBox.h"

#include "MapObjectFixtures.h"
#include "RecordRoundTrip.h"
#include "TestApp.h"
#include "mapobjects/MapIcons.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TLocationLabel.h"
#include "project/TProjectFile.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <sstream>

namespace {

using vortisan::test::ProjectFixture;

// Adds a GUI application and two box helpers to the project fixture. Expected sizes are built from
// measured text instead of fixed pixel counts, so the tests hold whatever font the machine
// substitutes.
class TTextBoxTest : public ProjectFixture
{
protected:
    // The application has to exist before any box does: a new box measures its text at once, and
    // Qt needs a GUI application for font work.
    void SetUp() override
    {
        vortisan::test::EnsureGuiApp();
        ProjectFixture::SetUp();
    }
    TTextBox* Make(TPoint at = TPoint{100, 100}) { return new TTextBox(Project.get(), at); }
    // Measures with the font the box has at the time of the call, so after SetFont the expected
    // width already follows the new font.
    static int WidthOf(const TTextBox& box, const std::string& text) { return MeasureTextWidth(box.Font, text); }
};

// Renames the first field whose header is '*' followed by the key, low byte first. Key 17601
// (0x44C1) is searched as '*', C1, 44 and, renamed to 17790 (0x457E), becomes '*', 7E, 45. The
// record keeps its length, so nothing after the key shifts. A failed ASSERT leaves only this
// helper; the calling test runs on.
void PatchKey(std::string& bytes, uint16_t from, uint16_t to)
{
    const char header[] = {'*', static_cast<char>(from & 0xFF), static_cast<char>(from >> 8)};
    // The explicit length keeps a zero byte in the key from ending the search string early.
    const auto at = bytes.find(std::string(header, 3));
    ASSERT_NE(at, std::string::npos);
    bytes[at + 1] = static_cast<char>(to & 0xFF);
    bytes[at + 2] = static_cast<char>(to >> 8);
}

TEST_F(TTextBoxTest, ANewBoxFitsItsText)
{
    TTextBox* box = Make();
    EXPECT_EQ(box->Kind, 51);
    EXPECT_EQ(box->Layer, 18);
    EXPECT_EQ(box->Family, 9);
    EXPECT_EQ(box->Name, "Text Box 1");
    EXPECT_EQ(Make()->Name, "Text Box 2");
    EXPECT_EQ(box->Lines, (std::vector<std::string>{"Text box"}));
    const int h = box->LineHeight();
    ASSERT_GT(h, 0);
    // 2 is a one-pixel border on both sides and 8 is four pixels of padding left and right. The
    // height adds 6 in the same way: the two border pixels plus two pixels of padding above and
    // below.
    EXPECT_EQ(box->Width, 2 + WidthOf(*box, "Text box") + 8);
    EXPECT_EQ(box->Height, h + 6);
    EXPECT_EQ(box->Position, (TPoint{100, 100}));
    EXPECT_EQ(box->ScreenPosition, (TPoint{100 + box->Width / 2, 100 + box->Height + 2}));

    // Assigning Lines leaves the size as it was until UpdateBoxSize runs, whereas SetFont below
    // resizes by itself. The widest line sets the width, and each line adds one line height.
    box->Lines = {"a", "bbbb"};
    box->UpdateBoxSize();
    EXPECT_EQ(box->Width, 2 + WidthOf(*box, "bbbb") + 8);
    EXPECT_EQ(box->Height, 2 * h + 6);
    TFont italic = box->Font;
    italic.Italic = true;
    box->SetFont(italic);
    // Italic text gets half the width of a "B" as extra room on top of its measured width.
    EXPECT_EQ(box->Width, 2 + WidthOf(*box, "bbbb") + WidthOf(*box, "B") / 2 + 8);
}

// Growth of 20 pixels moves the left edge by -10 when centred, so the middle stays; by -20 when
// right-aligned, so the right edge stays; and by 0 when left-aligned.
TEST_F(TTextBoxTest, TheBoxMovesByItsAlignmentWhenItGrows)
{
    struct Case
    {
        uint8_t Alignment;
        int Shift;
    };
    // A border 10 pixels wider makes the box 20 pixels wider.
    const std::array<Case, 3> cases{
        {{TTextBox::AlignCentre, -10}, {TTextBox::AlignRight, -20}, {TTextBox::AlignLeft, 0}}};
    for (const Case& c : cases) {
        TTextBox* box = Make(TPoint{200, 50});
        box->SetAlignment(c.Alignment);
        // Read after SetAlignment, so that only the move caused by the wider border is compared.
        const int x = box->Position.x;
        const int width = box->Width;
        box->SetBorderWidth(11);
        EXPECT_EQ(box->Width, width + 20);
        EXPECT_EQ(box->Position.x, x + c.Shift) << int(c.Alignment);
        EXPECT_EQ(box->ExactPosition.x, 200.0) << "only the integer position moves";
    }
}

TEST_F(TTextBoxTest, TheTextChannelTakesAndGivesTheFirstLine)
{
    TTextBox* box = Make();
    TDataChannel* text = box->GetChannel(0);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(box->GetDataBus().Count(), 1);
    EXPECT_EQ(text->Label, "Text");
    EXPECT_EQ(text->Mode, 0);
    EXPECT_FALSE(text->Numeric);
    // Writing the channel replaces the line and also refits the box, as the width check below
    // shows without a call to UpdateBoxSize.
    EXPECT_TRUE(box->WriteChannel(text, "12.5"));
    EXPECT_EQ(box->Lines, (std::vector<std::string>{"12.5"}));
    EXPECT_EQ(box->GetChannelText(text, nullptr), "12.5");
    EXPECT_EQ(box->GetChannelTextDefault(text), "12.5");
    EXPECT_EQ(box->Width, 2 + WidthOf(*box, "12.5") + 8);

    TTextBox* other = Make();
    // A channel belonging to another box is refused: the answer is the text "-9999" and the
    // session's error code is set to 1. An own channel with no lines gives an empty string
    // instead.
    EXPECT_EQ(box->GetChannelText(other->GetChannel(0), nullptr), "-9999");
    EXPECT_EQ(Session().Program.LastErrorCode, 1);
    box->Lines.clear();
    EXPECT_EQ(box->GetChannelText(text, nullptr), "");
}

TEST_F(TTextBoxTest, BoxBorderAndTextAreDrawnWhereTheyBelong)
{
    TTextBox* box = Make(TPoint{20, 30});
    box->Lines = {"Wind 3.2 m/s", "Dir 270"};
    box->UpdateBoxSize();
    box->SetBackgroundColor(QColor(255, 255, 0));
    box->SetBorderColor(QColor(255, 0, 0));
    QImage image(300, 150, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image's pixels are read.
        QPainter painter(&image);
        box->Draw(&painter);
    }
    const QRgb red = qRgb(255, 0, 0), yellow = qRgb(255, 255, 0), white = qRgb(255, 255, 255);
    const TPoint p = box->Position;
    EXPECT_EQ(image.pixel(p.x, p.y), red);
    // Width and Height count the border, so the last red pixel is at Width - 1 and the one at
    // Width is already background.
    EXPECT_EQ(image.pixel(p.x + box->Width - 1, p.y + box->Height - 1), red);
    EXPECT_EQ(image.pixel(p.x + box->Width, p.y), white);
    // Just inside the one-pixel border and left of the text, which starts five pixels in, so no
    // glyph can cover this sample.
    EXPECT_EQ(image.pixel(p.x + 2, p.y + 1), yellow);
    // Text ink: black, in the cells the measured line height gives.
    const int h = box->LineHeight();
    QRect ink;
    // Grows a rectangle around every purely black pixel. Blended glyph edges are not counted, and
    // the red border cannot be mistaken for text.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(0, 0, 0))
                ink = ink.united(QRect(x, y, 1, 1));
    ASSERT_FALSE(ink.isEmpty());
    // The text area starts after border and padding, at 1 + 4 across and 1 + 2 down, and is as
    // wide as the longer line, with one pixel to spare, and two line heights tall.
    const QRect cells(p.x + 1 + 4, p.y + 1 + 2, WidthOf(*box, "Wind 3.2 m/s") + 1, 2 * h);
    EXPECT_TRUE(cells.contains(ink));

    box->SetTransparent(true);
    box->SetBorder(false);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        box->Draw(&painter);
    }
    EXPECT_EQ(image.pixel(p.x, p.y), white);
    EXPECT_EQ(image.pixel(p.x + 2, p.y + 1), white);
}

TEST_F(TTextBoxTest, SummaryAndIcon)
{
    TTextBox* box = Make();
    TStringList list;
    box->WriteSummary(list);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.Text(0), "  Text Box 1");
    EXPECT_EQ(list[0].Tag, StateLineTag);

    const QImage& glyph = MapIcon("TEXTBOXTOOL");
    ASSERT_FALSE(glyph.isNull());
    QImage icon(20, 20, QImage::Format_ARGB32);
    icon.fill(Qt::green);
    {
        QPainter painter(&icon);
        box->DrawIcon(&painter, TRect{0, 0, 20, 20});
    }
    EXPECT_EQ(icon.pixel(5, 5), glyph.pixel(5, 7)) << "the glyph two pixels up";
}

TEST_F(TTextBoxTest, SurvivesSaveAndOpen)
{
    TTextBox* box = Make(TPoint{40, 60});
    // The empty middle line checks that blank lines are stored and keep their place.
    box->Lines = {"first", "", "third line"};
    box->SetAlignment(TTextBox::AlignRight);
    box->SetBorderWidth(3);
    box->SetBackgroundColor(QColor(1, 2, 3));
    box->SetBorderColor(QColor(4, 5, 6));
    TFont font;
    font.Name = "Serif";
    font.Size = 16;
    font.Bold = true;
    font.Underline = true;
    font.Color = QColor(7, 8, 9);
    box->SetFont(font);
    box->SetTransparent(true);
    // Starts as false, so the check below passes only if loading sets it.
    bool loadOK = false;
    TTextBox* back = vortisan::test::RoundTrip<TTextBox>(Project.get(), *box, loadOK);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(loadOK);
    EXPECT_EQ(back->Lines, box->Lines);
    EXPECT_EQ(back->Alignment, TTextBox::AlignRight);
    EXPECT_EQ(back->BorderWidth, 3);
    EXPECT_EQ(back->BackgroundColor, QColor(1, 2, 3));
    EXPECT_EQ(back->BorderColor, QColor(4, 5, 6));
    EXPECT_EQ(back->Font, font);
    EXPECT_TRUE(back->Transparent);
    EXPECT_TRUE(back->ShowBorder);
    EXPECT_EQ(back->Width, box->Width) << "the stored size is read back as written";
    EXPECT_EQ(back->Height, box->Height);
    EXPECT_EQ(back->Position, box->Position);
    EXPECT_EQ(back->Name, box->Name);
    EXPECT_TRUE(back->InClipRegion);
}

TEST_F(TTextBoxTest, FieldsMissingFromARecordTakeTheirDefaults)
{
    TTextBox* box = Make();
    // Stored as false, so the true expected after loading can only be the default and not the
    // written value.
    box->SetTransparent(false);
    std::string record = vortisan::test::WriteRecord(Project.get(), *box);
    // Field 1 (transparent) and field 8 (font name) renamed into unknown fields: as if absent.
    PatchKey(record, 88 * 200 + 1, 88 * 200 + 190);
    PatchKey(record, 88 * 200 + 8, 88 * 200 + 191);
    bool loadOK = false;
    TTextBox* back = vortisan::test::ReadRecord<TTextBox>(Project.get(), record, loadOK);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(loadOK);
    EXPECT_TRUE(back->Transparent);
    EXPECT_EQ(back->Font.Name, "TimesNewRoman");
    // The lines still arrive intact, so the reader steps over the two unknown fields without
    // losing its place.
    EXPECT_EQ(back->Lines, box->Lines);
}

TEST_F(TTextBoxTest, ALineCountOutsideTheLinesPresentFailsTheLoad)
{
    TTextBox* box = Make();
    box->Lines = {"one", "two"};
    const std::string record = vortisan::test::WriteRecord(Project.get(), *box);
    const uint16_t countKey = 88 * 200 + 13;
    // The header is '*', the key 17613 as CD 44, and then a byte 4; the four bytes of the count
    // follow at offset 4, where the loop overwrites them.
    const char header[] = {'*', static_cast<char>(countKey & 0xFF), static_cast<char>(countKey >> 8), 4};
    const auto at = record.find(std::string(header, 4));
    ASSERT_NE(at, std::string::npos);
    // A negative count, one more than the two lines present, and one far beyond them. Each is
    // patched into a fresh copy of the record.
    for (int32_t count : {-5, 3, 70000}) {
        std::string damaged = record;
        std::memcpy(&damaged[at + 4], &count, 4);
        // Starts as true here, so the load itself has to report the failure.
        bool loadOK = true;
        vortisan::test::ReadRecord<TTextBox>(Project.get(), damaged, loadOK);
        EXPECT_FALSE(loadOK) << count;
    }
}

} // namespace

namespace {

// Through a whole project file: the factory makes both kinds again, and the label rejoins its list.
TEST_F(TTextBoxTest, LabelsAndTextBoxesSurviveAProjectFile)
{
    TTextBox* box = Make(TPoint{30, 40});
    box->WriteChannel(box->GetChannel(0), "7.25");
    const TPoint boxAt = box->Position; // a narrower text moved the centred box
    const int boxWidth = box->Width;
    auto* label = new TLocationLabel(Project.get(), TPoint{200, 220});
    label->SetName("Mast");
    label->Description = {"north side"};
    std::stringstream file(std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(WriteProjectToStream(*Project, file));
    // The old project and session state go before reading, so whatever the lists hold afterwards
    // came from the stream. The box and label pointers are not used past this point, which is why
    // the position and width were copied first.
    Project.reset();
    Session().Reset();
    Project = ReadProjectFromStream(file);
    ASSERT_TRUE(Project);
    ASSERT_TRUE(Project->LoadOK);
    const TTextBox* boxBack = nullptr;
    const TLocationLabel* labelBack = nullptr;
    // The list mixes kinds and static_cast checks nothing at run time, so Kind has to be compared
    // before each cast.
    for (TMapObject* object : MapObjectList().Items()) {
        if (object->Kind == KindCode(TKind::TextBox))
            boxBack = static_cast<const TTextBox*>(object);
        if (object->Kind == KindCode(TKind::LocationLabel))
            labelBack = static_cast<const TLocationLabel*>(object);
    }
    ASSERT_NE(boxBack, nullptr);
    ASSERT_NE(labelBack, nullptr);
    EXPECT_EQ(boxBack->Lines, (std::vector<std::string>{"7.25"}));
    EXPECT_EQ(boxBack->Position, boxAt);
    EXPECT_EQ(boxBack->Width, boxWidth);
    EXPECT_EQ(labelBack->Name, "Mast");
    EXPECT_EQ(labelBack->Description, (std::vector<std::string>{"north side"}));
    // Exactly one entry: the label read back has joined the list, and the one made before saving
    // is no longer in it.
    EXPECT_EQ(LocationLabelList().size(), 1u);
}

} // namespace
