// The profile plot's per-step file as a user fills it in: a concentration sensor added on the Sensors
// page (it comes measuring "Tracer"), CH4 ticked on the Species page, then the Output page's data; the run
// writes CH4's predictions at every height, and the project opened again shows what was ticked.
#include "DialogFixtures.h"

#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "core/ForwardExample.h"
#include "dialogs/TProfileDataForm.h"
#include "dialogs/TSensorSelectionForm.h"
#include "dialogs/TSpeciesCheckList.h"
#include "dispersion/TCatalogManager.h"
#include "dispersion/TForwardLSModel.h"
#include "mapobjects/TObjectList.h"
#include "platform/SettingsStore.h"
#include "platforms/TProfilePlatform.h"
#include "platforms/TProfilePlot.h"
#include "project/ExampleProjects.h"
#include "project/HeadlessBatch.h"
#include "project/TConfiguration.h"
#include "project/TProjectFile.h"
#include "project/TSession.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <fstream>
#include <sstream>

using namespace vortisan::test;

namespace {

class TProfileDataFormRunTest : public DialogFixture
{
protected:
    // The forward example, written into the folder and opened as the fixture's project.
    void OpenForwardExample(const std::string& folder)
    {
        // The writer makes projects of its own: the fixture's goes first, so that its objects are not
        // left behind in a list that is no longer the session's.
        Project.reset();
        Session().Reset();
        std::vector<std::string> written;
        std::string error;
        ASSERT_TRUE(WriteExampleProjects(folder, written, error, {ForwardExample()})) << error;
        Reopen(folder + "/" + ForwardExampleProjectName);
    }
    void Reopen(const std::string& path)
    {
        Project.reset();
        Session().Reset();
        std::string error;
        Project = OpenProjectFile(path, &error);
        ASSERT_NE(Project, nullptr) << error;
    }
    static TProfilePlot* PlotNamed(const std::string& name)
    {
        for (TMapObject* object : MapObjectList().Items())
            if (auto* plot = dynamic_cast<TProfilePlot*>(object); plot != nullptr && plot->GetDisplayName() == name)
                return plot;
        return nullptr;
    }
    // The rows of the step blocks of a profile file, and the legend's lines.
    struct TProfileFile
    {
        std::vector<std::string> Legend;
        std::vector<std::vector<std::vector<double>>> Steps;
    };
    static TProfileFile ReadProfileFile(const std::string& path)
    {
        TProfileFile read;
        std::ifstream file(path, std::ios::binary);
        bool legend = false;
        for (std::string line; std::getline(file, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.rfind("Step ", 0) == 0) {
                legend = false;
                read.Steps.emplace_back();
            } else if (line == "Column Legend:") {
                legend = true;
            } else if (legend && !line.empty()) {
                read.Legend.push_back(line);
            } else if (!read.Steps.empty() && !line.empty()) {
                std::istringstream fields(line);
                std::vector<double> row;
                for (std::string field; std::getline(fields, field, ',');)
                    row.push_back(std::stod(field));
                read.Steps.back().push_back(row);
            }
        }
        return read;
    }
};

TEST_F(TProfileDataFormRunTest, CH4TickedInTheDialogReachesTheProfileFileOfTheRun)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const std::string homePath = home.path().toStdString() + "/";
    const std::string folder = homePath + "examples";
    OpenForwardExample(folder);
    if (HasFatalFailure())
        return;
    // Fewer particles keep the run quick.
    auto* model = dynamic_cast<TForwardLSModel*>(Project->Atmosphere->ConcentrationField->ForwardModel);
    ASSERT_NE(model, nullptr);
    model->SetParticleNumber(2000);

