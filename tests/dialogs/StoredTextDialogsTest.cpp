// What the user types into a dialog comes back as typed: every dialog that edits a name, a text or a
// file name is driven by its control's name with accented text and with paths under "dossier é" and
// "雪"; OK, a save and a reopening give the same text, or OK refuses it with a message naming the
// characters a project file cannot store (and Escape then leaves the object as it was).
#include "DialogFixtures.h"
#include "ScratchFiles.h"
#include "project/ReopenedProject.h"

#include "controls/StoredText.h"
#include "devices/CerexFiles.h"
#include "devices/TCamera.h"
#include "devices/TCerexDataFile.h"
#include "devices/TChartRecorder.h"
#include "devices/TDataLogger.h"
#include "devices/TInputDataFile.h"
#include "devices/TMultiMeter.h"
#include "devices/TRealTimeAutomationServer.h"
#include "devices/TSignalGenerator.h"
#include "dialogs/TAtmosphereDataForm.h"
#include "dialogs/TCameraDataForm.h"
#include "dialogs/TCerexDataForm.h"
#include "dialogs/TChartRecorderForm.h"
#include "dialogs/TColorDataForm.h"
#include "dialogs/TConcentrationSensorDataForm.h"
#include "dialogs/TContourPlotDataForm.h"
#include "dialogs/TDataLoggerForm.h"
#include "dialogs/TEquationForm.h"
#include "dialogs/TIHFSensorDataForm.h"
#include "dialogs/TImportedImageDataForm.h"
#include "dialogs/TInputDataFileForm.h"
#include "dialogs/TInstrumentPlatformDataForm.h"
#include "dialogs/TLocationLabelDataForm.h"
#include "dialogs/TMultimeterForm.h"
#include "dialogs/TPathSensorDataForm.h"
#include "dialogs/TPointSourceDataForm.h"
#include "dialogs/TProfileDataForm.h"
#include "dialogs/TRealTimeAutoServerForm.h"
#include "dialogs/TSensorDataForm.h"
#include "dialogs/TSonicAnemometerDataForm.h"
#include "dialogs/TStandardAnemometerDataForm.h"
#include "dialogs/TTransectPlotDataForm.h"
#include "dialogs/TVerticalPlotDataForm.h"
#include "dialogs/TWindStatisticsSensorForm.h"
#include "dialogs/TWindVaneDataForm.h"
#include "dispersion/TPointSource.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/TLocationLabel.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TTextBox.h"
#include "platforms/TContourPlot.h"
#include "platforms/TCrossSectionPlot.h"
#include "platforms/TIHFSensor.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TLaser.h"
#include "platforms/TMultiPathPlatform.h"
#include "platforms/TMultiPathSensor.h"
#include "platforms/TProfilePlatform.h"
#include "platforms/TProfilePlot.h"
#include "platforms/TSectionPlatform.h"
#include "platforms/TTransectPlot.h"
#include "project/TTracerSpecies.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"
#include "sensors/TAnemometer.h"
#include "sensors/TSonicAnemometer.h"
#include "sensors/TWindStatisticsSensor.h"
#include "sensors/TWindVane.h"
#include "shapes/ImagePicture.h"
#include "shapes/TImportedImage.h"
#include "shapes/TMapShape.h"
#include "shapes/TRectangle.h"
#include "shapes/TSourceColor.h"

#include <QDir>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace vortisan::test;

