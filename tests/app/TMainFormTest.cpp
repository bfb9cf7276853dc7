// The main window at start and its project files: New, Open, the history, Save and Save As, the save
// question, the title, and the failures of reading and writing.
#include "MainFormFixture.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TMapTool.h"
#include "mapobjects/TProjectSizeLimits.h"
#include "app/AppIcons.h"
#include "app/TProjectView.h"
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "app/TProjectStatusForm.h"
#include "devices/TChartRecorder.h"
#include "devices/TSignalGenerator.h"
#include "mapobjects/TObjectList.h"
#include "platform/DialogService.h"
#include "dialogs/StyleQuestions.h"
#include "platform/TCheckedFile.h"
#include "platform/TTerminationSignals.h"
#include "project/TClock.h"
#include "project/TConfiguration.h"

#include <QColorDialog>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <fstream>
#include <functional>

using namespace vortisan::test;

namespace {

const std::string Untitled = "Vortisan - [untitled project]";

} // namespace

class TMainFormTest : public MainFormFixture
{};

TEST_F(TMainFormTest, StartsWithAnUntitledProjectAndItsControls)
{
    Form->FormActivate();
    ASSERT_NE(Form->GetProject(), nullptr);
    EXPECT_EQ(Title(), Untitled);
    EXPECT_TRUE(Action("FileSaveMI")->isEnabled()) << "a new untitled project can be saved at once";
    EXPECT_EQ(Label("ZoomPanel")->text().toStdString(), "Zoom: 1");
    EXPECT_EQ(Label("ToolTypePanel")->text().toStdString(), "Pointer");
    EXPECT_TRUE(Button("PointerSB")->isChecked());
    // The window shows the program's icon, the one installed in the desktop's theme.
    EXPECT_EQ(Form->windowIcon().pixmap(32, 32).toImage(), AppIcon(ProgramIconName).pixmap(32, 32).toImage());
    // A later activation opens nothing again.
    TProject* first = Form->GetProject();
    Form->FormActivate();
    EXPECT_EQ(Form->GetProject(), first);
}

// What was wrong with the settings file at the start (here a line that could not be understood) is told in
// a box once the window is up with its first project; the value after the line is the user's.
TEST_F(TMainFormTest, WhatWasWrongWithTheSettingsFileIsToldInABoxOnceTheWindowIsUp)
{
    FormScope.reset();
    Form.reset();
    Configuration.reset();
    std::ofstream(PathOf("settings.ini"), std::ios::binary | std::ios::trunc)
        << "[General]\nSHOWHINTS=0\n[Broken\nSASHU=4\n";
    Configuration = std::make_unique<TConfiguration>(std::make_unique<SettingsStore>(PathOf("settings.ini")),
                                                     std::vector<std::string>{}, HomePath + "home/");
    Form = std::make_unique<TMainForm>(*Configuration);
    FormScope = std::make_unique<ShellViewScope>(*Form);
    Prompts.Clear();
    Form->FormActivate();
    ASSERT_NE(Form->GetProject(), nullptr);
    const std::string told = "The settings file \"" + PathOf("settings.ini") +
        "\" has a line that could not be understood: line 3, \"[Broken\" (a section heading without its closing "
        "\"]\"). It was passed over and is left out when the settings are saved; 2 values were read from its "
        "other lines.";
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{told});
    ASSERT_FALSE(Prompts.Messages().empty());
    EXPECT_EQ(Prompts.Messages().front().Kind, Prompter::Icon::Warning);
    EXPECT_EQ(Session().Program.Defaults.Anemometer.HeightUnits, 4);
    Form->FormActivate();
    EXPECT_EQ(MessageTexts().size(), 1u) << "told once";
}

TEST_F(TMainFormTest, MenuItemsCarryTheirCaptionsAndShortcuts)
{
    struct TItem
    {
        const char* Name;
        const char* Caption;
        const char* Shortcut;
        bool Enabled;
    };
    const TItem items[] = {
        {"FileNewMI", "&New", "Ctrl+P", true},
        {"FileOpenMI", "&Open...", "Ctrl+O", true},
        {"FileSaveMI", "&Save", "Ctrl+S", true},
        {"FileSaveAsMI", "Save &As...", "", true},
        {"FileCloseMI", "&Close", "", true},
        {"FilePropertiesMI", "&Properties", "", true},
        {"FileBitmapMI", "Save Map &Image...", "", true},
        {"FileExitMI", "E&xit", "", true},
        {"RunMenuItem", "&Run", "F5", true},
        {"StepRunMenuItem", "&Step", "F7", false},
        {"PauseMenuItem", "&Pause", "F8", false},
        {"StopMenuItem", "St&op", "F9", false},
        {"RewindMenuItem", "&Rewind", "F10", false},
        {"BatchRunMI", "&Batch Run...", "", true},
        {"VPSFMI", "Project &Status", "Ctrl+Alt+S", true},
        {"ViewGridMI", "&Grid", "Ctrl+Alt+G", true},
        {"VZIMI", "Zoom &In", "Ctrl+I", true},
        {"VZOMI", "Zoom &Out", "Ctrl+Shift+I", true},
        {"EditDelMI", "&Delete", "Ctrl+Del", true},
        {"HelpAboutMenuItem", "&About Vortisan...", "", true},
    };
    Form->FormActivate();
    for (const TItem& item : items) {
        QAction* action = Action(item.Name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text().toStdString(), item.Caption) << item.Name;
        EXPECT_EQ(action->shortcut().toString().toStdString(), item.Shortcut) << item.Name;
        EXPECT_EQ(action->isEnabled(), item.Enabled) << item.Name;
    }
    for (const char* menu :
         {"FileMI", "EditMI", "ViewMI", "DrawMI", "SimulationMI", "Model1", "ToolsMI", "HelpMenuItem"})
        EXPECT_NE(Form->findChild<QMenu*>(QString::fromLatin1(menu)), nullptr) << menu;
    EXPECT_EQ(Button("RewindSpeedButton")->toolTip().toStdString(), "Rewind (Return to edit mode)");
    EXPECT_EQ(Button("FileHistorySB")->toolTip().toStdString(), "Project history list");
}

