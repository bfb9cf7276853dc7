// The dialogs of the map's frame and annotations: the grid spacing and the compass angle act at once
// and Cancel puts them back; the label and the text box show every change on the map at once, and
// Cancel puts back every property as it was at opening.
#include "DialogFixtures.h"

#include "dialogs/StyleQuestions.h"
#include "dialogs/TLocationLabelDataForm.h"
#include "dialogs/TMapGridDataForm.h"
#include "mapobjects/TCompass.h"
#include "mapobjects/TLocationLabel.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TTextBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <numbers>

using namespace vortisan::test;

namespace {

// Drives the dialogs of the map grid, compass, location label and text box through their controls,
// found by object name, and compares the map object before, during and after the dialog. The
// fixture builds on the project of the dialog fixture and replaces the font and colour questions
// with lambdas that answer from its own fields. A typical test sets up the object, notes its
// state, edits through the form, then presses Cancel or OK and reads the object again. Enter
// commits a typed value, while Type leaves it uncommitted, so both paths into an edit are covered.
class TAnnotationFormsTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        // The base goes up first here and comes down last in TearDown, so the replaced questions
        // are in force only while the base fixture stands.
        DialogFixture::SetUp();
        // The font and colour dialogs answer from the test.
        Previous = SetStyleQuestions({[this](QWidget*, TFont& font) {
                                          // The lambdas capture the fixture and read ChosenFont
                                          // and ChosenColor when asked, so a test may change
                                          // either field before it presses a button. Returning
                                          // true reports that the question was answered.
                                          font = ChosenFont;
                                          return true;
                                      },
                                      [this](QWidget*, QColor& color) {
                                          color = ChosenColor;
                                          return true;
                                      }});
    }
    void TearDown() override
    {
        // The installed lambdas hold a pointer to this fixture, and GoogleTest makes a new fixture
        // for each test. Left in place, they would point to a destroyed object.
        SetStyleQuestions(Previous);
        DialogFixture::TearDown();
    }
    TMapGrid& Grid()
    {
        // The pointer from new is not kept: the return reads Project->MapGrid again, so this
        // relies on the constructor entering the grid there. A second call returns the same grid.
        if (Project->MapGrid == nullptr)
            new TMapGrid(Project.get(), 800, 600);
        return *Project->MapGrid;
    }
    TStyleQuestions Previous;
    // Has to differ from the font a new label or text box starts with, or the checks that the font
    // changed and came back would prove nothing.
    TFont ChosenFont{"Serif", 14, Qt::blue, true, false, false, false};
    QColor ChosenColor = Qt::red;
};

TEST_F(TAnnotationFormsTest, TheSizeOfAPixelReadsWithABlankBeforeTheNumber)
{
    // 10 m over 50 pixels: 0.2 m per pixel; 10 ft. over 40 pixels: 0.25 ft. per pixel.
    EXPECT_EQ(TMapGridDataForm::SizeText(10, 50, QStringLiteral("m")), QStringLiteral(" 0.2 m/pixel"));
    // The distance comes first and the pixels second: 10 / 40 = 0.25. The function is static, so
    // no form is needed.
    EXPECT_EQ(TMapGridDataForm::SizeText(10, 40, QStringLiteral("ft.")), QStringLiteral(" 0.25 ft./pixel"));
}

