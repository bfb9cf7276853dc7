// Each object opens its own dialog through the dialog service that the UI registry fills, modally, as a
// double click or its popup command asks; the dialog is closed here by its own button.
#include "DialogFixtures.h"

#include "app/TUiRegistry.h"
#include "platform/DialogService.h"
#include "platform/TPopupMenu.h"

#include <QTimer>

using namespace vortisan::test;

namespace {

class DialogRegistrationTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        TUiRegistry::Instance().InstallDialogs(Service);
        SetCurrentDialogService(&Service);
    }
    void TearDown() override
    {
        SetCurrentDialogService(nullptr);
        DialogFixture::TearDown();
    }
    // Runs the opening action and returns the name of the modal dialog it showed (closed by the button).
    std::string OpenedBy(const std::function<void()>& open, const char* closeButton)
    {
        std::string shown;
        QTimer::singleShot(0, [&shown, closeButton] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr)
                return;
            shown = modal->objectName().toStdString();
            if (auto* button = modal->findChild<QAbstractButton*>(QString::fromLatin1(closeButton)))
                button->click();
        });
        open();
        return shown;
    }
    RegistryDialogService Service;
};

TEST_F(DialogRegistrationTest, TheTowerItsSensorsItsProfileAndTheBackgroundSensorOpenTheirOwnDialogs)
{
    TInstrumentTower* tower = NewTower();
    TLSConcentrationSensor* sensor = NewSensor(tower->GetPlatform());
    NewSensor(tower->GetPlatform());
    EXPECT_EQ(OpenedBy([&] { tower->ShowPropertiesDialog(true); }, "CloseButton"), "TInstrumentPlatformDataForm");
    EXPECT_EQ(OpenedBy([&] { sensor->ShowPropertiesDialog(true); }, "OKButton"), "TConcentrationSensorDataForm");
    EXPECT_FALSE(sensor->DialogOpen);
    TPopupMenuItem profileItem;
    profileItem.Caption = TInstrumentTower::ProfileItem;
    EXPECT_EQ(OpenedBy([&] { tower->OnPopupCommand(profileItem); }, "CancelButton"), "TSensorProfileForm");
    EXPECT_EQ(OpenedBy([&] { Background().ShowPropertiesDialog(true); }, "CancelButton"), "TSensorDataForm");
}

} // namespace