TEST_F(TMainFormTest, SaveAsWritesTheFileAndOpenReadsItBack)
{
    Form->FormActivate();
    const std::string path = PathOf("site.vsx");
    Prompts.ScriptFileName(path);
    Trigger("FileSaveAsMI");
    ASSERT_EQ(Prompts.FileQuestions().size(), 1u);
    const TFileQuestion& asked = Prompts.FileQuestions()[0];
    EXPECT_EQ(asked.Title, "Save Project");
    EXPECT_EQ(asked.FileName, "Project1.vsx");
    EXPECT_EQ(asked.Filter, "Vortisan 2.0 Project (*.vsx)|*.vsx");
    EXPECT_EQ(asked.DefaultExtension, "vsx");
    EXPECT_TRUE(asked.OverwritePrompt);

    // The label frames the file: its length with the NUL, the characters and the NUL.
    const QByteArray bytes = ReadBytes(path);
    ASSERT_GT(bytes.size(), 22);
    EXPECT_EQ(bytes.left(22), QByteArray("\x12\x00\x00\x00Vortisan Project \x00", 22));
    EXPECT_EQ(Title(), "Vortisan - " + path);
    EXPECT_EQ(Form->FileHistory(), std::vector<std::string>{path});
    EXPECT_FALSE(Action("FileSaveMI")->isEnabled());
    // The project knows the file it now lives in: its relative names are taken from there.
    EXPECT_EQ(Form->GetProject()->GetFileName(), path);

    Trigger("FileNewMI");
    EXPECT_EQ(Title(), Untitled);
    EXPECT_EQ(Form->GetProject()->GetFileName(), "");
    Prompts.ScriptFileName(path);
    Trigger("FileOpenMI");
    ASSERT_EQ(Prompts.FileQuestions().size(), 2u);
    EXPECT_EQ(Prompts.FileQuestions()[1].Title, "Open Project");
    EXPECT_EQ(Prompts.FileQuestions()[1].Filter, "Vortisan Project Files (*.vsx, *.vsp)|*.vsx;*.vsp");
    EXPECT_TRUE(Prompts.FileQuestions()[1].MustExist);
    EXPECT_EQ(Title(), "Vortisan - " + path);
    EXPECT_EQ(Form->GetFileName(), path);
    EXPECT_EQ(Form->GetProject()->GetFileName(), path);
    EXPECT_TRUE(Prompts.Messages().empty());
}

TEST_F(TMainFormTest, TheUntitledNameCountsOnAfterItWasUsed)
{
    Form->FormActivate();
    Prompts.ScriptFileName(PathOf("Project1.vsx"));
    Trigger("FileSaveAsMI");
    Trigger("FileNewMI");
    Prompts.ScriptFileName(std::nullopt);
    Trigger("FileSaveAsMI");
    ASSERT_EQ(Prompts.FileQuestions().size(), 2u);
    EXPECT_EQ(Prompts.FileQuestions()[1].FileName, "Project2.vsx");
}

TEST_F(TMainFormTest, AChangedProjectIsAskedAboutBeforeItIsReplaced)
{
    struct TCase
    {
        const char* Name;
        int Answer;
        bool ScriptSaveName; // Yes: the Save As dialog gets a name, else it is cancelled
        bool Replaced;
    };
    const TCase cases[] = {{"cancel keeps the project", IDCANCEL, false, false},
                           {"no replaces it", IDNO, false, true},
                           {"yes and a cancelled dialog keeps it", IDYES, false, false},
                           {"yes and a saved file replaces it", IDYES, true, true}};
    Form->FormActivate();
    int saved = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Prompts.Clear();
        TProject* before = Form->GetProject();
        before->SetModified(true);
        EXPECT_EQ(Title(), Untitled + " [Modified]");
        Prompts.ScriptAnswer(c.Answer);
        if (c.Answer == IDYES)
            Prompts.ScriptFileName(c.ScriptSaveName
                                       ? std::optional<std::string>(PathOf("saved" + std::to_string(++saved) + ".vsx"))
                                       : std::nullopt);
        Trigger("FileNewMI");
        ASSERT_EQ(Prompts.Messages().size(), 1u);
        EXPECT_EQ(Prompts.Messages()[0].Text, "Save changes to project?");
        EXPECT_EQ(Prompts.Messages()[0].Caption, "Vortisan - Confirm");
        EXPECT_EQ(Prompts.Messages()[0].ButtonSet, Prompter::Buttons::YesNoCancel);
        // A replaced project is a new one, unchanged.
        EXPECT_EQ(!Form->GetProject()->IsModified(), c.Replaced);
        if (c.Replaced)
            EXPECT_EQ(Title(), Untitled);
        else
            EXPECT_EQ(Form->GetProject(), before);
    }
    // A named project is named in the question.
    Prompts.Clear();
    Prompts.ScriptFileName(PathOf("named.vsx"));
    Trigger("FileSaveAsMI");
    Form->GetProject()->SetModified(true);
    Prompts.ScriptAnswer(IDCANCEL);
    Trigger("FileCloseMI");
    ASSERT_FALSE(Prompts.Messages().empty());
    EXPECT_EQ(Prompts.Messages().back().Text, "Save changes to project\n\"" + PathOf("named.vsx") + "\"?");
}

