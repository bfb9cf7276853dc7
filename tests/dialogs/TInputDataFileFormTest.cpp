// The input data file dialog: the parsing values and the file reach the device on OK only, after the
// file was checked; a file that cannot be read or does not parse keeps the dialog open with a message;
// the column connections made by the buttons and by dropping channels are the same.
#include "ChannelTreeNodes.h"
#include "DialogFixtures.h"

#include "app/THelpForm.h"
#include "app/TUiRegistry.h"
#include "devices/TInputDataFile.h"
#include "dialogs/TChannelTreeModel.h"
#include "controls/TFileViewForm.h"
#include "dialogs/TInputDataFileForm.h"
#include "mapobjects/DataBusFixtures.h"

#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QMimeData>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeView>

#include <fstream>
#include <memory>

using namespace vortisan::test;

namespace {

class TInputDataFileFormTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        ASSERT_TRUE(Folder.isValid());
        Receiver = new TProbe(Project.get(), "Receiver",
                              {TChannelSpec{ChannelMode::Input, "In 1", false},
                               TChannelSpec{ChannelMode::Input, "In 2", false}});
        Device = new TInputDataFile(Project.get(), TPoint{100, 100});
    }
    std::string WriteFile(const std::string& name, const std::string& bytes) const
    {
        const std::string path = Folder.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::unique_ptr<TInputDataFileForm> Open()
    {
        auto form = std::make_unique<TInputDataFileForm>(nullptr, Device);
        Show(form.get());
        return form;
    }
    // Types a path into the name edit and checks it with Enter, as the user does.
    static void ChooseFile(QWidget* form, const std::string& path)
    {
        Enter(form, "FileNameEdit", QString::fromStdString(path));
    }
    // The data tree's node of the receiver's channel with the label.
    static QModelIndex ChannelNode(TInputDataFileForm* form, const std::string& label)
    {
        TChannelTreeModel* model = form->DataModel;
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->rowCount(model->index(r, 0)); ++c) {
                const QModelIndex index = model->index(c, 0, model->index(r, 0));
                if (TChannelTreeModel::ChannelAt(index) != nullptr && TChannelTreeModel::ChannelAt(index)->Label == label)
                    return index;
            }
        ADD_FAILURE() << label;
        return {};
    }
    static void ConnectByButton(TInputDataFileForm* form, const std::string& label, int column)
    {
        form->PageControl->setCurrentIndex(1);
        form->DataTreeView->setCurrentIndex(ChannelNode(form, label));
        form->InputFileTreeView->setCurrentIndex(form->ColumnModel->index(column, 0));
        Press(form, "AddButton");
    }
    static void ConnectByDrop(TInputDataFileForm* form, const std::string& label, int column)
    {
        std::unique_ptr<QMimeData> data(form->DataModel->mimeData({ChannelNode(form, label)}));
        ASSERT_TRUE(form->ColumnModel->canDropMimeData(data.get(), Qt::CopyAction, -1, -1,
                                                       form->ColumnModel->index(column, 0)));
        form->ColumnModel->dropMimeData(data.get(), Qt::CopyAction, -1, -1, form->ColumnModel->index(column, 0));
    }
    TDataChannel* In(int i) const { return Receiver->GetDataBus().GetChannel(i); }

    QTemporaryDir Folder;
    TProbe* Receiver = nullptr;
    TInputDataFile* Device = nullptr;
};

// The header names of a data file show as they were written, whether the file was saved as UTF-8 or,
// as older ones were, as Latin-1: "Temp(°C)" and "Süd", not "Temp(Â°C)".
TEST_F(TInputDataFileFormTest, HeaderNamesWithAccentsShowAsWrittenInUtf8AndLatin1Files)
{
    const struct
    {
        const char* File;
        std::string Bytes;
    } files[] = {
        {"utf8.dat", "Temp(\xC2\xB0"
                     "C),S\xC3\xBC"
                     "d\n1,2\n"},
        {"latin1.dat", "Temp(\xB0"
                       "C),S\xFC"
                       "d\n1,2\n"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.File);
        auto form = Open();
        ChooseFile(form.get(), WriteFile(f.File, f.Bytes));
        const auto* grid = Control<QTableWidget>(form.get(), "StringGrid");
        ASSERT_NE(grid->item(0, 1), nullptr);
        EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("Temp(\u00B0C)"));
        EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("S\u00FCd"));
        QTest::keyClick(form.get(), Qt::Key_Escape);
    }
}

