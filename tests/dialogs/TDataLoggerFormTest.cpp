// The output data file dialog: values and columns reach the logger on OK only; the columns are rebuilt
// after the values, and a column that cannot be joined gives the logger its former columns back; the
// channels of a data device are listed by column number.
#include "ChannelTreeNodes.h"
#include "DialogFixtures.h"
#include "ScratchFiles.h"

#include "controls/TFileViewForm.h"

#include "devices/TDataLogger.h"
#include "devices/TInputDataFile.h"
#include "devices/TRealTimeAutomationServer.h"
#include "dialogs/TChannelTreeModel.h"
#include "dialogs/TDataLoggerForm.h"
#include "dialogs/TRadioGroup.h"
#include "mapobjects/DataBusFixtures.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TSensorPlatform.h"
#include "project/TSession.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QRadioButton>
#include <QTreeView>

#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>

using namespace vortisan::test;

namespace {

class TDataLoggerFormTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        Source = new TProbe(Project.get(), "Source",
                            {TChannelSpec{ChannelMode::Output, "Out 1", false},
                             TChannelSpec{ChannelMode::Output, "Out 2", false},
                             TChannelSpec{ChannelMode::Output, "Out 3", false}});
        Logger = new TDataLogger(Project.get(), TPoint{200, 100});
        Logger->SetFileName("/tmp/vortisan-logger-form.dat");
    }
    std::unique_ptr<TDataLoggerForm> Open()
    {
        auto form = std::make_unique<TDataLoggerForm>(nullptr, Logger);
        Show(form.get());
        return form;
    }
    TDataChannel* Out(int i) const { return Source->GetDataBus().GetChannel(i); }
    std::vector<TDataChannel*> LoggerSources() const
    {
        std::vector<TDataChannel*> sources;
        for (int i = 0; i < Logger->ChannelCount; ++i)
            sources.push_back(Logger->ColumnChannel(i)->GetInputSource());
        return sources;
    }
    static QModelIndex Node(TDataLoggerForm* form, const std::string& label)
    {
        TChannelTreeModel* model = form->DataModel;
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->rowCount(model->index(r, 0)); ++c) {
                const QModelIndex index = model->index(c, 0, model->index(r, 0));
                if (index.data().toString().toStdString() == label)
                    return index;
            }
        ADD_FAILURE() << label;
        return {};
    }

    TProbe* Source = nullptr;
    TDataLogger* Logger = nullptr;
};

// "<" and a drop leave the available data as the person had it: the objects they opened open, the others
// closed, and current the channel that took the used one's place in the same object (its last, when the
// last was used), so that the next "<" adds a channel they see, never one of an object they did not open.
TEST_F(TDataLoggerFormTest, AColumnAddedLeavesTheAvailableDataAsThePersonHadIt)
{
    auto* other = new TProbe(Project.get(), "Zulu", {TChannelSpec{ChannelMode::Output, "Z 1", false}});
    auto form = Open();
    form->PageControl->setCurrentIndex(1);
    QTreeView* tree = form->DataTreeView;
    const auto nodeOf = [&](const TMapObject* object) { return ObjectNodeOf(*form->DataModel, object); };
    const auto source = [&] { return nodeOf(Source); };
    const auto zulu = [&] { return nodeOf(other); };
    tree->expand(source());
    tree->setCurrentIndex(Node(form.get(), "Out 3"));
    Press(form.get(), "AddButton");
    QTest::qWait(10);
    EXPECT_TRUE(tree->isExpanded(source()));
    EXPECT_FALSE(tree->isExpanded(zulu()));
    EXPECT_EQ(tree->currentIndex(), Node(form.get(), "Out 2"));
    Press(form.get(), "AddButton");
    EXPECT_EQ(form->Sources.size(), 2u);
    EXPECT_EQ(std::count(form->Sources.begin(), form->Sources.end(), Out(1)), 1);

    // A drop of the current channel: Out 1 takes nothing's place, the object's node is current.
    std::unique_ptr<QMimeData> data(form->DataModel->mimeData({tree->currentIndex()}));
    ASSERT_EQ(tree->currentIndex(), Node(form.get(), "Out 1"));
    form->ColumnModel->dropMimeData(data.get(), Qt::CopyAction, -1, -1, QModelIndex());
    EXPECT_EQ(form->Sources.size(), 3u);
    EXPECT_EQ(tree->currentIndex(), source());
    EXPECT_FALSE(tree->isExpanded(zulu()));
    // The node offers nothing more: "<" is off, though Zulu still offers a channel to "<<".
    auto* add = FindControl<QPushButton>(form.get(), "AddButton");
    EXPECT_FALSE(add->isEnabled());
    EXPECT_TRUE(FindControl<QPushButton>(form.get(), "AddAllButton")->isEnabled());
    tree->setCurrentIndex(Node(form.get(), "Z 1"));
    EXPECT_TRUE(add->isEnabled()) << "a channel chosen";
    tree->setCurrentIndex(zulu());
    EXPECT_TRUE(add->isEnabled()) << "an object with a channel chosen";
    Press(form.get(), "AddButton");
    EXPECT_EQ(form->Sources.back(), other->GetDataBus().GetChannel(0));
    Press(form.get(), "CancelButton");
}

