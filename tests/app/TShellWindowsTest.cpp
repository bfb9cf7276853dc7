// The small windows of the shell, offscreen: map size, project properties, splash, changes, the about
// box and the update notice, and the main window's items that open them.
#include "MainFormFixture.h"

#include "app/TAboutBox.h"
#include "app/THelpForm.h"
#include "app/TOutputFolderForm.h"
#include "app/TShellWindows.h"
#include "devices/TInputDataFile.h"
#include "controls/TNumberEdit.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QToolButton>
#include <QPointer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace vortisan::test;

namespace {

// The tests build a small window directly on the main form or open it through a main window
// action, then work its controls by object name. Modal windows are driven by a handler passed to
// InModalDialog, and messages to the user are read back through MessageTexts.
class TShellWindowsTest : public MainFormFixture
{
protected:
    void SetUp() override
    {
        // The base class has to run first, since the activation below uses the Form it makes.
        MainFormFixture::SetUp();
        // The first activation opens the untitled project.
        Form->FormActivate();
        // A fatal failure in SetUp skips the test body, so the tests use GetProject() without
        // checking it for null.
        ASSERT_NE(Form->GetProject(), nullptr);
    }
    template <class T> static T* Find(QWidget* window, const char* name) { return FindControl<T>(window, name); }
    static QString LabelText(QWidget* window, const char* name) { return Find<QLabel>(window, name)->text(); }
    // The name is appended without a separator, so HelpFolder has to end in a slash.
    QString ChangesPath() const { return QString::fromStdString(Configuration->HelpFolder) + "changes.txt"; }
};

TEST_F(TShellWindowsTest, TheMenuItemsOfTheWindowsAreEnabled)
{
    for (const char* name : {"FilePropertiesMI", "Resize1", "HelpAboutMenuItem", "AboutOstravel1"})
        EXPECT_TRUE(Action(name)->isEnabled()) << name;
}

TEST_F(TShellWindowsTest, TheMapSizeDialogResizesOnlyOnOk)
{
    TProject* project = Form->GetProject();
    const int width = project->MapWidth;
    const int height = project->MapHeight;
    {
        TResizeMapForm dialog(Form.get(), project);
        dialog.show();
        EXPECT_EQ(Find<TNumberEdit>(&dialog, "WNE")->GetValue(), width);
        EXPECT_EQ(Find<TNumberEdit>(&dialog, "HNE")->GetValue(), height);
        Find<TNumberEdit>(&dialog, "WNE")->SetValue(900);
        // The width of 900 typed above is thrown away: both project values still equal those read
        // before the dialog opened.
        Find<QPushButton>(&dialog, "CancelButton")->click();
        EXPECT_EQ(project->MapWidth, width);
        EXPECT_EQ(project->MapHeight, height);
    }
    {
        // OK with the shown values keeps them; a changed width is applied.
        TResizeMapForm dialog(Form.get(), project);
        dialog.show();
        Find<TNumberEdit>(&dialog, "WNE")->SetValue(900);
        // OK takes both fields. The height was not edited, so its shown value is written back and
        // the project's height stays the same.
        Find<QPushButton>(&dialog, "OKButton")->click();
        EXPECT_EQ(project->MapWidth, 900);
        EXPECT_EQ(project->MapHeight, height);
    }
}

TEST_F(TShellWindowsTest, AnUntitledProjectHasNoNameNoChangeAndNoFile)
{
    // The empty path stands for a project without a file; it is what gives the "[Not specified]"
    // and "[Not yet saved]" texts.
    TProjectPropertiesForm dialog(Form.get(), Form->GetProject(), "");
    dialog.show();
    EXPECT_EQ(LabelText(&dialog, "NameLabel"), "[Not specified]");
    EXPECT_EQ(LabelText(&dialog, "StatusLabel"), "Unchanged");
    EXPECT_EQ(LabelText(&dialog, "SizeLabel"), "[Not yet saved]");
    EXPECT_EQ(LabelText(&dialog, "ReleaseLabel"), QString::fromStdString(Form->GetProject()->VersionText));
}

TEST_F(TShellWindowsTest, FileSizesAreWholeKilobytesRoundedUp)
{
    struct TCase
    {
        qint64 Bytes;
        const char* Text;
    };
    // ceil(bytes / 1024): 1 -> 1, 1024 -> 1, 1025 -> 2, 10240 -> 10.
    for (const TCase& c : {TCase{1, "1.0 kB"}, TCase{1024, "1.0 kB"}, TCase{1025, "2.0 kB"}, TCase{10240, "10.0 kB"}})
        EXPECT_EQ(TProjectPropertiesForm::SizeText(c.Bytes), c.Text) << c.Bytes;

    // A saved file of 1024 bytes, through the window.
    const std::string path = PathOf("saved.vsp");
    WriteBytes(path, QByteArray(1024, 'x'));
    TProjectPropertiesForm dialog(Form.get(), Form->GetProject(), path);
    dialog.show();
    EXPECT_EQ(LabelText(&dialog, "SizeLabel"), "1.0 kB");
    // The project is as untouched as in the untitled case, which reads "Unchanged"; here the path
    // of an existing file makes it "Saved".
    EXPECT_EQ(LabelText(&dialog, "StatusLabel"), "Saved");
}

TEST_F(TShellWindowsTest, TheSplashStaysUntilTheMainWindowWasFirstActivated)
{
    bool activated = false;
    // The splash asks this function at its ticks. It captures the flag by reference, so setting
    // activated later is seen at the next tick. The splash frees itself on closing, hence the
    // plain new and the QPointer, which turns null when the object is destroyed.
    auto* splash = new TSplashForm(Form.get(), [&activated] { return activated; });
    QPointer<TSplashForm> alive(splash);
    splash->show();
    EXPECT_EQ(splash->size(), QSize(498, 371));
    EXPECT_EQ(TSplashForm::Picture().size(), QSize(498, 371));
    // The interval is 3.5 seconds. The test calls TimerTimer itself instead of waiting for it.
    EXPECT_EQ(splash->Timer()->interval(), 3500);
    EXPECT_TRUE(splash->Timer()->isActive());
    // Ticks before the first activation leave it up.
    splash->TimerTimer();
    EXPECT_TRUE(splash->isVisible());
    activated = true;
    splash->TimerTimer();
    EXPECT_FALSE(splash->isVisible());
    QTest::qWait(1);
    // The deletion is a posted event, so it is delivered here explicitly before the pointer is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()) << "freed when it closes";
}

TEST_F(TShellWindowsTest, AFreshHomeShowsTheProgramsOwnChangesFromTheAboutBox)
{
    ASSERT_FALSE(QFileInfo::exists(ChangesPath())) << "a fresh home holds no changes file of its own";
    QString shown;
    bool enabled = false;
    // Help, About Vortisan..., then Changes... in the about box: both windows are modal.
    const std::string about = InModalDialog([this] { Trigger("HelpAboutMenuItem"); }, [&](QWidget* box) {
        auto* changesButton = Find<QPushButton>(box, "ChangesButton");
        enabled = changesButton->isEnabled();
        // The click blocks until the changes window closes, so the inner handler must close that
        // window with Button1 before the outer one can go on to press OK in the about box.
        const std::string changes = InModalDialog([&] { changesButton->click(); }, [&](QWidget* window) {
            shown = Find<QPlainTextEdit>(window, "Memo")->toPlainText();
            Find<QPushButton>(window, "Button1")->click();
        });
        EXPECT_EQ(changes, "ChangesForm");
        Find<QPushButton>(box, "OKButton")->click();
    });
    EXPECT_EQ(about, "AboutBox");
    EXPECT_TRUE(enabled);
    QFile own(THelpForm::BuiltInFile(QStringLiteral("changes.txt")));
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    // The memo's text comes without the file's last line end, which is added back for the
    // comparison.
    EXPECT_EQ(shown.toStdString() + "\n", own.readAll().toStdString());
    // The newest entry is this version's: a version without its changes is caught here.
    EXPECT_TRUE(shown.contains(QStringLiteral("Version ") + QString::fromStdString(ProgramVersionText)))
        << ProgramVersionText;
    EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(TShellWindowsTest, ChangesOfTheHelpFolderTakeThePlaceOfTheProgramsOwnWithLongLinesKept)
{
    const std::string longLine(3000, 'a');
    // The file has Windows line ends and one line of 3000 characters. The memo must give plain
    // line feeds, drop the line end after "last" and leave the long line unbroken.
    WriteBytes(ChangesPath().toStdString(), QByteArray::fromStdString("2.0.9.7\r\n" + longLine + "\r\nlast\r\n"));
    auto* about = new TAboutBox(Form.get());
    EXPECT_TRUE(Find<QPushButton>(about, "ChangesButton")->isEnabled());
    delete about;
    auto* changes = new TChangesForm(Form.get());
    changes->show();
    EXPECT_EQ(Find<QPlainTextEdit>(changes, "Memo")->toPlainText().toStdString(), "2.0.9.7\n" + longLine + "\nlast");
    delete changes;
}

TEST_F(TShellWindowsTest, TheAboutBoxShowsTheVersionAndTheUpdateNoticeItsAddress)
{
    auto* about = new TAboutBox(Form.get());
    EXPECT_TRUE(LabelText(about, "Version").contains(QString::fromStdString(ProgramVersionText)));
    delete about;
    auto* notice = new TAboutOstravelForm(Form.get());
    const QString address = TAboutOstravelForm::UpdateAddress();
    EXPECT_FALSE(address.contains("://"));
    if (address.isEmpty()) {
        // Only a build without an address tries the click, which must then return false. With an
        // address just the label is compared, so the test opens nothing.
        EXPECT_EQ(LabelText(notice, "URLLabel"), "No update address is configured in this build.");
        EXPECT_FALSE(notice->URLLabelClick());
    } else {
        EXPECT_EQ(LabelText(notice, "URLLabel"), address);
    }
    delete notice;
}

} // namespace

namespace {

TEST_F(TShellWindowsTest, TheFolderPickerStartsAtTheDevicesFolderElseAtTheDefaultOne)
{
    const QString own = QString::fromStdString(PathOf("images"));
    ASSERT_TRUE(QDir().mkpath(own));
    // The project owns its devices.
    TInputDataFile& device = *new TInputDataFile(Form->GetProject(), TPoint{10, 10});
    // The device keeps its folder with a trailing slash while the picker reports it without one:
    // ".../images/" is expected back as ".../images", which is why the checks go through
    // cleanPath.
    device.Folder = own.toStdString() + "/";
    {
        TOutputFolderForm picker(Form.get(), &device);
        EXPECT_EQ(picker.CurrentFolder(), QDir::cleanPath(own));
    }
    // A folder that no longer exists, or none, starts at the default image output folder.
    const QString fallback = QDir::cleanPath(QString::fromStdString(Session().Program.Folders.ImageOutputFolder));
    // The first folder was never created and the second is only blanks, which counts as no folder.
    // Each gets its own picker, since the starting folder is chosen when the picker is built.
    for (const std::string& folder : {PathOf("gone/"), std::string("  ")}) {
        device.Folder = folder;
        TOutputFolderForm picker(Form.get(), &device);
        EXPECT_EQ(picker.CurrentFolder(), fallback) << folder;
    }
}

TEST_F(TShellWindowsTest, NewFolderTwiceGivesANumberedSecondFolderAndOkSetsTheDevicesFolder)
{
    const QString own = QString::fromStdString(PathOf("images"));
    ASSERT_TRUE(QDir().mkpath(own));
    // The project owns its devices.
    TInputDataFile& device = *new TInputDataFile(Form->GetProject(), TPoint{10, 10});
    device.Folder = own.toStdString() + "/";
    TOutputFolderForm picker(Form.get(), &device);
    picker.show();
    Find<QToolButton>(&picker, "NewFolderSB")->click();
    // "New Folder" is taken by the first click, so the second must find the free name "New Folder
    // (2)". Both land in the images folder because the picker does not move into what it creates.
    Find<QToolButton>(&picker, "NewFolderSB")->click();
    EXPECT_TRUE(QFileInfo(own + "/New Folder").isDir());
    EXPECT_TRUE(QFileInfo(own + "/New Folder (2)").isDir());
    EXPECT_EQ(picker.CurrentFolder(), QDir::cleanPath(own)) << "creating opens nothing";
    // A single click opens a folder of the list.
    auto* list = Find<QListWidget>(&picker, "DirLB");
    const auto items = list->findItems(QStringLiteral("New Folder (2)"), Qt::MatchExactly);
    // Stops the test before front() is called on an empty list.
    ASSERT_EQ(items.size(), 1);
    // The signal is emitted directly, so the test does not depend on where the item is drawn.
    Q_EMIT list->itemClicked(items.front());
    Find<QPushButton>(&picker, "OKButton")->click();
    // OK hands the opened folder to the device with the trailing slash put back.
    EXPECT_EQ(device.Folder, own.toStdString() + "/New Folder (2)/");
}

TEST_F(TShellWindowsTest, AFolderThatCannotBeMadeGivesAMessage)
{
    // The folder is gone by the time New Folder is pressed.
    const QString own = QString::fromStdString(PathOf("images"));
    ASSERT_TRUE(QDir().mkpath(own));
    // The project owns its devices.
    TInputDataFile& device = *new TInputDataFile(Form->GetProject(), TPoint{10, 10});
    device.Folder = own.toStdString() + "/";
    TOutputFolderForm picker(Form.get(), &device);
    // The folder must go after the picker is built: a picker built without it would start at the
    // default folder, where making a new one could succeed. rmdir removes only an empty folder, so
    // nothing may be created in it before.
    ASSERT_TRUE(QDir().rmdir(own));
    picker.NewFolderSBClick();
    // Exactly one message is required, which also makes the front() below valid.
    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_NE(MessageTexts().front().find("could not be created"), std::string::npos);
}

} // namespace
