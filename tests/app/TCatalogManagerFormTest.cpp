// The catalog manager window offscreen: the grid's texts, sorting by a heading, deleting a selection,
// and the views with and without the extra catalog folder.
#include "CatalogWindowFixtures.h"

#include "app/TCatalogManagerForm.h"
#include "project/TSession.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QTest>

using namespace vortisan::test;

namespace {

// Opens the manager window over catalogs written to test folders and compares what the grid shows
// with the catalogs behind its rows, the files on disk and the manager's count. A test puts its
// files in place first, then makes the manager, then opens the window, since the manager lists
// what it finds. The window is a single instance reached through static functions, and its
// remembered view and bounds are static too, so the fixture sets them before each test and closes
// the window after it. Questions are answered by scripted prompts, which must be queued before the
// action that asks.
class TCatalogManagerFormTest : public CatalogWindowTest
{
protected:
    TCatalogManagerFormTest()
    {
        TCatalogManagerForm::RememberedView = TCatalogManagerForm::CDView;
        TCatalogManagerForm::SavedBounds = QRect(-10000, -10000, 620, 380);
    }
    // Runs before the base fixture is torn down, so the window is closed while the manager it was
    // opened over still exists.
    ~TCatalogManagerFormTest() override { TCatalogManagerForm::CloseManagerForm(); }