TEST_F(TInputDataFileFormTest, OkWritesTheCheckedFileTheParsingValuesAndTheColumnConnections)
{
    const std::string path = WriteFile("wind.dat", "u|v|w\n1|2|3\n4|5|6\n");
    auto form = Open();
    Enter(form.get(), "NE", QStringLiteral("Mast data"));
    Choose(form.get(), "EnabledCB", 0);
    Press(form.get(), "OtherCB");
    Type(form.get(), "DE", QStringLiteral("|"));
    for (const char* box : {"CommaCB", "SpaceCB", "TabCB", "ColonCB", "SemiColonCB"})
        if (Control<QCheckBox>(form.get(), box)->isChecked())
            Press(form.get(), box);
    Enter(form.get(), "HLNE", QStringLiteral("1"));
    if (!Control<QCheckBox>(form.get(), "SkipHeaderCB")->isChecked())
        Press(form.get(), "SkipHeaderCB");
    Enter(form.get(), "KTE", QStringLiteral("-99"));
    ChooseFile(form.get(), path);

    // Three values separated by '|' give three columns; the preview shows the first line.
    ASSERT_EQ(form->ColumnModel->rowCount(), 3);
    EXPECT_EQ(Control<QTableWidget>(form.get(), "StringGrid")->item(0, 2)->text(), QStringLiteral("w"));
    Control<QTabWidget>(form.get(), "PageControl")->setCurrentIndex(1);
    ConnectByButton(form.get(), "In 2", 0);
    ConnectByButton(form.get(), "Skip line flag", 2);
    Press(form.get(), "OKButton");

    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Device->Name, "Mast data");
    EXPECT_FALSE(Device->Enabled);
    EXPECT_EQ(Device->FullPath, path);
    EXPECT_EQ(Device->GetDelimiter(TInputDataFile::OtherSlot), '|');
    EXPECT_EQ(Device->GetDelimiter(TInputDataFile::CommaSlot), 0);
    EXPECT_EQ(Device->HeaderLineCount, 1);
    EXPECT_FALSE(Device->HeaderSkipOff);
    EXPECT_EQ(Device->MissingDataSymbol, "-99");
    EXPECT_EQ(Device->DialogPage, 1);
    ASSERT_EQ(Device->ChannelCount, 3);
    EXPECT_EQ(Device->GetDataBus().GetChannel(0)->GetOutputTarget(0), In(1));
    EXPECT_EQ(Device->KeyColumn, 2);
}

TEST_F(TInputDataFileFormTest, CancelChangesNothing)
{
    const std::string path = WriteFile("a.dat", "1,2\n");
    Device->SetFileName(path);
    Device->SetChannelCount(2);
    auto form = Open();
    Enter(form.get(), "NE", QStringLiteral("Other name"));
    ChooseFile(form.get(), WriteFile("b.dat", "1,2,3\n"));
    ConnectByButton(form.get(), "In 1", 0);
    Press(form.get(), "CancelButton");
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(Device->FullPath, path);
    EXPECT_NE(Device->Name, "Other name");
    EXPECT_EQ(Device->ChannelCount, 2);
    EXPECT_EQ(Device->GetDataBus().GetChannel(0)->GetOutputCount(), 0);
}