// The window takes the View items and the lock from the project it opened, and saving keeps them.
TEST_F(TMainFormTest, AnOpenedProjectShowsTheViewItemsAndTheLockItWasSavedWith)
{
    const std::string path = OpenWrittenSite();
    ASSERT_TRUE(Action("VTMI")->isChecked());
    Trigger("VTMI");
    Trigger("EditLockMI");
    ASSERT_TRUE(Form->GetProject()->LockPositions);
    Trigger("FileSaveMI");
    ASSERT_TRUE(Form->WasProjectSaved());
    Trigger("FileNewMI");
    ASSERT_TRUE(Action("VTMI")->isChecked());
    ASSERT_FALSE(Action("EditLockMI")->isChecked());

    Form->OpenProjectFile(path);
    ASSERT_EQ(Title(), "Vortisan - " + path);
    EXPECT_FALSE(Action("VTMI")->isChecked());
    EXPECT_TRUE(Action("VTDMI")->isChecked());
    EXPECT_TRUE(Action("EditLockMI")->isChecked());
    EXPECT_TRUE(Form->GetProject()->LockPositions);
    EXPECT_FALSE(Form->GetProject()->CategoryVisible[8]);
}

// Whichever way a project replaces another, the window shows the new one: the lock button says what a
// press will do and does it, the status bar's grid and the tape measure's unit box show the new grid. The
// old project is locked or not and has its grid in feet, 3 ft. apart.
TEST_F(TMainFormTest, EveryWayAProjectReplacesAnotherShowsItsLockAndItsGrid)
{
    Form->FormActivate();
    auto* tape = Control<QComboBox>("TapeCB");
    QToolButton* lockButton = Button("LockSB");
    // Units 1, 4 and 5 of the grid's list are metres, feet and yards.
    const auto setGrid = [this](int unit, double spacing, bool locked) {
        TProject& project = *Form->GetProject();
        project.MapGrid->SetDistanceUnit(unit);
        project.MapGrid->SetGridSpacing(spacing);
        if (Action("EditLockMI")->isChecked() != locked)
            Trigger("EditLockMI");
        ASSERT_EQ(project.LockPositions, locked);
    };
    // A file saved locked with its grid in yards, 2.5 yd. apart, and one saved as a new project is.
    const std::string inYards = PathOf("yards.vsx");
    setGrid(5, 2.5, true);
    Prompts.ScriptFileName(inYards);
    Trigger("FileSaveAsMI");
    ASSERT_TRUE(Form->WasProjectSaved());
    Form->GetProject()->SetModified(false);
    Trigger("FileNewMI");
    const std::string plain = PathOf("plain.vsx");
    Prompts.ScriptFileName(plain);
    Trigger("FileSaveAsMI");
    ASSERT_TRUE(Form->WasProjectSaved());
    const std::string noProject = PathOf("text.vsx");
    WriteBytes(noProject, QByteArray("just some text, no project at all"));

    struct TCase
    {
        const char* Name;
        bool OldLocked;
        std::function<void()> Replace;
        bool Locked;
        const char* Grid;
        const char* Unit;
    };
    const TCase cases[] = {
        {"File > New", true, [this] { Trigger("FileNewMI"); }, false, "Grid: 2.0 m", "m"},
        {"File > Close", true, [this] { Trigger("FileCloseMI"); }, false, "Grid: 2.0 m", "m"},
        {"opening a locked file", false, [&] { Form->OpenProjectFile(inYards); }, true, "Grid: 2.5 yd.", "yd."},
        {"opening an unlocked file", true, [&] { Form->OpenProjectFile(plain); }, false, "Grid: 2.0 m", "m"},
        {"opening a file that is no project", true, [&] { Form->OpenProjectFile(noProject); }, false, "Grid: 2.0 m",
         "m"},
        {"opening a file that is gone", true, [&] { Form->OpenProjectFile(PathOf("gone.vsx")); }, false,
         "Grid: 2.0 m", "m"},
        {"an open stopped by a signal", true,
         [&] {
             TTerminationSignals signals(nullptr);
             ASSERT_TRUE(signals.Installed());
             std::raise(SIGTERM);
             Form->OpenProjectFile(inYards);
         },
         false, "Grid: 2.0 m", "m"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        setGrid(4, 3.0, c.OldLocked);
        ASSERT_EQ(Label("GridScalePanel")->text().toStdString(), "Grid: 3.0 ft.");
        ASSERT_EQ(tape->currentText().toStdString(), "ft.");
        Form->GetProject()->SetModified(false);
        c.Replace();
        QApplication::processEvents();
        TProject& project = *Form->GetProject();
        EXPECT_EQ(project.LockPositions, c.Locked);
        EXPECT_EQ(Action("EditLockMI")->isChecked(), c.Locked);
        EXPECT_EQ(lockButton->toolTip().toStdString(), c.Locked ? "Unlock object positions" : "Lock object positions");
        EXPECT_EQ(lockButton->property("Glyph").toString().toStdString(), c.Locked ? "UNLOCK" : "LOCK");
        EXPECT_EQ(Label("GridScalePanel")->text().toStdString(), c.Grid);
        EXPECT_EQ(tape->currentText().toStdString(), c.Unit);
        // Pressed as its hint says, the button does that.
        lockButton->click();
        EXPECT_EQ(project.LockPositions, !c.Locked);
    }
}

TEST_F(TMainFormTest, AnOlderProjectFileIsNeverOverwritten)
{
    const std::string old = PathOf("site.vsp");
    WriteProjectFile(old);
    const QByteArray before = ReadBytes(old);
    Form->FormActivate();
    Form->OpenProjectFile(old);
    ASSERT_EQ(Title(), "Vortisan - " + old);
    Form->GetProject()->SetModified(true);
    Prompts.ScriptFileName(std::nullopt);
    Trigger("FileSaveMI");
    ASSERT_EQ(Prompts.FileQuestions().size(), 1u);
    EXPECT_EQ(Prompts.FileQuestions()[0].FileName, PathOf("site.vsx"));
    EXPECT_FALSE(Form->WasProjectSaved());
    EXPECT_EQ(ReadBytes(old), before);

    // Choosing an older name again leads to the dialog again; the new name is saved.
    Prompts.ScriptFileName(old);
    Prompts.ScriptFileName(PathOf("site.vsx"));
    Trigger("FileSaveMI");
    EXPECT_EQ(Prompts.FileQuestions().size(), 3u);
    EXPECT_EQ(ReadBytes(old), before);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(PathOf("site.vsx"))));
    EXPECT_EQ(Form->GetFileName(), PathOf("site.vsx"));
}