// The channel list names a thermometer's temperature with the degree sign the dialogs show; the
// column that takes it names its source the same way.
TEST_F(TDataLoggerFormTest, TemperaturesShowTheirDegreeSignInTheChannelList)
{
    auto* tower = new TInstrumentTower(Project.get(), TPoint{300, 300});
    TMapObject* thermometer = CreateSensorOfKind(SensorKindIndex::Thermometer, tower->GetPlatform(), 0);
    TDataChannel* temperature = thermometer->GetDataBus().GetChannel(1);
    ASSERT_EQ(temperature->Label, "Temperature (C)") << "the name files and cables keep";
    Logger->InsertColumn(0)->ConnectFrom(temperature);
    auto form = Open();
    form->PageControl->setCurrentIndex(1);
    EXPECT_TRUE(Node(form.get(), "Temperature (\u00B0C)").isValid());
    EXPECT_TRUE(form->ColumnModel->index(0, 0).data().toString().endsWith(QStringLiteral("Temperature (\u00B0C)")))
        << form->ColumnModel->index(0, 0).data().toString().toStdString();
    Press(form.get(), "CancelButton");
}

TEST_F(TDataLoggerFormTest, OkWritesTheValuesAndTheColumnsInTheirOrder)
{
    auto form = Open();
    Enter(form.get(), "NE", QStringLiteral("Results"));
    Control<TRadioGroup>(form.get(), "DelimeterRG")->Button(3)->click(); // "Comma"
    Press(form.get(), "ScientificNumberFormatRB");
    Press(form.get(), "FixedSFRB");
    Enter(form.get(), "SigFigNE", QStringLiteral("6"));
    Press(form.get(), "WriteToOutputCB");
    Press(form.get(), "AppendRB");
    Enter(form.get(), "FileNameEdit", QStringLiteral("/tmp/vortisan-other.dat"));

    // "Out 3" by the button at the end, then "Out 1" by a drop before it.
    form->PageControl->setCurrentIndex(1);
    form->DataTreeView->setCurrentIndex(Node(form.get(), "Out 3"));
    Press(form.get(), "AddButton");
    std::unique_ptr<QMimeData> data(form->DataModel->mimeData({Node(form.get(), "Out 1")}));
    form->ColumnModel->dropMimeData(data.get(), Qt::CopyAction, -1, -1, form->ColumnModel->index(0, 0));
    EXPECT_EQ(form->Sources, (std::vector<TDataChannel*>{Out(0), Out(2)}));
    Press(form.get(), "OKButton");

    EXPECT_EQ(Logger->Name, "Results");
    EXPECT_EQ(Logger->ColumnDelimiter, ',');
    EXPECT_EQ(Logger->NumberFormat, 1);
    EXPECT_TRUE(Logger->FixedSignificantFigures);
    EXPECT_EQ(Logger->SignificantFigures, 6);
    EXPECT_FALSE(Logger->InlineMessages);
    EXPECT_EQ(Logger->FileMode, TFileDataDevice::AppendMode);
    EXPECT_EQ(Logger->FullPath, "/tmp/vortisan-other.dat");
    EXPECT_EQ(LoggerSources(), (std::vector<TDataChannel*>{Out(0), Out(2)}));
}