namespace {

// What is typed, and whether a project file keeps it.
struct TTyped
{
    QString Text;
    bool Kept;
};

// Names and texts: Latin-1 accents are kept, "雪" (U+96EA) is refused.
const std::vector<TTyped> NameTexts = {
    {QStringLiteral("S\u00FCd-Mast"), true},
    {QStringLiteral("Wind 270\u00B0 S\u00FCd"), true},
    {QStringLiteral("S\u00FCd \u96EA"), false},
};
// The folders of the paths below the test's folder: a file name names a file on this machine, whatever
// its characters, and is kept whole.
const std::vector<QString> PathFolders = {QStringLiteral("dossier \u00E9"), QStringLiteral("\u96EA")};

// One dialog and one control of it that stores a text.
struct TTextRow
{
    const char* Dialog;
    const char* Control;
    // Makes the object the dialog edits, in the project.
    std::function<TMapObject*(TProject*)> Make;
    std::function<std::unique_ptr<QDialog>(TMapObject*)> Form;
    // The text as the object keeps it.
    std::function<std::string(const TMapObject*)> Stored;
    // A file or folder name (the paths are typed), else a name or text (NameTexts are).
    bool Path = false;
    // What the file a path names holds (nothing: the path names a folder or a file yet to be made).
    std::function<std::string()> FileBytes = {};
    // The path is checked with Enter before OK, as the dialog asks.
    bool EnterPath = false;
    // Texts of the row's own, in place of NameTexts (an equation must be one).
    std::vector<TTyped> OwnTexts = {};
};

template <class T> T* As(TMapObject* object)
{
    return dynamic_cast<T*>(object);
}
template <class T> const T* As(const TMapObject* object)
{
    return dynamic_cast<const T*>(object);
}

std::string NameOf(const TMapObject* object)
{
    return object->Name;
}

std::string JoinedLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i > 0 ? "\n" : "") + lines[i];
    return text;
}

TMapObject* SensorOnTower(TProject* project, uint8_t kind)
{
    auto* tower = new TInstrumentTower(project, TPoint{300, 300});
    return CreateSensorOfKind(kind, tower->GetPlatform(), 0);
}

std::function<TMapObject*(TProject*)> Sensor(uint8_t kind)
{
    return [kind](TProject* project) { return SensorOnTower(project, kind); };
}

// Makes a T at the arguments, in the project.
template <class T, class... Arguments> std::function<TMapObject*(TProject*)> New(Arguments... arguments)
{
    return [=](TProject* project) -> TMapObject* { return new T(project, arguments...); };
}

// The form of an object, and of an object with its platform.
template <class Form, class Object> std::function<std::unique_ptr<QDialog>(TMapObject*)> FormWithPlatform()
{
    return [](TMapObject* object) -> std::unique_ptr<QDialog> {
        auto* owner = As<Object>(object);
        return std::make_unique<Form>(nullptr, owner, owner->GetPlatform());
    };
}

template <class Form, class Object> std::function<std::unique_ptr<QDialog>(TMapObject*)> FormOf()
{
    return [](TMapObject* object) -> std::unique_ptr<QDialog> {
        return std::make_unique<Form>(nullptr, As<Object>(object));
    };
}

std::unique_ptr<QDialog> ProfileForm(TMapObject* object)
{
    return std::make_unique<TProfileDataForm>(nullptr, As<TProfilePlot>(object)->GetProfilePlatform());
}

std::string ImageFile()
{
    static const std::string path = WhiteBitmapFile("stored-text-image.bmp");
    return path;
}

std::string CerexFileBytes()
{
    return CerexStandardHeader() + ",CH4\r\n" + CerexRecord("10:00", "0", {"5"}) + "\r\n";
}

// A mark of an input data file: one field of a line, so no blanks in it.
TTextRow MarkRow(const char* control, std::string TInputDataFile::*mark)
{
    return {"TInputDataFileForm",
            control,
            New<TInputDataFile>(TPoint{100, 100}),
            FormOf<TInputDataFileForm, TInputDataFile>(),
            [mark](const TMapObject* object) { return As<TInputDataFile>(object)->*mark; },
            false,
            {},
            false,
            {{QStringLiteral("S\u00FCd\u00B0"), true}, {QStringLiteral("S\u00FCd\u96EA"), false}}};
}