TEST_F(TMainFormTest, AFileThatIsNoProjectGivesItsMessageAndAnUntitledProject)
{
    struct TCase
    {
        const char* Name;
        QByteArray Bytes;
        std::string Reason;
    };
    const std::string good = PathOf("good.vsx");
    WriteProjectFile(good);
    const QByteArray project = ReadBytes(good).mid(22);
    const std::string noProject = "it is not a Vortisan project file";
    const TCase cases[] = {
        {"the save-as filter's label", QByteArray("\x16\x00\x00\x00Vortisan 2.0 Project \x00", 26) + project,
         noProject},
        {"text", QByteArray("just some text, no project at all"), noProject},
        // The label takes 4 + 18 bytes; the header that should follow it is missing.
        {"a label and nothing after it", QByteArray("\x12\x00\x00\x00Vortisan Project \x00", 22), "damaged at byte 22"},
        {"an empty file", QByteArray(), noProject},
    };
    Form->FormActivate();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Prompts.Clear();
        const std::string path = PathOf("bad.vsx");
        WriteBytes(path, c.Bytes);
        Form->AddFileHistoryEntry(path, false);
        Form->OpenProjectFile(path);
        ASSERT_EQ(Prompts.Messages().size(), 1u);
        EXPECT_EQ(Prompts.Messages()[0].Text,
                  "The specified file is not a valid project.\n'" + path + "': " + c.Reason + ".");
        EXPECT_EQ(Prompts.Messages()[0].Caption, "Vortisan - Error");
        EXPECT_EQ(Title(), Untitled);
        EXPECT_TRUE(Form->GetFileName().empty());
        ASSERT_NE(Form->GetProject(), nullptr);
        const auto& history = Form->FileHistory();
        EXPECT_EQ(std::find(history.begin(), history.end(), path), history.end());
    }
}

// A new project's objects end with the pivot's record, whose last field is its scale: a double of 12 bytes
// (marker, key, length, 8 bytes); the end mark follows (the byte 0, the version text with its length and
// NUL). Cut by one byte of the objects, the file ends inside that field: it is refused, named with the byte
// where the field begins (the objects' length less 12). Cut by the 12 bytes, it ends between two fields
// without its end mark: it opens with a word naming the file and that byte, the scale takes its default,
// and the title says the project is changed, so that closing asks before anything is saved over the file.
// A second opening after the first was closed goes the same way.
TEST_F(TMainFormTest, ACutProjectFileIsRefusedOrOpenedWithAWordAndMarkedChanged)
{
    const std::string good = PathOf("good.vsx");
    WriteProjectFile(good);
    const QByteArray whole = ReadBytes(good);
    const qsizetype objects = whole.size() - static_cast<qsizetype>(1 + 4 + ProgramVersionText.size() + 1);
    const std::string end = std::to_string(objects - 12);
    Form->FormActivate();

    const std::string refused = PathOf("cut1.vsx");
    WriteBytes(refused, whole.left(objects - 1));
    Prompts.Clear();
    Form->OpenProjectFile(refused);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"The specified file is not a valid project.\n'" + refused +
                                                       "': damaged at byte " + end + "."});
    EXPECT_EQ(Title(), Untitled);
    EXPECT_EQ(ReadBytes(refused), whole.left(objects - 1));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first opening" : "second opening");
        const std::string named = PathOf("cut12.vsx");
        WriteBytes(named, whole.left(objects - 12));
        Prompts.Clear();
        Form->OpenProjectFile(named);
        EXPECT_EQ(MessageTexts(),
                  std::vector<std::string>{"The project file \"" + named + "\" ends at byte " + end +
                                           " without the last values of Pivot/Rescale Point, which were given "
                                           "their defaults, and without its end mark: any objects saved after "
                                           "Pivot/Rescale Point are missing."});
        EXPECT_EQ(Title(), "Vortisan - " + named + " [Modified]");
        ASSERT_NE(Form->GetProject(), nullptr);
        EXPECT_TRUE(Form->GetProject()->IsModified());
        EXPECT_EQ(ReadBytes(named), whole.left(objects - 12)) << "nothing is saved over the file unasked";
        // Closing asks about it; declined, nothing is saved over the file.
        Prompts.Clear();
        Prompts.ScriptAnswer(IDNO);
        Trigger("FileCloseMI");
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Save changes to project\n\"" + named + "\"?"});
        EXPECT_EQ(Title(), Untitled);
        EXPECT_EQ(ReadBytes(named), whole.left(objects - 12));
    }
}

// The load showed the hourglass; its failure is said under the normal cursor, and no cursor is left
// behind once the untitled project is up.
TEST_F(TMainFormTest, AFailedLoadIsSaidUnderTheNormalCursor)
{
    const std::string path = PathOf("bad.vsx");
    WriteBytes(path, QByteArray("just some text, no project at all"));
    const std::string good = PathOf("good.vsx");
    WriteProjectFile(good);
    Form->FormActivate();
    std::vector<bool> hourglass;
    Prompts.SetLogSink([&](const std::string&, const std::string&) {
        const QCursor* cursor = QApplication::overrideCursor();
        hourglass.push_back(cursor != nullptr && cursor->shape() == Qt::WaitCursor);
    });
    Form->OpenProjectFile(path);
    Prompts.SetLogSink(nullptr);
    ASSERT_EQ(hourglass.size(), 1u);
    EXPECT_FALSE(hourglass[0]);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // A good file afterwards shows and takes back the hourglass as before.
    Form->OpenProjectFile(good);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TMainFormTest, TheOlderProjectLabelsAreAccepted)
{
    const std::string path = PathOf("old.vsx");
    WriteProjectFile(path);
    const QByteArray project = ReadBytes(path).mid(22);
    WriteBytes(path, QByteArray("\x16\x00\x00\x00Meridane Zel Project \x00", 26) + project);
    Form->FormActivate();
    Form->OpenProjectFile(path);
    EXPECT_TRUE(Prompts.Messages().empty());
    EXPECT_EQ(Title(), "Vortisan - " + path);
    EXPECT_EQ(Form->FileHistory().front(), path);
}

