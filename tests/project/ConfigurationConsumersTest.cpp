// Every value the configuration stores is read by a part of the program besides the configuration itself
// and the options window that edits it: the table names the source file that reads each value and the
// words of the read. A value that nothing reads stands in a table of its own, with the reason. A value
// added to the store without a reader, or a reader that lost its read, fails here.
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "project/TConfiguration.h"
#include "project/TSession.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Ties one stored value to one place that reads it. The first test uses Key to match the table
// against what a configuration really writes; the second opens File and looks for Reads in it. A
// renamed value, a moved source file or a reworded read therefore needs its row changed along with
// it.
struct TValueReader
{
    // Compared as a whole, case included, with the name found in the settings file: "Zo" and "ZO"
    // would be two values. A name may stand in one row only, counting this table and UnreadValues
    // together.
    const char* Key;
    // Appended to ConsumerSourceFolder, and checked by IsStoreOrEditor, so it has to start with
    // the subfolder and use forward slashes, as in "project/TClock.cpp".
    const char* File; // under src/
    // Searched for byte for byte, so spaces count and the words must stand on one line of the
    // source. They should be long enough to fit this value alone: "defaults.Zo :" keeps its colon
    // because plain "defaults.Zo" would also be found inside "defaults.ZoUnits", which the same
    // file reads.
    const char* Reads; // the words of the read in that file
};

