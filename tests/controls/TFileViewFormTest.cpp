// The text file viewer: its lines and fields, where viewers come up, replacing a viewer of the same
// file, closing the viewers of a dialog, and a file far larger than one read that opens and scrolls.
#include "controls/TFileViewForm.h"
#include "app/UiTestApp.h"
#include "platform/Prompter.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QListView>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace vortisan::test;

namespace {

class TFileViewFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApp();
        TFileViewForm::ResetRemembered();
        ASSERT_TRUE(Folder.isValid());
    }
    void TearDown() override
    {
        for (TFileViewForm* viewer : std::vector<TFileViewForm*>(TFileViewForm::OpenViewers()))
            viewer->close();
        QTest::qWait(1);
    }
    std::string Write(const char* name, const QByteArray& bytes)
    {
        const QString path = Folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path.toStdString();
    }
    static QString Cell(TFileViewForm* viewer, int row, int column)
    {
        return viewer->StringGrid->model()->index(row, column).data().toString();
    }
    static QString TextLine(TFileViewForm* viewer, int row)
    {
        return viewer->Memo->model()->index(row, 0).data().toString();
    }
    static std::vector<QString> Row(TFileViewForm* viewer, int row)
    {
        std::vector<QString> fields;
        for (int column = 0; !Cell(viewer, row, column).isEmpty(); ++column)
            fields.push_back(Cell(viewer, row, column));
        return fields;
    }
    QTemporaryDir Folder;
    HeadlessPrompter Prompts;
    PrompterScope Scope{Prompts};
};

TEST_F(TFileViewFormTest, LinesEndedEitherWayGiveOneRowAndOneTextLineEach)
{
    struct TCase
    {
        const char* Name;
        QByteArray Bytes;
        std::vector<QString> Lines;
    };
    const std::vector<TCase> cases{
        {"unix.txt", "a 1\nb 2\nc 3\n", {"a 1", "b 2", "c 3"}},
        {"dos.txt", "a 1\r\nb 2\r\n\r\nc 3", {"a 1", "b 2", "", "c 3"}},
        {"mixed.txt", "a\r\nb\nc", {"a", "b", "c"}},
        {"nul.txt", QByteArray("a\nb\0c\nd\n", 8), {"a", "b"}}, // the text ends at the first NUL
        {"empty.txt", "", {}},
    };
    for (const TCase& c : cases) {
        auto* viewer = new TFileViewForm(nullptr, Write(c.Name, c.Bytes), 0, 0);
        viewer->FinishLoading();
        ASSERT_EQ(viewer->StringGrid->model()->rowCount(), static_cast<int>(c.Lines.size())) << c.Name;
        ASSERT_EQ(viewer->Memo->model()->rowCount(), static_cast<int>(c.Lines.size())) << c.Name;
        for (int i = 0; i < static_cast<int>(c.Lines.size()); ++i)
            EXPECT_EQ(TextLine(viewer, i), c.Lines[i]) << c.Name << " line " << i;
        // At least 256 columns, headed by their numbers from 1.
        EXPECT_EQ(viewer->StringGrid->model()->columnCount(), 256);
        EXPECT_EQ(viewer->StringGrid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("1"));
        EXPECT_EQ(viewer->StringGrid->model()->headerData(255, Qt::Horizontal).toString(), QStringLiteral("256"));
        viewer->close();
    }
    EXPECT_TRUE(Prompts.Messages().empty());
}

TEST_F(TFileViewFormTest, LinesSplitIntoFieldsByTheDelimiterOrTheDefaultSet)
{
    auto* comma = new TFileViewForm(nullptr, Write("comma.txt", "  1.5,,2.5\n"), 0, ',');
    EXPECT_EQ(Row(comma, 0), (std::vector<QString>{"1.5", "2.5"}));
    auto* standard = new TFileViewForm(nullptr, Write("default.txt", "10:30 5.2;7\n"), 0, 0);
    EXPECT_EQ(Row(standard, 0), (std::vector<QString>{"10", "30", "5.2", "7"}));
    // An input data file's set: comma and tab on, blanks stay inside a field.
    const TDelimiterSlots slots{',', 0, '\t', 0, 0, 0};
    auto* set = TFileViewForm::CreateForDataFile(nullptr, Write("set.txt", "a b,c\td\n"), 20, slots);
    EXPECT_EQ(Row(set, 0), (std::vector<QString>{"a b", "c", "d"}));
    // A caller that expects more columns than 256 gets them.
    auto* wide = new TFileViewForm(nullptr, Write("wide.txt", "1\n"), 300, 0);
    EXPECT_EQ(wide->StringGrid->model()->columnCount(), 300);
}

// The message names the file and the system's reason. The viewer made stays empty; opened as the
// dialogs open it, no empty viewer comes up over the message.
TEST_F(TFileViewFormTest, AFileThatCannotBeOpenedIsReportedByNameAndReasonAndShowsNoViewer)
{
    const std::string missing = Folder.filePath(QStringLiteral("missing.txt")).toStdString();
    auto* viewer = new TFileViewForm(nullptr, missing, 0, 0);
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_EQ(Prompts.Messages()[0].Text,
              "There is a problem with the specified file \"" + missing + "\": No such file or directory.");
    EXPECT_TRUE(viewer->LoadFailed());
    EXPECT_EQ(viewer->windowTitle().toStdString(), "File Viewer - " + missing);
    EXPECT_EQ(viewer->StringGrid->model()->rowCount(), 0);
    delete viewer;

    QWidget dialog;
    EXPECT_EQ(OpenFileViewer(missing, 0, 0, nullptr, true), nullptr);
    EXPECT_EQ(OpenDialogFileViewer(&dialog, missing, 20, 0), nullptr);
    EXPECT_EQ(Prompts.Messages().size(), 3u);
    EXPECT_TRUE(TFileViewForm::OpenViewers().empty());
}

