// The camera's image player: the loop once or continuously, the index brought into range, the empty
// list, "Delete Images", the loop speeds, closing while looping, a kept window that reads each file by
// its content and keeps its index within a shorter run, the camera's own window only hidden by a close,
// and files the camera does not write.
#include "results/CameraFixtures.h"

#include "dialogs/TCameraDataForm.h"
#include "results/TCameraImagesForm.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <vector>

using namespace vortisan::test;

namespace {

class TCameraImagesFormTest : public CameraFixture
{
protected:
    void TearDown() override
    {
        delete Form.data();
        CameraFixture::TearDown();
    }
    // A camera (one to a project) that wrote three images numbered from 5, and its window on screen.
    TCameraImagesForm* OpenOnThreeImages(bool continuous)
    {
        if (Camera == nullptr)
            Camera = MakeCamera(3);
        Camera->SetIndexStart(5);
        Camera->SetContinuousLoop(continuous);
        RunSteps(3);
        return Open();
    }
    TCameraImagesForm* Open()
    {
        Form = new TCameraImagesForm(*Camera);
        Form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form.data()));
        return Form.data();
    }
    std::string Panel() const { return Form->FNP->text().toStdString(); }

    TCamera* Camera = nullptr;
    QPointer<TCameraImagesForm> Form;
};

TEST_F(TCameraImagesFormTest, ALoopRunsOverIndexStartToTheLastImageOnceOrContinuously)
{
    struct Case
    {
        bool Continuous;
        std::vector<int> Shown; // after each of four timer steps
        bool RunningAtEnd;
    };
    TCameraImagesForm* form = OpenOnThreeImages(true);
    for (const Case& c : {Case{true, {6, 7, 5, 6}, true}, Case{false, {6, 7, 7, 7}, false}}) {
        form->StopSpeedButtonClick();
        form->CLCB->setChecked(c.Continuous);
        form->ISE->setValue(5);
        EXPECT_EQ(Panel(), "  " + PathOf("ProjectImage_5.jpg"));
        EXPECT_FALSE(form->Picture().isNull());
        Press(form, "RunForwardSpeedButton");
        EXPECT_TRUE(form->Timer->isActive());
        EXPECT_FALSE(form->ISE->isEnabled());
        std::vector<int> shown;
        for (int step = 0; step < 4; ++step) {
            form->TimerTimer();
            shown.push_back(form->ISE->value());
        }
        EXPECT_EQ(shown, c.Shown) << c.Continuous;
        EXPECT_EQ(form->Running(), c.RunningAtEnd);
        EXPECT_EQ(form->Timer->isActive(), c.RunningAtEnd);
        EXPECT_EQ(form->ISE->isEnabled(), !c.RunningAtEnd);
        EXPECT_EQ(Panel(), "  " + PathOf("ProjectImage_" + std::to_string(shown.back()) + ".jpg"));
    }
}

TEST_F(TCameraImagesFormTest, AnIndexOutsideTheImagesGoesToItsEndOrWrapsWhenContinuous)
{
    struct Case
    {
        int Typed;
        bool Continuous;
        int Shown;
    };
    TCameraImagesForm* form = OpenOnThreeImages(false);
    for (const Case& c : {Case{9, false, 7}, Case{9, true, 5}, Case{2, false, 5}, Case{2, true, 7}}) {
        form->CLCB->setChecked(c.Continuous);
        form->ISE->setValue(6);
        form->ISE->setValue(c.Typed);
        EXPECT_EQ(form->ISE->value(), c.Shown) << c.Typed << " " << c.Continuous;
    }
    form->CLCB->setChecked(false);
    form->ISE->setValue(5);
    Press(form, "StepBackSpeedButton");
    EXPECT_EQ(form->ISE->value(), 5) << "the first image stays";
    EXPECT_FALSE(form->Running());
    EXPECT_TRUE(form->ISE->isEnabled());
}