TEST_F(TMainFormTest, AHistoryEntryWhoseFileIsGoneLeavesTheHistory)
{
    const std::string gone = PathOf("gone.vsx");
    const std::string kept = PathOf("kept.vsx");
    WriteProjectFile(kept);
    Form->FormActivate();
    Form->AddFileHistoryEntry(kept, false);
    Form->AddFileHistoryEntry(gone, false);
    ASSERT_EQ(Label("FHL1")->text().toStdString(), gone);
    Trigger("FileHistoryMI0");
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_EQ(Prompts.Messages()[0].Text, "Unable to open file '" + gone + "'");
    EXPECT_EQ(Title(), Untitled);
    EXPECT_EQ(Form->FileHistory(), std::vector<std::string>{kept});
    EXPECT_EQ(Label("FHL1")->text().toStdString(), kept);
    EXPECT_TRUE(Label("FHL2")->text().isEmpty());
    EXPECT_EQ(Action("FileHistoryMI0")->text().toStdString(), "kept.vsx");
    EXPECT_EQ(Form->findChild<QAction*>(QStringLiteral("FileHistoryMI1")), nullptr);
    // The entry that is there opens.
    Trigger("FileHistoryMI0");
    EXPECT_EQ(Title(), "Vortisan - " + kept);
}

TEST_F(TMainFormTest, TheHistoryKeepsTheFiveMostRecentFilesWithoutDuplicates)
{
    Form->FormActivate();
    EXPECT_FALSE(Button("FileHistorySB")->isEnabled());
    for (int i = 1; i <= 6; ++i)
        Form->AddFileHistoryEntry(PathOf("p" + std::to_string(i) + ".vsx"), false);
    std::vector<std::string> expected;
    for (int i = 6; i >= 2; --i)
        expected.push_back(PathOf("p" + std::to_string(i) + ".vsx"));
    EXPECT_EQ(Form->FileHistory(), expected);
    Form->AddFileHistoryEntry("  " + PathOf("p4.vsx") + " ", false);
    EXPECT_EQ(Form->FileHistory().front(), PathOf("p4.vsx"));
    EXPECT_EQ(Form->FileHistory().size(), 5u);
    EXPECT_TRUE(Button("FileHistorySB")->isEnabled());
    Form->ClearFileHistory();
    EXPECT_TRUE(Form->FileHistory().empty());
    EXPECT_FALSE(Button("FileHistorySB")->isEnabled());
    EXPECT_NE(Form->findChild<QAction*>(QStringLiteral("FileExitMI")), nullptr);
}

TEST_F(TMainFormTest, HistoryItemsShowTheirWholeNameUnlessVeryLongAndTheirPathAsATip)
{
    Form->FormActivate();
    struct TCase
    {
        std::string Name;
        bool Whole;
    };
    const TCase cases[] = {
        {"a-rather-long-project-name.vsx", true},
        {"R&D field trial.vsx", true},
        {std::string(120, 'x') + ".vsx", false},
    };
    for (const TCase& c : cases) {
        Form->AddFileHistoryEntry(PathOf(c.Name), false);
        QAction* item = Action("FileHistoryMI0");
        ASSERT_NE(item, nullptr);
        // The menu shows "&&" as one ampersand, not as the mark of a shortcut key.
        const std::string shown = item->text().replace(QStringLiteral("&&"), QStringLiteral("&")).toStdString();
        if (c.Whole) {
            EXPECT_EQ(shown, c.Name);
        } else {
            EXPECT_LT(shown.size(), c.Name.size());
            EXPECT_NE(item->text().indexOf(QChar(0x2026)), -1) << "shortened in the middle";
            EXPECT_TRUE(item->text().endsWith(QStringLiteral("xx.vsx")));
        }
        EXPECT_EQ(item->toolTip().toStdString(), PathOf(c.Name)) << "the folder shows in the tip";
    }
    EXPECT_TRUE(Form->findChild<QMenu*>(QStringLiteral("FileMI"))->toolTipsVisible());
}

TEST_F(TMainFormTest, EditSelectWorksFromTheStart)
{
    Form->FormActivate();
    auto* select = Form->findChild<QMenu*>(QStringLiteral("SelectMI"));
    ASSERT_NE(select, nullptr);
    EXPECT_TRUE(select->menuAction()->isEnabled());
    EXPECT_TRUE(select->isEnabled());
    EXPECT_TRUE(Action("SelAllMI")->isEnabled());
    EXPECT_TRUE(Action("SelNoneMI")->isEnabled());
}

TEST_F(TMainFormTest, AFailedSaveKeepsTheNameTheChangesAndSave)
{
    const std::string path = OpenWrittenSite();
    ASSERT_EQ(Form->GetFileName(), path);
    // The file's folder is gone: nothing can be written there.
    const std::string unwritable = PathOf("no-such-folder/site.vsx");
    Form->FileName = unwritable;
    Form->GetProject()->SetModified(true);
    EXPECT_FALSE(Form->SaveProject());
    EXPECT_FALSE(Form->WasProjectSaved());
    EXPECT_EQ(Form->GetFileName(), unwritable);
    EXPECT_TRUE(Form->GetProject()->IsModified());
    EXPECT_TRUE(Action("FileSaveMI")->isEnabled());
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_EQ(Prompts.Messages()[0].Text.rfind("Unable to save project (", 0), 0u);
    EXPECT_EQ(Title(), "Vortisan - " + unwritable + " [Modified]");

    // Save As to such a place keeps the project's old name.
    Form->FileName = path;
    Prompts.ScriptFileName(unwritable);
    Trigger("FileSaveAsMI");
    EXPECT_EQ(Form->GetFileName(), path);
    EXPECT_TRUE(Form->GetProject()->IsModified());
    const auto& history = Form->FileHistory();
    EXPECT_EQ(std::find(history.begin(), history.end(), unwritable), history.end());
}

