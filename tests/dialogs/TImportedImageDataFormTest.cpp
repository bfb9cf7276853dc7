// The imported image's dialog (position, scale and angle act at once and Cancel puts them back; a tiny
// scale is ignored; the map surface's dialog is not offered from within itself) and the question of a
// polygon import, which applies its choice however it closes.
#include "DialogFixtures.h"
#include "ScratchFiles.h"

#include "app/TUiRegistry.h"
#include "dialogs/TImportedImageDataForm.h"
#include "dialogs/TImportedPolygonDataForm.h"
#include "dialogs/TMapSurfaceDataForm.h"
#include "dialogs/TRadioGroup.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TProjectStream.h"
#include "platform/DialogService.h"
#include "shapes/ImagePicture.h"
#include "shapes/TImportedImage.h"
#include "shapes/TMapSurface.h"
#include "shapes/TProjectColor.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTabWidget>

#include <cstdio>
#include <fstream>
#include <numbers>

using namespace vortisan::test;

namespace {

class TImportedImageDataFormTest : public DialogFixture
{
protected:
    void TearDown() override
    {
        std::remove(File.c_str());
        DialogFixture::TearDown();
    }
    // A 40 x 20 picture placed with its corner at (100, 80).
    TImportedImage* NewImage()
    {
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::white);
        const std::vector<uint8_t> bytes = EncodeBitmapFile(picture);
        std::ofstream(File, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return new TImportedImage(Project.get(), File, TPoint{100, 80});
    }
    TMapGrid& Grid() { return *Project->MapGrid; }
    std::string File = ScratchPath("dialog-image.bmp");
};

TEST_F(TImportedImageDataFormTest, CancelPutsBackTheAngleThePositionAndTheScale)
{
    TImportedImage* image = NewImage();
    ASSERT_TRUE(image->IsLoaded());
    const TDoublePoint position = image->GetMapPosition();
    {
        TImportedImageDataForm form(nullptr, image);
        Show(&form);
        EXPECT_EQ(Control<QLineEdit>(&form, "NameEdit")->text(), QStringLiteral("Imported Image 1"));
        // Moved 20 pixels right in grid units, turned by 30 degrees, doubled.
        const TDoublePoint moved = Grid().PixelToMap(TDoublePoint{position.x + 20.0, position.y});
        Enter(&form, "XNumberEdit", QString::number(moved.x, 'f', 2));
        EXPECT_NEAR(image->GetMapPosition().x, position.x + 20.0, 0.5);
        Enter(&form, "ANE", QStringLiteral("30"));
        EXPECT_NEAR(image->GetAngle(), std::numbers::pi / 6.0, 1e-9);
        Enter(&form, "SFNE", QStringLiteral("2"));
        EXPECT_DOUBLE_EQ(image->GetWidth(), 80.0);
        // A scale of 0.01 or less does nothing.
        Enter(&form, "SFNE", QStringLiteral("0.01"));
        EXPECT_DOUBLE_EQ(image->GetWidth(), 80.0);
        Press(&form, "CancelButton");
    }
    EXPECT_NEAR(image->GetAngle(), 0.0, 1e-12);
    EXPECT_NEAR(image->GetMapPosition().x, position.x, 1e-9);
    EXPECT_NEAR(image->GetMapPosition().y, position.y, 1e-9);
    EXPECT_DOUBLE_EQ(image->GetWidth(), 40.0);
    EXPECT_EQ(image->GetDisplay().size(), QSize(40, 20)) << "the display follows the frame back";
}

TEST_F(TImportedImageDataFormTest, OKNamesAndLocksTheImage)
{
    TImportedImage* image = NewImage();
    {
        TImportedImageDataForm form(nullptr, image);
        Show(&form);
        Type(&form, "NameEdit", QStringLiteral("Site plan"));
        Control<QCheckBox>(&form, "LockPositionCB")->setChecked(true);
        Press(&form, "OKButton");
    }
    EXPECT_EQ(image->Name, "Site plan");
    EXPECT_TRUE(image->IsPositionLocked());
}

TEST_F(TImportedImageDataFormTest, TheMapSurfacesImageButtonOpensTheImageWithoutOfferingTheSurfaceAgain)
{
    TImportedImage* image = NewImage();
    image->SetPositionLocked(true);
    Project->HoverObject = image;
    RegistryDialogService service;
    TUiRegistry::Instance().InstallDialogs(service);
    // The image's dialog as the surface's Image button opens it: shown, looked at, cancelled.
    bool surfaceButtonEnabled = true;
    int imageDialogs = 0;
    service.Register("TImportedImageDataForm", [&](TMapObject& object, bool) {
        TImportedImageDataForm form(nullptr, dynamic_cast<TImportedImage*>(&object));
        Show(&form);
        surfaceButtonEnabled = form.MapSurfaceButton->isEnabled();
        ++imageDialogs;
        return false;
    });
    SetCurrentDialogService(&service);
    TMapSurface& surface = *TMapSurface::OfProject(Project.get());
    {
        surface.DialogOpen = true; // as while its own dialog is shown
        TMapSurfaceDataForm form(nullptr, &surface);
        Show(&form);
        form.PageControl->setCurrentIndex(3);
        Press(&form, "ImageButton");
        Press(&form, "CancelButton");
        surface.DialogOpen = false;
    }
    EXPECT_EQ(imageDialogs, 1) << "the locked image opened its own dialog, not the surface's";
    EXPECT_FALSE(surfaceButtonEnabled);
    EXPECT_FALSE(image->OpenedFromSurface);
    {
        Project->HoverObject = nullptr;
        TMapSurfaceDataForm form(nullptr, &surface);
        Show(&form);
        form.PageControl->setCurrentIndex(3);
        EXPECT_FALSE(form.findChild<QPushButton*>(QStringLiteral("ImageButton"))->isVisible())
            << "no image under the pointer";
        Press(&form, "CancelButton");
    }
    SetCurrentDialogService(nullptr);
}

TEST_F(TImportedImageDataFormTest, ThePolygonQuestionAppliesColourAndModeWhenItsCloseBoxIsUsed)
{
    struct Case
    {
        int Swatch;
        int Mode;
        uint8_t ColorMode;
    };
    // Swatch 3 is a key colour of the area sources; swatch 10, the Base Map, is the map surface's colour,
    // which makes the next shapes part of the base map (colour mode 2).
    for (const Case& c : {Case{3, 1, 0}, Case{TProjectColor::BaseMapIndex, 0, 2}}) {
        Project->OutputMode = static_cast<uint8_t>(1 - c.Mode);
        {
            TImportedPolygonDataForm form(nullptr, Project.get());
            Show(&form);
            Choose(&form, "ColorCB", c.Swatch);
            form.ModeRG->Button(c.Mode)->click();
            form.close();
            QTest::qWait(1);
        }
        EXPECT_EQ(TProjectStream::ColorToFile(Project->DrawingColor), TProjectColor::KeyColor(c.Swatch)) << c.Swatch;
        EXPECT_EQ(Project->OutputMode, c.Mode) << c.Swatch;
        EXPECT_EQ(Project->ColorMode, c.ColorMode) << c.Swatch;
    }
}

} // namespace