TEST_F(TFileViewFormTest, ViewersCascadeFromTheCentreAndAReplacedOneKeepsItsPlace)
{
    const std::string first = Write("first.txt", "1\n");
    auto* one = new TFileViewForm(nullptr, first, 0, 0);
    one->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(one));
    const QRect screen = one->screen()->geometry();
    // 560 by 350, centred: halves rounded toward zero.
    EXPECT_EQ(one->size(), QSize(560, 350));
    EXPECT_EQ(one->pos(), QPoint((screen.width() - 560) / 2, (screen.height() - 350) / 2));
    const QPoint firstPlace = one->pos();

    auto* two = new TFileViewForm(nullptr, Write("second.txt", "2\n"), 0, 0);
    two->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(two));
    EXPECT_EQ(two->pos(), firstPlace + QPoint(20, 20));

    // Moving the first viewer and viewing its file again: the old viewer closes and the new one
    // takes its place and size.
    one->move(firstPlace + QPoint(-50, 30));
    one->resize(600, 400);
    QTest::qWait(1);
    TFileViewForm* again = OpenFileViewer(first, 0, 0, nullptr, false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(again));
    EXPECT_EQ(TFileViewForm::OpenViewers(), (std::vector<TFileViewForm*>{two, again}));
    EXPECT_EQ(again->pos(), firstPlace + QPoint(-50, 30));
    EXPECT_EQ(again->size(), QSize(600, 400));
}

TEST_F(TFileViewFormTest, TheViewersOfADialogCloseWithItAndOthersStay)
{
    const int dialog = 0;
    const int other = 0;
    TFileViewForm* a = OpenFileViewer(Write("a.txt", "a\n"), 0, 0, &dialog, false);
    TFileViewForm* b = OpenFileViewer(Write("b.txt", "b\n"), 0, 0, &dialog, false);
    TFileViewForm* c = OpenFileViewer(Write("c.txt", "c\n"), 0, 0, &other, false);
    (void)a;
    (void)b;
    RaiseFileViewers(&other);
    EXPECT_TRUE(c->isVisible());
    EXPECT_FALSE(c->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << "never above every window";
    CloseFileViewers(&dialog);
    QTest::qWait(1);
    EXPECT_EQ(TFileViewForm::OpenViewers(), std::vector<TFileViewForm*>{c});
}

TEST_F(TFileViewFormTest, EitherViewItemTogglesBetweenGridAndText)
{
    auto* viewer = new TFileViewForm(nullptr, Write("v.txt", "x\n"), 0, 0);
    viewer->show();
    EXPECT_EQ(viewer->Pages->currentWidget(), viewer->StringGrid);
    viewer->ViewGridMI->trigger(); // "As Grid" while the grid shows
    EXPECT_EQ(viewer->Pages->currentWidget(), viewer->Memo);
    EXPECT_TRUE(viewer->ViewTextMI->isChecked());
    EXPECT_FALSE(viewer->ViewGridMI->isChecked());
    viewer->ViewGridMI->trigger();
    EXPECT_EQ(viewer->Pages->currentWidget(), viewer->StringGrid);
}

TEST_F(TFileViewFormTest, AFileOfManyChunksOpensAtOnceAndFillsInWhileTheWindowRuns)
{
    // 400,000 lines of 64 bytes each: 25,600,000 bytes, six chunks and part of a seventh.
    constexpr int lineCount = 400000;
    const QString path = Folder.filePath(QStringLiteral("big.dat"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray block;
        for (int i = 0; i < lineCount; ++i) {
            QByteArray line = QByteArray::number(i).rightJustified(10, '0') + " 1.25 2.50";
            line = line.leftJustified(62, ' ') + "\r\n";
            block += line;
            if (block.size() > (1 << 22) || i == lineCount - 1) {
                file.write(block);
                block.clear();
            }
        }
    }
    auto* viewer = new TFileViewForm(nullptr, path.toStdString(), 0, 0);
    // Built after one chunk: the window does not wait for the rest.
    EXPECT_FALSE(viewer->Loaded());
    EXPECT_EQ(viewer->LineCount(), static_cast<int>(TFileViewForm::ChunkSize / 64));
    viewer->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
    EXPECT_EQ(Cell(viewer, 0, 0), QStringLiteral("0000000000"));
    // The event loop reads the rest (however long a busy machine takes: a hang is ctest's to end).
    ASSERT_TRUE(QTest::qWaitFor([viewer] { return viewer->Loaded(); }, std::numeric_limits<int>::max()));
    EXPECT_EQ(viewer->LineCount(), lineCount);
    // Scrolled to the end, the grid shows the last line.
    viewer->StringGrid->scrollToBottom();
    QTest::qWait(1);
    const QModelIndex last = viewer->StringGrid->indexAt(QPoint(1, viewer->StringGrid->viewport()->height() - 5));
    EXPECT_GT(last.row(), lineCount - 30);
    EXPECT_EQ(Cell(viewer, lineCount - 1, 0), QStringLiteral("0000399999"));
    EXPECT_EQ(Cell(viewer, lineCount - 1, 2), QStringLiteral("2.50"));
    EXPECT_EQ(TextLine(viewer, lineCount - 1).size(), 62);
    EXPECT_TRUE(Prompts.Messages().empty());
}

} // namespace