TEST_F(TAnnotationFormsTest, TheGridSpacingActsAtOnceAndCancelDropsEveryChange)
{
    TMapGrid& grid = Grid();
    grid.SetDistanceUnit(1);
    grid.SetGridSpacing(10);
    grid.SetGridSpacingPixels(20);
    // Cleared after the setters, so that the flag read after Cancel tells only what the dialog
    // did.
    Project->SetModified(false); // as just saved
    {
        // Each form lives in its own block and is destroyed before the grid is checked, so the
        // checks also cover whatever closing does.
        TMapGridDataForm form(nullptr, &grid);
        Show(&form);
        EXPECT_TRUE(Control<QWidget>(&form, "HB")->isHidden()) << "no help topic";
        Enter(&form, "GridSpacingNumberEdit", QStringLiteral("50"));
        EXPECT_EQ(grid.GridSpacingPixels, 50) << "the grid redraws at once";
        EXPECT_EQ(Control<QLabel>(&form, "GridSizePanel")->text(), QStringLiteral(" 0.2 m/pixel"));
        Enter(&form, "GridScaleNumberEdit", QStringLiteral("25"));
        Choose(&form, "GridScaleUnitsComboBox", 4); // ft.
        // 25 over 50 pixels gives 0.5. The new unit changes only the text: the 25 is not converted
        // from metres to feet.
        EXPECT_EQ(Control<QLabel>(&form, "GridSizePanel")->text(), QStringLiteral(" 0.5 ft./pixel"));
        Press(&form, "CancelButton");
    }
    EXPECT_EQ(grid.GridSpacingPixels, 20);
    EXPECT_DOUBLE_EQ(grid.GridSpacing, 10.0);
    EXPECT_EQ(grid.DistanceUnit, 1);
    EXPECT_FALSE(Project->IsModified()) << "a cancelled edit leaves nothing to save";
    {
        TMapGridDataForm form(nullptr, &grid);
        Show(&form);
        // Typed without Enter, unlike in the first round: OK itself has to take up both numbers.
        Type(&form, "GridSpacingNumberEdit", QStringLiteral("40"));
        Type(&form, "GridScaleNumberEdit", QStringLiteral("10"));
        Choose(&form, "GridScaleUnitsComboBox", 4);
        Press(&form, "OKButton");
    }
    EXPECT_EQ(grid.GridSpacingPixels, 40);
    EXPECT_DOUBLE_EQ(grid.GridSpacing, 10.0);
    EXPECT_EQ(grid.DistanceUnit, 4);
    // 10 ft. over 40 pixels is 0.25 per pixel.
    EXPECT_DOUBLE_EQ(grid.GetUnitsPerPixel(), 0.25);
    EXPECT_TRUE(Project->IsModified());
    // Cancel never takes back a change made before the dialog opened.
    {
        TMapGridDataForm form(nullptr, &grid);
        Show(&form);
        Enter(&form, "GridSpacingNumberEdit", QStringLiteral("30"));
        Press(&form, "CancelButton");
    }
    // Cancel goes back to the 40 accepted in the round before, not to the first 20. The modified
    // flag was already set when this form opened and has to stay set.
    EXPECT_EQ(grid.GridSpacingPixels, 40);
    EXPECT_TRUE(Project->IsModified());
}

TEST_F(TAnnotationFormsTest, TheCompassTurnsWhileTheAngleIsTyped)
{
    auto* compass = new TCompass(Project.get(), TPoint{50, 50});
    compass->SetAngle(DegToRad(30));
    Project->SetModified(false); // as just saved
    {
        TCompassDataForm form(nullptr, compass);
        Show(&form);
        // Typed without Enter, so the compass follows the text itself and Cancel has to undo a
        // turn that was never committed.
        Type(&form, "AngleNE", QStringLiteral("45"));
        EXPECT_NEAR(compass->GetAngle(), std::numbers::pi / 4, 1e-12) << "turned before the angle is committed";
        Press(&form, "CancelButton");
    }
    EXPECT_NEAR(compass->GetAngle(), DegToRad(30), 1e-12);
    EXPECT_FALSE(Project->IsModified()) << "a cancelled turn leaves nothing to save";
    {
        TCompassDataForm form(nullptr, compass);
        Show(&form);
        Enter(&form, "AngleNE", QStringLiteral("370"));
        // 370 degrees is brought into one turn, 370 - 360 = 10, and the edit shows the reduced
        // value as well as the compass taking it.
        EXPECT_DOUBLE_EQ(Control<TNumberEdit>(&form, "AngleNE")->GetValue(), 10.0);
        Press(&form, "OKButton");
    }
    EXPECT_NEAR(compass->GetAngle(), DegToRad(10), 1e-12);
    EXPECT_TRUE(Project->IsModified());
    // A turn within 1e-8 radians is none: nothing is marked changed.
    const double before = compass->GetAngle();
    compass->SetAngle(before + 5e-9);
    // Compared exactly, not within a tolerance: a stored step of 5e-9 would show, since doubles
    // near 0.17 are far finer than that.
    EXPECT_EQ(compass->GetAngle(), before);
}