TEST_F(TCameraImagesFormTest, NoImagesDisableTheControlsAndDeletingBeforeTheFirstStepStopsTheLoop)
{
    Camera = MakeCamera(3);
    TCameraImagesForm* form = Open();
    EXPECT_EQ(Panel(), "  [no image]");
    for (QWidget* control : std::initializer_list<QWidget*>{form->AGB, form->ISE, form->RunForwardSpeedButton,
                                                            form->StepBackSpeedButton, form->LoopTrackBar, form->CLCB,
                                                            form->DeleteAllButton})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    delete Form.data();

    form = OpenOnThreeImages(true);
    Press(form, "RunForwardSpeedButton");
    Prompts.ScriptAnswer(IDNO);
    Press(form, "DeleteAllButton");
    EXPECT_TRUE(Exists(PathOf("ProjectImage_5.jpg"))) << "No deletes nothing";
    Prompts.ScriptAnswer(IDYES);
    Press(form, "DeleteAllButton");
    EXPECT_EQ(Prompts.Messages().back().Text, TCameraImagesForm::DeleteQuestionText);
    for (int index : {5, 6, 7})
        EXPECT_FALSE(Exists(PathOf("ProjectImage_" + std::to_string(index) + ".jpg"))) << index;
    EXPECT_FALSE(form->Running());
    EXPECT_FALSE(form->Timer->isActive());
    EXPECT_EQ(Panel(), "  [no image]");
    EXPECT_FALSE(form->AGB->isEnabled());
}

TEST_F(TCameraImagesFormTest, TheTrackBarSetsTheLoopStepAndClosingStopsTheLoopAndStoresTheChoice)
{
    // (27 - p) x 5000 / 27, truncated: 26 x 5000 / 27 = 4814.8, 14 x 5000 / 27 = 2592.6, 5000 / 27 = 185.2,
    // and never below 1 ms.
    TCameraImagesForm* form = OpenOnThreeImages(true);
    for (auto [position, ms] : {std::pair{1, 4814}, {13, 2592}, {26, 185}, {27, 1}}) {
        form->LoopTrackBar->setValue(position);
        EXPECT_EQ(form->Timer->interval(), ms) << position;
    }
    EXPECT_FALSE(form->Timer->isActive()) << "the track bar starts no loop";
    form->LoopTrackBar->setValue(1);
    form->CLCB->setChecked(false);
    Press(form, "RunBackwardSpeedButton");
    ASSERT_TRUE(form->Running());
    form->close();
    QTest::qWait(1);
    EXPECT_TRUE(Form.isNull()) << "the window frees itself";
    EXPECT_FALSE(Camera->ContinuousLoop);
}

TEST_F(TCameraImagesFormTest, AKeptWindowReadsEachFileByItsContentAndKeepsItsIndexInRange)
{
    Camera = MakeCamera(3);
    Camera->SetIndexStart(5);
    RunSteps(3);
    Windows.Register(TCamera::ImagesWindowClass, ResultFormFactory<TCameraImagesForm>());
    std::unique_ptr<ResultWindow> kept = Windows.Create(TCamera::ImagesWindowClass, *Camera);
    ASSERT_NE(kept, nullptr);
    kept->Show();
    Form = static_cast<TCameraImagesForm*>(static_cast<TResultFormHandle&>(*kept).Form());
    ASSERT_FALSE(Form.isNull());
    Form->ISE->setValue(7);
    ASSERT_FALSE(Form->Picture().isNull());

    Camera->SetFileType(true);
    RunSteps(2);
    kept->UpdateSensorList();
    kept->Show();
    EXPECT_EQ(Form->ISE->value(), 6) << "into the shorter run";
    EXPECT_EQ(Panel(), "  " + PathOf("ProjectImage_6.bmp"));
    EXPECT_FALSE(Form->Picture().isNull()) << "a bitmap after JPEG images";
    EXPECT_TRUE(Form->AGB->isEnabled());

    QFile::remove(QString::fromStdString(PathOf("ProjectImage_6.bmp")));
    kept->UpdateSensorList();
    EXPECT_EQ(Panel(), "  " + PathOf("ProjectImage_6.bmp") + " (cannot be read: No such file or directory)");
    EXPECT_TRUE(Form->Picture().isNull());
    kept.reset();
}