const std::vector<TTextRow>& Rows()
{
    static const std::vector<TTextRow> rows = {
        // Sensors: their general page.
        {"TSensorDataForm", "NameEdit", Sensor(SensorKindIndex::Thermometer), FormOf<TSensorDataForm, TSensor>(),
         NameOf},
        {"TSensorDataForm", "NameEdit", Sensor(SensorKindIndex::Pressure), FormOf<TSensorDataForm, TSensor>(), NameOf},
        {"TStandardAnemometerDataForm", "NameEdit", Sensor(SensorKindIndex::StandardAnemometer),
         FormOf<TStandardAnemometerDataForm, TAnemometer>(), NameOf},
        {"TCupAnemometerDataForm", "NameEdit", Sensor(SensorKindIndex::CupAnemometer),
         FormOf<TCupAnemometerDataForm, TAnemometer>(), NameOf},
        {"TWindVaneDataForm", "NameEdit", Sensor(SensorKindIndex::WindVane), FormOf<TWindVaneDataForm, TWindVane>(),
         NameOf},
        {"TSonicAnemometerDataForm", "NameEdit", Sensor(SensorKindIndex::SonicAnemometer),
         FormOf<TSonicAnemometerDataForm, TSonicAnemometer>(), NameOf},
        {"TWindStatisticsSensorForm", "NameEdit", Sensor(SensorKindIndex::WindStatistics),
         FormOf<TWindStatisticsSensorForm, TWindStatisticsSensor>(), NameOf},
        {"TConcentrationSensorDataForm", "NameEdit", Sensor(SensorKindIndex::Concentration),
         FormOf<TConcentrationSensorDataForm, TConcentrationSensor>(), NameOf},
        {"TIHFSensorDataForm", "NameEdit",
         [](TProject* project) -> TMapObject* {
             return new TIHFSensor(project, {100, 100}, {150, 100});
         },
         [](TMapObject* object) -> std::unique_ptr<QDialog> {
             auto* plane = As<TIHFSensor>(object);
             return std::make_unique<TIHFSensorDataForm>(nullptr, plane->GetPlatform(), plane);
         },
         NameOf},
        {"TPathSensorDataForm", "NameEdit", New<TLaser>(1, TPoint{100, 100}, TPoint{300, 100}),
         FormOf<TPathSensorDataForm, TLaser>(), NameOf},
        {"TMultiPathDataForm", "NameEdit",
         [](TProject* project) -> TMapObject* {
             return new TMultiPathSensor(project, {{100, 200}, {150, 220}, {200, 200}}, true);
         },
         [](TMapObject* object) -> std::unique_ptr<QDialog> {
             auto* path = As<TMultiPathSensor>(object);
             return std::make_unique<TPathSensorDataForm>(nullptr, path, path->GetPlatform(), true);
         },
         NameOf},
        // Sources, pictures, carriers and annotations.
        {"TColorDataForm", "NameEdit",
         [](TProject* project) -> TMapObject* {
             project->SetDrawingColor(TProjectStream::ColorFromFile(0x00008080));
             project->ColorMode = ColorClass::Source;
             return new TRectangle(project, nullptr, 200, 150, 100, 100);
         },
         FormOf<TColorDataForm, TRectangle>(),
         [](const TMapObject* object) { return As<TMapShape>(object)->GetColorKey()->Name; }},
        {"TPointSourceDataForm", "NameEdit", New<TPointSource>(TPoint{200, 200}, uint8_t{0}),
         FormOf<TPointSourceDataForm, TPointSource>(), NameOf},
        {"TImportedImageDataForm", "NameEdit",
         [](TProject* project) -> TMapObject* {
             return new TImportedImage(project, ImageFile(), TPoint{100, 80});
         },
         FormOf<TImportedImageDataForm, TImportedImage>(), NameOf},
        {"TInstrumentPlatformDataForm", "NameEdit", New<TInstrumentTower>(TPoint{300, 300}),
         FormWithPlatform<TInstrumentPlatformDataForm, TInstrumentTower>(), NameOf},
        {"TLocationLabelDataForm", "NameEdit", New<TLocationLabel>(TPoint{100, 100}),
         FormOf<TLocationLabelDataForm, TLocationLabel>(), NameOf},
        {"TLocationLabelDataForm", "InformationMemo", New<TLocationLabel>(TPoint{100, 100}),
         FormOf<TLocationLabelDataForm, TLocationLabel>(),
         [](const TMapObject* object) { return JoinedLines(As<TLocationLabel>(object)->Description); }},
        {"TTextBoxDataForm", "NameEdit", New<TTextBox>(TPoint{200, 100}), FormOf<TTextBoxDataForm, TTextBox>(), NameOf},
        {"TTextBoxDataForm", "Memo", New<TTextBox>(TPoint{200, 100}), FormOf<TTextBoxDataForm, TTextBox>(),
         [](const TMapObject* object) { return JoinedLines(As<TTextBox>(object)->Lines); }},
        // Plots.
        {"TProfileDataForm", "NameEdit", New<TProfilePlot>(TPoint{300, 300}), ProfileForm, NameOf},
        {"TTransectPlotDataForm", "NameEdit", New<TTransectPlot>(false, TPoint{100, 100}, TPoint{300, 100}),
         FormOf<TTransectPlotDataForm, TTransectPlot>(), NameOf},
        {"TVerticalPlotDataForm", "NameEdit", New<TCrossSectionPlot>(TPoint{100, 100}, TPoint{300, 100}),
         FormWithPlatform<TVerticalPlotDataForm, TCrossSectionPlot>(), NameOf},
        {"TContourPlotDataForm", "NameEdit", New<TContourPlot>(300, 250, 100, 100),
         FormWithPlatform<TContourPlotDataForm, TContourPlot>(), NameOf},
        {"TProfileDataForm", "DE", New<TProfilePlot>(TPoint{300, 300}), ProfileForm,
         [](const TMapObject* object) { return As<TProfilePlot>(object)->GetProfilePlatform()->DataFileName; }, true},
        // Data devices.
        {"TDataLoggerForm", "NE", New<TDataLogger>(TPoint{200, 100}), FormOf<TDataLoggerForm, TDataLogger>(), NameOf},
        {"TDataLoggerForm", "FileNameEdit", New<TDataLogger>(TPoint{200, 100}), FormOf<TDataLoggerForm, TDataLogger>(),
         [](const TMapObject* object) { return As<TDataLogger>(object)->FullPath; }, true},
        {"TChartRecorderForm", "NE", New<TChartRecorder>(TPoint{200, 100}),
         FormOf<TChartRecorderForm, TChartRecorder>(), NameOf},
        {"TInputDataFileForm", "NE", New<TInputDataFile>(TPoint{100, 100}),
         FormOf<TInputDataFileForm, TInputDataFile>(), NameOf},
        MarkRow("KTE", &TInputDataFile::MissingDataSymbol),
        MarkRow("SkipSymbolEdit", &TInputDataFile::SkipSymbol),
        MarkRow("ProcessSymbolEdit", &TInputDataFile::ProcessSymbol),
        {"TInputDataFileForm", "FileNameEdit", New<TInputDataFile>(TPoint{100, 100}),
         FormOf<TInputDataFileForm, TInputDataFile>(),
         [](const TMapObject* object) { return As<TInputDataFile>(object)->FullPath; }, true,
         [] { return std::string("1 2\r\n3 4\r\n"); }, true},
        {"TEquationForm", "NameEdit", New<TSignalGenerator>(TPoint{100, 100}),
         FormOf<TEquationForm, TSignalGenerator>(), NameOf},
        {"TEquationForm",
         "Edit",
         New<TSignalGenerator>(TPoint{100, 100}),
         FormOf<TEquationForm, TSignalGenerator>(),
         [](const TMapObject* object) { return As<TSignalGenerator>(object)->Equation; },
         false,
         {},
         false,
         {{QStringLiteral("2*x"), true}, {QStringLiteral("2*x \u96EA"), false}}},
        {"TCameraDataForm", "NE", New<TCamera>(TPoint{100, 100}), FormOf<TCameraDataForm, TCamera>(), NameOf},
        {"TCameraDataForm", "DE", New<TCamera>(TPoint{100, 100}), FormOf<TCameraDataForm, TCamera>(),
         [](const TMapObject* object) { return As<TCamera>(object)->Folder; }, true},
        // The images' base name is part of their file names: kept whole, whatever its characters.
        {"TCameraDataForm",
         "BNE",
         New<TCamera>(TPoint{100, 100}),
         FormOf<TCameraDataForm, TCamera>(),
         [](const TMapObject* object) { return As<TCamera>(object)->ImageBaseName; },
         false,
         {},
         false,
         {{QStringLiteral("S\u00FCd-Mast"), true}, {QStringLiteral("\u96EA caf\u00E9"), true}}},
        {"TMultimeterForm", "NE", New<TMultiMeter>(TPoint{300, 200}), FormOf<TMultimeterForm, TMultiMeter>(), NameOf},
        {"TRealTimeAutoServerForm", "NE", New<TRealTimeAutomationServer>(TPoint{50, 50}),
         FormOf<TRealTimeAutoServerForm, TRealTimeAutomationServer>(), NameOf},
        {"TRealTimeAutoServerForm", "CFNE", New<TRealTimeAutomationServer>(TPoint{50, 50}),
         FormOf<TRealTimeAutoServerForm, TRealTimeAutomationServer>(),
         [](const TMapObject* object) { return As<TRealTimeAutomationServer>(object)->NameFile; }, true},
        {"TCerexDataForm", "FileNameEdit", New<TCerexDataFile>(TPoint{400, 300}),
         FormOf<TCerexDataForm, TCerexDataFile>(),
         [](const TMapObject* object) { return As<TCerexDataFile>(object)->FullPath; }, true, CerexFileBytes, true},
    };
    return rows;
}