TEST_F(TAnnotationFormsTest, TheLabelRenamesOnEnterAndCancelPutsBackEverything)
{
    auto* label = new TLocationLabel(Project.get(), TPoint{100, 100});
    label->SetName("Well 4");
    // The state is copied before the form opens, because the edits below reach the label while the
    // dialog is still up.
    const TDoublePoint position = label->GetMapPosition();
    const TFont font = label->Font;
    const bool left = label->LabelLeft;
    const bool upper = label->LabelUpper;
    {
        TLocationLabelDataForm form(nullptr, label);
        Show(&form);
        Enter(&form, "NameEdit", QStringLiteral("Well 5"));
        EXPECT_EQ(label->Name, "Well 5") << "Enter renames at once";
        EXPECT_TRUE(form.isVisible());
        Enter(&form, "XNE", QStringLiteral("3"));
        EXPECT_NE(label->GetMapPosition().x, position.x);
        // The index is picked from the flag at opening, 1 when it is set and 0 when not, so the
        // test does not fix which side a new label starts on.
        Choose(&form, "LXCB", left ? 1 : 0);
        Choose(&form, "LYCB", upper ? 1 : 0);
        Control<QCheckBox>(&form, "MCB")->click();
        EXPECT_FALSE(label->ShowMarker);
        // Goes through the question installed in SetUp, so no font dialog opens and ChosenFont
        // comes back at once.
        Press(&form, "FontButton");
        EXPECT_EQ(label->Font, ChosenFont);
        Press(&form, "CancelButton");
    }
    EXPECT_EQ(label->Name, "Well 4");
    EXPECT_DOUBLE_EQ(label->GetMapPosition().x, position.x);
    EXPECT_DOUBLE_EQ(label->GetMapPosition().y, position.y);
    EXPECT_EQ(label->LabelLeft, left);
    EXPECT_EQ(label->LabelUpper, upper);
    EXPECT_TRUE(label->ShowMarker);
    EXPECT_EQ(label->Font, font);
}

TEST_F(TAnnotationFormsTest, ATakenCaptionEnteredThenOKIsRefusedOnce)
{
    auto* other = new TLocationLabel(Project.get(), TPoint{200, 100});
    other->SetName("Gate");
    auto* label = new TLocationLabel(Project.get(), TPoint{100, 100});
    label->SetName("Well 4");
    {
        TLocationLabelDataForm form(nullptr, label);
        Show(&form);
        Enter(&form, "NameEdit", QStringLiteral("Gate"));
        // Putting the old caption back is what keeps the refusal single: OK then finds the label's
        // own name in the edit and has nothing to refuse.
        EXPECT_EQ(Control<QLineEdit>(&form, "NameEdit")->text(), QStringLiteral("Well 4"))
            << "the refused caption gives way to the label's own";
        Press(&form, "OKButton");
    }
    EXPECT_EQ(label->Name, "Well 4");
    // The whole list is compared, so a second refusal on OK would add an entry and fail here.
    EXPECT_EQ(Messages(), std::vector<std::string>{"The specified name already exists."});
}

// A caption typed without Enter used to be lost on OK.
TEST_F(TAnnotationFormsTest, OKKeepsALabelCaptionTypedWithoutEnter)
{
    auto* label = new TLocationLabel(Project.get(), TPoint{100, 100});
    TLocationLabelDataForm form(nullptr, label);
    Show(&form);
    Type(&form, "NameEdit", QStringLiteral("Gate"));
    // The page left open is stored too: index 1 comes back as DialogPage after OK.
    Control<QTabWidget>(&form, "PageControl")->setCurrentIndex(1);
    Control<QPlainTextEdit>(&form, "InformationMemo")->setPlainText(QStringLiteral("north side\nfenced"));
    Press(&form, "OKButton");
    EXPECT_EQ(label->Name, "Gate");
    // The line break in the memo splits the text into two entries of Description.
    EXPECT_EQ(label->Description, (std::vector<std::string>{"north side", "fenced"}));
    EXPECT_EQ(label->DialogPage, 1);
}

TEST_F(TAnnotationFormsTest, TheBorderWidthIsRoundedAndHeldToTwenty)
{
    auto* box = new TTextBox(Project.get(), TPoint{40, 40});
    TTextBoxDataForm form(nullptr, box);
    Show(&form);
    // 25 is cut to the limit of 20, 2.5 goes up to 3 rather than to the even 2, and 4 passes
    // unchanged. The 4 has to come last, as the checks below expect it back in the edit.
    for (const auto& [typed, width] : {std::pair{"25", 20}, std::pair{"2.5", 3}, std::pair{"4", 4}}) {
        Enter(&form, "BWNE", QString::fromLatin1(typed));
        EXPECT_EQ(box->BorderWidth, width) << typed;
    }
    Control<QCheckBox>(&form, "BorderCB")->click();
    EXPECT_FALSE(box->ShowBorder);
    EXPECT_FALSE(Control<QWidget>(&form, "BWNE")->isEnabled());
    // Without a border the width edit is emptied as well as disabled, yet the width is not lost:
    // ticking the box again brings back the 4.
    EXPECT_TRUE(Control<TNumberEdit>(&form, "BWNE")->text().isEmpty());
    EXPECT_FALSE(Control<QWidget>(&form, "BorderColorButton")->isEnabled());
    Control<QCheckBox>(&form, "BorderCB")->click();
    EXPECT_EQ(Control<TNumberEdit>(&form, "BWNE")->text(), QStringLiteral("4"));
    Press(&form, "OKButton");
}