// "View..." is enabled while a file is named; with no name or a pattern it says why it shows nothing,
// else it opens the file in a viewer split at the delimiter chosen in the dialog (not yet the
// logger's). At the dialog's close, OK or Cancel, the viewer goes or stays as the program's option says.
TEST_F(TDataLoggerFormTest, ViewShowsTheNamedFileAndTheViewerFollowsTheClosingOption)
{
    const std::string path = ScratchPath("logger-view.dat");
    std::ofstream(path, std::ios::binary) << "1;2\n3;4\n";
    Logger->InsertColumn(0)->ConnectFrom(Out(0));
    Logger->InsertColumn(1)->ConnectFrom(Out(1));
    struct TCase
    {
        bool CloseViewers;
        const char* CloseWith;
    };
    for (const TCase c : {TCase{true, "OKButton"}, TCase{true, "CancelButton"}, TCase{false, "CancelButton"}}) {
        SCOPED_TRACE(std::string(c.CloseWith) + (c.CloseViewers ? ", closing viewers" : ", keeping viewers"));
        Session().Program.Defaults.FileDataDevice.CloseFileViewers = c.CloseViewers;
        Logger->SetFileName("");
        auto form = Open();
        EXPECT_FALSE(form->ViewSB->isEnabled()) << "no file named";
        form->ViewSBClick();
        ASSERT_FALSE(Messages().empty());
        EXPECT_EQ(Messages().back(), "Specified output file does not yet exist.");
        Enter(form.get(), "FileNameEdit", QStringLiteral("*.*"));
        Press(form.get(), "ViewSB");
        EXPECT_EQ(Messages().back(), "File must be selected before viewing.");
        EXPECT_TRUE(TFileViewForm::OpenViewers().empty());

        Enter(form.get(), "FileNameEdit", QString::fromStdString(path));
        Control<TRadioGroup>(form.get(), "DelimeterRG")->Button(2)->click(); // "Semi-colon"
        Press(form.get(), "ViewSB");
        ASSERT_EQ(TFileViewForm::OpenViewers().size(), 1u);
        TFileViewForm* viewer = TFileViewForm::OpenViewers().front();
        EXPECT_EQ(viewer->FileName(), path);
        const QAbstractItemModel* grid = viewer->StringGrid->model();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->index(1, 1).data().toString(), QStringLiteral("4")) << "split at the semicolon";

        Press(form.get(), c.CloseWith);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(TFileViewForm::OpenViewers().size(), c.CloseViewers ? 0u : 1u);
        if (!c.CloseViewers) {
            EXPECT_EQ(viewer->parentWidget(), nullptr) << "a window of its own";
            form.reset();
            viewer->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    Session().Program.Defaults.FileDataDevice.CloseFileViewers = true;
    std::remove(path.c_str());
}

// "Allow read-only sharing" shows the program-wide option and sets it on OK only.
TEST_F(TDataLoggerFormTest, AllowReadOnlySharingSetsTheProgramOptionOnOkOnly)
{
    for (const bool initially : {false, true}) {
        for (const char* closeWith : {"CancelButton", "OKButton"}) {
            Session().Program.Defaults.FileDataDevice.SharedReadAccess = initially;
            auto form = Open();
            auto* box = Control<QCheckBox>(form.get(), "AllowReadOnlyCB");
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), QStringLiteral("Allow read-only sharing"));
            EXPECT_EQ(box->isChecked(), initially);
            box->click();
            Press(form.get(), closeWith);
            const bool ok = std::string(closeWith) == "OKButton";
            EXPECT_EQ(Session().Program.Defaults.FileDataDevice.SharedReadAccess, ok ? !initially : initially)
                << closeWith << " from " << initially;
        }
    }
    Session().Program.Defaults.FileDataDevice.SharedReadAccess = false;
}

TEST_F(TDataLoggerFormTest, CancelKeepsTheColumnsAndValues)
{
    Logger->InsertColumn(0)->ConnectFrom(Out(1));
    auto form = Open();
    Press(form.get(), "UnformattedRB");
    form->PageControl->setCurrentIndex(1);
    Press(form.get(), "AddAllButton");
    // Every available channel became a column, the source's in their order.
    const auto at = [&](TDataChannel* channel) {
        return std::find(form->Sources.begin(), form->Sources.end(), channel) - form->Sources.begin();
    };
    EXPECT_LT(at(Out(0)), at(Out(2)));
    EXPECT_LT(at(Out(2)), static_cast<long>(form->Sources.size()));
    Press(form.get(), "CancelButton");
    EXPECT_EQ(LoggerSources(), std::vector<TDataChannel*>{Out(1)});
    EXPECT_EQ(Logger->NumberFormat, 0);
}