// Files under src/.
const TValueReader ValueReaders[] = {
    // Program, windows and start-up.
    {"SHOWHINTS", "project/TMapTools.cpp", "configuration->ShowHints"},
    {"SHOWSPLASH", "main.cpp", "configuration.ShowSplash"},
    {"LLAF", "app/TMainFormFiles.cpp", "Configuration.LoadLastActiveFile"},
    {"LAFN", "app/TMainFormFiles.cpp", "StartupOpen(Configuration.LastActiveFile"},
    {"QOFU", "project/TProjectFile.cpp", "configuration->MarkOlderProjectsModified"},
    {"UFSL", "dialogs/TPropertyDialog.cpp", "configuration->DialogsAtLastPosition"},
    {"WTPL", "app/TMainForm.cpp", "Configuration.PriorityClass"},
    {"NMLTERM", "dispersion/TCatalogManager.cpp", "configuration->NormalTermination"},
    {"FHIST0", "app/TMainFormFiles.cpp", "Session().Program.FileHistory"},
    {"FHIST1", "app/TMainFormFiles.cpp", "Session().Program.FileHistory"},
    {"FHIST2", "app/TMainFormFiles.cpp", "Session().Program.FileHistory"},
    {"FHIST3", "app/TMainFormFiles.cpp", "Session().Program.FileHistory"},
    {"FHIST4", "app/TMainFormFiles.cpp", "Session().Program.FileHistory"},
    {"ShowOLF", "app/TMainForm.cpp", "defaults.ShowObjectList"},
    {"ShowMOF", "app/TMainForm.cpp", "defaults.ShowMapOverview"},
    {"OLFSPX", "app/TObjectListForm.cpp", "PlaceWindow(*this, QPoint(placement.ObjectListLeft"},
    {"OLFSPY", "app/TObjectListForm.cpp", "placement.ObjectListTop)"},
    {"OLFSW", "app/TObjectListForm.cpp", "resize(placement.ObjectListWidth"},
    {"OLFSH", "app/TObjectListForm.cpp", "placement.ObjectListHeight)"},
    {"POFSPX", "app/TOverviewForm.cpp", "PlaceWindow(*this, QPoint(placement.OverviewLeft"},
    {"POFSPY", "app/TOverviewForm.cpp", "placement.OverviewTop)"},
    {"MagStartX", "app/TMagnifierForm.cpp", "PlaceWindow(*this, QPoint(placement.MagnifierLeft"},
    {"MagStartY", "app/TMagnifierForm.cpp", "placement.MagnifierTop)"},
    {"StatusWrite", "project/TSimulationLog.cpp", "Defaults.ProjectStatus.WriteLog"},
    {"MaxLines", "app/TProjectStatusForm.cpp", "Defaults.ProjectStatus.MaxLines"},
    {"SoundOnStep", "project/TClock.cpp", "Sound.OnStep"},
    {"SoundOnDone", "project/TClock.cpp", "Sound.OnDone"},
    {"TPAHQP", "project/TMapInput.cpp", "Defaults.Project.AutoHideQueryInfo"},
    {"ASATP", "project/TProject.cpp", "Defaults.Project.AddStandardAnemometer"},
    {"PSWD", "project/TMapTools.cpp", "Defaults.MainForm.SaveWorkingFolders"},
    {"CMEQM", "dispersion/TCatalogManager.cpp", "Defaults.CatalogManager.ExitMode"},
    // The catalog manager lists the extra catalogs from the folder that the configuration found there.
    {"ExtraCatalogFolder", "dispersion/TCatalogManager.cpp", "configuration->CatalogSourceFolder"},
    // Remembered folders.
    {"PWPD", "app/TMainFormFiles.cpp", "StartFolder(Session().Program.Folders.ProjectFolder"},
    {"PWBFD", "app/TMainFormRun.cpp", "remembered = Session().Program.Folders.BatchFileFolder"},
    {"PWDID", "devices/TInputDataFile.cpp", "&remembered.DataInputFolder"},
    {"PWDOD", "devices/TDataLogger.cpp", "InitialFolder = Session().Program.Folders.DataOutputFolder"},
    {"PWIID", "project/TMapTools.cpp", "= folders.ImageInputFolder"},
    {"PWIOD", "devices/TCamera.cpp", "remembered = Session().Program.Folders.ImageOutputFolder"},
    // Data files.
    {"WriteHeader", "devices/TFileDataDeviceOutput.cpp", "options.WriteHeader"},
    {"WDLCNTF", "devices/TFileDataDeviceOutput.cpp", "options.WriteColumnNumbers"},
    {"WriteWarnings", "devices/TFileDataDeviceOutput.cpp", "options.WriteWarnings"},
    {"QueryOverwrite", "platforms/TSensorPlatformOutput.cpp", "Defaults.SensorPlatform.QueryOverwrite"},
    // A device's dialog closes the device's file viewers with itself.
    {"CFVOFC", "dialogs/TInputDataFileForm.cpp", "Defaults.FileDataDevice.CloseFileViewers"},
    {"TDLDIOF", "devices/TFileDataDeviceOutput.cpp", "Defaults.DataLogger.DeleteIncompleteOutput"},
    {"SOBD", "devices/TFileDataDevice.cpp", "Defaults.InputDataFile.BeepOnBadData"},
    {"DMDKS", "devices/TInputDataFile.cpp", "InputFileDefaults().MissingDataTag"},
    {"DSLOMD", "devices/TInputDataFile.cpp", "InputFileDefaults().SkipLineOnMissingData"},
    {"DSLFS", "devices/TInputDataFile.cpp", "InputFileDefaults().ForcedSkipSymbol"},
    {"DPLFS", "devices/TInputDataFile.cpp", "InputFileDefaults().ForcedProcessSymbol"},
    {"DColDel", "devices/TFileDataDevice.cpp", "FileDeviceDefaults().ColumnDelimiter"},
    {"DNumberF", "devices/TDataLogger.cpp", "LoggerDefaults().NumberFormat"},
    {"DFSigFig", "devices/TDataLogger.cpp", "LoggerDefaults().FixedSignificantFigures"},
    {"DSIM", "devices/TDataLogger.cpp", "LoggerDefaults().InLineMessages"},
    {"DSCONC", "devices/TFileDataDevice.cpp", "FileDeviceDefaults().KeepConnections"},
    // Camera.
    {"TCDHOR", "devices/TCamera.cpp", "d.HideDuringRun"},
    {"TCDAPFN", "devices/TCamera.cpp", "d.StampFileName"},
    {"TCDATS", "devices/TCamera.cpp", "d.StampTime"},
    {"TCDAFD", "devices/TCamera.cpp", "d.StampFileData"},
    {"TCDDSAB", "devices/TCamera.cpp", "d.StampAtBottom"},
    {"TCDSL", "devices/TCamera.cpp", "d.StampLeft"},
    {"TCDFT", "devices/TCamera.cpp", "d.FileType"},
    // Map.
    {"MapColor", "shapes/TMapSurface.cpp", "Defaults.MapSurface.Color"},
    {"GridSpacing", "mapobjects/TMapGrid.cpp", "defaults.Spacing"},
    {"GridUnits", "mapobjects/TMapGrid.cpp", "defaults.Units"},
    {"DefaultGridScale", "mapobjects/TMapGrid.cpp", "defaults.Scale"},
    {"OriginX", "mapobjects/TMapGrid.cpp", "Defaults.MapGrid.OriginX"},
    {"OriginY", "mapobjects/TMapGrid.cpp", "Defaults.MapGrid.OriginY"},
    {"Zo", "shapes/TMapSurface.cpp", "defaults.Zo :"},
    {"ZoUnits", "shapes/TMapSurface.cpp", "defaults.ZoUnits"},
    // Sensors, sources and atmosphere.
    {"SASHV", "sensors/TStandardAnemometer.cpp", "defaults.Height"},
    {"SASHU", "sensors/TStandardAnemometer.cpp", "defaults.HeightUnits"},
    {"SAWSV", "sensors/TAnemometer.cpp", "defaults.WindSpeed *"},
    {"SAWSU", "sensors/TAnemometer.cpp", "defaults.WindSpeedUnits"},
    {"SAWDAV", "sensors/TAnemometer.cpp", "defaults.WindDirection"},
    {"TCSDMU", "sensors/TConcentrationSensor.cpp", "defaults.ConcentrationSensor.MassUnits"},
    {"TCSDVU", "sensors/TConcentrationSensor.cpp", "defaults.ConcentrationSensor.VolumeUnits"},
    {"DTST", "sensors/TConcentrationSensor.cpp", "defaults.Tracer.Species"},
    {"TFDMST", "atmosphere/TTemperatureField.cpp", "defaults.ScreenTemperature"},
    {"TFDSTU", "atmosphere/TTemperatureField.cpp", "defaults.TemperatureUnits"},
    {"DPSRH", "dispersion/TPointSource.cpp", "Defaults().ReleaseHeight"},
    // "DPSHU" and "PSHU" hold one setting.
    {"DPSHU", "dispersion/TPointSource.cpp", "Defaults().HeightUnits"},
    {"PSHU", "dispersion/TPointSource.cpp", "Defaults().HeightUnits"},
    {"DPSER", "dispersion/TPointSource.cpp", "Defaults().EmissionRate"},
    {"PSMU", "dispersion/TPointSource.cpp", "Defaults().MassUnits"},
    {"PSTU", "dispersion/TPointSource.cpp", "Defaults().TimeUnits"},
    // Models.
    {"TMOSLMRCM", "atmosphere/TMOSurfaceLayerModel.cpp", "defaults.ShowDataSourceInfo"},
    {"TMOSLMSWOPR", "atmosphere/TMOSurfaceLayerModel.cpp", "defaults.ShowResetNotice"},
    {"TMOSLMADS", "atmosphere/TMOSurfaceLayerModel.cpp", "defaults.AverageDirection"},
    {"TMOSLMPUM", "atmosphere/TMOSurfaceLayerModel.cpp", "defaults.AutoParameterSources"},
    {"TMOSLMDUM", "atmosphere/TMOSurfaceLayerModel.cpp", "defaults.AutoDirectionSources"},
    {"TMOSLMSUM", "atmosphere/TMOSurfaceLayerModel.cpp", "defaults.AutoStatisticsSources"},
    {"LSMDRNG", "dispersion/TLSModel.cpp", "Defaults.LSModel.PrecalculatedRandomNumbers"},
    {"BLSMDPN", "dispersion/TLSModel.cpp", "Defaults.BackwardLSModel.ParticleNumber"},
    {"BLSMDUC", "dispersion/TBackwardLSModel.cpp", "Defaults.BackwardLSModel.UseStoredCatalogs"},
    {"BLSMDUSC", "dispersion/TBackwardLSModel.cpp", "Defaults.BackwardLSModel.UseStandardCatalogs"},
    // The backward models' shared settings of each new project.
    {"BLSMDMHTD", "project/TSession.cpp", "d.TrackingDistance"},
    {"BLSMDZCT", "project/TSession.cpp", "d.ZcTolerance"},
    {"BLSMDZOT", "project/TSession.cpp", "d.ZoTolerance"},
    {"BLSMDLT", "project/TSession.cpp", "d.LTolerance"},
    {"BLSMDSUT", "project/TSession.cpp", "d.SigmaUTolerance"},
    {"BLSMDSVT", "project/TSession.cpp", "d.SigmaVTolerance"},
    {"BLSMDSWT", "project/TSession.cpp", "d.SigmaWTolerance"},
    {"FLSMUFCA", "dispersion/TForwardLSModel.cpp", "= d.FixedCollectionVolume"},
    {"FLSMFCW", "dispersion/TForwardLSModel.cpp", "= d.FixedHalfWidth"},
    {"FLSMFCH", "dispersion/TForwardLSModel.cpp", "= d.FixedHalfHeight"},
    {"FLSMCWR", "dispersion/TForwardLSModel.cpp", "= d.HalfWidthRatio"},
    {"FLSMCHR", "dispersion/TForwardLSModel.cpp", "= d.HalfHeightRatio"},
};

