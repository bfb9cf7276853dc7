// The field example built in the main window alone, in the order a user first builds a site (the towers
// and sensors, then the area source they see): objects placed with the map tools, every value set in the
// dialogs that a double click (or the grid button) opens, the data file's columns and the
// logger's columns joined in their connection editors, then the Run button. Only the data file, which
// the field instruments would give, is written beforehand (by the example's own generator, which also
// writes and runs the example project for comparison).
#include "MainFormFixture.h"
#include "dialogs/DialogFixtures.h"

#include "app/TUiRegistry.h"
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "core/FieldExample.h"
#include "devices/TDataLogger.h"
#include "devices/TInputDataFile.h"
#include "dialogs/TChannelTreeModel.h"
#include "dialogs/TDataLoggerForm.h"
#include "dialogs/TInputDataFileForm.h"
#include "dialogs/TRadioGroup.h"
#include "dispersion/TBackwardLSModel.h"
#include "core/SmallFieldExample.h"
#include "dispersion/TCatalogManager.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TMoveableMapObject.h"
#include "mapobjects/TObjectList.h"
#include "platform/DialogService.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TSensorPlatform.h"
#include "project/ExampleProjects.h"
#include "project/HeadlessBatch.h"
#include "project/TracerIndices.h"
#include "sensors/TLSConcentrationSensor.h"
#include "sensors/TSonicAnemometer.h"
#include "sensors/TThermometer.h"
#include "shapes/TSourceColor.h"

#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

using namespace vortisan::test;

namespace {

// The step lines of a logger's file: the numbers after the line of column numbers.
std::vector<std::vector<double>> StepLines(const std::string& path)
{
    std::vector<std::vector<double>> lines;
    std::ifstream file(path, std::ios::binary);
    std::string line;
    while (std::getline(file, line) && line.rfind("1 2 3 4 5", 0) != 0) {
    }
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::vector<double> values;
        double value = 0.0;
        while (fields >> value)
            values.push_back(value);
        if (!values.empty())
            lines.push_back(values);
    }
    return lines;
}

class TFieldProjectByHandTest : public MapViewFixture
{
protected:
    void SetUp() override
    {
        // The data file (and the example, run once) before the window makes its project.
        ASSERT_TRUE(Home.isValid());
        const std::string home = Home.path().toStdString() + "/";
        Examples = home + "examples/";
        WriteAndRunFieldExampleOnce(home, ExampleParticles::Full);
        ASSERT_FALSE(HasFatalFailure());
        MapViewFixture::SetUp();
        TUiRegistry::Instance().InstallDialogs(Service);
        SetCurrentDialogService(&Service);
    }
    void TearDown() override
    {
        SetCurrentDialogService(nullptr);
        MapViewFixture::TearDown();
    }

    // Runs the opening action and, in the modal dialog it shows, the filling (which closes it); the
    // dialog's name, empty when none came.
    std::string InDialog(const std::function<void()>& open, const std::function<void(QWidget*)>& fill)
    {
        std::string shown;
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr)
                return;
            poll.stop();
            shown = modal->objectName().toStdString();
            fill(modal);
        });
        poll.start();
        open();
        poll.stop();
        return shown;
    }
    void SetTool(int tab, const char* button)
    {
        Control<QTabWidget>("PageControl")->setCurrentIndex(tab);
        Click(button);
    }
    void Pointer() { SetTool(TMapToolBar::ViewTab, "PointerSB"); }
    static QPoint Centre(const TMoveableMapObject* object)
    {
        const TRect r = object->GetRect();
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // The node of the channel in a connection editor's tree of available data, made current.
    static void Pick(QTreeView* tree, const TDataChannel* channel)
    {
        auto* model = static_cast<TChannelTreeModel*>(tree->model());
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->rowCount(model->index(r, 0)); ++c) {
                const QModelIndex node = model->index(c, 0, model->index(r, 0));
                if (TChannelTreeModel::ChannelAt(node) == channel) {
                    tree->setCurrentIndex(node);
                    return;
                }
            }
        ADD_FAILURE() << "not offered: " << channel->Label;
    }
    static TDataChannel* Labelled(TMapObject* object, const std::string& start)
    {
        for (TDataChannel* channel : object->GetDataBus().GetChannels())
            if (channel->Label.starts_with(start))
                return channel;
        ADD_FAILURE() << object->Name << " has no " << start;
        return nullptr;
    }
    // Double-clicks each sensor glyph of the tower (as drawn) and fills the dialog it opens; their names.
    std::vector<std::string> SensorDialogs(const TInstrumentTower& tower, const std::function<void(QWidget*)>& fill)
    {
        QApplication::processEvents(); // the tower draws the glyphs of its sensors
        std::vector<std::string> shown;
        for (const TRect& glyph : tower.GlyphRects) {
            if (glyph == TInstrumentTower::AbsentRect)
                continue;
            const QPoint at((glyph.left + glyph.right) / 2, (glyph.top + glyph.bottom) / 2);
            shown.push_back(InDialog(
                [&] {
                    MoveTo(at);
                    DoubleClickMap(at);
                },
                fill));
        }
        return shown;
    }
    // The towers of the map.
    static std::vector<TInstrumentTower*> Towers()
    {
        std::vector<TInstrumentTower*> towers;
        for (TMapObject* object : MapObjectList().Items())
            if (auto* tower = dynamic_cast<TInstrumentTower*>(object))
                towers.push_back(tower);
        return towers;
    }
    // Ticks one species of a dialog's species list (the tracer goes by itself).
    static void TickSpecies(QWidget* dialog, int species)
    {
        FindControl<QListWidget>(dialog, "SpeciesCLB")->item(species)->setCheckState(Qt::Checked);
    }

    std::string Examples;
    RegistryDialogService Service;
};