class StoredTextDialogsTest : public DialogFixture, public ::testing::WithParamInterface<int>
{
protected:
    const TTextRow& Row() const { return Rows()[static_cast<std::size_t>(GetParam())]; }

    // Types over what the control shows (a line or a memo), as the user does, and Enter when asked.
    static void TypeText(QWidget* form, const char* name, const QString& text, bool enter)
    {
        auto* edit = FindControl<QWidget>(form, name);
        CommitText(edit, text);
        if (enter)
            QTest::keyClick(edit, Qt::Key_Return);
    }
    // The object of the row's kind made last, in the project as it is now.
    static TMapObject* LastOfKind(uint8_t kind)
    {
        TMapObject* found = nullptr;
        for (TMapObject* object : MapObjectList().Items())
            if (object->Kind == kind)
                found = object;
        return found;
    }
    // The typed texts of the row: names and texts, or the paths of files in folders made for them.
    std::vector<TTyped> Texts()
    {
        if (!Row().Path)
            return Row().OwnTexts.empty() ? NameTexts : Row().OwnTexts;
        std::vector<TTyped> paths;
        for (const QString& folder : PathFolders) {
            EXPECT_TRUE(QDir(Folder.path()).mkpath(folder));
            const QString path = Folder.path() + QLatin1Char('/') + folder + QStringLiteral("/caf\u00E9.dat");
            if (Row().FileBytes)
                std::ofstream(path.toStdString(), std::ios::binary) << Row().FileBytes();
            paths.push_back({path, true});
        }
        return paths;
    }
    QTemporaryDir Folder;
};