// The counterpart of TValueReader for a value without a reader. Only Key takes part in the checks;
// Reason is for whoever edits the table.
struct TUnreadValue
{
    // Counted together with the keys of ValueReaders, so a value that gains a reader has to leave
    // this table when it enters the other one; in both it would count 2 and fail.
    const char* Key;
    const char* Reason;
};

// A row here excuses a value from having a reader, not from being stored: once the configuration
// stops writing the name, the row fails the first test and has to go.
const TUnreadValue UnreadValues[] = {
    {"RWTPL", "stored and read back only: the program always starts at normal priority"},
    {"TCSDC", "the options window's \"Default concentration\"; a new concentration sensor starts without a "
              "concentration of its own"},
    {"LSMTSR", "stored and read back only: a new LS model always starts with the time-scale ratio 0.02"},
    {"LSMAP", "stored and read back only: a new LS model always starts with the second ratio 0.5"},
    {"TFDDARSOAF", "\"Allow read-only shared access to active data files\": on Linux any program may read a "
                   "file while another writes it, so there is nothing to allow or deny"},
};

// Controls that show an option no code reads, as the program has always had them.
struct TInertControl
{
    // Looked for as it is spelled in the dialog's source text, not in a running window, so a
    // caption split over two string literals would not be found.
    const char* Caption;
    // Relative to ConsumerSourceFolder, like the File of a TValueReader.
    const char* File; // the dialog that shows it
    const char* Reason;
};