TEST_F(TAnnotationFormsTest, CancelReturnsTheTextBoxToItsStateAtOpening)
{
    auto* box = new TTextBox(Project.get(), TPoint{40, 40});
    box->Lines = {"Plot A"};
    // Lines is assigned directly, so the size is brought up to date here, before the position is
    // noted.
    box->UpdateBoxSize();
    const TDoublePoint position = box->GetMapPosition();
    const TFont font = box->Font;
    const QColor border = box->BorderColor;
    const QColor background = box->BackgroundColor;
    const uint8_t alignment = box->Alignment;
    {
        TTextBoxDataForm form(nullptr, box);
        Show(&form);
        Control<QPlainTextEdit>(&form, "Memo")->setPlainText(QStringLiteral("Plot B\nsecond"));
        Enter(&form, "XNE", QStringLiteral("7"));
        Enter(&form, "BWNE", QStringLiteral("6"));
        Press(&form, "BorderColorButton");
        Press(&form, "BackgroundColorButton");
        Control<QCheckBox>(&form, "BackgroundCB")->click();
        Control<QCheckBox>(&form, "BorderCB")->click();
        // Picks a value other than the present one in either case: 0 becomes 1, and anything else
        // becomes 0.
        Choose(&form, "ACB", alignment == 0 ? 1 : 0);
        Press(&form, "FontButton");
        EXPECT_EQ(box->Font, ChosenFont) << "the font shows at once";
        // The background box works the other way round from the flag: the click that unticks it
        // makes the text box transparent.
        EXPECT_TRUE(box->Transparent);
        Press(&form, "CancelButton");
    }
    EXPECT_EQ(box->Lines, std::vector<std::string>{"Plot A"});
    EXPECT_DOUBLE_EQ(box->GetMapPosition().x, position.x);
    EXPECT_DOUBLE_EQ(box->GetMapPosition().y, position.y);
    EXPECT_TRUE(box->ShowBorder);
    // The width was not noted above; 1 is what a new text box starts with.
    EXPECT_EQ(box->BorderWidth, 1);
    EXPECT_EQ(box->BorderColor, border);
    EXPECT_FALSE(box->Transparent);
    EXPECT_EQ(box->BackgroundColor, background);
    EXPECT_EQ(box->Alignment, alignment);
    EXPECT_EQ(box->Font, font);

    // A second form on the same box starts from the restored state and shows that OK keeps the
    // same memo text that Cancel dropped, along with a name typed without Enter.
    TTextBoxDataForm form(nullptr, box);
    Show(&form);
    Type(&form, "NameEdit", QStringLiteral("Legend"));
    Control<QPlainTextEdit>(&form, "Memo")->setPlainText(QStringLiteral("Plot B\nsecond"));
    Press(&form, "OKButton");
    EXPECT_EQ(box->Name, "Legend");
    EXPECT_EQ(box->Lines, (std::vector<std::string>{"Plot B", "second"}));
}

class TAnnotationFormsScreenTest : public TAnnotationFormsTest
{
protected:
    void SetUp() override
    {
        // Comes before the inherited SetUp, so the application for the screen is in place before
        // the project and the dialogs are set up.
        EnsureScreenApp();
        TAnnotationFormsTest::SetUp();
    }
};

// Shown on the display the session has, for a look at the layout: the text box dialog of a box with a
// border and three lines.
TEST_F(TAnnotationFormsScreenTest, DISABLED_TheTextBoxDialogOnScreen)
{
    auto* box = new TTextBox(Project.get(), TPoint{40, 40});
    box->Lines = {"Site plan", "Field A, 2026", "Towers T1-T4"};
    TTextBoxDataForm form(nullptr, box);
    // GoogleTest skips names that begin with DISABLED_ unless told to run them, so an ordinary run
    // never stops here. Nothing is checked: the form is only held for viewing.
    HoldOnScreen(&form);
}

} // namespace
