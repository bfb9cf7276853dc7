#pragma once
// Sequences of runs in one opened project: runs, Rewinds and changes between them. Every run of a
// sequence must give what the same run gives on the project freshly opened with the same changes made
// and no run before it: the output file's words (the header's warnings, the in-line messages) and
// values, and the count of failed steps. A run leaves nothing for the next but what the project saves.
//
// TRunSequences holds the acts, the check and the sites; a fixture mixes it in and says how it opens the
// project file, runs, rewinds and reads a run's output. The headless fixture does it through the
// project; a fixture of the main window can do it through the window and add acts of its own (a dialog
// opened and cancelled after a run) to the same sites' sequences.
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "atmosphere/TMOSurfaceLayerModel.h"
#include "devices/TDataLogger.h"
#include "devices/TInputDataFile.h"
#include "dispersion/CatalogFixtures.h"
#include "dispersion/TBackwardLSModel.h"
#include "dispersion/TCatalogManager.h"
#include "mapobjects/TMapGrid.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TProjectStream.h"
#include "platforms/TInstrumentTower.h"
#include "platforms/TSensorPlatform.h"
#include "project/TClock.h"
#include "project/TProject.h"
#include "project/TProjectFile.h"
#include "project/TSession.h"
#include "sensors/SensorFactory.h"
#include "sensors/SensorKinds.h"
#include "sensors/TLSConcentrationSensor.h"
#include "shapes/KeyColours.h"
#include "shapes/TRectangle.h"
#include "shapes/TSourceColor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace vortisan::test {

class TRunSequences
{
public:
    virtual ~TRunSequences() = default;

    enum class TActKind : uint8_t
    {
        Change, // made again, in order, on the freshly opened project
        Run, // compared with the same run on the freshly opened project
        Rewind // at rest again; nothing to make again
    };
    struct TAct
    {
        TActKind Kind = TActKind::Change;
        std::string What;
        std::function<void()> Do;
    };
    struct TSequence
    {
        std::string What;
        std::vector<TAct> Acts;
        // Words the output of the sequence's last run holds, and words it must not hold.
        std::string LastRunHas;
        std::string LastRunLacks;
    };

protected:
    // ---- What the fixture gives ----
    // Opens the project file anew, the project before it gone, as a user opens it.
    virtual void OpenAfresh() = 0;
    // A run of the data from the start to their end.
    virtual void RunToTheEnd() = 0;
    virtual void RewindTheRun() = 0;
    // What the run just ended gave: its output file without the date line, and its failed steps.
    virtual std::string RunOutput() = 0;

    // ---- Acts ----
    static TAct Change(std::string what, std::function<void()> change)
    {
        return {TActKind::Change, std::move(what), std::move(change)};
    }
    TAct RunAct()
    {
        return {TActKind::Run, "run", [this] { RunToTheEnd(); }};
    }
    // A run made its own way (a client's), named.
    static TAct RunBy(std::string what, std::function<void()> run)
    {
        return {TActKind::Run, std::move(what), std::move(run)};
    }
    TAct RewindAct()
    {
        return {TActKind::Rewind, "Rewind", [this] { RewindTheRun(); }};
    }

    // Carries out each sequence in a project opened afresh and compares each of its runs with that run
    // alone: the project opened afresh, the sequence's changes before the run made, the run.
    void CheckSequences(const std::vector<TSequence>& sequences)
    {
        for (const TSequence& sequence : sequences) {
            SCOPED_TRACE(sequence.What);
            struct TRun
            {
                std::vector<const TAct*> ChangesBefore;
                const TAct* Act = nullptr;
                std::string Output;
            };
            std::vector<TRun> runs;
            std::vector<const TAct*> changes;
            OpenAfresh();
            for (const TAct& act : sequence.Acts) {
                act.Do();
                if (::testing::Test::HasFatalFailure())
                    return;
                if (act.Kind == TActKind::Change)
                    changes.push_back(&act);
                else if (act.Kind == TActKind::Run)
                    runs.push_back({changes, &act, RunOutput()});
            }
            for (std::size_t k = 0; k < runs.size(); ++k) {
                EXPECT_EQ(runs[k].Output, AloneRun(runs[k].ChangesBefore, *runs[k].Act))
                    << "run " << k + 1 << " (" << runs[k].Act->What
                    << ") differs from the same run on the project opened afresh";
            }
            const std::string last = runs.empty() ? std::string() : runs.back().Output;
            if (!sequence.LastRunHas.empty()) {
                EXPECT_NE(last.find(sequence.LastRunHas), std::string::npos) << last;
            }
            if (!sequence.LastRunLacks.empty()) {
                EXPECT_EQ(last.find(sequence.LastRunLacks), std::string::npos) << last;
            }
        }
    }