// These options have no stored name, so they stay out of the count in the first test. The second
// test checks that the caption is still in the dialog's source, which makes a row fail when its
// control is removed or gets another caption.
const TInertControl InertControls[] = {
    {"Draw selected sensor output on map", "dialogs/TContourPlotDataForm.cpp",
     "the contour plot dialog's option, shown ticked; neither stored nor read"},
};

// The macro comes from the build and has to name the src folder itself, since the tables' paths
// start below it. The files are opened while the tests run, so the source tree must still be there
// at that time.
const std::filesystem::path ConsumerSourceFolder = VORTISAN_SOURCE_DIR;

// Gives the whole file as one string. A file that cannot be opened gives an empty string and no
// error, so callers have to treat empty text as a missing file.
std::string ConsumerSourceText(const std::string& file)
{
    std::ifstream in(ConsumerSourceFolder / file, std::ios::binary);
    // Stream buffer iterators hand over each character as it is. Formatted reading would skip
    // white space, and the words searched for contain spaces.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The files that store and edit the values, where a read does not count.
bool IsStoreOrEditor(const std::string& file)
{
    // Each stem ends with its dot, so it covers both the header and the source file but not a
    // longer name that begins alike. Searching backwards from position 0 can match only at the
    // start of the path: "project/TConfiguration.cpp" gives 0 and counts as the store,
    // "project/TMapTools.cpp" matches no stem and falls through to false.
    for (const char* stem : {"project/TConfiguration.", "platform/SettingsStore.", "project/ProgramDefaults.",
                             "app/TEnvironmentOptionsForm."})
        if (file.rfind(stem, 0) == 0)
            return true;
    return false;
}

// Every value name a configuration writes at its end.
std::set<std::string> StoredValueNames()
{
    // Declared first and so destroyed last: the folder has to outlive the configuration, which
    // writes its file there. Being new and empty, it also gives the configuration no earlier
    // settings to read.
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/settings.ini").toStdString();
    HeadlessPrompter prompts;
    // Stands before the configuration is made and lasts until after it is destroyed, so the
    // prompter is in place for both its reading and its writing.
    PrompterScope scope(prompts);
    // The session is shared by the whole test program; what an earlier test left in it must not
    // reach the configuration made here.
    Session().Reset();
    {
        // The inner block is what produces the file: the configuration writes its values when it
        // is destroyed at the closing brace. Without the block it would still be alive when the
        // file is read below, and the names would be missing. It owns the settings store passed to
        // it.
        TConfiguration configuration(std::make_unique<SettingsStore>(path), {}, (dir.path() + "/home").toStdString());
    }
    // Clears what the configuration put into the session, so that later tests start from a fresh
    // one.
    Session().Reset();
    std::set<std::string> names;
    const QSettings stored(QString::fromStdString(path), QSettings::IniFormat);
    // Qt returns a key inside a group as "group/key". The tables hold bare names, so a value moved
    // into a group would need its prefix there too.
    for (const QString& key : stored.allKeys())
        names.insert(key.toStdString());
    return names;
}

// Compares the two tables with the stored names in both directions: each stored name must be
// listed exactly once, and each listed name must still be stored. To add a value to the
// configuration, add one row to ValueReaders, or to UnreadValues with a reason.
TEST(ConfigurationConsumersTest, EveryStoredValueHasAReaderOrAReasonForHavingNone)
{
    const std::set<std::string> stored = StoredValueNames();
    // Stops with one clear failure when the configuration wrote little or nothing; otherwise the
    // last loop would report nearly every row as no longer stored. The number is a floor, not the
    // exact count.
    ASSERT_GT(stored.size(), 100u);
    std::map<std::string, int> listed;
    // Counts keys, not reads: "DPSHU" and "PSHU" name the same read in the same file and still
    // count 1 each.
    for (const TValueReader& reader : ValueReaders)
        ++listed[reader.Key];
    for (const TUnreadValue& unread : UnreadValues)
        ++listed[unread.Key];
    // Looking up an unlisted name adds it with the count 0, so a new value without a row fails as
    // 0 against 1, and one listed twice as 2 against 1. The entries added this way are stored
    // names, so they pass the loop below.
    for (const std::string& name : stored)
        EXPECT_EQ(listed[name], 1) << "\"" << name << "\" is stored; name what reads it, once";
    for (const auto& [name, count] : listed)
        EXPECT_TRUE(stored.contains(name)) << "\"" << name << "\" is listed but no longer stored";
}

// Checks the rows against the source text, without running the code that reads the values. A row
// passes when its file is neither store nor editor, exists, and contains the words.
TEST(ConfigurationConsumersTest, EachReaderReadsItsValue)
{
    for (const TValueReader& reader : ValueReaders) {
        // Adds the value's name to a failure in this pass, which matters where many rows share one
        // file.
        SCOPED_TRACE(reader.Key);
        // The configuration and the options window mention the values in any case, so a row that
        // pointed there would prove no use of the value.
        EXPECT_FALSE(IsStoreOrEditor(reader.File)) << reader.File << " stores or edits the values";
        const std::string text = ConsumerSourceText(reader.File);
        // Reports a wrong path as a missing file instead of as missing words. It ends the whole
        // test, so the rows after it go unchecked until the path is right, whereas missing words
        // let the loop go on.
        ASSERT_FALSE(text.empty()) << "no file " << reader.File;
        EXPECT_NE(text.find(reader.Reads), std::string::npos) << reader.File << " lacks \"" << reader.Reads << "\"";
    }
    // Needs no check for a missing file: its text is empty, the caption is not found in it, and
    // the row fails by itself.
    for (const TInertControl& control : InertControls)
        EXPECT_NE(ConsumerSourceText(control.File).find(control.Caption), std::string::npos) << control.Caption;
}

} // namespace