// A folder, or a file that gives no column with the chosen values, is refused on OK with a message each
// time (never silently, never kept); Cancel still closes; a good file then closes on OK.
TEST_F(TInputDataFileFormTest, OkRefusesAFolderOrAFileThatDoesNotParseAndSaysWhy)
{
    const std::string previous = WriteFile("old.dat", "1,2\n");
    Device->SetFileName(previous);
    auto form = Open();
    struct TCase
    {
        std::string Path;
        std::string Message;
    };
    const std::vector<TCase> cases = {
        {Folder.path().toStdString(), "cannot be opened"},
        {WriteFile("blank.dat", "\n\n\n"), "The selected file is not valid using the specified parsing parameters."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path);
        ChooseFile(form.get(), c.Path);
        const std::size_t before = Messages().size();
        for (int attempt = 0; attempt < 2; ++attempt) {
            Press(form.get(), "OKButton");
            EXPECT_TRUE(form->isVisible());
        }
        ASSERT_EQ(Messages().size(), before + 2);
        EXPECT_NE(Messages().back().find(c.Message), std::string::npos) << Messages().back();
        EXPECT_EQ(Device->FullPath, previous);
    }
    Press(form.get(), "CancelButton");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Device->FullPath, previous);

    auto again = Open();
    const std::string good = WriteFile("good.dat", "1,2,3\n");
    ChooseFile(again.get(), good);
    Press(again.get(), "OKButton");
    EXPECT_FALSE(again->isVisible());
    EXPECT_EQ(Device->FullPath, good);
    EXPECT_EQ(Device->ChannelCount, 3);
}

// A file that cannot be read now may come before a run: OK refuses it once, with the message, and OK
// again on the same path closes, keeping the edits, the path and the connections. A path edited after
// the refusal is refused once again.
TEST_F(TInputDataFileFormTest, OkOnAMissingFileRefusesOnceThenKeepsTheEditsAndThePath)
{
    const std::string previous = WriteFile("old.dat", "1,2\n");
    Device->SetFileName(previous);
    Device->SetChannelCount(2);
    Device->GetDataBus().GetChannel(0)->ConnectTo(In(1));
    const std::string previousName = Device->Name;
    const std::string missing = Folder.filePath("later.dat").toStdString();
    auto form = Open();
    Enter(form.get(), "NE", QStringLiteral("Mast 2"));
    ChooseFile(form.get(), missing);
    EXPECT_TRUE(Messages().empty()) << "editing the path shows no message";

    Press(form.get(), "OKButton");
    EXPECT_TRUE(form->isVisible()) << "the first OK is refused";
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages().back().find("cannot be opened"), std::string::npos) << Messages().back();
    EXPECT_EQ(Device->FullPath, previous);
    EXPECT_EQ(Device->Name, previousName);

    ChooseFile(form.get(), missing + "x");
    ChooseFile(form.get(), missing);
    Press(form.get(), "OKButton");
    EXPECT_TRUE(form->isVisible()) << "an edited path is refused once again";
    EXPECT_EQ(Messages().size(), 2u);

    Press(form.get(), "OKButton");
    EXPECT_FALSE(form->isVisible()) << "the second OK on the same path closes";
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Messages().size(), 2u) << "without asking again";
    EXPECT_EQ(Device->Name, "Mast 2");
    EXPECT_EQ(Device->FullPath, missing);
    EXPECT_EQ(Device->ChannelCount, 2);
    EXPECT_EQ(Device->GetDataBus().GetChannel(0)->GetOutputTarget(0), In(1));
}

// Tab out of the file name checks the file as Enter does. With a header line the column list names
// each column by its field of the first line; without one, by its number alone.
TEST_F(TInputDataFileFormTest, TabChecksTheFileAndTheHeaderLineNamesTheColumns)
{
    const std::string path = WriteFile("named.dat", "Time,Speed,Direction\n1,2.5,270\n2,2.7,265\n");
    auto form = Open();
    Enter(form.get(), "HLNE", QStringLiteral("1"));
    auto* edit = Control<QLineEdit>(form.get(), "FileNameEdit");
    edit->setFocus();
    TypeInto(form.get(), "FileNameEdit", QString::fromStdString(path));
    QTest::keyClick(edit, Qt::Key_Tab);
    QTest::qWait(1);
    EXPECT_FALSE(edit->hasFocus());
    const QTableWidgetItem* cell = Control<QTableWidget>(form.get(), "StringGrid")->item(0, 1);
    ASSERT_NE(cell, nullptr) << "the preview fills on Tab";
    EXPECT_EQ(cell->text(), QStringLiteral("Speed"));
    ASSERT_EQ(form->ColumnModel->rowCount(), 3);
    const auto node = [&](int row) { return form->ColumnModel->index(row, 0).data().toString().trimmed().toStdString(); };
    EXPECT_EQ(node(1), "2 (Speed):");
    ConnectByButton(form.get(), "In 1", 2);
    EXPECT_EQ(node(2).rfind("3 (Direction): ", 0), 0u) << node(2);
    Enter(form.get(), "HLNE", QStringLiteral("0"));
    EXPECT_EQ(node(1), "2:");
    EXPECT_EQ(node(2).rfind("3: ", 0), 0u) << node(2) << ": the connection stays";
}