// The values are written first; when a column cannot be joined (its source went meanwhile) the
// logger gets its former columns back and a message says so, instead of being left with none.
TEST_F(TDataLoggerFormTest, AColumnThatCannotBeJoinedGivesTheFormerColumnsBack)
{
    Logger->InsertColumn(0)->ConnectFrom(Out(0));
    Logger->InsertColumn(1)->ConnectFrom(Out(1));
    auto form = Open();
    Enter(form.get(), "NE", QStringLiteral("Renamed"));
    form->Sources = {Out(2), nullptr};
    Press(form.get(), "OKButton");
    EXPECT_EQ(Logger->Name, "Renamed");
    EXPECT_EQ(LoggerSources(), (std::vector<TDataChannel*>{Out(0), Out(1)}));
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(),
              "An error occurred while updating the data file; some properties or connections may not be correct.");
}

TEST_F(TDataLoggerFormTest, RawDataClearsTheFiguresChoiceAndGeneralRestoresIt)
{
    auto form = Open();
    Press(form.get(), "FixedSFRB");
    Press(form.get(), "UnformattedRB");
    EXPECT_FALSE(form->AutoFormatRB->isEnabled() || form->AutoFormatRB->isChecked() || form->FixedSFRB->isChecked());
    EXPECT_FALSE(form->SigFigNE->isEnabled());
    Press(form.get(), "GeneralNumberFormatRB");
    EXPECT_TRUE(form->FixedSFRB->isChecked());
    EXPECT_TRUE(form->SigFigNE->isEnabled());
}

// The old comparison called "New" greater than "New", which a sort may not be given. Now it is a
// strict weak ordering: irreflexive, and numbered columns come in numeric order before named ones.
TEST_F(TDataLoggerFormTest, ChannelColumnOrderIsAStrictWeakOrdering)
{
    const QStringList names = {QStringLiteral("Column 10"), QStringLiteral("New"),     QStringLiteral("Column 2"),
                               QStringLiteral("Speed"),     QStringLiteral("New"),     QStringLiteral("Column 1"),
                               QStringLiteral("New Column 3"), QStringLiteral("Column x")};
    for (const QString& name : names)
        EXPECT_FALSE(TDataLoggerForm::ChannelColumnLess(name, name)) << name.toStdString();
    for (const QString& a : names)
        for (const QString& b : names)
            EXPECT_FALSE(TDataLoggerForm::ChannelColumnLess(a, b) && TDataLoggerForm::ChannelColumnLess(b, a));
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), TDataLoggerForm::ChannelColumnLess);
    EXPECT_EQ(sorted.mid(0, 3), (QStringList{QStringLiteral("Column 1"), QStringLiteral("Column 2"),
                                              QStringLiteral("Column 10")}));
    EXPECT_TRUE(sorted.last().contains(QStringLiteral("New")));

    // An input data file's columns are listed under it in that order.
    auto* input = new TInputDataFile(Project.get(), TPoint{50, 50});
    input->SetChannelCount(11);
    auto form = Open();
    QModelIndex top;
    for (int r = 0; r < form->DataModel->rowCount(); ++r)
        if (TChannelTreeModel::ObjectAt(form->DataModel->index(r, 0)) == input)
            top = form->DataModel->index(r, 0);
    ASSERT_TRUE(top.isValid());
    ASSERT_EQ(form->DataModel->rowCount(top), 11);
    EXPECT_EQ(form->DataModel->index(1, 0, top).data().toString(), QStringLiteral("Column 2"));
    EXPECT_EQ(form->DataModel->index(10, 0, top).data().toString(), QStringLiteral("Column 11"));
}