TEST_F(TMainFormTest, ASaveThatOpeningWouldRefuseLeavesTheOldFileAndTheChanges)
{
    const std::string path = OpenWrittenSite();
    ASSERT_EQ(Form->GetFileName(), path);
    const QByteArray before = ReadFileBytes(path);
    // Limits this project is beyond: no picture, and 100 bytes for everything else.
    Session().Program.SizeLimits = TProjectSizeLimits{0, 100};
    Form->GetProject()->SetModified(true);
    Prompts.Clear();
    Trigger("FileSaveMI");
    EXPECT_FALSE(Form->WasProjectSaved());
    EXPECT_TRUE(Form->GetProject()->IsModified());
    EXPECT_TRUE(Action("FileSaveMI")->isEnabled());
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    const std::string& text = Prompts.Messages()[0].Text;
    EXPECT_EQ(text.rfind("Unable to save project (the file would take ", 0), 0u) << text;
    EXPECT_NE(text.find("a project file of 154 bytes or more cannot be opened"), std::string::npos) << text;
    EXPECT_EQ(ReadFileBytes(path), before) << "the old file stays as it was";
}

// A disc that fills during a save: the person learns the system's reason and that the file saved last
// is still there, and it is, byte for byte.
TEST_F(TMainFormTest, ASaveOnAFullDiscSaysWhyAndKeepsTheOldFile)
{
    const std::string path = OpenWrittenSite();
    ASSERT_EQ(Form->GetFileName(), path);
    const QByteArray before = ReadFileBytes(path);
    Form->GetProject()->SetModified(true);
    Prompts.Clear();
    {
        TSimulatedFullDisc disc(HomePath, 100);
        EXPECT_FALSE(Form->SaveProject());
    }
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_EQ(Prompts.Messages()[0].Text,
              "Unable to save project (No space left on device).  The project file on disc is kept as it was.");
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_TRUE(Form->GetProject()->IsModified());
    EXPECT_EQ(QDir(QString::fromStdString(HomePath)).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden),
              QStringList()) << "no half-written file is left";
}

// A chart recorder whose run recorded more values of a series than a project file keeps: each save says in
// a box, and in the simulation log, which values the file leaves out (the 2 oldest of 1,000,001), the
// second save as the first, and the file reopens with the newest 999,999 (2 to 1,000,000).
TEST_F(TMainFormTest, ASaveThatLeavesARecordersOldestValuesOutSaysSo)
{
    const std::string path = OpenWrittenSite();
    TProject* project = Form->GetProject();
    auto* generator = new TSignalGenerator(project, TPoint{50, 50});
    auto* recorder = new TChartRecorder(project, TPoint{200, 100});
    generator->GetOutputChannel()->ConnectTo(recorder->Input(0));
    recorder->Storing = true;
    for (int i = 0; i <= 1'000'000; ++i)
        recorder->WriteChannel(recorder->Input(0), std::to_string(i));
    recorder->Storing = false;
    const std::string told = recorder->GetDisplayName() +
        ": a project file keeps the newest 999999 values of each series; the oldest values of Input 1 (2 of "
        "1000001) are not in the saved project.";
    for (int save = 1; save <= 2; ++save) {
        SCOPED_TRACE(save);
        Prompts.Clear();
        project->SetModified(true);
        Trigger("FileSaveMI");
        EXPECT_TRUE(Form->WasProjectSaved());
        EXPECT_FALSE(project->IsModified());
        ASSERT_EQ(MessageTexts(), std::vector<std::string>{told});
        EXPECT_EQ(Prompts.Messages()[0].Kind, Prompter::Icon::Warning);
        const QStringList log = Form->StatusForm()->LogLines();
        EXPECT_EQ(log.count(QString::fromStdString(told)), save);
    }
    Form->OpenProjectFile(path);
    const TChartRecorder* reopened = nullptr;
    for (TMapObject* object : MapObjectList().Items())
        if (auto* found = dynamic_cast<TChartRecorder*>(object))
            reopened = found;
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(reopened->Series(0).size(), 999'999u);
    EXPECT_EQ(reopened->Series(0).front(), 2.0);
    EXPECT_EQ(reopened->Series(0).back(), 1'000'000.0);
}

TEST_F(TMainFormTest, ASavedProjectShowsItsChangesInTheTitle)
{
    Form->FormActivate();
    const std::string path = PathOf("site.vsx");
    Prompts.ScriptFileName(path);
    Trigger("FileSaveAsMI");
    EXPECT_EQ(Title(), "Vortisan - " + path);
    Form->GetProject()->SetModified(true);
    EXPECT_EQ(Title(), "Vortisan - " + path + " [Modified]");
    EXPECT_TRUE(Action("FileSaveMI")->isEnabled());
    Trigger("FileSaveMI");
    EXPECT_EQ(Title(), "Vortisan - " + path);
    EXPECT_FALSE(Form->GetProject()->IsModified());
}

TEST_F(TMainFormTest, TheLastActiveProjectThatIsGoneGivesItsMessage)
{
    Configuration->LoadLastActiveFile = true;
    Configuration->LastActiveFile = PathOf("gone.vsx");
    Form->FormActivate();
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_EQ(Prompts.Messages()[0].Text,
              "Unable to open last active project, '" + PathOf("gone.vsx") + "'.\nNo such file.");
    EXPECT_EQ(Title(), Untitled);
    ASSERT_NE(Form->GetProject(), nullptr);
}

TEST_F(TMainFormTest, TheLastActiveProjectOpensAndNamesItselfAtTheEnd)
{
    const std::string path = PathOf("last.vsx");
    WriteProjectFile(path);
    Configuration->LoadLastActiveFile = true;
    Configuration->LastActiveFile = path;
    Form->FormActivate();
    EXPECT_TRUE(Prompts.Messages().empty());
    EXPECT_EQ(Title(), "Vortisan - " + path);
    Form.reset();
    EXPECT_EQ(Configuration->LastActiveFile, path);
}

TEST_F(TMainFormTest, ZoomChangesTheViewAndTheStatusBar)
{
    Form->FormActivate();
    TProject* project = Form->GetProject();
    Click("ZoomInSB");
    EXPECT_EQ(project->MapTool, 9);
    EXPECT_EQ(Label("ToolTypePanel")->text().toStdString(), "Zoom in");
    EXPECT_TRUE(Button("ZoomInSB")->isChecked());
    const QSize before = Form->ProjectView()->size();
    project->ZoomIn();
    EXPECT_EQ(Label("ZoomPanel")->text().toStdString(), "Zoom: 2");
    EXPECT_EQ(Form->ProjectView()->size(), before * 2);
    EXPECT_TRUE(Action("VZOMI")->isEnabled());
    project->ZoomOut();
    project->ZoomOut();
    EXPECT_EQ(Label("ZoomPanel")->text().toStdString(), "Zoom: 0.5");
    EXPECT_FALSE(Action("VZOMI")->isEnabled()) << "zooming out stops above 0.55";
    // Pressing the active zoom button again leaves zooming.
    Click("ZoomOutSB");
    Click("ZoomOutSB");
    EXPECT_EQ(project->MapTool, ToolCode(TMapTool::Pointer));
    EXPECT_EQ(Label("ToolTypePanel")->text().toStdString(), "Pointer");
}

class TMainFormCommandLineTest : public MainFormFixture
{
protected:
    std::vector<std::string> Arguments() const override { return {HomePath + "My", "site", "A.vsx"}; }
};

TEST_F(TMainFormCommandLineTest, TheArgumentsJoinedNameTheProjectToOpen)
{
    const std::string path = PathOf("My site A.vsx");
    WriteProjectFile(path);
    Form->FormActivate();
    EXPECT_TRUE(Prompts.Messages().empty());
    EXPECT_EQ(Title(), "Vortisan - " + path);
    EXPECT_EQ(Form->FileHistory().front(), path);
}

TEST_F(TMainFormCommandLineTest, AProjectOfTheCommandLineThatCannotBeReadGivesAnUntitledProject)
{
    Form->FormActivate();
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_EQ(Prompts.Messages()[0].Text, "Unable to open project '" + PathOf("My site A.vsx") + "'.\nNo such file.");
    EXPECT_EQ(Title(), Untitled);
    EXPECT_TRUE(Form->FileHistory().empty());
}

// A menu draws an item's icon where its check mark goes: the items switched on and off carry none, and
// no item or hint speaks of a platform the program does not run on.
TEST_F(TMainFormTest, EveryItemSwitchedOnAndOffShowsItsCheckMark)
{
    Form->FormActivate();
    std::vector<QAction*> items;
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* item : menu->actions()) {
            if (item->menu() != nullptr)
                walk(item->menu());
            else if (!item->isSeparator())
                items.push_back(item);
        }
    };
    for (QAction* top : Form->menuBar()->actions())
        if (top->menu() != nullptr)
            walk(top->menu());
    int checkable = 0;
    for (const QAction* item : items) {
        EXPECT_EQ(item->text().indexOf(QStringLiteral("COM ")), -1) << item->objectName().toStdString();
        if (!item->isCheckable())
            continue;
        ++checkable;
        EXPECT_TRUE(item->icon().isNull()) << item->objectName().toStdString();
    }
    EXPECT_GE(checkable, 10);
    for (const QToolButton* button : Form->findChildren<QToolButton*>())
        EXPECT_EQ(button->toolTip().indexOf(QStringLiteral("COM ")), -1) << button->objectName().toStdString();
}