TEST_F(TFieldProjectByHandTest, TheFieldProjectBuiltInTheDialogsRunsToTheExamplesResults)
{
    const std::string dataPath = Examples + FieldExampleDataName;
    const std::string outputPath = PathOf("by-hand.dat");

    // The map: 20 m between grid lines 20 pixels apart (1 m per pixel), a roughness length of 2 cm.
    // The grid button shows the grid; pressed twice it opens the grid's dialog.
    SetTool(TMapToolBar::EditTab, "MapGridSB");
    std::string shown = InDialog(
        [&] {
            QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Button("MapGridSB"), &twice);
        },
        [](QWidget* d) {
            EnterInto(d, "GridSpacingNumberEdit", QStringLiteral("20"));
            EnterInto(d, "GridScaleNumberEdit", QStringLiteral("20"));
            PressButton(d, "OKButton");
        });
    ASSERT_EQ(shown, "TMapGridDataForm");
    Pointer();
    shown = InDialog([&] { DoubleClickMap(QPoint(700, 560)); },
                     [](QWidget* d) {
                         EnterInto(d, "ZONE", QStringLiteral("2")); // cm
                         PressButton(d, "OKButton");
                     });
    ASSERT_EQ(shown, "TMapSurfaceDataForm");

    // The tower of the sonic (3 m) and the thermometer (2 m): a sensor placed on the open map stands on
    // a tower of its own there, and the next sensor is placed on that tower.
    const QPoint towerAt(330, 200);
    SetTool(TMapToolBar::SensorsTab, "SonicAnemometerSB");
    ClickMap(towerAt);
    auto* sonic = dynamic_cast<TSonicAnemometer*>(FindMapObjectOfKind(TKind::SonicAnemometer));
    auto* tower = dynamic_cast<TInstrumentTower*>(FindMapObjectOfKind(TKind::InstrumentTower));
    ASSERT_NE(sonic, nullptr);
    ASSERT_NE(tower, nullptr);
    EXPECT_EQ(tower->Position, (TPoint{330, 200}));
    SetTool(TMapToolBar::SensorsTab, "TemperatureSensorSB");
    ClickMap(Centre(tower));
    auto* thermometer = dynamic_cast<TThermometer*>(FindMapObjectOfKind(TKind::Thermometer));
    ASSERT_NE(thermometer, nullptr);
    ASSERT_EQ(tower->GetPlatform()->GetSensorCount(), 2);
    Pointer();
    const std::vector<std::string> sensorDialogs =
        SensorDialogs(*tower, [](QWidget* d) {
            const bool sonicForm = d->objectName() == "TSonicAnemometerDataForm";
            TypeInto(d, "HNE", sonicForm ? QStringLiteral("3") : QStringLiteral("2"));
            PressButton(d, "OKButton");
        });
    EXPECT_EQ(sensorDialogs, (std::vector<std::string>{"TSonicAnemometerDataForm", "TSensorDataForm"}));
    EXPECT_DOUBLE_EQ(sonic->GetHeight(), 3.0);
    EXPECT_DOUBLE_EQ(thermometer->GetHeight(), 2.0);

    // Three CH4 sensors 40 m downwind of where the source will be and one upwind, at 1.5 m, reading
    // ug/m^3, each on a tower of its own.
    const std::array<QPoint, 4> places = {QPoint(300, 285), QPoint(300, 300), QPoint(300, 315), QPoint(150, 300)};
    std::vector<TLSConcentrationSensor*> sensors;
    for (const QPoint& at : places) {
        const std::vector<TInstrumentTower*> before = Towers();
        SetTool(TMapToolBar::SensorsTab, "ConcentrationSensorSB");
        ClickMap(at, Qt::ControlModifier); // a tower of its own, though the one beside it overlaps the point
        Pointer();
        const std::vector<TInstrumentTower*> after = Towers();
        ASSERT_EQ(after.size(), before.size() + 1);
        TInstrumentTower* own = after.back();
        EXPECT_EQ(own->Position, (TPoint{at.x(), at.y()}));
        ASSERT_EQ(own->GetPlatform()->GetSensorCount(), 1);
        TLSConcentrationSensor* placed = nullptr;
        for (TMapObject* object : MapObjectList().Items())
            if (auto* sensor = dynamic_cast<TLSConcentrationSensor*>(object);
                sensor != nullptr && std::find(sensors.begin(), sensors.end(), sensor) == sensors.end())
                placed = sensor;
        ASSERT_NE(placed, nullptr);
        sensors.push_back(placed);
        const std::vector<std::string> shownForms = SensorDialogs(*own, [](QWidget* d) {
            TypeInto(d, "HNE", QStringLiteral("1.5"));
            TickSpecies(d, CH4);
            FindControl<QTabWidget>(d, "PageControl")->setCurrentIndex(2);
            ChooseItem(d, "SpeciesCB", 0);
            ChooseItem(d, "MUCB", 1); // ug
            ChooseItem(d, "VUCB", 4); // /m^3
            PressButton(d, "OKButton");
        });
        ASSERT_EQ(shownForms, std::vector<std::string>{"TConcentrationSensorDataForm"});
        EXPECT_DOUBLE_EQ(placed->GetHeight(), 1.5);
    }

    // The area source, drawn after the sensors that see it as a user first builds a site: an olive
    // rectangle, emitting CH4 at an unknown rate (ug m^-2 s^-1).
    SetTool(TMapToolBar::ShapesTab, "RectangleSB");
    ChooseItem(Form.get(), "ColorComboBox", 0);
    Drag(QPoint(200, 270), QPoint(260, 330));
    Pointer();
    shown = InDialog([&] { DoubleClickMap(QPoint(230, 300)); },
                     [](QWidget* d) {
                         TickSpecies(d, CH4);
                         FindControl<QTabWidget>(d, "PageControl")->setCurrentIndex(2);
                         ChooseItem(d, "SpeciesCB", 0);
                         ChooseItem(d, "MUCB", 1); // ug
                         ChooseItem(d, "AUCB", 2); // /m^2
                         ChooseItem(d, "TUCB", 1); // /s
                         FindControl<TRadioGroup>(d, "ModeRG")->Button(1)->click();
                         PressButton(d, "OKButton");
                     });
    ASSERT_EQ(shown, "TColorDataForm");
    ASSERT_EQ(TSourceColor::EnabledSources().size(), 1u);
    auto* area = dynamic_cast<TSourceColor*>(TSourceColor::EnabledSources().front());
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->EmitsSpecies(CH4));
    EXPECT_EQ(area->GivenMode, 1);

    // The background: CH4 unknown, in ug/m^3.
    TConcentrationField* field = Project().Atmosphere->ConcentrationField;
    shown = InDialog([&] { DoubleClickMap(Centre(Project().Atmosphere)); },
                     [](QWidget* d) {
                         FindControl<QTabWidget>(d, "PageControl")->setCurrentIndex(1);
                         auto* species = FindControl<QComboBox>(d, "SpeciesCB");
                         ChooseItem(d, "SpeciesCB", species->findData(CH4));
                         FindControl<TRadioGroup>(d, "ModeRG")->Button(1)->click();
                         ChooseItem(d, "MUCB", 1);
                         ChooseItem(d, "VUCB", 4);
                         PressButton(d, "OKButton");
                     });
    ASSERT_EQ(shown, "TAtmosphereDataForm");

    // The backward model, from the Project menu: 50,000 particles, as the example's model has by default.
    auto* bls = dynamic_cast<TBackwardLSModel*>(field->BackwardModel);
    ASSERT_NE(bls, nullptr);
    ASSERT_TRUE(Action("PBLSMMI")->isVisible());
    ASSERT_TRUE(Action("PBLSMMI")->isEnabled());
    shown = InDialog([&] { Trigger("PBLSMMI"); },
                     [](QWidget* d) {
                         EnterInto(d, "ParticleNE", QStringLiteral("50000"));
                         PressButton(d, "OKButton");
                     });
    ASSERT_EQ(shown, "TBLSMDataForm");

    // The input data file: the instruments' file, comma-separated after one header line; its columns
    // to the sonic's 14 statistics, the thermometer and the four sensors.
    const QPoint inputAt(60, 420), loggerAt(60, 500);
    SetTool(TMapToolBar::DataTab, "InputFileSB");
    ClickMap(inputAt);
    auto* input = dynamic_cast<TInputDataFile*>(FindMapObjectOfKind(TKind::InputDataFile));
    ASSERT_NE(input, nullptr);
    std::vector<std::pair<int, TDataChannel*>> joins;
    for (int i = 0; i < 14; ++i)
        joins.emplace_back(1 + i, sonic->GetDataBus().GetChannel(1 + i));
    joins.emplace_back(15, Labelled(thermometer, "Temperature ("));
    for (std::size_t i = 0; i < sensors.size(); ++i)
        joins.emplace_back(16 + static_cast<int>(i), sensors[i]->GetDataBus().GetChannel(4 * CH4 + 1));
    Pointer();
    shown = InDialog([&] { DoubleClickMap(Centre(input)); },
                     [&](QWidget* d) {
                         auto* form = static_cast<TInputDataFileForm*>(d);
                         if (!form->CommaCB->isChecked())
                             form->CommaCB->click();
                         EnterInto(d, "HLNE", QStringLiteral("1"));
                         EnterInto(d, "FileNameEdit", QString::fromStdString(dataPath));
                         form->PageControl->setCurrentIndex(1);
                         for (const auto& [column, channel] : joins) {
                             form->InputFileTreeView->setCurrentIndex(form->ColumnModel->index(column, 0));
                             Pick(form->DataTreeView, channel);
                             PressButton(d, "AddButton");
                         }
                         PressButton(d, "OKButton");
                     });
    ASSERT_EQ(shown, "TInputDataFileForm");
    EXPECT_EQ(input->FullPath, dataPath);
    EXPECT_EQ(sonic->GetDataBus().GetChannel(1)->GetInputSource(), input->GetDataBus().GetChannel(1));

    // The logger: the period, the rate found with its interval and deviation, and the background.
    SetTool(TMapToolBar::DataTab, "DataLoggerSB");
    ClickMap(loggerAt);
    auto* logger = dynamic_cast<TDataLogger*>(FindMapObjectOfKind(TKind::DataLogger));
    ASSERT_NE(logger, nullptr);
    const std::vector<TDataChannel*> columns = {
        input->GetDataBus().GetChannel(0), Labelled(area, "CH4 Emission Rate ("),
        Labelled(area, "CH4 Confidence Interval"), Labelled(area, "CH4 Standard Deviation"),
        Labelled(field->BackgroundSensor, "CH4 Concentration (ug/m^3)")};
    Pointer();
    shown = InDialog([&] { DoubleClickMap(Centre(logger)); },
                     [&](QWidget* d) {
                         auto* form = static_cast<TDataLoggerForm*>(d);
                         TypeInto(d, "FileNameEdit", QString::fromStdString(outputPath));
                         form->PageControl->setCurrentIndex(1);
                         for (TDataChannel* channel : columns) {
                             form->OutputFileTreeView->setCurrentIndex(QModelIndex());
                             Pick(form->DataTreeView, channel);
                             PressButton(d, "AddButton");
                         }
                         PressButton(d, "OKButton");
                     });
    ASSERT_EQ(shown, "TDataLoggerForm");
    ASSERT_EQ(logger->ChannelCount, 5);

    // The run, and what it wrote: the example's own results, whose rates average to the rate the data
    // were made with (50 ug m^-2 s^-1, within 10 %), with the background of 1200 ug/m^3.
    ASSERT_TRUE(Button("RunSpeedButton")->isEnabled());
    Click("RunSpeedButton");
    EXPECT_TRUE(MessageTexts().empty()) << MessageTexts().front();
    const auto mine = StepLines(outputPath);
    const auto example = StepLines(Examples + FieldExampleOutputName);
    ASSERT_EQ(mine.size(), static_cast<std::size_t>(FieldExamplePeriods));
    ASSERT_EQ(example.size(), mine.size());
    double sum = 0.0;
    for (std::size_t k = 0; k < mine.size(); ++k) {
        ASSERT_EQ(mine[k].size(), 5u) << "period " << k + 1;
        for (std::size_t c = 0; c < 5; ++c)
            EXPECT_NEAR(mine[k][c], example[k][c], 1e-6 * std::max(1.0, std::fabs(example[k][c])))
                << "period " << k + 1 << ", column " << c + 1;
        sum += mine[k][1];
        EXPECT_NEAR(mine[k][4], 1200.0, 1.0) << "period " << k + 1;
    }
    EXPECT_NEAR(sum / FieldExamplePeriods, FieldExampleRate, 0.1 * FieldExampleRate);
}

} // namespace
