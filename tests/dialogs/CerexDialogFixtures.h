#pragma once
// A dialog project with an instrument data file device, hand-made instrument files in a temporary
// folder and measured sensors placed as the cases need them. The map analysis wizard runs through the
// dialog service: a script given by the test drives it.
#include "DialogFixtures.h"

#include "devices/CerexFiles.h"
#include "devices/TCerexDataFile.h"
#include "devices/TCerexSensorFileData.h"
#include "dialogs/TCerexMapAnalysis.h"
#include "mapobjects/TObjectList.h"
#include "platform/DialogService.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TLaser.h"
#include "platforms/TLinePlatform.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"
#include "sensors/TSonicAnemometer.h"

#include <QTemporaryDir>

#include <fstream>
#include <functional>

namespace vortisan::test {

class CerexDialogFixture : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        ASSERT_TRUE(Folder.isValid());
        SetCurrentDialogService(&Dialogs);
        Device = new TCerexDataFile(Project.get(), TPoint{400, 300});
    }
    void TearDown() override
    {
        SetCurrentDialogService(nullptr);
        DialogFixture::TearDown();
    }

    // A fresh project with a new device, for the next case of a table.
    void ResetProject()
    {
        Project.reset();
        Session().Reset();
        Project = std::make_unique<TProject>(640, 480);
        Device = new TCerexDataFile(Project.get(), TPoint{400, 300});
    }
    std::string WriteCerex(const std::string& name, const std::vector<std::string>& gases)
    {
        std::vector<std::string> values(gases.size(), "5");
        std::string bytes = CerexStandardHeader();
        for (const std::string& gas : gases)
            bytes += "," + gas;
        bytes += "\r\n" + CerexRecord("10:00", "0", values) + "\r\n";
        const std::string path = Folder.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // A measured sensor of the kind on a tower (a new one unless given).
    TSensor* Measured(uint8_t kind, const std::string& name, TInstrumentTower* tower = nullptr)
    {
        if (tower == nullptr)
            tower = NewTower(TPoint{60 + 50 * static_cast<int>(MapObjectList().Items().size() % 8), 420});
        TSensor* sensor = CreateSensorOfKind(kind, tower->GetPlatform(), 0);
        sensor->SetGivenMode(0);
        if (!name.empty())
            sensor->SetName(name);
        return sensor;
    }
    // A measured line concentration sensor.
    TLSConcentrationSensor* MeasuredLine(const std::string& name)
    {
        auto* laser = new TLaser(Project.get(), 0, TPoint{40, 40}, TPoint{240, 40});
        auto* sensor = dynamic_cast<TLSConcentrationSensor*>(laser->GetPlatform()->GetSensor(0));
        sensor->SetGivenMode(0);
        sensor->SetName(name);
        return sensor;
    }
    // The wizard's person: the script drives the steps each time a check analyses the file.
    void UseWizard(std::function<void(TCerexMapAnalysis&)> script)
    {
        Dialogs.Register("TCerexMapAnalysisForm", [this, script](TMapObject& object, bool) {
            auto& device = dynamic_cast<TCerexDataFile&>(object);
            device.WizardShown = true;
            ++WizardRuns;
            TCerexMapAnalysis steps(device);
            steps.Start();
            script(steps);
            return true;
        });
    }
    // Runs the analysis of the file with the script in place of the wizard's person.
    void Analyse(const std::string& path, uint8_t mode, std::function<void(TCerexMapAnalysis&)> script)
    {
        Device->UpdateMode = mode;
        UseWizard(std::move(script));
        ASSERT_EQ(Device->ApplyFile(path, true, nullptr), 1);
    }
    static void Finish(TCerexMapAnalysis& steps)
    {
        for (int guard = 0; guard < 20 && !steps.Finished; ++guard)
            steps.ApplyAndNext();
    }
    static std::vector<std::string> Texts(const TCerexMapAnalysis& steps)
    {
        std::vector<std::string> texts;
        for (const TCerexWizardItem& item : steps.Items)
            texts.push_back(item.Text);
        return texts;
    }
    static int CountKind(TKind kind)
    {
        int count = 0;
        for (TMapObject* object : MapObjectList().Items())
            count += object->Kind == KindCode(kind) && !object->IsDeletionPending() ? 1 : 0;
        return count;
    }
    static bool Exists(int32_t id) { return FindMapObjectById(id) != nullptr; }

    QTemporaryDir Folder;
    RegistryDialogService Dialogs;
    TCerexDataFile* Device = nullptr;
    int WizardRuns = 0;
};

} // namespace vortisan::test