// A configured map colour of 0x123456 (blue-green-red): red 0x56, green 0x34, blue 0x12.
class TMainFormMapColorTest : public MainFormFixture
{
protected:
    void SetUp() override
    {
        SettingsStore(Home.path().toStdString() + "/settings.ini").WriteInt32("MapColor", 0x123456);
        MainFormFixture::SetUp();
    }
};

// The colour question shows the default base-map colour (red 255, green 255, blue 208) and the
// configured map colour among its custom colours; Cancel leaves the colour as it was.
TEST_F(TMainFormMapColorTest, TheColourDialogOffersTheBaseMapColoursAsCustomColours)
{
    Form->FormActivate();
    const auto shows = [](const QImage& picture, QRgb rgb) {
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if ((picture.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF))
                    return true;
        return false;
    };
    bool sawDialog = false, sawDefault = false, sawConfigured = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        sawDialog = true;
        QTest::qWait(50);
        const QImage picture = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
        sawDefault = shows(picture, qRgb(255, 255, 208));
        sawConfigured = shows(picture, qRgb(0x56, 0x34, 0x12));
        dialog->reject();
    });
    QColor colour(Qt::red);
    EXPECT_FALSE(AskColor(Form.get(), colour));
    EXPECT_TRUE(sawDialog);
    EXPECT_TRUE(sawDefault);
    EXPECT_TRUE(sawConfigured);
    EXPECT_EQ(colour, QColor(Qt::red)) << "Cancel keeps the colour";
}

TEST_F(TMainFormTest, ClosingAsksAboutChangesAndCancelKeepsTheWindow)
{
    Form->FormActivate();
    Form->GetProject()->SetModified(true);
    Prompts.ScriptAnswer(IDCANCEL);
    EXPECT_FALSE(Form->close());
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Save changes to project?"});
    ASSERT_NE(Form->GetProject(), nullptr);
    Prompts.ScriptAnswer(IDNO);
    EXPECT_TRUE(Form->close());
}

