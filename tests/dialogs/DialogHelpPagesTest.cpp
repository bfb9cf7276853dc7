// Every dialog with a Help button is described by the page its Help button opens: each of its pages,
// groups, check boxes and buttons is named there as it reads on screen. The dialogs are opened as the user
// opens them (the object's own dialog through the dialog service), their Help pressed, and every dialog
// of a kind is among them, so that a new dialog, a new page or a renamed control without help fails.
// Every kind a tool places at a press is taken from the registry, placed by its tool, and opens the form
// its records name; only the kinds no tool places at a press are listed here. Opened once more low on
// the screen, each dialog and its help window lie within the work area.
#include "DialogFixtures.h"
#include "HelpPageChecks.h"
#include "mapobjects/RecordObjects.h"
#include "ScratchFiles.h"

#include "app/TUiRegistry.h"
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "controls/WindowPlacement.h"
#include "devices/TCerexDataFile.h"
#include "dispersion/TBackwardLSModel.h"
#include "dispersion/TForwardLSModel.h"
#include "dispersion/TPointSource.h"
#include "mapobjects/TCompass.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TProjectStream.h"
#include "platform/TPopupMenu.h"
#include "platforms/TContourPlot.h"
#include "platforms/TCrossSectionPlot.h"
#include "platforms/TIHFSensor.h"
#include "platforms/TLaser.h"
#include "platforms/TMultiPathSensor.h"
#include "platforms/TMultiPointSensor.h"
#include "platforms/TTransectPlot.h"
#include "shapes/ImagePicture.h"
#include "shapes/KeyColours.h"
#include "shapes/TImportedImage.h"
#include "shapes/TMapSurface.h"
#include "shapes/TProjectColor.h"
#include "shapes/TRectangle.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <functional>

using namespace vortisan::test;