TEST_P(StoredTextDialogsTest, WhatIsTypedComesBackAfterOKSaveAndReopeningOrIsRefusedWithTheCharactersNamed)
{
    const TTextRow& row = Row();
    SCOPED_TRACE(std::string(row.Dialog) + " " + row.Control);
    ASSERT_TRUE(Folder.isValid());
    for (const TTyped& typed : Texts()) {
        SCOPED_TRACE(typed.Text.toStdString());
        TMapObject* object = row.Make(Project.get());
        ASSERT_NE(object, nullptr);
        const uint8_t kind = object->Kind;
        // A project holds one camera at most (a file with a second is damaged): the one made for the text
        // before makes way.
        if (KindHasTrait(kind, TKindTrait::OnePerProject)) {
            const std::vector<TMapObject*> objects = MapObjectList().Items();
            for (TMapObject* other : objects)
                if (other != object && other->Kind == kind)
                    Project->DeleteObject(other, true);
        }
        const std::string before = row.Stored(object);
        const std::size_t messagesBefore = Messages().size();
        std::unique_ptr<QDialog> form = row.Form(object);
        Show(form.get());
        TypeText(form.get(), row.Control, typed.Text, row.EnterPath);
        // OK, or "Close" where the dialog closes by its close box instead of a Cancel.
        Press(form.get(),
              form->findChild<QWidget*>(QStringLiteral("OKButton")) != nullptr ? "OKButton" : "CloseButton");
        if (!typed.Kept) {
            // Refused: the dialog stays open, says which characters, and the object keeps its text.
            EXPECT_TRUE(form->isVisible());
            const std::vector<std::string> messages = Messages();
            ASSERT_EQ(messages.size(), messagesBefore + 1);
            EXPECT_EQ(messages.back(), UnstorableTextMessage(typed.Text));
            EXPECT_NE(messages.back().find("cannot store: \xE9\x9B\xAA\n"), std::string::npos);
            EXPECT_EQ(row.Stored(object), before);
            QTest::keyClick(form.get(), Qt::Key_Escape);
            EXPECT_FALSE(form->isVisible());
            EXPECT_EQ(row.Stored(object), before);
            continue;
        }
        EXPECT_FALSE(form->isVisible()) << (Messages().empty() ? std::string() : Messages().back());
        form.reset();
        EXPECT_EQ(row.Stored(object), typed.Text.toStdString());
        SaveAndReopen(Project);
        const TMapObject* again = LastOfKind(kind);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(row.Stored(again), typed.Text.toStdString());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryDialog, StoredTextDialogsTest, ::testing::Range(0, static_cast<int>(Rows().size())),
                         [](const ::testing::TestParamInfo<int>& row) {
                             const TTextRow& r = Rows()[static_cast<std::size_t>(row.param)];
                             return std::string(r.Dialog) + "_" + r.Control + "_" + std::to_string(row.param);
                         });

} // namespace