    // ---- The LS algebra site ----
    // A site on 1 m pixels in a westerly wind (u* 0.4 m/s, neutral): an unknown area source drawn 50 m x
    // 40 m 50 to 100 m west of the downwind sensor ("Concentration Sensor 2", 1.39e-6 kg/m^3, at 1.5 m),
    // an upwind sensor 200 m west of it ("Concentration Sensor 1", reading 0), the background given 0, one
    // period, and a data logger writing the period and the source's area-integrated rate and its standard
    // deviation. The backward model's catalog of 100 particles puts one touchdown per group 60 to 87 m
    // upwind of a sensor and one more 90 m upwind: the downwind sensor's land on the source, the upwind
    // sensor's far west of it. Writes the catalog into `folder` + "catalogs/", the project as
    // AlgebraSiteFile() and its period file, and keeps a catalog manager of that folder. Leaves the session
    // reset; a failure is a fatal test failure.
    void WriteAlgebraSite(const std::string& folder)
    {
        SiteFolder = folder;
        std::filesystem::create_directories(folder + "catalogs");
        Session().Reset();
        auto project = std::make_unique<TProject>(640, 480);
        project->SetRandomSeed(20260101);
        project->MapGrid->SetDistanceUnit(1);
        project->MapGrid->SetGridSpacingPixels(20);
        project->MapGrid->SetGridSpacing(20.0);
        TMOSurfaceLayerModel& wind = *project->Atmosphere->SurfaceLayerModel;
        wind.SetDirection(WindFromWest);
        wind.SetUStar(0.4);
        wind.SetMOLength(100000.0);
        wind.Calculate(0.0f);
        std::ofstream(folder + "periods.dat", std::ios::binary) << "1\n";
        auto* input = new TInputDataFile(project.get(), TPoint{100, 100});
        input->SetFileName(folder + "periods.dat");
        input->HeaderLineCount = 0;
        input->SetChannelCount(1);
        for (const auto& [at, c] : {std::pair{TPoint{100, 300}, 0.0}, std::pair{TPoint{300, 300}, 1.39e-6}}) {
            auto* tower = new TInstrumentTower(project.get(), at);
            auto* sensor = dynamic_cast<TLSConcentrationSensor*>(
                CreateSensorOfKind(SensorKindIndex::Concentration, tower->GetPlatform(), 0));
            ASSERT_NE(sensor, nullptr);
            sensor->SetHeight(1.5);
            sensor->SetConcentration(0, c);
        }
        project->SetDrawingColor(TProjectStream::ColorFromFile(Olive));
        project->ColorMode = ColorClass::Source;
        new TRectangle(project.get(), nullptr, 250, 320, 200, 280);
        const std::vector<TMapObject*> sources = TSourceColor::AllSources();
        ASSERT_EQ(sources.size(), 1u);
        auto* source = dynamic_cast<TSourceColor*>(sources.front());
        source->SetGivenMode(1);
        auto* logger = new TDataLogger(project.get(), TPoint{200, 100});
        logger->SetFileName(folder + "site.dat");
        std::vector<TDataChannel*> columns{input->GetDataBus().GetChannel(0)};
        for (TDataChannel* channel : source->GetDataBus().GetChannels())
            if (channel->Label.starts_with("Tracer Area-integrated "))
                columns.push_back(channel);
        ASSERT_EQ(columns.size(), 3u);
        for (TDataChannel* column : columns)
            ASSERT_TRUE(logger->InsertColumn(logger->ChannelCount)->ConnectFrom(column)) << column->Label;
        auto* bls = dynamic_cast<TBackwardLSModel*>(project->Atmosphere->ConcentrationField->BackwardModel);
        ASSERT_NE(bls, nullptr);
        bls->SetParticleNumber(100);
        bls->PrepareCatalogSpecifier(1.5);
        std::vector<TTouchdown> records;
        for (int g = 0; g < 10; ++g)
            records.emplace_back(10 * g + 1, 60.0f + 3.0f * static_cast<float>(g), 0.0f, 0.5f);
        records.emplace_back(95, 90.0f, 5.0f, 0.25f);
        vortisan::test::WriteFile(folder + "catalogs/a.tdc", CatalogBytes(bls->Specifier, records));
        std::string error;
        ASSERT_TRUE(SaveProjectFile(*project, AlgebraSiteFile(), &error)) << error;
        project.reset();
        Session().Reset();
        SiteCatalogs = std::make_unique<TCatalogManager>(folder + "catalogs/", std::string(), true);
        SiteCatalogs->ScanCatalogFolders();
    }
    std::string AlgebraSiteFile() const { return SiteFolder + "site.vsx"; }
    std::string AlgebraSiteOutput() const { return SiteFolder + "site.dat"; }