// The same connections, once through "<" and once by dropping the channels on the columns: a second
// channel replaces the first unless added; "Skip line flag" makes the key column.
TEST_F(TInputDataFileFormTest, DroppingChannelsMakesTheSameConnectionsAsTheButtons)
{
    Device->SetFileName(WriteFile("three.dat", "1,2,3\n"));
    Device->SetChannelCount(3);
    std::vector<std::vector<std::vector<TDataChannel*>>> results;
    for (int way = 0; way < 2; ++way) {
        auto form = Open();
        const auto connect = [&](const std::string& label, int column) {
            if (way == 0)
                ConnectByButton(form.get(), label, column);
            else
                ConnectByDrop(form.get(), label, column);
        };
        connect("In 1", 0);
        connect("In 2", 0); // replaces "In 1", which returns to the data tree
        connect("In 1", 1);
        connect("Skip line flag", 2);
        // The skip-line channel is the dialog's own: compared as its owner, the device.
        auto targets = form->ColumnTargets();
        for (auto& column : targets)
            for (TDataChannel*& target : column)
                if (target == form->SkipLineChannel())
                    target = nullptr;
        results.push_back(targets);
        EXPECT_EQ(form->ColumnModel->index(2, 0).data().toString().left(17), QStringLiteral("3: Skip line flag"));
        form->reject();
    }
    const std::vector<std::vector<TDataChannel*>> expected = {{In(1)}, {In(0)}, {nullptr}};
    ASSERT_EQ(results[0].size(), 3u);
    EXPECT_EQ(results[0], expected);
    EXPECT_EQ(results[1], expected);

    // Adding (Ctrl held) gives a column with several connections; releasing one leaves the other.
    auto form = Open();
    form->ConnectChannel(In(0), 0, false);
    form->ConnectChannel(In(1), 0, true);
    EXPECT_TRUE(form->ColumnModel->index(0, 0).data().toString().endsWith(QStringLiteral(": [multiple connections]")));
    form->PageControl->setCurrentIndex(1);
    form->InputFileTreeView->setCurrentIndex(form->ColumnModel->index(0, 0, form->ColumnModel->index(0, 0)));
    Press(form.get(), "RemoveButton");
    ASSERT_EQ(form->ColumnTargets()[0].size(), 1u);
    Press(form.get(), "OKButton");
    EXPECT_EQ(Device->GetDataBus().GetChannel(0)->GetOutputCount(), 1);
    EXPECT_EQ(Device->KeyColumn, -1);
}

