// The camera's dialog: the bitmap warning, the stamp controls that follow the input files and the stamp
// boxes, the base name from "Browse...", the enabled flag and the folder that act at once and come back
// on Cancel, and the files a run names after OK.
#include "results/CameraFixtures.h"

#include "dialogs/TCameraDataForm.h"
#include "controls/TNumberEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <memory>

using namespace vortisan::test;

namespace {

// The tests open the dialog without a modal loop, so they can press its controls, look at the
// camera in between and open a second dialog on the same camera.
class TCameraDataFormTest : public CameraFixture
{
protected:
    // The caller owns the dialog and closes it by destroying the pointer. The exposure check is an
    // EXPECT because GoogleTest's fatal assertions cannot be used in a function that returns a
    // value.
    std::unique_ptr<TCameraDataForm> Open(TCamera* camera)
    {
        auto form = std::make_unique<TCameraDataForm>(nullptr, camera);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
};

TEST_F(TCameraDataFormTest, ABitmapCameraWarnsWhileTheDialogIsBuilt)
{
    TCamera* camera = MakeCamera(1);
    auto jpeg = Open(camera);
    EXPECT_TRUE(Messages().empty());
    // The JPEG dialog is destroyed before the file type changes, so the second dialog is built
    // from the new setting.
    jpeg.reset();
    camera->SetFileType(true);
    auto bitmap = Open(camera);
    // Nothing has been pressed yet, so the one message must come from building or showing the
    // bitmap dialog. The JPEG dialog added none.
    EXPECT_EQ(Messages(), std::vector<std::string>{TCameraDataForm::BitmapWarningText});
    EXPECT_TRUE(bitmap->EMRB->isChecked());
    EXPECT_FALSE(bitmap->VARB->isEnabled());
    EXPECT_FALSE(bitmap->CompressionTrackBar->isEnabled());
}

TEST_F(TCameraDataFormTest, TheStampControlsFollowTheInputFilesAndTheStampBoxes)
{
    TCamera* camera = MakeCamera(1);
    camera->SetAddInputFileData(false);
    {
        auto form = Open(camera);
        EXPECT_FALSE(form->AddFileDataCB->isEnabled()) << "no input data file";
        EXPECT_TRUE(form->StampGB->isEnabled());
        // Pressing a check box toggles it, so only ticked boxes are pressed. Both end up off
        // whatever state the camera began with.
        for (const char* box : {"AddTimeStampCB", "AddProjectNameCB"})
            if (Control<QCheckBox>(form.get(), box)->isChecked())
                Press(form.get(), box);
        EXPECT_FALSE(form->StampGB->isEnabled()) << "no stamp box ticked";
        Press(form.get(), "OKButton");
    }
    // The input is made between the two dialogs, so the second one opens with a data file to
    // offer.
    MakeInput(WriteFile("in.txt", "1\t2\n"), 2);
    auto form = Open(camera);
    // The first dialog's OK stored both stamp boxes as off. The group therefore starts disabled,
    // although the file data box can now be ticked.
    EXPECT_FALSE(form->StampGB->isEnabled());
    // Fatal, because a press on a disabled box would change nothing and the checks after it would
    // mean little.
    ASSERT_TRUE(form->AddFileDataCB->isEnabled());
    EXPECT_FALSE(form->DataFileComboBox->isEnabled());
    Press(form.get(), "AddFileDataCB");
    EXPECT_TRUE(form->StampGB->isEnabled());
    EXPECT_TRUE(form->DataFileComboBox->isEnabled());
    EXPECT_EQ(form->DataFileComboBox->currentIndex(), 0) << "without a stamp file: the first entry";
    Press(form.get(), "OKButton");
    EXPECT_TRUE(camera->AddInputFileData);
    // The entry preselected in the combo box becomes the camera's stamp file on OK, without the
    // person choosing one.
    EXPECT_NE(camera->GetStampDataFile(), nullptr);
}

// The base name drops the folder, cuts at the first dot and adds an underscore:
// "/data/images/Run3.old.bmp" gives "Run3_", just as "/data/images/Run3" does.
TEST_F(TCameraDataFormTest, BrowseMakesTheBaseNameFromTheChosenFileWithOrWithoutAnExtension)
{
    TCamera* camera = MakeCamera(1);
    auto form = Open(camera);
    EXPECT_FALSE(form->VIB->isEnabled()) << "no images yet";
    for (const char* chosen : {"/data/images/Run3.jpg", "/data/images/Run3", "/data/images/Run3.old.bmp"}) {
        // The answer has to be scripted before the press, since the button asks for the file name
        // during the click.
        Prompts.ScriptFileName(std::string(chosen));
        Press(form.get(), "BrowseSB");
        EXPECT_EQ(form->BNE->text().toStdString(), "Run3_") << chosen;
    }
    EXPECT_EQ(Prompts.FileQuestions().back().Title, "Specify Base Image Name");
    EXPECT_EQ(camera->ImageBaseName, "ProjectImage_") << "written on OK only";
}

TEST_F(TCameraDataFormTest, CancelRestoresTheEnabledFlagAndTheFolderSetAtOnce)
{
    TCamera* camera = MakeCamera(1);
    // Copied by value, because the camera's own folder is about to change and Cancel is compared
    // with this one.
    const std::string opening = camera->Folder;
    const std::string other = PathOf("other") + "/";
    // Stands in for the folder dialog: it sets the folder on the camera and reports acceptance, as
    // a person pressing OK would. The captured locals must outlive the press on "OLSB".
    Dialogs.Register("TOutputFolderForm", [&](TMapObject&, bool) {
        camera->SetFolder(other);
        return true;
    });
    auto form = Open(camera);
    form->EnabledCB->setCurrentIndex(0);
    // Qt emits activated() only for a choice made by the person, not for setCurrentIndex(), so the
    // signal is sent by hand to reach the dialog's handler.
    Q_EMIT form->EnabledCB->activated(0);
    EXPECT_FALSE(camera->Enabled) << "the enabled flag acts at once";
    Press(form.get(), "OLSB");
    EXPECT_EQ(camera->Folder, other);
    // The dialog has to read the folder back from the camera after the nested dialog returns, or
    // its field would still show the old one.
    EXPECT_EQ(form->DE->text().toStdString(), other);
    Press(form.get(), "CancelButton");
    EXPECT_TRUE(camera->Enabled);
    EXPECT_EQ(camera->Folder, opening);
}

TEST_F(TCameraDataFormTest, AfterOkARunNamesItsFilesFromTheBaseNameAndIndexStart)
{
    TCamera* camera = MakeCamera(2);
    // Starts at 4 so that files numbered from 0 can only come from the value typed in the dialog.
    camera->SetIndexStart(4);
    auto form = Open(camera);
    // Only the name part counts: the files are expected in the test's own folder below, not in
    // "/anywhere".
    Prompts.ScriptFileName(std::string("/anywhere/Run3"));
    Press(form.get(), "BrowseSB");
    form->INE->SetValue(0);
    Press(form.get(), "OKButton");
    EXPECT_EQ(camera->ImageBaseName, "Run3_");
    EXPECT_EQ(camera->StartIndex, 0);
    // Two steps from index 0 write Run3_0 and Run3_1. The missing Run3_2 shows that nothing
    // further was written.
    RunSteps(2);
    EXPECT_TRUE(Exists(PathOf("Run3_0.jpg")));
    EXPECT_TRUE(Exists(PathOf("Run3_1.jpg")));
    EXPECT_FALSE(Exists(PathOf("Run3_2.jpg")));

    auto again = Open(camera);
    EXPECT_TRUE(again->VIB->isEnabled()) << "the camera has images now";
}

// "X:" of the stamp places a bitmap's lines as it places a JPEG's: the stamped picture differs from the
// same map without a stamp only from x = 200 on, where the text begins on its white box.
TEST_F(TCameraDataFormTest, TheStampXTypedInTheDialogPlacesTheLinesOfABitmap)
{
    TCamera* camera = MakeCamera(1);
    camera->SetFileType(true);
    // With the project name, time and file data all off, the first picture carries no stamp and
    // can serve as the reference.
    camera->SetAddProjectName(false);
    camera->SetAddTimeStamp(false);
    camera->SetAddInputFileData(false);
    RunSteps(1);
    // Loaded into memory before the second run, which writes a file of the same name.
    const QImage plain(QString::fromStdString(PathOf("ProjectImage_0.bmp")));
    ASSERT_FALSE(plain.isNull());

    auto form = Open(camera);
    Press(form.get(), "AddTimeStampCB");
    auto* left = Control<TNumberEdit>(form.get(), "LeftNE");
    left->setFocus();
    left->setText(QStringLiteral("200"));
    // Return commits the typed number, so the field holds 200 by the time OK reads it.
    QTest::keyClick(left, Qt::Key_Return);
    Press(form.get(), "OKButton");
    ASSERT_EQ(camera->StampX, 200);
    ASSERT_TRUE(camera->AddTimeStamp);
    RunSteps(1);
    const QImage stamped(QString::fromStdString(PathOf("ProjectImage_0.bmp")));
    // Equal sizes are needed because the scan below uses the same coordinates in both pictures.
    ASSERT_EQ(stamped.size(), plain.size());
    // Finds the leftmost column with a differing pixel by going through the columns from the left.
    // The inner break leaves only the row loop; the outer condition then ends the search. If the
    // pictures are identical the value stays -1 and the lower bound below fails.
    int firstColumn = -1;
    for (int x = 0; x < stamped.width() && firstColumn < 0; ++x)
        for (int y = 0; y < stamped.height(); ++y)
            if (stamped.pixel(x, y) != plain.pixel(x, y)) {
                firstColumn = x;
                break;
            }
    EXPECT_GE(firstColumn, 200) << "nothing of the stamp left of its X";
    EXPECT_LE(firstColumn, 205) << "the text begins at its X";
}

} // namespace