// An input data file's columns go by the names its own dialog gives them: with a header line by its
// fields, kept in column order; a number there, or no header line, leaves the number alone.
TEST_F(TDataLoggerFormTest, AnInputFilesHeaderNamesItsColumnsInTheChannelList)
{
    struct TCase
    {
        const char* Bytes;
        int32_t HeaderLines;
        std::vector<QString> Shown;
    };
    const std::vector<TCase> cases = {
        {"Time,Speed,Direction\n1,2.5,270\n", 1,
         {QStringLiteral("Column 1 (Time)"), QStringLiteral("Column 2 (Speed)"), QStringLiteral("Column 3 (Direction)")}},
        {"Time,,12.5\n1,2.5,270\n", 1,
         {QStringLiteral("Column 1 (Time)"), QStringLiteral("Column 2"), QStringLiteral("Column 3")}},
        {"Time,Speed,Direction\n1,2.5,270\n", 0,
         {QStringLiteral("Column 1"), QStringLiteral("Column 2"), QStringLiteral("Column 3")}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].Bytes);
        const std::string path = ScratchPath("logger-input-" + std::to_string(i) + ".dat");
        std::ofstream(path, std::ios::binary) << cases[i].Bytes;
        auto* input = new TInputDataFile(Project.get(), TPoint{50, 50});
        input->HeaderLineCount = cases[i].HeaderLines;
        input->SetFileName(path);
        input->SetChannelCount(3);
        auto form = Open();
        QModelIndex top;
        for (int r = 0; r < form->DataModel->rowCount(); ++r)
            if (TChannelTreeModel::ObjectAt(form->DataModel->index(r, 0)) == input)
                top = form->DataModel->index(r, 0);
        ASSERT_TRUE(top.isValid());
        std::vector<QString> shown;
        for (int c = 0; c < form->DataModel->rowCount(top); ++c)
            shown.push_back(form->DataModel->index(c, 0, top).data().toString());
        EXPECT_EQ(shown, cases[i].Shown);
        form.reset();
        std::remove(path.c_str());
    }
}

// The same edits, once by the buttons and once by dragging, give the same columns after every step:
// channels in (at the end, before a column), a column out to the available data, and a column moved.
TEST_F(TDataLoggerFormTest, DragAndDropMakeTheSameColumnsAsTheButtons)
{
    auto byButtons = Open();
    auto byDrag = Open();
    for (auto* form : {byButtons.get(), byDrag.get()})
        form->PageControl->setCurrentIndex(1);
    const auto drop = [&](const std::string& label, int before) {
        TDataLoggerForm* form = byDrag.get();
        std::unique_ptr<QMimeData> data(form->DataModel->mimeData({Node(form, label)}));
        const QModelIndex on = before < 0 ? QModelIndex() : form->ColumnModel->index(before, 0);
        ASSERT_TRUE(form->ColumnModel->canDropMimeData(data.get(), Qt::CopyAction, -1, -1, on));
        form->ColumnModel->dropMimeData(data.get(), Qt::CopyAction, -1, -1, on);
    };
    const auto press = [&](const std::string& label, int column, const char* button) {
        TDataLoggerForm* form = byButtons.get();
        if (!label.empty())
            form->DataTreeView->setCurrentIndex(Node(form, label));
        form->OutputFileTreeView->setCurrentIndex(column < 0 ? QModelIndex() : form->ColumnModel->index(column, 0));
        Press(form, button);
    };
    const auto dragColumn = [&](int column) {
        return std::unique_ptr<QMimeData>(byDrag->ColumnModel->mimeData({byDrag->ColumnModel->index(column, 0)}));
    };

    press("Out 3", -1, "AddButton");
    drop("Out 3", -1);
    press("Out 1", 0, "AddButton");
    drop("Out 1", 0);
    press("Out 2", -1, "AddButton");
    drop("Out 2", -1);
    EXPECT_EQ(byButtons->Sources, (std::vector<TDataChannel*>{Out(0), Out(2), Out(1)}));
    EXPECT_EQ(byDrag->Sources, byButtons->Sources);

    // Column 2 out: ">" with it selected, or dragged onto the available data.
    press("", 1, "RemoveButton");
    auto out = dragColumn(1);
    ASSERT_TRUE(byDrag->DataModel->canDropMimeData(out.get(), Qt::CopyAction, -1, -1, QModelIndex()));
    byDrag->DataModel->dropMimeData(out.get(), Qt::CopyAction, -1, -1, QModelIndex());
    EXPECT_EQ(byButtons->Sources, (std::vector<TDataChannel*>{Out(0), Out(1)}));
    EXPECT_EQ(byDrag->Sources, byButtons->Sources);
    EXPECT_FALSE(Node(byDrag.get(), "Out 3").data().toString().isEmpty()) << "given back to the available data";

    // A column dragged below another lands after it, above another before it, off the nodes at the end.
    auto down = dragColumn(0);
    byDrag->ColumnModel->dropMimeData(down.get(), Qt::CopyAction, -1, -1, byDrag->ColumnModel->index(1, 0));
    EXPECT_EQ(byDrag->Sources, (std::vector<TDataChannel*>{Out(1), Out(0)}));
    auto up = dragColumn(1);
    byDrag->ColumnModel->dropMimeData(up.get(), Qt::CopyAction, -1, -1, byDrag->ColumnModel->index(0, 0));
    EXPECT_EQ(byDrag->Sources, (std::vector<TDataChannel*>{Out(0), Out(1)}));
    auto last = dragColumn(0);
    byDrag->ColumnModel->dropMimeData(last.get(), Qt::CopyAction, -1, -1, QModelIndex());
    EXPECT_EQ(byDrag->Sources, (std::vector<TDataChannel*>{Out(1), Out(0)}));

    Press(byDrag.get(), "OKButton");
    EXPECT_EQ(LoggerSources(), (std::vector<TDataChannel*>{Out(1), Out(0)}));
}