    // Changes of the site, made on the project opened.
    static TAct UpwindSensorReads(double c, const std::string& what)
    {
        return Change("the upwind sensor reads " + what, [c] {
            auto* sensor = dynamic_cast<TLSConcentrationSensor*>(Named("Concentration Sensor 1"));
            ASSERT_NE(sensor, nullptr);
            sensor->SetConcentration(0, c);
        });
    }
    static TAct WindFrom(double direction, const std::string& what)
    {
        return Change("the wind from the " + what, [direction] {
            TProject* project = CurrentProject();
            ASSERT_NE(project, nullptr);
            project->Atmosphere->SurfaceLayerModel->SetDirection(direction);
        });
    }
    // Run after run on the site, each with what the run before it concluded about its data: a reading
    // far off the fit (the upwind sensor reading 1.2e-6 kg/m^3 = 1200 ug/m^3 where the source cannot reach
    // it and the background is given as 0), a solution refused (the wind from the east, where no sensor
    // sees the source). The next run's file lists no warning of the run before; the run after a change
    // that mends it says nothing of it.
    std::vector<TSequence> AlgebraSiteSequences()
    {
        const std::string misfit = "reads 1.20e3 ug/m^3 above the fit";
        const std::string refusal = "was not intercepted";
        return {
            {"a run, Rewind, a run", {RunAct(), RewindAct(), RunAct()}, "", misfit},
            {"a reading far off the fit, Rewind, the reading mended, a run",
             {UpwindSensorReads(1.2e-6, "1200 ug/m^3"), RunAct(), RewindAct(), UpwindSensorReads(0.0, "0"), RunAct()},
             "",
             misfit},
            {"a refused solution, Rewind, the same run", {WindFrom(WindFromEast, "east"), RunAct(), RewindAct(), RunAct()},
             "",
             ""},
            {"a refused solution, Rewind, the wind turned back, a run",
             {WindFrom(WindFromEast, "east"), RunAct(), RewindAct(), WindFrom(WindFromWest, "west"), RunAct()},
             "",
             refusal},
            {"a reading far off the fit and a refused solution, Rewind, both mended, a run",
             {UpwindSensorReads(1.2e-6, "1200 ug/m^3"), RunAct(), RewindAct(), WindFrom(WindFromEast, "east"), RunAct(),
              RewindAct(), UpwindSensorReads(0.0, "0"), WindFrom(WindFromWest, "west"), RunAct()},
             "",
             refusal},
        };
    }

    static TMapObject* Named(const std::string& name)
    {
        for (TMapObject* object : MapObjectList().Items())
            if (object->Name == name)
                return object;
        return nullptr;
    }

    static constexpr double WindFromWest = 1.5 * std::numbers::pi;
    static constexpr double WindFromEast = 0.5 * std::numbers::pi;
    std::string SiteFolder;
    std::unique_ptr<TCatalogManager> SiteCatalogs;

private:
    // The run alone: the project opened afresh, the changes made, the run; each once per fixture.
    std::string AloneRun(const std::vector<const TAct*>& changes, const TAct& run)
    {
        std::string key;
        for (const TAct* change : changes)
            key += change->What + "; ";
        key += run.What;
        if (const auto found = Alone.find(key); found != Alone.end())
            return found->second;
        OpenAfresh();
        for (const TAct* change : changes)
            change->Do();
        run.Do();
        return Alone[key] = RunOutput();
    }
    std::map<std::string, std::string> Alone;
};

} // namespace vortisan::test