    // Opens the window over the manager made before.
    TCatalogManagerForm& Open(int view = 0)
    {
        TCatalogManagerForm::ShowManagerForm(*Manager, view, false);
        QTest::qWait(10);
        return *TCatalogManagerForm::Instance();
    }
    static QString Cell(const TCatalogManagerForm& form, int row, int column)
    {
        // The cell must exist: item() gives null for a cell that was never filled.
        return form.StringGrid->item(row, column)->text();
    }
    static std::vector<std::string> Column(const TCatalogManagerForm& form, int column)
    {
        std::vector<std::string> texts;
        for (int row = 0; row < form.StringGrid->rowCount(); ++row)
            texts.push_back(Cell(form, row, column).toStdString());
        return texts;
    }
    // Every row's catalog is the one its file name cell names.
    static void ExpectRowsKeepTheirCatalogs(const TCatalogManagerForm& form)
    {
        // Guards against the texts moving without their catalogs when rows are sorted or deleted,
        // which would make a later action hit the wrong file.
        for (int row = 0; row < form.StringGrid->rowCount(); ++row) {
            const TCatalogSpecifier* catalog = form.RowCatalog(row);
            // Leaves only this helper on failure; the calling test goes on.
            ASSERT_NE(catalog, nullptr) << row;
            EXPECT_EQ(catalog->FileName, Cell(form, row, 0).toStdString()) << row;
        }
    }
    static void PressHeading(TCatalogManagerForm& form, int column)
    {
        QHeaderView* header = form.StringGrid->horizontalHeader();
        // The middle of the section, because a press near its edge would start a column resize
        // instead of a sort. The position is relative to the viewport, so the events go to the
        // viewport and not to the header itself.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::qWait(10);
    }
};

TEST_F(TCatalogManagerFormTest, TheGridShowsEachParameterInItsColumnsPattern)
{
    // Zc 1.5 m, Zo 0.01 m (1 cm), L 100000 m (neutral), t/TL 0.02, tracking 500 m, r 0.5, sigmas 2.5, 2, 1.25.
    PutCatalog(Local(), "neutral.tdc", DefaultSpecifier(1000, 100000.0), 64);
    MakeManager(false);
    TCatalogManagerForm& form = Open();
    ASSERT_EQ(form.StringGrid->rowCount(), 1);
    // One text per column in heading order; the loop below runs to ColumnCount, so a new column
    // needs an entry here. Decimals are part of the pattern: 500 is shown as "500.0" and a sigma
    // of 2 as "2.0", but the counts have none. Zo is shown in cm, so 0.01 m reads "1.0".
    const char* expected[] = {"neutral.tdc", "2",        "1000",  "64",  "0.02", "1.5", "1.0",
                              "N",           "Infinite", "500.0", "0.5", "2.5",  "2.0", "1.25"};
    for (int column = 0; column < TCatalogManagerForm::ColumnCount; ++column)
        EXPECT_EQ(Cell(form, 0, column).toStdString(), expected[column])
            << TCatalogManagerForm::Headings[static_cast<std::size_t>(column)];
    // (89 + 64 x 16 + 1023) / 1024 = 2 KB from the folder.
    EXPECT_EQ(form.RowPanel->text(), QStringLiteral("1"));
    // The text starts with a space, and the folder already ends in its separator, so the name
    // follows directly.
    EXPECT_EQ(form.PathPanel->text().toStdString(), " Path: " + Local() + "neutral.tdc");
}

TEST_F(TCatalogManagerFormTest, AHeadingSortsByTextForNameAndClassAndByNumberElsewhere)
{
    // Lengths whose texts sort differently by bytes ("-100.0" "20.0" "5.0" "Infinite") than by number.
    const std::pair<const char*, double> catalogs[] = {
        {"b.tdc", 5.0}, {"B.tdc", 20.0}, {"a.tdc", 100000000.0}, {"c.tdc", -100.0}};
    for (const auto& [name, length] : catalogs)
        PutCatalog(Local(), name, DefaultSpecifier(1000, length));
    MakeManager(false);
    TCatalogManagerForm& form = Open();
    struct TCase
    {
        int Column;
        std::vector<std::string> Names;
    };
    const TCase cases[] = {
        {0, {"B.tdc", "a.tdc", "b.tdc", "c.tdc"}}, // bytes: capitals first
        {8, {"c.tdc", "b.tdc", "B.tdc", "a.tdc"}}, // -100, 5, 20, Infinite as 100000
    };
    for (const TCase& c : cases) {
        PressHeading(form, c.Column);
        EXPECT_EQ(TCatalogManagerForm::SortColumn, c.Column);
        EXPECT_EQ(Column(form, 0), c.Names) << TCatalogManagerForm::Headings[static_cast<std::size_t>(c.Column)];
        ExpectRowsKeepTheirCatalogs(form);
    }
    // The grid is still sorted by length from the last case. By bytes, "20.0" would come before
    // "5.0".
    EXPECT_EQ(Column(form, 8), (std::vector<std::string>{"-100.0", "5.0", "20.0", "Infinite"}));
    PressHeading(form, 7);
    // Checks the order without spelling out the classes; std::string compares by bytes, as the
    // column should, and equal neighbours pass.
    std::vector<std::string> classes = Column(form, 7);
    EXPECT_TRUE(std::is_sorted(classes.begin(), classes.end())) << "the class column compares bytes";
    ExpectRowsKeepTheirCatalogs(form);
}

TEST_F(TCatalogManagerFormTest, TheSortOrderOfTwoTextsFollowsTheColumn)
{
    struct TCase
    {
        int Column;
        const char* A;
        const char* B;
        // Only the direction of the result is compared, not its size.
        int Sign;
    };
    // Each pair is picked so that the wrong rule would give another sign: as text "10" comes
    // before "9" and "-20.0" before "-5.0", while as numbers the first is larger and the second
    // smaller.
    const TCase cases[] = {
        {0, "Z.tdc", "a.tdc", -1}, // ordinal, case-sensitive
        {0, "ab", "abc", -1}, // a beginning sorts first
        {7, "VU", "N", 1}, //
        {8, "Infinite", "99999.0", 1}, // "nf" counts as 100000
        {8, "Infinite", "100000", 0}, //
        {8, "-5.0", "-20.0", 1}, // by number
        {1, "10", "9", 1}, //
    };
    for (const TCase& c : cases) {
        const int order =
            TCatalogManagerForm::CompareTexts(c.Column, QString::fromLatin1(c.A), QString::fromLatin1(c.B));
        // Reduces the result to -1, 0 or 1: an order of 7 gives 1 - 0 = 1 and an order of -32
        // gives 0 - 1 = -1.
        EXPECT_EQ((order > 0) - (order < 0), c.Sign) << c.Column << " " << c.A << " " << c.B;
    }
}

TEST_F(TCatalogManagerFormTest, DeletingMiddleRowsMovesTheRowsBelowUpWithTheirCatalogs)
{
    for (const char* name : {"a.tdc", "b.tdc", "c.tdc", "d.tdc", "e.tdc"})
        PutCatalog(Local(), name, DefaultSpecifier());
    MakeManager(false);
    TCatalogManagerForm& form = Open();
    ASSERT_EQ(form.StringGrid->rowCount(), 5);
    form.StringGrid->setCurrentCell(1, 0);
    form.StringGrid->selectRow(1);
    // Select without Clear adds row 2 to the selection and keeps row 1, so b.tdc and c.tdc are
    // selected together.
    form.StringGrid->selectionModel()->select(form.StringGrid->model()->index(2, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Prompts.ScriptAnswer(IDYES);
    form.DeleteMI->trigger();
    QTest::qWait(10);
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_EQ(Prompts.Messages()[0].Text, "Delete selected catalogs?");
    EXPECT_EQ(Prompts.Messages()[0].Caption, "Vortisan - Query");
    EXPECT_EQ(Column(form, 0), (std::vector<std::string>{"a.tdc", "d.tdc", "e.tdc"}));
    ExpectRowsKeepTheirCatalogs(form);
    // Grid, folder and manager must agree after the deletion: five catalogs less the two selected
    // leave three in each.
    EXPECT_EQ(FilesIn(Local(), ".tdc"), (std::vector<std::string>{"a.tdc", "d.tdc", "e.tdc"}));
    EXPECT_EQ(Manager->StoredCount(), 3u);

    // No: nothing goes.
    form.StringGrid->selectRow(0);
    // Row 0 is selected, so it is the answer that keeps a.tdc and not the lack of a selection.
    Prompts.ScriptAnswer(IDNO);
    form.DeleteMI->trigger();
    EXPECT_EQ(form.StringGrid->rowCount(), 3);
    EXPECT_TRUE(std::filesystem::exists(Local() + "a.tdc"));
}

TEST_F(TCatalogManagerFormTest, WithoutAnExtraFolderTheOutputViewComesFirstAndTheTransferIsHidden)
{
    PutCatalog(Local(), "local.tdc", DefaultSpecifier());
    MakeManager(false);
    TCatalogManagerForm& form = Open();
    // The fixture remembered CDView, but without an extra folder that view cannot be shown and the
    // window falls back to the output view.
    EXPECT_EQ(form.View(), TCatalogManagerForm::OutputView);
    ASSERT_EQ(form.DCB->count(), 1);
    EXPECT_EQ(form.DCB->currentText().toStdString(), Local());
    EXPECT_FALSE(form.TransferfromCDMI->isVisible());
    EXPECT_TRUE(form.DeleteMI->isEnabled());
    // The new-catalogs view shows the local folder as well.
    form.ViewNewMI->trigger();
    EXPECT_EQ(form.View(), TCatalogManagerForm::NewView);
    // Both views share this one entry, so the combo box alone does not tell which of them is
    // shown; View() does.
    EXPECT_EQ(form.DCB->currentIndex(), 0);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("New Touchdown Catalogs"));
    // The catalog already in the folder is not listed here, although the folder is the same.
    EXPECT_EQ(form.StringGrid->rowCount(), 0);
}

// Environment Options sets the same mode while the window may stay open: the menu shows it as it opens.
TEST_F(TCatalogManagerFormTest, TheSaveOnExitMenuShowsTheModeSetWhileTheWindowWasOpen)
{
    PutCatalog(Local(), "local.tdc", DefaultSpecifier());
    MakeManager(false);
    // A reference into the session, so each assignment below changes the very setting the window
    // reads.
    uint8_t& mode = Session().Program.Defaults.CatalogManager.ExitMode;
    // The session is not part of the fixture, so the old mode is put back at the end for the tests
    // that follow.
    const uint8_t before = mode;
    mode = 0;
    TCatalogManagerForm& form = Open();
    EXPECT_TRUE(form.AlwaysMI->isChecked());
    auto* menu = form.findChild<QMenu*>(QStringLiteral("Save1"));
    ASSERT_NE(menu, nullptr);
    // Both values differ from the 0 the window was opened with, so marks set only on opening would
    // fail.
    for (const uint8_t set : {uint8_t{2}, uint8_t{1}}) {
        mode = set; // as Environment Options stores it
        // Unlike exec(), popup() returns at once, so the marks can be read while the menu is open.
        // It is closed after each round so that the next popup opens it anew.
        menu->popup(QPoint(0, 0));
        QTest::qWait(10);
        EXPECT_EQ(form.NeverMI->isChecked(), set == 2) << int(set);
        EXPECT_EQ(form.QueryMI->isChecked(), set == 1) << int(set);
        EXPECT_FALSE(form.AlwaysMI->isChecked()) << int(set);
        menu->close();
    }
    mode = before;
}

TEST_F(TCatalogManagerFormTest, WithAnExtraFolderItsViewComesFirstAndCannotDelete)
{
    // One catalog with its own name in each folder, so the name column tells which folder is being
    // listed.
    PutCatalog(Disc(), "disc.tdc", DefaultSpecifier());
    PutCatalog(Local(), "local.tdc", DefaultSpecifier());
    MakeManager(true);
    TCatalogManagerForm& form = Open();
    EXPECT_EQ(form.View(), TCatalogManagerForm::CDView);
    ASSERT_EQ(form.DCB->count(), 2);
    EXPECT_EQ(form.DCB->currentIndex(), 0);
    EXPECT_TRUE(form.TransferfromCDMI->isVisible());
    EXPECT_FALSE(form.DeleteMI->isEnabled());
    EXPECT_EQ(Column(form, 0), std::vector<std::string>{"disc.tdc"});
    // Delete on the extra folder's view does nothing, even by Ctrl+Delete.
    form.StringGrid->selectRow(0);
    // A row is selected first, so the missing question shows that the view refuses to delete, not
    // that there was nothing to delete.
    QTest::keyClick(form.StringGrid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(Prompts.Messages().empty());
    EXPECT_TRUE(std::filesystem::exists(Disc() + "disc.tdc"));

    form.DCB->setCurrentIndex(1);
    // Qt emits activated only when a user picks an entry, not for setCurrentIndex, so the signal
    // is sent by hand to make the window switch views.
    Q_EMIT form.DCB->activated(1);
    EXPECT_EQ(form.View(), TCatalogManagerForm::OutputView);
    EXPECT_TRUE(form.DeleteMI->isEnabled());
    EXPECT_EQ(Column(form, 0), std::vector<std::string>{"local.tdc"});
    // The view is remembered for the next window of the run.
    form.close();
    QTest::qWait(10);
    // A static member, read after the close without touching the window, which need not exist any
    // more.
    EXPECT_EQ(TCatalogManagerForm::RememberedView, TCatalogManagerForm::OutputView);
}

TEST_F(TCatalogManagerFormTest, TheWindowIsNoWiderThanItsColumnsAndWideningAColumnRaisesTheLimit)
{
    PutCatalog(Local(), "a.tdc", DefaultSpecifier());
    MakeManager(false);
    TCatalogManagerForm& form = Open();
    int columns = 0;
    for (int column = 0; column < TCatalogManagerForm::ColumnCount; ++column)
        columns += form.StringGrid->columnWidth(column);
    EXPECT_EQ(form.maximumWidth(), columns + TCatalogManagerForm::WidthBesideColumns);
    // Qt holds a resize to the maximum width, so asking for far too much shows that the limit
    // takes effect.
    form.resize(5000, form.height());
    EXPECT_LE(form.width(), columns + TCatalogManagerForm::WidthBesideColumns);
    form.StringGrid->setColumnWidth(0, form.StringGrid->columnWidth(0) + 100);
    // The sum was taken before the column grew, so the added 100 appears separately. The limit has
    // to follow the change at once, with no events processed in between.
    EXPECT_EQ(form.maximumWidth(), columns + 100 + TCatalogManagerForm::WidthBesideColumns);
}

} // namespace
