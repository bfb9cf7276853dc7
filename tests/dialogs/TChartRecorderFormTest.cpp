// The chart recorder's dialog: the output data file dialog with fixed slots filled by drag and drop,
// the file settings hidden while nothing is saved, the first connected slot charted after OK, and the
// recorder's inputs kept when a value cannot be written.
#include "DialogFixtures.h"
#include "ScratchFiles.h"

#include "controls/TFileViewForm.h"

#include "devices/TChartRecorder.h"
#include "dialogs/TChannelTreeModel.h"
#include "dialogs/TChartRecorderForm.h"
#include "dialogs/TRadioGroup.h"
#include "mapobjects/DataBusFixtures.h"
#include "project/TSession.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>

#include <QMimeData>
#include <QTabWidget>
#include <QTreeView>

#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>

using namespace vortisan::test;

namespace {

// A recorder whose file cannot be set (a folder gone, a disk full): the value stage of OK fails.
class TFailingRecorder : public TChartRecorder
{
public:
    using TChartRecorder::TChartRecorder;
    bool Fail = false;
    void SetFileName(const std::string& path) override
    {
        if (Fail)
            throw std::runtime_error("no file");
        TChartRecorder::SetFileName(path);
    }
};

class TChartRecorderFormTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        Source = new TProbe(Project.get(), "Mast",
                            {TChannelSpec{ChannelMode::Output, "Out 1", true}, TChannelSpec{ChannelMode::Output, "Out 2", true},
                             TChannelSpec{ChannelMode::Output, "Out 3", true}});
        Recorder = new TFailingRecorder(Project.get(), TPoint{200, 100});
    }
    std::unique_ptr<TChartRecorderForm> Open()
    {
        auto form = std::make_unique<TChartRecorderForm>(nullptr, Recorder);
        Show(form.get());
        return form;
    }
    TDataChannel* Out(int i) const { return Source->GetDataBus().GetChannel(i); }
    std::vector<TDataChannel*> Inputs() const
    {
        std::vector<TDataChannel*> sources;
        for (int i = 0; i < TChartRecorder::InputCount; ++i)
            sources.push_back(Recorder->Input(i)->GetInputSource());
        return sources;
    }
    static std::vector<TDataChannel*> Slots(std::initializer_list<std::pair<int, TDataChannel*>> filled)
    {
        std::vector<TDataChannel*> slots(TChartRecorder::InputCount, nullptr);
        for (const auto& [slot, channel] : filled)
            slots[static_cast<std::size_t>(slot)] = channel;
        return slots;
    }
    static bool Available(TChartRecorderForm* form, const QString& label)
    {
        return !form->DataModel->match(form->DataModel->index(0, 0), Qt::DisplayRole, label, 1,
                                       Qt::MatchExactly | Qt::MatchRecursive).isEmpty();
    }
    // Drags a channel of the data tree onto a slot (counted from 0).
    static void DropChannel(TChartRecorderForm* form, const QString& label, int slot)
    {
        const auto found = form->DataModel->match(form->DataModel->index(0, 0), Qt::DisplayRole, label, 1,
                                                  Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty()) << label.toStdString();
        form->DataTreeView->setCurrentIndex(found.front());
        std::unique_ptr<QMimeData> data(form->DataModel->mimeData({found.front()}));
        ASSERT_TRUE(form->ColumnModel->canDropMimeData(data.get(), Qt::CopyAction, -1, -1, form->ColumnModel->index(slot, 0)));
        form->ColumnModel->dropMimeData(data.get(), Qt::CopyAction, -1, -1, form->ColumnModel->index(slot, 0));
    }
    static std::unique_ptr<QMimeData> SlotDrag(TChartRecorderForm* form, int slot)
    {
        return std::unique_ptr<QMimeData>(form->ColumnModel->mimeData({form->ColumnModel->index(slot, 0)}));
    }

    TProbe* Source = nullptr;
    TFailingRecorder* Recorder = nullptr;
};

// A new recorder has no file name: it opens with "Save data to file" unticked and nothing to warn of.
TEST_F(TChartRecorderFormTest, WithoutSavingTheFileDelimiterAndFormattingAreHidden)
{
    EXPECT_FALSE(Recorder->SaveToFile);
    EXPECT_FALSE(Recorder->WarningCodes.Has(TChartRecorder::NoFileToSaveWarning));
    auto form = Open();
    ASSERT_FALSE(form->SaveToFileCB->isChecked());
    QGroupBox* groups[] = {form->FGB, form->DelimeterRG, form->NumberFormattingGB};
    for (QGroupBox* group : groups)
        EXPECT_TRUE(group->isHidden()) << group->objectName().toStdString();
    Press(form.get(), "SaveToFileCB");
    for (QGroupBox* group : groups)
        EXPECT_FALSE(group->isHidden()) << group->objectName().toStdString();
    Press(form.get(), "SaveToFileCB");
    for (QGroupBox* group : groups)
        EXPECT_TRUE(group->isHidden()) << group->objectName().toStdString();
    EXPECT_FALSE(Control<QGroupBox>(form.get(), "OptionsGB")->isHidden());
    EXPECT_FALSE(Control<QGroupBox>(form.get(), "FileModeGB")->isHidden());
    EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("AddButton")), nullptr) << "slots are filled by dragging";
    Press(form.get(), "OKButton");
    EXPECT_FALSE(Recorder->SaveToFile);
}