    // A plot of its own beside the example's, 80 m downwind of the first source.
    auto* plot = new TProfilePlot(Project.get(), TPoint{280, 282});
    const std::string plotName = plot->GetDisplayName();
    TProfilePlatform* platform = plot->GetProfilePlatform();
    const std::string dataPath = folder + "/DialogProfile.dat";
    {
        TProfileDataForm form(nullptr, platform);
        Show(&form);
        Enter(&form, "SHNE", QStringLiteral("0.5"));
        Enter(&form, "PNE", QStringLiteral("6"));
        Enter(&form, "SNE", QStringLiteral("0.9"));

        // Sensors: "Add..." and a concentration sensor, as the selection dialog offers it.
        Control<QTabWidget>(&form, "PageControl")->setCurrentIndex(1);
        bool chosen = false;
        QTimer::singleShot(0, [&chosen] {
            auto* selection = qobject_cast<TSensorSelectionForm*>(QApplication::activeModalWidget());
            if (selection == nullptr)
                return;
            for (QRadioButton* choice : selection->Choices)
                if (choice->text() == QStringLiteral("&Concentration sensor")) {
                    QTest::mouseClick(choice, Qt::LeftButton);
                    chosen = true;
                }
            QTest::mouseClick(selection->OKButton, Qt::LeftButton);
        });
        Press(&form, "ASB");
        ASSERT_TRUE(chosen);
        ASSERT_EQ(platform->GetSensorCount(), 1);
        auto* sensor = dynamic_cast<TConcentrationSensor*>(platform->GetSensor(0));
        ASSERT_NE(sensor, nullptr);
        ASSERT_TRUE(sensor->MeasuresSpecies(0)) << "it comes measuring \"Tracer\"";

        // Species: CH4 (species 1) in the tracer's place.
        Control<QTabWidget>(&form, "PageControl")->setCurrentIndex(2);
        Control<TSpeciesCheckList>(&form, "SpeciesCLB")->SetChecked(1, true);
        ASSERT_TRUE(sensor->MeasuresSpecies(1));
        ASSERT_FALSE(sensor->MeasuresSpecies(0));

        // Output: saving on, the file, every datum.
        Control<QTabWidget>(&form, "PageControl")->setCurrentIndex(3);
        Press(&form, "SDOSCB");
        Control<QLineEdit>(&form, "DE")->setText(QString::fromStdString(dataPath));
        Press(&form, "SelectAllButton");
        Press(&form, "OKButton");
    }
    ASSERT_FALSE(platform->GetSelectedData().empty());
    std::string error;
    const std::string projectPath = folder + "/" + ForwardExampleProjectName;
    ASSERT_TRUE(SaveProjectFile(*Project, projectPath, &error)) << error;
    Project.reset();
    Session().Reset();

    {
        TConfiguration configuration(std::make_unique<SettingsStore>(homePath + "settings.ini"), {}, homePath + "home/");
        TCatalogManager catalogs;
        EXPECT_EQ(RunHeadlessBatch(configuration, folder + "/" + ExampleBatchFileName, true), 0);
    }
    Session().Reset();

    // The height, then CH4's concentration (alone among the sensor's gases, all four of its outputs).
    const TProfileFile file = ReadProfileFile(dataPath);
    ASSERT_EQ(file.Legend.size(), 5u) << "the heights alone?";
    EXPECT_NE(file.Legend[1].find("CH4"), std::string::npos) << file.Legend[1];
    ASSERT_EQ(file.Steps.size(), static_cast<std::size_t>(ForwardExamplePeriods));
    for (std::size_t step = 0; step < file.Steps.size(); ++step) {
        ASSERT_EQ(file.Steps[step].size(), 6u) << "step " << step + 1;
        for (std::size_t row = 0; row < 6; ++row) {
            const std::vector<double>& values = file.Steps[step][row];
            ASSERT_EQ(values.size(), 5u) << "step " << step + 1;
            // 0.5 m, then 0.9 m apart.
            EXPECT_NEAR(values[0], 0.5 + 0.9 * static_cast<double>(row), 1e-9);
            // The background (1200 ug/m^3) and whatever the plumes add to it.
            EXPECT_GE(values[1], 1200.0) << "step " << step + 1 << ", row " << row + 1;
        }
    }

    // Opened again, the dialog lists CH4's outputs, ticked.
    Reopen(projectPath);
    if (HasFatalFailure())
        return;
    TProfilePlot* reopened = PlotNamed(plotName);
    ASSERT_NE(reopened, nullptr);
    TProfileDataForm form(nullptr, reopened->GetProfilePlatform());
    Show(&form);
    auto* data = Control<QListWidget>(&form, "DataCLB");
    ASSERT_EQ(data->count(), 4);
    for (int i = 0; i < data->count(); ++i) {
        EXPECT_NE(data->item(i)->text().indexOf(QStringLiteral("CH4")), -1) << data->item(i)->text().toStdString();
        EXPECT_EQ(data->item(i)->checkState(), Qt::Checked) << data->item(i)->text().toStdString();
    }
    Press(&form, "CancelButton");
}

} // namespace