// The file's bytes are the format its name says: a JPEG under a ".jpg" or ".jpeg" name in any case, a
// bitmap under ".bmp"; a name of another format (".png") gets ".bmp" added rather than hold a bitmap
// under a name that says otherwise.
TEST_F(TMainFormTest, TheMapImageIsSavedInTheFormatItsNameSays)
{
    Form->FormActivate();
    struct TCase
    {
        const char* Typed;
        const char* Written;
        const char* Magic;
    };
    const TCase cases[] = {{"map.jpg", "map.jpg", "\xFF\xD8"},      {"map.bmp", "map.bmp", "BM"},
                           {"upper.JPG", "upper.JPG", "\xFF\xD8"},  {"long.jpeg", "long.jpeg", "\xFF\xD8"},
                           {"map.png", "map.png.bmp", "BM"},        {"map.jpg.bmp", "map.jpg.bmp", "BM"},
                           {"site.2024", "site.2024.bmp", "BM"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        Prompts.Clear();
        Prompts.ScriptFileName(PathOf(c.Typed));
        Trigger("FileBitmapMI");
        ASSERT_EQ(Prompts.FileQuestions().size(), 1u);
        const TFileQuestion& asked = Prompts.FileQuestions()[0];
        EXPECT_EQ(asked.Title, "Save Map Image");
        EXPECT_EQ(asked.FileName, "Untitled");
        EXPECT_EQ(asked.Filter, "JPeg image (*.jpg)|*.jpg|Bitmap image (*.bmp)|*.bmp");
        EXPECT_TRUE(ReadBytes(PathOf(c.Written)).startsWith(c.Magic));
        EXPECT_EQ(QFileInfo::exists(QString::fromStdString(PathOf(c.Typed))), std::string(c.Typed) == c.Written);
        EXPECT_TRUE(Prompts.Messages().empty());
    }
    EXPECT_EQ(Session().Program.Folders.ImageOutputFolder, HomePath);
}

// The name a bitmap is given was not asked about by the file dialog: an existing file of that name is
// replaced only when the person says so, and No leaves it as it was. A second save asks again.
TEST_F(TMainFormTest, AnImageNameGivenItsExtensionAsksBeforeReplacingAFile)
{
    Form->FormActivate();
    const std::string existing = PathOf("map.png.bmp");
    WriteBytes(existing, "kept");
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Prompts.Clear();
        Prompts.ScriptFileName(PathOf("map.png"));
        Prompts.ScriptAnswer(IDNO);
        Trigger("FileBitmapMI");
        ASSERT_EQ(MessageTexts().size(), 1u);
        EXPECT_NE(MessageTexts()[0].find(existing), std::string::npos) << MessageTexts()[0];
        EXPECT_EQ(ReadBytes(existing), QByteArray("kept"));
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(PathOf("map.png"))));
    }
    Prompts.Clear();
    Prompts.ScriptFileName(PathOf("map.png"));
    Prompts.ScriptAnswer(IDYES);
    Trigger("FileBitmapMI");
    EXPECT_EQ(MessageTexts().size(), 1u);
    EXPECT_TRUE(ReadBytes(existing).startsWith("BM"));
}

// The Project menu opens the dialogs of the map grid (with the grid tool down while it is open), the
// map surface, the wind model and the atmosphere's background page, each with the pointer tool.
TEST_F(TMainFormTest, TheProjectMenuOpensTheDialogsOfTheMapAndTheAtmosphere)
{
    Form->FormActivate();
    RegistryDialogService service;
    std::vector<std::pair<std::string, int>> opened; // the form and the map tool while it was open
    for (const char* form : {"TMapGridDataForm", "TMapSurfaceDataForm", "TMOSurfaceLayerModelForm", "TAtmosphereDataForm"})
        service.Register(form, [&opened, form, this](TMapObject&, bool) {
            opened.emplace_back(form, Form->GetProject()->MapTool);
            return false;
        });
    SetCurrentDialogService(&service);
    TAtmosphere* atmosphere = Form->GetProject()->Atmosphere;
    atmosphere->SetDialogPage(1);
    for (const char* item : {"MapGridMI", "MapSurfaceMI", "PWMMI", "PBGCSMI"}) {
        ASSERT_TRUE(Action(item)->isEnabled()) << item;
        Form->SelectMapTool(ToolCode(TMapTool::Rectangle));
        Trigger(item);
    }
    SetCurrentDialogService(nullptr);
    const std::vector<std::pair<std::string, int>> expected = {
        {"TMapGridDataForm", ToolCode(TMapTool::MapGrid)},
        {"TMapSurfaceDataForm", ToolCode(TMapTool::Pointer)},
        {"TMOSurfaceLayerModelForm", ToolCode(TMapTool::Pointer)},
        {"TAtmosphereDataForm", ToolCode(TMapTool::Pointer)}};
    EXPECT_EQ(opened, expected);
    EXPECT_EQ(atmosphere->DialogPage, 0) << "the background page";
    EXPECT_EQ(Form->GetProject()->MapTool, ToolCode(TMapTool::Pointer)) << "the grid gives the pointer back";
}

// An old project's stability sensor hands its settings to the wind model when the project opens; the
// item that the sensor shows, "Stability...", opens the model's dialog on its Stability page.
TEST_F(TMainFormTest, StabilityOpensTheWindModelOnItsStabilityPage)
{
    Form->FormActivate();
    TMOSurfaceLayerModel* model = Form->GetProject()->Atmosphere->SurfaceLayerModel;
    RegistryDialogService service;
    std::vector<std::pair<int, int>> opened; // the pages it opened on
    int tool = -1;
    service.Register("TMOSurfaceLayerModelForm", [&](TMapObject&, bool) {
        opened.emplace_back(model->DialogPage, model->InnerDialogPage);
        tool = Form->GetProject()->MapTool;
        return false;
    });
    SetCurrentDialogService(&service);
    model->SetDialogPage(2);
    model->SetInnerDialogPage(1);
    Action("PSSMI")->setVisible(true);
    ASSERT_TRUE(Action("PSSMI")->isEnabled());
    Form->SelectMapTool(ToolCode(TMapTool::Rectangle));
    Trigger("PSSMI");
    QTest::qWait(1);
    SetCurrentDialogService(nullptr);
    EXPECT_EQ(opened, (std::vector<std::pair<int, int>>{{0, 0}})) << "Parameters, Stability";
    EXPECT_EQ(tool, ToolCode(TMapTool::Pointer));
}