TEST_F(TChartRecorderFormTest, SlotsTakeDroppedChannelsGiveBackTheReplacedOneAndMove)
{
    Recorder->Input(2)->ConnectFrom(Out(0));
    auto form = Open();
    EXPECT_EQ(form->Sources, Slots({{2, Out(0)}}));
    EXPECT_FALSE(Available(form.get(), QStringLiteral("Out 1")));
    EXPECT_EQ(form->ColumnModel->index(0, 0).data().toString(), QStringLiteral("1: "));
    EXPECT_EQ(form->ColumnModel->index(2, 0).data().toString(), QStringLiteral("3: Mast: Out 1"));

    // Onto the occupied slot 3: its channel goes back to the available data.
    DropChannel(form.get(), QStringLiteral("Out 2"), 2);
    EXPECT_EQ(form->Sources, Slots({{2, Out(1)}}));
    EXPECT_TRUE(Available(form.get(), QStringLiteral("Out 1")));
    EXPECT_FALSE(Available(form.get(), QStringLiteral("Out 2")));

    // Slot 3 onto slot 7 moves its channel; slot 3 is left empty.
    auto drag = SlotDrag(form.get(), 2);
    EXPECT_FALSE(form->ColumnModel->canDropMimeData(drag.get(), Qt::CopyAction, -1, -1, form->ColumnModel->index(2, 0)));
    EXPECT_FALSE(form->ColumnModel->canDropMimeData(drag.get(), Qt::CopyAction, 3, 0, QModelIndex()))
        << "only on a slot";
    form->ColumnModel->dropMimeData(drag.get(), Qt::CopyAction, -1, -1, form->ColumnModel->index(6, 0));
    EXPECT_EQ(form->Sources, Slots({{6, Out(1)}}));
    EXPECT_EQ(form->OutputFileTreeView->currentIndex().row(), 6);

    // Slot 7 dragged back onto the available data empties it.
    form->PageControl->setCurrentIndex(1);
    drag = SlotDrag(form.get(), 6);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->DataTreeView->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->DataTreeView->viewport(), &drop);
    EXPECT_EQ(form->Sources, Slots({}));
    EXPECT_TRUE(Available(form.get(), QStringLiteral("Out 2")));
}

TEST_F(TChartRecorderFormTest, AfterOkTheChartShowsTheFirstConnectedSlot)
{
    Recorder->Input(0)->ConnectFrom(Out(0));
    auto form = Open();
    DropChannel(form.get(), QStringLiteral("Out 3"), 9);
    DropChannel(form.get(), QStringLiteral("Out 2"), 4);
    auto drag = SlotDrag(form.get(), 0);
    form->ColumnModel->dropMimeData(drag.get(), Qt::CopyAction, -1, -1, form->ColumnModel->index(12, 0));
    Press(form.get(), "OKButton");
    EXPECT_EQ(Inputs(), Slots({{4, Out(1)}, {9, Out(2)}, {12, Out(0)}}));
    EXPECT_EQ(Recorder->CurrentInput, 4);
    EXPECT_EQ(Recorder->ConnectedInputs, 3);
}

// Writing the values no longer begins by disconnecting every input: a value that cannot be written
// leaves the recorder fed as it was, and a message says so.
TEST_F(TChartRecorderFormTest, AValueThatCannotBeWrittenLeavesTheFormerInputs)
{
    Recorder->Input(1)->ConnectFrom(Out(0));
    Recorder->Input(3)->ConnectFrom(Out(2));
    auto form = Open();
    DropChannel(form.get(), QStringLiteral("Out 2"), 1);
    Recorder->Fail = true;
    Press(form.get(), "OKButton");
    EXPECT_EQ(Inputs(), Slots({{1, Out(0)}, {3, Out(2)}}));
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(),
              "An error occurred while updating the data file; some properties or connections may not be correct.");
}

// The recorder's file can be viewed from its dialog as the output data file's can, with as many columns
// as the recorder has inputs; "Allow read-only sharing" sets the program's option on OK; the viewer
// closes with the dialog.
TEST_F(TChartRecorderFormTest, ViewAndReadOnlySharingWorkAsForAnOutputFile)
{
    const std::string path = ScratchPath("recorder-view.dat");
    std::ofstream(path, std::ios::binary) << "1 2\n";
    Session().Program.Defaults.FileDataDevice.SharedReadAccess = false;
    Session().Program.Defaults.FileDataDevice.CloseFileViewers = true;
    Recorder->SetSaveToFile(true);
    Recorder->SetFileName(path);
    auto form = Open();
    ASSERT_NE(form->ViewSB, nullptr);
    EXPECT_TRUE(form->ViewSB->isEnabled());
    EXPECT_EQ(form->ViewSB->text(), QStringLiteral("&View..."));
    Press(form.get(), "ViewSB");
    ASSERT_EQ(TFileViewForm::OpenViewers().size(), 1u);
    EXPECT_EQ(TFileViewForm::OpenViewers().front()->FileName(), path);
    form->FileNameEdit->selectAll();
    QTest::keyClick(form->FileNameEdit, Qt::Key_Delete);
    EXPECT_FALSE(form->ViewSB->isEnabled());
    form->ViewSBClick();
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), "Specified output file does not yet exist.");
    Enter(form.get(), "FileNameEdit", QString::fromStdString(path));
    Control<QCheckBox>(form.get(), "AllowReadOnlyCB")->click();
    Press(form.get(), "OKButton");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(TFileViewForm::OpenViewers().empty());
    EXPECT_TRUE(Session().Program.Defaults.FileDataDevice.SharedReadAccess);
    Session().Program.Defaults.FileDataDevice.SharedReadAccess = false;
    std::remove(path.c_str());
}

} // namespace