namespace {

// The user gases are renamed in two dialogs; a name is taken on Enter and refused there when a project
// file cannot store it.
class StoredTracerNamesTest : public DialogFixture
{
protected:
    static void PressSpecies(QWidget* form, int species)
    {
        auto* list = Control<QListWidget>(form, "SpeciesCLB");
        list->scrollToItem(list->item(species));
        Q_EMIT list->itemPressed(list->item(species));
    }
};

TEST_F(StoredTracerNamesTest, AUserGasKeepsItsAccentedNameAndANameWithOtherCharactersIsRefused)
{
    const int gas = FirstUserTracer + 2;
    const struct
    {
        const char* Dialog;
        std::function<std::unique_ptr<QDialog>(TProject*)> Form;
        const char* Tabs;
        int SpeciesTab;
    } dialogs[] = {
        {"TAtmosphereDataForm",
         [](TProject* project) -> std::unique_ptr<QDialog> {
             return std::make_unique<TAtmosphereDataForm>(nullptr, project->Atmosphere);
         },
         "PageControl", 0},
        {"TConcentrationSensorDataForm",
         [](TProject* project) -> std::unique_ptr<QDialog> {
             auto* sensor = As<TConcentrationSensor>(SensorOnTower(project, SensorKindIndex::Concentration));
             return std::make_unique<TConcentrationSensorDataForm>(nullptr, sensor);
         },
         "PageControl", 1},
    };
    for (const auto& d : dialogs) {
        for (const TTyped& typed : NameTexts) {
            SCOPED_TRACE(std::string(d.Dialog) + " " + typed.Text.toStdString());
            const std::string before = TracerNames()[gas];
            const std::size_t messagesBefore = Messages().size();
            std::unique_ptr<QDialog> form = d.Form(Project.get());
            Show(form.get());
            Control<QTabWidget>(form.get(), d.Tabs)->setCurrentIndex(d.SpeciesTab);
            PressSpecies(form.get(), gas);
            auto* name = Control<QLineEdit>(form.get(), "TracerNameEdit");
            CommitText(name, typed.Text);
            QTest::keyClick(name, Qt::Key_Return);
            if (!typed.Kept) {
                ASSERT_EQ(Messages().size(), messagesBefore + 1);
                EXPECT_EQ(Messages().back(), UnstorableTextMessage(typed.Text));
                EXPECT_EQ(Control<QLineEdit>(form.get(), "TracerNameEdit")->text().toStdString(), before)
                    << "the name shown goes back to the one kept";
            }
            Press(form.get(), "OKButton");
            EXPECT_FALSE(form->isVisible());
            form.reset();
            const std::string expected = typed.Kept ? typed.Text.toStdString() : before;
            EXPECT_EQ(TracerNames()[gas], expected);
            SaveAndReopen(Project);
            EXPECT_EQ(TracerNames()[gas], expected);
        }
    }
}

} // namespace