TEST_F(TDataLoggerFormTest, DisconnectRemovesTheColumnUnderThePointer)
{
    for (int i = 0; i < 3; ++i)
        Logger->InsertColumn(i)->ConnectFrom(Out(i));
    auto form = Open();
    form->PageControl->setCurrentIndex(1);
    QTreeView* tree = form->OutputFileTreeView;
    form->ColumnContextMenu(tree->visualRect(form->ColumnModel->index(1, 0)).center());
    ASSERT_TRUE(form->ColumnMenu->isVisible());
    EXPECT_EQ(form->ColumnMenu->DisconnectAction->text(), QStringLiteral("&Disconnect"));
    EXPECT_TRUE(form->ColumnMenu->DisconnectAction->isEnabled());
    form->ColumnMenu->DisconnectAction->trigger();
    form->ColumnMenu->hide();
    EXPECT_EQ(form->Sources, (std::vector<TDataChannel*>{Out(0), Out(2)}));
    EXPECT_FALSE(Node(form.get(), "Out 2").data().toString().isEmpty());

    // Below the last column there is no node, and no menu.
    form->ColumnContextMenu(QPoint(5, tree->viewport()->height() - 2));
    EXPECT_FALSE(form->ColumnMenu->isVisible());
}

// The file-name panel: hidden without a real-time automation server; with one it shows the channel
// that names the file, takes a server channel dropped on it (and nothing else), and gives it back
// when it is dragged to the available data.
TEST_F(TDataLoggerFormTest, TheFileNamePanelTakesAServerChannelOnly)
{
    EXPECT_TRUE(Open()->FileNameChannelPanel->isHidden());

    auto* server = new TRealTimeAutomationServer(Project.get(), TPoint{50, 50});
    ASSERT_TRUE(server->RealTimeSetChannelCount(2));
    TDataChannel* names = server->GetDataBus().GetChannel(1);
    Logger->GetFileNameChannel()->ConnectFrom(server->GetDataBus().GetChannel(0));
    auto form = Open();
    form->PageControl->setCurrentIndex(1);
    QLabel* panel = form->FileNameChannelPanel;
    ASSERT_FALSE(panel->isHidden());
    EXPECT_EQ(form->FileNameChannelLabel->text(), QStringLiteral("File name channel:"));
    const std::string serverName = server->GetDisplayName();
    EXPECT_EQ(panel->text().toStdString(), " " + serverName + ": Column 0");

    const auto dropOnPanel = [&](const std::string& label) {
        form->DataTreeView->setCurrentIndex(Node(form.get(), label));
        std::unique_ptr<QMimeData> data(form->DataModel->mimeData({Node(form.get(), label)}));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &drop);
        return true;
    };
    EXPECT_FALSE(dropOnPanel("Out 1")) << "not a server's channel";
    EXPECT_TRUE(dropOnPanel("Column 1"));
    EXPECT_EQ(panel->text().toStdString(), " " + serverName + ": Column 1");
    EXPECT_EQ(form->FileNameChannel(), names);
    EXPECT_FALSE(Node(form.get(), "Column 0").data().toString().isEmpty()) << "the former channel went back";

    // The panel's channel dragged to the available data leaves the panel empty; dropped back it returns.
    std::unique_ptr<QMimeData> away(new QMimeData);
    away->setData(TDataLoggerForm::FileNameMimeType, QByteArray());
    ASSERT_TRUE(form->DataModel->canDropMimeData(away.get(), Qt::CopyAction, -1, -1, QModelIndex()));
    form->DataModel->dropMimeData(away.get(), Qt::CopyAction, -1, -1, QModelIndex());
    EXPECT_TRUE(panel->text().isEmpty());
    EXPECT_EQ(form->FileNameChannel(), nullptr);
    EXPECT_TRUE(dropOnPanel("Column 1"));
    Press(form.get(), "OKButton");
    EXPECT_EQ(Logger->GetFileNameChannel()->GetInputSource(), names);
}

} // namespace