namespace {

// What one dialog showed: its form, its captions, and the topic and text its Help button opened.
struct TDialogSeen
{
    std::string Form;
    // The dialog's frame and the help window's, on the screen.
    QRect Frame;
    QRect HelpFrame;
    std::set<std::string> Captions;
    std::set<std::string> Buttons;
    std::string Topic;
    QString Page;
    // Whether the dialog places its object by typed map coordinates (its X edit).
    bool TypedPosition = false;
};

class DialogHelpPagesTest : public RegisteredDialogFixture
{
protected:
    void TearDown() override
    {
        THelpForm::CloseHelp();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RegisteredDialogFixture::TearDown();
    }
    // Runs the opening action; the modal dialog it shows has its captions read and its Help pressed,
    // then it is cancelled.
    TDialogSeen Open(const std::function<void()>& open)
    {
        TDialogSeen seen;
        QTimer::singleShot(0, [&seen] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            seen.Form = dialog->objectName().toStdString();
            seen.Frame = dialog->frameGeometry();
            seen.Captions = WindowCaptions(dialog);
            for (const TNumberEdit* edit : dialog->findChildren<TNumberEdit*>())
                seen.TypedPosition = seen.TypedPosition ||
                    (edit->objectName() == QStringLiteral("XNE") || edit->objectName() == QStringLiteral("XNumberEdit"));
            seen.Buttons = ButtonTexts(dialog);
            for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
                if (HelpCaption(button->text()) == "Help" && button->isVisible()) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    QTest::qWait(1);
                    if (THelpForm* help = THelpForm::Instance()) {
                        seen.Topic = help->Topic();
                        seen.HelpFrame = help->frameGeometry();
                        seen.Page = ShownHelpPage();
                    }
                    break;
                }
            }
            dialog->reject();
        });
        open();
        return seen;
    }
    void ExpectDescribed(const TDialogSeen& seen, const std::string& what)
    {
        ASSERT_FALSE(seen.Form.empty()) << what << " opened no dialog";
        Seen.insert(seen.Form);
        if (CheckPlacement) {
            const QRect area = WorkAreaAt(seen.Frame.center());
            EXPECT_TRUE(area.contains(seen.Frame)) << seen.Form << " (" << what << ") reaches out of the work area";
            EXPECT_TRUE(seen.HelpFrame.isEmpty() || area.contains(seen.HelpFrame))
                << "the help window of " << seen.Form << " (" << what << ") reaches out of the work area";
        }
        ASSERT_FALSE(seen.Topic.empty()) << seen.Form << ": its Help opened no page";
        // The page the kinds of this form give on their UI records is the one its Help opens.
        for (int kind = 0; kind <= 255; ++kind) {
            const TKindUiRecord* record = TUiRegistry::Instance().FindKind(static_cast<uint8_t>(kind));
            if (record != nullptr && seen.Form == record->FormName) {
                EXPECT_EQ(record->HelpPage, seen.Topic) << seen.Form << " of kind " << kind;
            }
        }
        EXPECT_FALSE(seen.Page.contains(QStringLiteral("could not be found"))) << seen.Form << ": " << seen.Topic;
        for (const std::string& caption : CaptionsNotOnPage(seen.Captions, seen.Page))
            ADD_FAILURE() << seen.Form << " (" << what << "): \"" << caption << "\" is not on its page "
                          << seen.Topic;
        // A position typed far off takes the object off the map, which deletes it once it is deselected:
        // the page of every dialog that places its object by typed coordinates says so.
        EXPECT_TRUE(!seen.TypedPosition || seen.Page.simplified().contains(QStringLiteral("entirely outside the map")))
            << seen.Form << " (" << what << ") places its object by typed coordinates; its page " << seen.Topic
            << " does not say what happens to an object left entirely outside the map";
        // Nor does the page send the reader to a button the window lacks.
        for (const std::string& arrow : ArrowButtonsNamed(seen.Topic))
            if (seen.Buttons.count(arrow) == 0)
                ADD_FAILURE() << seen.Form << " (" << what << "): its page " << seen.Topic << " names a \"" << arrow
                              << "\" button the window does not have";
    }
    void ExpectDescribed(TMapObject* object, const std::string& what)
    {
        ExpectDescribed(Open([object] { object->ShowPropertiesDialog(true); }), what);
    }

    // Opens every dialog of the kinds (and the other dialogs the objects open) as the user does, checks
    // each as ExpectDescribed does, and that every kind's dialog was among them.
    void OpenEveryDialog()
    {
        // Every kind a tool places at a press, placed by its tool (a carrier with a concentration sensor
        // placed on it, as its dialog then shows the sensor): its Properties open the form its records name.
        int place = 0;
        for (const TKindRecord* record : RecordsPlacedAtPress()) {
            const TPoint at{60 + 50 * (place % 10), 100 + 80 * (place / 10)};
            ++place;
            TMapObject* placed = PlaceAtPress(*record, Project.get(), at);
            ASSERT_NE(placed, nullptr) << record->ClassName;
            if (record->Has(TKindTrait::TakesPlacedSensors)) {
                TPlacement sensor;
                sensor.Project = Project.get();
                sensor.Tool = ToolCode(TMapTool::ConcentrationSensor);
                sensor.Carrier = placed;
                sensor.First = at;
                ASSERT_NE(TKindRegistry::Instance().Place(sensor), nullptr) << "a sensor on " << record->ClassName;
            }
            const TDialogSeen seen = Open([placed] { placed->ShowPropertiesDialog(true); });
            const TKindUiRecord* dialog = TUiRegistry::Instance().FindKind(KindCode(record->Kind));
            const std::string named = dialog != nullptr ? dialog->FormName : record->FormName;
            EXPECT_EQ(seen.Form, named) << record->ClassName << " opens " << seen.Form
                                        << ", not the form its records name";
            ExpectDescribed(seen, record->ClassName);
            if (auto* cerex = dynamic_cast<TCerexDataFile*>(placed))
                ExpectDescribed(Open([cerex] { cerex->RunSensorWizard(true); }), "Cerex map analysis");
        }
        EXPECT_EQ(Seen.count("TCerexMapAnalysisForm"), 1u);

        // The kinds no tool places at a press. Sensors on a tower, and the tower's profile.
        TInstrumentTower* tower = NewTower();
        TLSConcentrationSensor* sensor = NewSensor(tower->GetPlatform());
        ExpectDescribed(sensor, "concentration sensor");
        TPopupMenuItem profileItem;
        profileItem.Caption = TInstrumentTower::ProfileItem;
        ExpectDescribed(Open([&] { tower->OnPopupCommand(profileItem); }), "tower profile");
        ExpectDescribed(&Background(), "background sensor");
        for (const TKindRecord* record : MadeSensorRecords())
            ExpectDescribed(MakeSensorOf(*record, Project.get(), tower->GetPlatform()), record->ClassName);
        ExpectDescribed(new TLaser(Project.get(), 1, TPoint{100, 100}, TPoint{200, 100}), "line sensor");
        ExpectDescribed(new TMultiPathSensor(Project.get(), {{100, 200}, {150, 220}, {200, 200}}, true), "multi-path");
        ExpectDescribed(new TMultiPointSensor(Project.get(), {{100, 300}, {150, 300}}, true), "multi-point");
        ExpectDescribed(new TIHFSensor(Project.get(), TPoint{100, 400}, TPoint{300, 400}), "IHF sensor");

        // The map, its frame and what is drawn on it.
        if (Project->MapGrid == nullptr)
            new TMapGrid(Project.get(), 800, 600);
        ExpectDescribed(Project->Compass != nullptr ? Project->Compass : new TCompass(Project.get(), TPoint{40, 40}),
                        "compass");
        ExpectDescribed(&TMapSurface::OfProject(Project.get())->AsMapObject(), "map surface");
        const std::string picture = ScratchPath("help-page-image.bmp");
        {
            QImage white(40, 20, QImage::Format_RGB32);
            white.fill(Qt::white);
            const std::vector<uint8_t> bytes = EncodeBitmapFile(white);
            std::ofstream(picture, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        ExpectDescribed(new TImportedImage(Project.get(), picture, TPoint{100, 80}), "imported image");
        std::remove(picture.c_str());
        for (uint8_t colorClass : {ColorClass::Source, ColorClass::Surface}) {
            Project->SetDrawingColor(TProjectStream::ColorFromFile(colorClass == ColorClass::Source ? Olive : Navy));
            Project->ColorMode = colorClass;
            auto* shape = new TRectangle(Project.get(), nullptr, 200, 150, 100, 100);
            ExpectDescribed(shape->GetColorKey(), "colour key of class " + std::to_string(colorClass));
        }

        // The atmosphere and its models.
        ExpectDescribed(Project->Atmosphere, "atmosphere");
        ExpectDescribed(Project->Atmosphere->SurfaceLayerModel, "surface layer model");
        ExpectDescribed(new TBackwardLSModel(Project.get()), "backward model");
        ExpectDescribed(new TForwardLSModel(Project.get()), "forward model");
        // Two point sources selected together open a dialog of their own.
        auto* source = new TPointSource(Project.get(), TPoint{500, 500}, false);
        auto* second = new TPointSource(Project.get(), TPoint{550, 500}, false);
        source->Selected = true;
        second->Selected = true;
        ExpectDescribed(source, "two point sources");

        // The plots drawn with a drag.
        ExpectDescribed(new TTransectPlot(Project.get(), false, TPoint{100, 100}, TPoint{300, 100}), "transect plot");
        ExpectDescribed(new TCrossSectionPlot(Project.get(), TPoint{100, 100}, TPoint{300, 100}), "cross-section plot");
        ExpectDescribed(new TContourPlot(Project.get(), 300, 250, 100, 100), "contour plot");

        // Every kind's dialog was among them, but those without a Help button of their own.
        const std::set<std::string> withoutHelp{
            "TMapGridDataForm", // no Help button: F1 opens its page (tested with the help window)
            "TLSAEDataForm", // a report without controls: F1 opens its page (tested with the help window)
            "TConditionPlotForm", // its Help button opens nothing
        };
        for (int kind = 0; kind < 256; ++kind) {
            const TKindUiRecord* record = TUiRegistry::Instance().FindKind(static_cast<uint8_t>(kind));
            if (record == nullptr || record->FormName[0] == '\0' || withoutHelp.count(record->FormName) != 0)
                continue;
            EXPECT_EQ(Seen.count(record->FormName), 1u) << record->FormName << " was not opened here";
        }
    }

    std::set<std::string> Seen;
    // Whether each dialog's frame and its help window's are checked against the work area.
    bool CheckPlacement = false;
};

TEST_F(DialogHelpPagesTest, EveryDialogWithAHelpButtonIsDescribedByItsPage)
{
    OpenEveryDialog();
}

// Opened with the pointer at the foot of the screen (a tower low on the map), every dialog and the help
// window its Help button opens beside it lie wholly within the work area, frame and title bar included.
TEST_F(DialogHelpPagesTest, EveryDialogAndItsHelpOpenedLowOnTheScreenLieWithinTheWorkArea)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint low(area.left() + area.width() / 2, area.bottom() - 4);
    QCursor::setPos(low);
    ASSERT_EQ(QCursor::pos(), low);
    CheckPlacement = true;
    OpenEveryDialog();
}

} // namespace