TEST_F(TInputDataFileFormTest, HelpOpensTheTopicOfTheGroupThatHasTheFocus)
{
    TUiRegistry::Instance(); // the Help buttons' handler comes with the UI records
    auto form = Open();
    const std::pair<const char*, const char*> cases[] = {{"SkipSymbolEdit", "IDH_SKIPLINE"},
                                                         {"KTE", "IDH_MISSINGDATA"},
                                                         {"HLNE", "IDH_VALIDINPUTDATA"},
                                                         {"FileNameEdit", "IDH_CONNECTINPUT"}};
    for (const auto& [control, keyword] : cases) {
        Control<QWidget>(form.get(), control)->setFocus();
        Press(form.get(), "HB");
        ASSERT_NE(THelpForm::Instance(), nullptr);
        EXPECT_EQ(THelpForm::Instance()->Topic(), keyword) << control;
    }
    THelpForm::CloseHelp();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(TInputDataFileFormTest, TheLastDelimiterStaysAndSymbolsRefuseDelimiters)
{
    auto form = Open();
    for (const char* box : {"CommaCB", "SpaceCB", "TabCB", "ColonCB", "SemiColonCB", "OtherCB"})
        if (Control<QCheckBox>(form.get(), box)->isChecked())
            Press(form.get(), box);
    int checked = 0;
    for (const char* box : {"CommaCB", "SpaceCB", "TabCB", "ColonCB", "SemiColonCB", "OtherCB"})
        checked += Control<QCheckBox>(form.get(), box)->isChecked() ? 1 : 0;
    EXPECT_EQ(checked, 1);

    Type(form.get(), "KTE", QStringLiteral("a,b"));
    EXPECT_EQ(Control<QLineEdit>(form.get(), "KTE")->text(), QStringLiteral("ab"));
    Control<QLineEdit>(form.get(), "KTE")->clear();
    QTest::keyClick(Control<QLineEdit>(form.get(), "KTE"), Qt::Key_Return);
    EXPECT_EQ(Control<QLineEdit>(form.get(), "KTE")->text().toStdString(), Device->MissingDataSymbol);
}

// A column node dragged as the column tree drags it: the whole column, or one connection of several.
std::unique_ptr<QMimeData> DragColumn(TInputDataFileForm* form, int column, int child = -1)
{
    const QModelIndex top = form->ColumnModel->index(column, 0);
    return std::unique_ptr<QMimeData>(form->ColumnModel->mimeData({child < 0 ? top : form->ColumnModel->index(child, 0, top)}));
}

TEST_F(TInputDataFileFormTest, DraggingColumnNodesMovesTheirConnectionsAndGivesThemBack)
{
    Device->SetFileName(WriteFile("three.dat", "1,2,3\n"));
    Device->SetChannelCount(3);
    auto form = Open();
    form->ConnectChannel(In(0), 0, false);
    form->ConnectChannel(In(1), 0, true);
    TColumnTreeModel* columns = form->ColumnModel;

    // Not onto the column itself or one of its own connections.
    auto whole = DragColumn(form.get(), 0);
    EXPECT_FALSE(columns->canDropMimeData(whole.get(), Qt::CopyAction, -1, -1, columns->index(0, 0)));
    EXPECT_FALSE(columns->canDropMimeData(whole.get(), Qt::CopyAction, -1, -1, columns->index(1, 0, columns->index(0, 0))));
    // The whole column onto column 3: both connections move, column 1 is free again.
    ASSERT_TRUE(columns->canDropMimeData(whole.get(), Qt::CopyAction, -1, -1, columns->index(2, 0)));
    columns->dropMimeData(whole.get(), Qt::CopyAction, -1, -1, columns->index(2, 0));
    EXPECT_TRUE(form->ColumnTargets()[0].empty());
    EXPECT_EQ(form->ColumnTargets()[2], (std::vector<TDataChannel*>{In(0), In(1)}));

    // One connection of the several (children sorted: "Receiver: In 2" second) onto column 2.
    auto one = DragColumn(form.get(), 2, 1);
    columns->dropMimeData(one.get(), Qt::CopyAction, -1, -1, columns->index(1, 0));
    EXPECT_EQ(form->ColumnTargets()[1], (std::vector<TDataChannel*>{In(1)}));
    EXPECT_EQ(form->ColumnTargets()[2], (std::vector<TDataChannel*>{In(0)}));
    EXPECT_EQ(columns->index(2, 0).data().toString(), QStringLiteral("3: Receiver: In 1"));

    // A connected column dropped on the data tree goes back; an unconnected one joins the channel it
    // lands on, but not an object's node.
    TChannelTreeModel* data = form->DataModel;
    auto connected = DragColumn(form.get(), 1);
    ASSERT_TRUE(data->canDropMimeData(connected.get(), Qt::CopyAction, -1, -1, QModelIndex()));
    data->dropMimeData(connected.get(), Qt::CopyAction, -1, -1, QModelIndex());
    EXPECT_TRUE(form->ColumnTargets()[1].empty());
    const QModelIndex in2 = ChannelNode(form.get(), "In 2");
    auto free = DragColumn(form.get(), 0);
    EXPECT_FALSE(data->canDropMimeData(free.get(), Qt::CopyAction, -1, -1, in2.parent()));
    ASSERT_TRUE(data->canDropMimeData(free.get(), Qt::CopyAction, -1, -1, in2));
    data->dropMimeData(free.get(), Qt::CopyAction, -1, -1, in2);
    EXPECT_EQ(form->ColumnTargets()[0], (std::vector<TDataChannel*>{In(1)}));

    Press(form.get(), "OKButton");
    EXPECT_EQ(Device->GetDataBus().GetChannel(0)->GetOutputTarget(0), In(1));
    EXPECT_EQ(Device->GetDataBus().GetChannel(2)->GetOutputTarget(0), In(0));
}

TEST_F(TInputDataFileFormTest, TheRightClickMenuDisconnectsTheNodeUnderThePointer)
{
    Device->SetFileName(WriteFile("two.dat", "1,2\n"));
    Device->SetChannelCount(2);
    auto form = Open();
    form->PageControl->setCurrentIndex(1);
    form->ConnectChannel(In(0), 1, false);
    QTreeView* tree = form->InputFileTreeView;
    form->ColumnContextMenu(tree->visualRect(form->ColumnModel->index(1, 0)).center());
    ASSERT_TRUE(form->ColumnMenu->isVisible());
    EXPECT_TRUE(form->DisconnectAction->isEnabled());
    form->DisconnectAction->trigger();
    form->ColumnMenu->hide();
    EXPECT_TRUE(form->ColumnTargets()[1].empty());
    EXPECT_TRUE(ChannelNode(form.get(), "In 1").isValid());

    // Below the last node there is nothing to disconnect: no menu.
    form->ColumnContextMenu(QPoint(5, tree->viewport()->height() - 2));
    EXPECT_FALSE(form->ColumnMenu->isVisible());
}

TEST_F(TInputDataFileFormTest, ExpandAndContractToggleTheirTreesWhichKeepTheirStateAcrossAConnection)
{
    Device->SetFileName(WriteFile("two.dat", "1,2\n"));
    Device->SetChannelCount(2);
    auto form = Open();
    form->PageControl->setCurrentIndex(1);
    EXPECT_EQ(form->ExpandButton->text(), QStringLiteral("Expand"));
    EXPECT_EQ(form->InputFileExpandButton->text(), QStringLiteral("Contract"));
    Press(form.get(), "ExpandButton");
    EXPECT_EQ(form->ExpandButton->text(), QStringLiteral("Contract"));
    const QModelIndex in1 = ChannelNode(form.get(), "In 1");
    EXPECT_TRUE(form->DataTreeView->isExpanded(in1.parent()));
    form->DataTreeView->setCurrentIndex(in1);
    form->InputFileTreeView->setCurrentIndex(form->ColumnModel->index(0, 0));
    Press(form.get(), "AddButton");
    // The data tree stays open, and the next channel is ready for the next column.
    const QModelIndex in2 = ChannelNode(form.get(), "In 2");
    EXPECT_TRUE(form->DataTreeView->isExpanded(in2.parent()));
    EXPECT_EQ(form->DataTreeView->currentIndex(), in2);
    Press(form.get(), "InputFileExpandButton");
    EXPECT_EQ(form->InputFileExpandButton->text(), QStringLiteral("Expand"));
}

// A connection leaves the data tree as the person had it: the objects they opened open, the others closed,
// and current the channel that took the used one's place in the same object (its last, when the last
// was used), never a channel of an object they did not open, which the next "<" would join unseen.
TEST_F(TInputDataFileFormTest, AConnectionLeavesTheDataTreeAsThePersonHadIt)
{
    auto* other = new TProbe(Project.get(), "Zulu", {TChannelSpec{ChannelMode::Input, "Z 1", false}});
    Device->SetFileName(WriteFile("three.dat", "1,2,3\n"));
    Device->SetChannelCount(3);
    auto form = Open();
    form->PageControl->setCurrentIndex(1);
    QTreeView* tree = form->DataTreeView;
    const auto nodeOf = [&](const TMapObject* object) { return ObjectNodeOf(*form->DataModel, object); };
    tree->expand(nodeOf(Receiver));
    ConnectByButton(form.get(), "In 2", 0);
    QTest::qWait(10);
    EXPECT_TRUE(tree->isExpanded(nodeOf(Receiver)));
    EXPECT_FALSE(tree->isExpanded(nodeOf(other)));
    EXPECT_FALSE(tree->isExpanded(nodeOf(Device)));
    EXPECT_EQ(tree->currentIndex(), ChannelNode(form.get(), "In 1"));

    // By a drop, with Zulu opened too: it stays open; the receiver has nothing left, its node is current.
    tree->expand(nodeOf(other));
    ConnectByDrop(form.get(), "In 1", 1);
    EXPECT_TRUE(tree->isExpanded(nodeOf(other)));
    EXPECT_EQ(tree->currentIndex(), nodeOf(Receiver));
    EXPECT_FALSE(form->AddButton->isEnabled()) << "no channel is chosen";
    EXPECT_EQ(form->ColumnTargets()[0], (std::vector<TDataChannel*>{In(1)}));
    EXPECT_EQ(form->ColumnTargets()[1], (std::vector<TDataChannel*>{In(0)}));
    Press(form.get(), "CancelButton");
}

TEST_F(TInputDataFileFormTest, TheViewButtonsOpenTheFileAndTheViewerFollowsTheClosingOption)
{
    const std::string path = WriteFile("two.dat", "1,2\n3,4\n");
    for (const bool closeViewers : {true, false}) {
        Session().Program.Defaults.FileDataDevice.CloseFileViewers = closeViewers;
        auto form = Open();
        Enter(form.get(), "FileNameEdit", QStringLiteral("*.*"));
        Press(form.get(), "ViewSB");
        ASSERT_FALSE(Messages().empty());
        EXPECT_EQ(Messages().back(), "File must be selected before viewing.");
        // A file that is not there: one message that names it and says why, and no empty viewer.
        const std::string missing = Folder.filePath("gone.dat").toStdString();
        ChooseFile(form.get(), missing);
        const std::size_t before = Messages().size();
        Press(form.get(), "ViewSB");
        ASSERT_EQ(Messages().size(), before + 1);
        EXPECT_NE(Messages().back().find("\"" + missing + "\": No such file or directory."), std::string::npos)
            << Messages().back();
        EXPECT_TRUE(TFileViewForm::OpenViewers().empty());
        ChooseFile(form.get(), path);
        Press(form.get(), "ViewSB");
        ASSERT_EQ(TFileViewForm::OpenViewers().size(), 1u);
        TFileViewForm* viewer = TFileViewForm::OpenViewers().front();
        EXPECT_EQ(viewer->FileName(), path);
        form->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(TFileViewForm::OpenViewers().size(), closeViewers ? 0u : 1u);
        if (!closeViewers) {
            // It stays as a window of its own, which outlives the dialog.
            EXPECT_EQ(viewer->parentWidget(), nullptr);
            form.reset();
            ASSERT_EQ(TFileViewForm::OpenViewers().size(), 1u);
            viewer->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    Session().Program.Defaults.FileDataDevice.CloseFileViewers = true;
}

class TInputDataFileFormScreenTest : public TInputDataFileFormTest
{
protected:
    void SetUp() override
    {
        EnsureScreenApp();
        TInputDataFileFormTest::SetUp();
    }
};

// Shown on the display the session has, for a look at the layout: the preview of a file
// (VORTISAN_SCREEN_FORM=input) or the connections with a column of several (=connections).
TEST_F(TInputDataFileFormScreenTest, DISABLED_ThePreviewAndTheConnectionsOnScreen)
{
    std::string lines = "Period,u,v,w,Temperature,CH4\n";
    for (int k = 1; k <= 20; ++k)
        lines += std::to_string(k) + ",2.5" + std::to_string(k % 10) + ",-0.41,0.02,18." + std::to_string(k % 10) +
            ",1.9" + std::to_string(k % 7) + "\n";
    Device->SetFileName(WriteFile("field.dat", lines));
    Device->HeaderLineCount = 1;
    Device->SetChannelCount(6);
    TInputDataFileForm form(nullptr, Device);
    if (ScreenForm() == "connections") {
        form.PageControl->setCurrentIndex(1);
        form.ConnectChannel(In(0), 1, false);
        form.ConnectChannel(In(1), 1, true);
        form.ConnectChannel(form.SkipLineChannel(), 0, false);
        form.DataTreeView->expandAll();
    }
    HoldOnScreen(&form);
}

} // namespace