// The camera's own window (shown from the camera, not modally from its dialog) only hides when closed:
// shown again, it is the same window on the index and the speed it had, not one back at the start and 13.
TEST_F(TCameraImagesFormTest, TheCamerasOwnWindowOnlyHidesAndComesBackWithItsIndexAndSpeed)
{
    Camera = MakeCamera(3);
    Camera->SetIndexStart(5);
    RunSteps(3);
    Windows.Register(TCamera::ImagesWindowClass, ResultFormFactory<TCameraImagesForm>());
    std::unique_ptr<ResultWindow> kept = Windows.Create(TCamera::ImagesWindowClass, *Camera);
    ASSERT_NE(kept, nullptr);
    kept->Show();
    Form = static_cast<TCameraImagesForm*>(static_cast<TResultFormHandle&>(*kept).Form());
    ASSERT_FALSE(Form.isNull());
    Form->ISE->setValue(6);
    Form->LoopTrackBar->setValue(20);

    Press(Form.data(), "CloseButton");
    QTest::qWait(1);
    ASSERT_FALSE(Form.isNull()) << "closing only hides the window";
    EXPECT_FALSE(kept->IsVisible());

    kept->Show();
    EXPECT_EQ(static_cast<TResultFormHandle&>(*kept).Form(), Form.data()) << "the same window again";
    EXPECT_TRUE(kept->IsVisible());
    EXPECT_EQ(Form->ISE->value(), 6);
    EXPECT_EQ(Form->LoopTrackBar->value(), 20);
    EXPECT_EQ(Form->Timer->interval(), TCameraImagesForm::LoopInterval(20));
    EXPECT_EQ(Panel(), "  " + PathOf("ProjectImage_6.jpg"));
    kept.reset();
    EXPECT_TRUE(Form.isNull()) << "the handle frees its window when the camera goes";
}

// The window shows what the camera writes, JPEG and bitmap files, and nothing else: a file put in the
// place of an image (a PNG file, a bitmap wider than the largest map) is named unreadable with the reason
// and no decoder of its kind is run; the next image shows again.
TEST_F(TCameraImagesFormTest, AFileTheCameraDoesNotWriteIsNamedUnreadableWithTheReason)
{
    TCameraImagesForm* form = OpenOnThreeImages(false);
    const auto replace = [&](int width, const char* format) {
        QImage picture(width, 2, QImage::Format_RGB888);
        picture.fill(Qt::blue);
        ASSERT_TRUE(picture.save(QString::fromStdString(PathOf("ProjectImage_6.jpg")), format));
    };
    struct Case
    {
        int Width;
        const char* Format;
        std::string Reason;
    };
    for (const Case& c : {Case{10, "PNG", "neither a JPEG nor a bitmap image"},
                          Case{12001, "BMP", "the picture has 12001 x 2 pixels, a side longer than the 12000 pixels "
                                             "a side may have"}}) {
        SCOPED_TRACE(c.Format);
        replace(c.Width, c.Format);
        form->ISE->setValue(5);
        ASSERT_FALSE(form->Picture().isNull());
        form->ISE->setValue(6);
        EXPECT_EQ(Panel(), "  " + PathOf("ProjectImage_6.jpg") + " (cannot be read: " + c.Reason + ")");
        EXPECT_TRUE(form->Picture().isNull());
        form->ISE->setValue(7);
        EXPECT_FALSE(form->Picture().isNull());
        EXPECT_EQ(Panel(), "  " + PathOf("ProjectImage_7.jpg"));
    }
}

} // namespace

namespace {

// ---- On screen, for a look at the layout (VORTISAN_SCREEN_FORM=camera or player) ----------------------

class TCameraScreenTest : public TCameraImagesFormTest
{
protected:
    void SetUp() override
    {
        EnsureScreenApp();
        TCameraImagesFormTest::SetUp();
    }
};

TEST_F(TCameraScreenTest, DISABLED_TheCameraDialogAndThePlayerOnScreen)
{
    TCameraImagesForm* form = OpenOnThreeImages(true);
    if (ScreenForm() == "camera") {
        form->hide();
        TCameraDataForm dialog(nullptr, Camera);
        HoldOnScreen(&dialog);
        return;
    }
    form->ISE->setValue(6);
    HoldOnScreen(form);
}

} // namespace
