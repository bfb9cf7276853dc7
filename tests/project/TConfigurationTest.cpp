#include "project/TConfiguration.h"

#include "DeadOwner.h"
#include "platform/OwnerLock.h"
#include "platform/ProcessPriority.h"
#include "platform/Prompter.h"
#include "platform/SettingsStore.h"
#include "project/TSession.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <variant>
#include <vector>

namespace {

// Every stored value with its kind, the value that holds when the store lacks it, and a test value
// that differs from it. Written down from the settings' documentation, not from the code.
enum class Kind
{
    Bool,
    Int,
    Byte,
    Double,
    Text
};
struct TValueCase
{
    const char* Name;
    Kind Type;
    std::variant<std::int32_t, double, std::string> Default;
    std::variant<std::int32_t, double, std::string> Test;
};

const std::vector<TValueCase>& ValueCases()
{
    using S = std::string;
    static const std::vector<TValueCase> cases = {
        {"SHOWHINTS", Kind::Bool, 1, 0},
        {"SHOWSPLASH", Kind::Bool, 0, 1},
        {"LLAF", Kind::Bool, 1, 0},
        {"LAFN", Kind::Text, S("*"), S("/data/projects/field trial.vsx")},
        {"QOFU", Kind::Bool, 1, 0},
        {"UFSL", Kind::Bool, 0, 1},
        {"RWTPL", Kind::Bool, 0, 1},
        {"ShowOLF", Kind::Bool, 0, 1},
        {"ShowMOF", Kind::Bool, 0, 1},
        {"OLFSPX", Kind::Int, 0, 17},
        {"OLFSPY", Kind::Int, 0, -23},
        {"OLFSW", Kind::Int, -1000, 640},
        {"OLFSH", Kind::Int, -1000, 480},
        {"POFSPX", Kind::Int, -1000, 5},
        {"POFSPY", Kind::Int, -1000, 6},
        {"MagStartX", Kind::Int, -1000, 7},
        {"MagStartY", Kind::Int, -1000, 8},
        {"StatusWrite", Kind::Bool, 1, 0},
        {"MaxLines", Kind::Int, 10000, 250},
        {"SoundOnStep", Kind::Bool, 1, 0},
        {"SoundOnDone", Kind::Bool, 1, 0},
        {"TPAHQP", Kind::Bool, 0, 1},
        {"ASATP", Kind::Bool, 0, 1},
        {"PSWD", Kind::Bool, 1, 0},
        {"CMEQM", Kind::Byte, 1, 2},
        {"ExtraCatalogFolder", Kind::Text, S(""), S("/nowhere/catalogs")},
        {"PWPD", Kind::Text, S("?"), S("/data/p")},
        {"PWBFD", Kind::Text, S("?"), S("/data/b")},
        {"PWDID", Kind::Text, S("?"), S("/data/di")},
        {"PWDOD", Kind::Text, S("?"), S("/data/do")},
        {"PWIID", Kind::Text, S("?"), S("/data/ii")},
        {"PWIOD", Kind::Text, S("?"), S("/data/io")},
        {"WriteHeader", Kind::Bool, 1, 0},
        {"WDLCNTF", Kind::Bool, 1, 0},
        {"WriteWarnings", Kind::Bool, 1, 0},
        {"QueryOverwrite", Kind::Bool, 1, 0},
        {"CFVOFC", Kind::Bool, 1, 0},
        {"TDLDIOF", Kind::Bool, 1, 0},
        {"TFDDARSOAF", Kind::Bool, 0, 1},
        {"SOBD", Kind::Bool, 1, 0},
        {"DMDKS", Kind::Text, S("-9999"), S("NaN")},
        {"DSLOMD", Kind::Bool, 1, 0},
        {"DSLFS", Kind::Text, S("1"), S("s")},
        {"DPLFS", Kind::Text, S("0"), S("p")},
        {"DColDel", Kind::Text, S(" "), S(";")},
        {"DNumberF", Kind::Byte, 0, 3},
        {"DFSigFig", Kind::Bool, 0, 1},
        {"DSIM", Kind::Bool, 1, 0},
        {"DSCONC", Kind::Bool, 1, 0},
        {"TCDHOR", Kind::Bool, 1, 0},
        {"TCDAPFN", Kind::Bool, 1, 0},
        {"TCDATS", Kind::Bool, 1, 0},
        {"TCDAFD", Kind::Bool, 1, 0},
        {"TCDDSAB", Kind::Bool, 0, 1},
        {"TCDSL", Kind::Int, 10, 25},
        {"TCDFT", Kind::Byte, 0, 1},
        {"MapColor", Kind::Int, 13697023, 255},
        {"GridSpacing", Kind::Int, 20, 35},
        {"GridUnits", Kind::Byte, 1, 4},
        {"DefaultGridScale", Kind::Double, 2.0, 0.1},
        {"OriginX", Kind::Int, 80, -50},
        {"OriginY", Kind::Int, 340, 60},
        {"Zo", Kind::Double, 0.01, 1e-300},
        {"ZoUnits", Kind::Byte, 2, 0},
        {"SASHV", Kind::Double, 10.0, 1.0 / 3.0},
        {"SASHU", Kind::Byte, 2, 4},
        {"SAWSV", Kind::Double, 1.0, 2.5},
        {"SAWSU", Kind::Byte, 2, 7},
        {"SAWDAV", Kind::Double, 0.0, 4.71238898038469},
        {"TCSDMU", Kind::Byte, 1, 9},
        {"TCSDVU", Kind::Byte, 4, 5},
        {"TCSDC", Kind::Double, 0.0, -1.5e-7},
        {"DTST", Kind::Byte, 0, 41},
        {"TFDMST", Kind::Double, 20.0, -12.25},
        {"TFDSTU", Kind::Byte, 0, 2},
        {"DPSRH", Kind::Double, 10.0, 0.1},
        {"DPSHU", Kind::Byte, 2, 3},
        {"PSHU", Kind::Byte, 2, 3},
        {"DPSER", Kind::Double, 1.0, 1e300},
        {"PSMU", Kind::Byte, 3, 0},
        {"PSTU", Kind::Byte, 1, 5},
        {"TMOSLMRCM", Kind::Bool, 1, 0},
        {"TMOSLMSWOPR", Kind::Bool, 1, 0},
        {"TMOSLMADS", Kind::Bool, 0, 1},
        {"TMOSLMPUM", Kind::Int, 1, 0},
        {"TMOSLMDUM", Kind::Int, 1, 0},
        {"TMOSLMSUM", Kind::Int, 1, 0},
        {"LSMDRNG", Kind::Bool, 0, 1},
        {"LSMTSR", Kind::Double, 0.02, 0.03},
        {"LSMAP", Kind::Double, 0.5, 0.25},
        {"BLSMDPN", Kind::Int, 50000, 100},
        {"BLSMDUC", Kind::Bool, 1, 0},
        {"BLSMDUSC", Kind::Bool, 0, 1},
        {"BLSMDMHTD", Kind::Double, 500.0, 1234.5},
        {"BLSMDZCT", Kind::Double, 0.05, 0.07},
        {"BLSMDZOT", Kind::Double, 0.05, 0.11},
        {"BLSMDLT", Kind::Double, 0.1, 0.13},
        {"BLSMDSUT", Kind::Double, 0.1, 0.17},
        {"BLSMDSVT", Kind::Double, 0.1, 0.19},
        {"BLSMDSWT", Kind::Double, 0.05, 0.23},
        {"FLSMUFCA", Kind::Bool, 1, 0},
        {"FLSMFCW", Kind::Double, 1.0, 2.0},
        {"FLSMFCH", Kind::Double, 0.1, 0.3},
        {"FLSMCWR", Kind::Double, 0.05, 0.075},
        {"FLSMCHR", Kind::Double, 0.05, 0.125},
    };
    return cases;
}

void StoreValue(SettingsStore& store, const TValueCase& c, const std::variant<std::int32_t, double, std::string>& value)
{
    switch (c.Type) {
    case Kind::Bool:
    case Kind::Int:
    case Kind::Byte: store.WriteInt32(c.Name, std::get<std::int32_t>(value)); break;
    case Kind::Double: store.WriteDouble(c.Name, std::get<double>(value)); break;
    case Kind::Text: store.WriteString(c.Name, std::get<std::string>(value)); break;
    }
}

void ExpectStored(const SettingsStore& store, const TValueCase& c,
                  const std::variant<std::int32_t, double, std::string>& expected)
{
    SCOPED_TRACE(c.Name);
    switch (c.Type) {
    case Kind::Bool:
    case Kind::Int:
    case Kind::Byte: EXPECT_EQ(store.ReadInt32(c.Name), std::get<std::int32_t>(expected)); break;
    case Kind::Double: EXPECT_EQ(store.ReadDouble(c.Name), std::get<double>(expected)); break;
    case Kind::Text: EXPECT_EQ(store.ReadString(c.Name), std::get<std::string>(expected)); break;
    }
}

bool IsRememberedFolder(const TValueCase& c)
{
    return std::string(c.Name).rfind("PW", 0) == 0;
}

class TConfigurationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Session().Reset();
        Home = (Dir.path() + "/home").toStdString();
        Path = (Dir.path() + "/settings.ini").toStdString();
    }

    std::unique_ptr<TConfiguration> Start(const std::string& path, std::vector<std::string> arguments = {})
    {
        return std::make_unique<TConfiguration>(std::make_unique<SettingsStore>(path), std::move(arguments), Home);
    }
    std::unique_ptr<TConfiguration> Start() { return Start(Path); }

    // Stores values before the configuration reads them.
    template <typename F> void Prepare(F&& write)
    {
        SettingsStore store(Path);
        write(store);
        ASSERT_TRUE(store.Flush());
    }

    std::size_t CountMessages(const std::string& text) const
    {
        std::size_t n = 0;
        for (const auto& record : Prompts.Messages())
            n += record.Text == text;
        return n;
    }

    QTemporaryDir Dir;
    std::string Home;
    std::string Path;
    HeadlessPrompter Prompts;
    PrompterScope Scope{Prompts};
};

const std::string UnexpectedTermination = "The last program termination was unexpected.";

TEST_F(TConfigurationTest, EveryValueHasItsDefaultWhenTheStoreLacksIt)
{
    Start().reset(); // start and clean end on an empty store
    SettingsStore store(Path);
    for (const auto& c : ValueCases())
        if (!IsRememberedFolder(c))
            ExpectStored(store, c, c.Default);
    EXPECT_EQ(store.ReadInt32("WTPL"), 32);
    EXPECT_EQ(store.ReadInt32("NMLTERM"), 1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(store.ReadString("FHIST" + std::to_string(i)), "*");

    // The defaults are what the classes will read.
    const TProgramDefaults& d = Session().Program.Defaults;
    EXPECT_EQ(d.MapSurface.Color, 0xD0FFFF);
    EXPECT_EQ(d.BackwardLSModel.ParticleNumber, 50000);
    EXPECT_EQ(d.FileDataDevice.ColumnDelimiter, ' ');
    EXPECT_EQ(d.CatalogManager.ExitMode, 1);
    EXPECT_TRUE(Session().Program.FileHistory.empty());
    EXPECT_TRUE(Prompts.Messages().empty());
}

TEST_F(TConfigurationTest, EveryValueRoundTrips)
{
    Prepare([](SettingsStore& store) {
        for (const auto& c : ValueCases())
            StoreValue(store, c, c.Test);
        store.WriteInt32("WTPL", 64);
        store.WriteInt32("NMLTERM", 1);
    });
    {
        auto configuration = Start();
        // A few settings as their users see them.
        const TProgramState& p = Session().Program;
        EXPECT_FALSE(configuration->ShowHints);
        EXPECT_TRUE(configuration->ShowSplash);
        EXPECT_EQ(configuration->LastActiveFile, "/data/projects/field trial.vsx");
        EXPECT_EQ(p.Defaults.MapSurface.Zo, 1e-300);
        EXPECT_EQ(p.Defaults.Anemometer.Height, 1.0 / 3.0);
        EXPECT_EQ(p.Defaults.PointSource.HeightUnits, 3);
        EXPECT_EQ(p.Defaults.FileDataDevice.ColumnDelimiter, ';');
        EXPECT_EQ(p.Defaults.Tracer.Species, 41);
        EXPECT_FALSE(p.Sound.OnStep);
        EXPECT_EQ(p.Folders.DataOutputFolder, "/data/do");
    }
    SettingsStore store(Path);
    for (const auto& c : ValueCases())
        ExpectStored(store, c, c.Test);
    EXPECT_EQ(store.ReadInt32("NMLTERM"), 1);
}

TEST_F(TConfigurationTest, PriorityClassAlwaysStartsNormal)
{
    for (const std::int32_t stored : {128, 64, 32}) {
        Session().Reset();
        Prepare([&](SettingsStore& store) { store.WriteInt32("WTPL", stored); });
        auto configuration = Start();
        EXPECT_EQ(configuration->PriorityClass, 32) << stored;
        configuration.reset();
        EXPECT_EQ(SettingsStore(Path).ReadInt32("WTPL"), 32);
    }
}

TEST_F(TConfigurationTest, ValuesThatDoNotHoldTheirKindKeepTheDefault)
{
    Prepare([](SettingsStore& store) {
        store.WriteString("GridSpacing", "wide");
        store.WriteInt32("GridUnits", 300); // beyond a byte
        store.WriteInt32("DTST", -1);
        store.WriteString("Zo", "0,5"); // the decimal comma is no number here
        store.WriteInt32("SHOWSPLASH", 7); // any non-zero is true
        store.WriteString("DColDel", "\t;,"); // only the first character counts
    });
    auto configuration = Start();
    const TProgramDefaults& d = Session().Program.Defaults;
    EXPECT_EQ(d.MapGrid.Spacing, 20);
    EXPECT_EQ(d.MapGrid.Units, 1);
    EXPECT_EQ(d.Tracer.Species, 0);
    EXPECT_EQ(d.MapSurface.Zo, 0.01);
    EXPECT_TRUE(configuration->ShowSplash);
    EXPECT_EQ(d.FileDataDevice.ColumnDelimiter, '\t');
}

// A hand-edited or damaged settings file: a number beyond what the options dialog admits keeps the
// setting, one at the edge of the range is taken. The ranges: the unit lists' lengths (length 6, map grid
// 10, speed 8, mass 11, per volume 10, species 42), a grid spacing of 2 to 12,000 pixels (the largest
// map), a map origin within 24,000 pixels (what a project file may hold), a roughness length above 0 and
// at most 0.15 m, at least 100 particles, a box of at least 0.001 m shown (0.0005 m stored).
TEST_F(TConfigurationTest, NumbersBeyondTheirRangeKeepTheSetting)
{
    struct TCase
    {
        const char* Name;
        double Stored;
        double Read; // what the setting holds after the start
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const TProgramDefaults& d = Session().Program.Defaults;
    const std::vector<std::pair<TCase, std::function<double()>>> cases{
        {{"GridSpacing", 0, 20}, [&] { return d.MapGrid.Spacing; }},
        {{"GridSpacing", 12001, 20}, [&] { return d.MapGrid.Spacing; }},
        {{"GridSpacing", 2, 2}, [&] { return d.MapGrid.Spacing; }},
        {{"GridUnits", 10, 1}, [&] { return d.MapGrid.Units; }},
        {{"GridUnits", 9, 9}, [&] { return d.MapGrid.Units; }},
        {{"OriginX", 2147483647, 80}, [&] { return d.MapGrid.OriginX; }},
        {{"OriginY", -24001, 340}, [&] { return d.MapGrid.OriginY; }},
        {{"OriginY", -24000, -24000}, [&] { return d.MapGrid.OriginY; }},
        {{"DefaultGridScale", 0, 2}, [&] { return d.MapGrid.Scale; }},
        {{"Zo", 0, 0.01}, [&] { return d.MapSurface.Zo; }},
        {{"Zo", 0.16, 0.01}, [&] { return d.MapSurface.Zo; }},
        {{"Zo", nan, 0.01}, [&] { return d.MapSurface.Zo; }},
        {{"Zo", 0.15, 0.15}, [&] { return d.MapSurface.Zo; }},
        {{"ZoUnits", 7, 2}, [&] { return d.MapSurface.ZoUnits; }},
        {{"MapColor", -1, 13697023}, [&] { return d.MapSurface.Color; }},
        {{"SASHU", 6, 2}, [&] { return d.Anemometer.HeightUnits; }},
        {{"SASHV", -1, 10}, [&] { return d.Anemometer.Height; }},
        {{"SAWSV", inf, 1}, [&] { return d.Anemometer.WindSpeed; }},
        {{"SAWSU", 8, 2}, [&] { return d.Anemometer.WindSpeedUnits; }},
        {{"TCSDMU", 11, 1}, [&] { return d.ConcentrationSensor.MassUnits; }},
        {{"TCSDVU", 10, 4}, [&] { return d.ConcentrationSensor.VolumeUnits; }},
        {{"DTST", 42, 0}, [&] { return d.Tracer.Species; }},
        {{"TFDSTU", 3, 0}, [&] { return d.TemperatureField.TemperatureUnits; }},
        {{"TFDMST", -274, 20}, [&] { return d.TemperatureField.ScreenTemperature; }},
        {{"PSMU", 11, 3}, [&] { return d.PointSource.MassUnits; }},
        {{"PSTU", 6, 1}, [&] { return d.PointSource.TimeUnits; }},
        {{"DPSER", -1, 1}, [&] { return d.PointSource.EmissionRate; }},
        {{"BLSMDPN", 99, 50000}, [&] { return d.BackwardLSModel.ParticleNumber; }},
        {{"BLSMDPN", 100, 100}, [&] { return d.BackwardLSModel.ParticleNumber; }},
        {{"BLSMDZCT", -0.01, 0.05}, [&] { return d.BackwardLSModel.ZcTolerance; }},
        {{"FLSMFCW", 0.0004, 1}, [&] { return d.ForwardLSModel.FixedHalfWidth; }},
        {{"CMEQM", 3, 1}, [&] { return d.CatalogManager.ExitMode; }},
        {{"DNumberF", 4, 0}, [&] { return d.DataLogger.NumberFormat; }},
        {{"TCDFT", 2, 0}, [&] { return d.Camera.FileType; }},
    };
    for (const auto& [c, setting] : cases) {
        SCOPED_TRACE(std::string(c.Name) + " = " + std::to_string(c.Stored));
        Session().Reset();
        QFile::remove(QString::fromStdString(Path));
        const std::vector<std::string_view> doubles{"DefaultGridScale", "Zo", "SASHV", "SAWSV", "TFDMST",
                                                    "DPSER", "BLSMDZCT", "FLSMFCW"};
        const bool integer = std::find(doubles.begin(), doubles.end(), c.Name) == doubles.end();
        Prepare([&](SettingsStore& store) {
            if (integer)
                store.WriteInt32(c.Name, static_cast<std::int32_t>(c.Stored));
            else
                store.WriteDouble(c.Name, c.Stored);
        });
        auto configuration = Start();
        EXPECT_EQ(setting(), c.Read);
    }
}

// Only the delimiters an output file may have are taken.
TEST_F(TConfigurationTest, ADelimiterOtherThanTheFiveKeepsTheBlank)
{
    for (const char* stored : {"1", ".", "x", "-"}) {
        SCOPED_TRACE(stored);
        Session().Reset();
        Prepare([&](SettingsStore& store) { store.WriteString("DColDel", stored); });
        Start().reset();
        EXPECT_EQ(Session().Program.Defaults.FileDataDevice.ColumnDelimiter, ' ');
    }
}

TEST_F(TConfigurationTest, EmptyDelimiterKeepsTheBlank)
{
    Prepare([](SettingsStore& store) { store.WriteString("DColDel", ""); });
    Start().reset();
    EXPECT_EQ(Session().Program.Defaults.FileDataDevice.ColumnDelimiter, ' ');
    EXPECT_EQ(SettingsStore(Path).ReadString("DColDel"), " ");
}

TEST_F(TConfigurationTest, PointSourceHeightUnitIsStoredUnderBothNames)
{
    Prepare([](SettingsStore& store) { store.WriteInt32("DPSHU", 4); });
    Start().reset();
    SettingsStore store(Path);
    EXPECT_EQ(store.ReadInt32("DPSHU"), 4);
    EXPECT_EQ(store.ReadInt32("PSHU"), 4);
}

TEST_F(TConfigurationTest, FileHistorySkipsEmptyEntries)
{
    Prepare([](SettingsStore& store) {
        store.WriteString("FHIST0", "/p/a.vsx");
        store.WriteString("FHIST1", "*");
        store.WriteString("FHIST2", "/p/b.vsx");
    });
    Start().reset();
    const std::vector<std::string> expected = {"/p/a.vsx", "/p/b.vsx"};
    EXPECT_EQ(Session().Program.FileHistory, expected);
    SettingsStore store(Path);
    EXPECT_EQ(store.ReadString("FHIST0"), "/p/a.vsx");
    EXPECT_EQ(store.ReadString("FHIST1"), "/p/b.vsx");
    for (int i = 2; i < 5; ++i)
        EXPECT_EQ(store.ReadString("FHIST" + std::to_string(i)), "*");
}

TEST_F(TConfigurationTest, LastActiveFileIsWrittenAsStarWhenThereIsNone)
{
    {
        auto configuration = Start();
        EXPECT_EQ(configuration->LastActiveFile, "*");
        configuration->LastActiveFile = ""; // the main window has no file
    }
    EXPECT_EQ(SettingsStore(Path).ReadString("LAFN"), "*");
}

TEST_F(TConfigurationTest, NormalTerminationSequence)
{
    const std::string crashed = (Dir.path() + "/crashed.ini").toStdString();
    {
        // First start: no value, no notice; false is in the store at once.
        auto first = Start();
        EXPECT_FALSE(first->NormalTermination);
        EXPECT_EQ(SettingsStore(Path).ReadInt32("NMLTERM"), 0);
        // What a run that dies now leaves behind.
        ASSERT_TRUE(QFile::copy(QString::fromStdString(Path), QString::fromStdString(crashed)));
    }
    EXPECT_EQ(SettingsStore(Path).ReadInt32("NMLTERM"), 1); // clean end
    EXPECT_EQ(CountMessages(UnexpectedTermination), 0u);

    {
        auto second = Start();
        EXPECT_TRUE(second->NormalTermination);
        EXPECT_EQ(SettingsStore(Path).ReadInt32("NMLTERM"), 0);
    }
    EXPECT_EQ(CountMessages(UnexpectedTermination), 0u);

    {
        // The run that died left its lock among the running copies' too.
        PlantDeadOwnersLock(Home + "/" + RunningCopies::FolderName + "/crashed.lock");
        auto afterCrash = Start(crashed);
        EXPECT_FALSE(afterCrash->NormalTermination);
        ASSERT_EQ(CountMessages(UnexpectedTermination), 1u);
        const auto& notice = Prompts.Messages().back();
        EXPECT_EQ(notice.Caption, "Vortisan");
        EXPECT_EQ(notice.Kind, Prompter::Icon::Information);
        EXPECT_EQ(notice.ButtonSet, Prompter::Buttons::OK);
    }
    EXPECT_EQ(SettingsStore(crashed).ReadInt32("NMLTERM"), 1);
}

// Every copy stores "NMLTERM" false while it runs: a second copy started beside a first one sees false,
// and only the copies' locks tell that the first one still runs. A copy that died leaves its lock.
TEST_F(TConfigurationTest, ACopyStartedBesideARunningOneGivesNoNoticeButOneAfterACopyDiedDoes)
{
    {
        auto earlier = Start();
    }
    auto first = Start();
    {
        auto second = Start();
        EXPECT_TRUE(second->NormalTermination) << "the first copy is still running";
        EXPECT_EQ(CountMessages(UnexpectedTermination), 0u);
    }
    PlantDeadOwnersLock(Home + "/" + RunningCopies::FolderName + "/gone.lock");
    {
        auto third = Start();
        EXPECT_FALSE(third->NormalTermination) << "a copy died";
        EXPECT_EQ(CountMessages(UnexpectedTermination), 1u);
    }
    first.reset();
    auto afterwards = Start();
    EXPECT_TRUE(afterwards->NormalTermination) << "the dead copy was accounted for once";
    EXPECT_EQ(CountMessages(UnexpectedTermination), 1u);
}

// A node's first start with a settings file of its own, in a home that other nodes share: the lock a copy
// left when it died tells of the unexpected end though the new file has never said anything; a copy of
// another host that died is told by its lock gone stale, which the start notes for the log.
TEST_F(TConfigurationTest, AFreshSettingsFileBesideADeadCopysLockHearsOfTheUnexpectedEnd)
{
    const std::string running = Home + "/" + RunningCopies::FolderName + "/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(running)));
    {
        PlantDeadOwnersLock(running + "crashed.lock");
        auto fresh = Start((Dir.path() + "/fresh.ini").toStdString());
        EXPECT_FALSE(fresh->NormalTermination);
        EXPECT_EQ(CountMessages(UnexpectedTermination), 1u);
    }
    {
        PlantOtherHostsLock(running + "node.lock", 900.0);
        auto fresh = Start((Dir.path() + "/fresh-on-another-node.ini").toStdString());
        EXPECT_FALSE(fresh->NormalTermination);
        EXPECT_EQ(CountMessages(UnexpectedTermination), 2u);
        ASSERT_EQ(fresh->StartNotes.size(), 1u);
        EXPECT_EQ(fresh->StartNotes[0].find("The lock \"" + running + "node.lock\" of host " + OtherHost), 0u)
            << fresh->StartNotes[0];
    }
    // Without such a lock a first start is no unexpected end.
    auto first = Start((Dir.path() + "/first.ini").toStdString());
    EXPECT_EQ(CountMessages(UnexpectedTermination), 2u);
    EXPECT_TRUE(first->StartNotes.empty());
}

// Two copies at once: the one that ends last writes back only what it changed, so the other's changes
// (a switch, a remembered folder, the file history) stay. This process shares one view of a file among
// its stores, so the other copy's flush is written as bytes.
TEST_F(TConfigurationTest, ACopyEndingLaterKeepsWhatAnotherCopyChanged)
{
    {
        auto earlier = Start(); // every value is in the file
    }
    auto batch = Start();
    {
        QFile file(QString::fromStdString(Path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(file.readAll());
        file.close();
        for (const auto& [name, value] : {std::pair{"SHOWHINTS", "0"}, {"PWDOD", "/chosen/"},
                                          {"FHIST0", "/projects/new.vsx"}}) {
            const QRegularExpression line(QStringLiteral("^%1=.*$").arg(QLatin1String(name)),
                                          QRegularExpression::MultilineOption);
            ASSERT_TRUE(text.contains(line)) << name;
            text.replace(line, QStringLiteral("%1=%2").arg(QLatin1String(name), QLatin1String(value)));
        }
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }
    batch->LoadLastActiveFile = false; // its own change
    batch.reset();
    SettingsStore store(Path);
    EXPECT_EQ(store.ReadInt32("SHOWHINTS"), 0);
    EXPECT_EQ(store.ReadString("PWDOD"), "/chosen/");
    EXPECT_EQ(store.ReadString("FHIST0"), "/projects/new.vsx");
    EXPECT_EQ(store.ReadInt32("LLAF"), 0);
}

// Another copy changes settings while this one starts (between the opening of its settings file and its
// first flush) and while it runs (before this copy's options dialog flushes the file): this copy, which
// changed none of them, leaves them at its end as the other copy set them.
TEST_F(TConfigurationTest, ACopyEndingLaterWritesNoValueItDidNotChange)
{
    Start().reset(); // every value is in the file
    const auto otherCopySets = [this](const char* name, std::int32_t value) {
        SettingsStore other(Path);
        other.WriteInt32(name, value);
        ASSERT_TRUE(other.Flush());
    };
    auto store = std::make_unique<SettingsStore>(Path);
    otherCopySets("SHOWHINTS", 0);
    otherCopySets("ShowMOF", 1);
    auto copy = std::make_unique<TConfiguration>(std::move(store), std::vector<std::string>{}, Home);
    EXPECT_TRUE(copy->ShowHints) << "read before the other copy's change";
    otherCopySets("BLSMDPN", 20000);
    ASSERT_TRUE(copy->Registry().Flush()); // as the options dialog does
    copy->ShowSplash = true; // its own change
    ASSERT_TRUE(copy->WriteRegistry());
    copy.reset();
    SettingsStore file(Path);
    EXPECT_EQ(file.ReadInt32("SHOWHINTS"), 0);
    EXPECT_EQ(file.ReadInt32("ShowMOF"), 1);
    EXPECT_EQ(file.ReadInt32("BLSMDPN"), 20000);
    EXPECT_EQ(file.ReadInt32("SHOWSPLASH"), 1);
    EXPECT_EQ(file.ReadInt32("NMLTERM"), 1);
}

// Another host's copy holds the settings file's lock through this copy's end, which flushes three times
// (the program's own write, the configuration's and the store's as they go): the end waits for the lock
// once, not three times.
TEST_F(TConfigurationTest, AnEndWaitsForALockHeldElsewhereOnce)
{
    auto store = std::make_unique<SettingsStore>(Path);
    store->SetLockWait(1500);
    auto copy = std::make_unique<TConfiguration>(std::move(store), std::vector<std::string>{}, Home);
    PlantOtherHostsLock(Path + ".lock", 0.0);
    copy->ShowSplash = true;
    const auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE(copy->WriteRegistry());
    copy.reset();
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_GE(waited, 1.4);
    EXPECT_LT(waited, 2.5) << "one wait, not three";
    const SettingsStore file(Path);
    EXPECT_FALSE(file.Contains("SHOWSPLASH"));
    EXPECT_EQ(file.ReadInt32("NMLTERM"), 0) << "as the start left it";
}

// A settings file of junk is replaced at the start, and the start's notes say so once.
TEST_F(TConfigurationTest, ASettingsFileOfJunkIsReplacedWithAWordToTheUser)
{
    {
        QFile file(QString::fromStdString(Path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\xff\xfe[[[=\n\x01=\x02\n[General\n", 20));
    }
    const std::string told =
        "The settings file \"" + Path + "\" could not be understood and was replaced by the default settings.";
    auto copy = Start();
    EXPECT_EQ(std::count(copy->StartNotes.begin(), copy->StartNotes.end(), told), 1);
    EXPECT_TRUE(copy->WriteRegistry());
    EXPECT_TRUE(copy->Registry().TakeLockNotes().empty()) << "told once";
    copy.reset();
    EXPECT_EQ(SettingsStore(Path).ReadInt32("BLSMDPN"), 50000);
    EXPECT_TRUE(Start()->StartNotes.empty());
}

// A settings file with one line that cannot be understood among the user's values: every other value is
// taken, those after the line too (a height unit the user chose was lost in a section nothing read), the
// start's notes name the line once, and the file the start writes keeps every value and leaves the line
// out.
TEST_F(TConfigurationTest, ALineThatCannotBeUnderstoodCostsNoOtherValueAndIsNamedOnce)
{
    std::ofstream(Path, std::ios::binary) << "[General]\nSHOWHINTS=0\n[Broken\nSASHU=4\nBLSMDPN=20000\n";
    const std::string told = "The settings file \"" + Path +
        "\" has a line that could not be understood: line 3, \"[Broken\" (a section heading without its closing "
        "\"]\"). It was passed over and is left out when the settings are saved; 3 values were read from its "
        "other lines.";
    auto copy = Start();
    EXPECT_FALSE(copy->ShowHints);
    EXPECT_EQ(Session().Program.Defaults.Anemometer.HeightUnits, 4);
    EXPECT_EQ(Session().Program.Defaults.BackwardLSModel.ParticleNumber, 20000);
    EXPECT_EQ(copy->StartNotes, std::vector<std::string>{told});
    EXPECT_EQ(copy->Registry().OpeningNote(), told);
    {
        const SettingsStore file(Path);
        EXPECT_EQ(file.OpeningNote(), "") << "the start's save left the line out";
        EXPECT_EQ(file.ReadInt32("SASHU"), 4);
        EXPECT_EQ(file.ReadInt32("BLSMDPN"), 20000);
        EXPECT_EQ(file.ReadInt32("SHOWHINTS"), 0);
    }
    EXPECT_TRUE(copy->WriteRegistry());
    EXPECT_TRUE(copy->Registry().TakeLockNotes().empty()) << "told once";
}

// Values their settings cannot take (a yes-or-no value written as a word, a unit beyond its list of 0 to 5,
// a word for the particle number, which is at least 100) keep the settings' defaults; the start's note
// names each with what its setting takes, after the line passed over, and counts only SHOWSPLASH among the
// values read; the start's save writes the settings' own values in their place, and the next start has
// nothing to tell. Alone, a value not taken is told in a note of its own.
TEST_F(TConfigurationTest, AValueItsSettingCannotTakeIsNamedAndNotCountedAmongTheValuesRead)
{
    std::ofstream(Path, std::ios::binary)
        << "[General]\nSHOWHINTS=false\n[Broken\nSASHU=9\nBLSMDPN=many\nSHOWSPLASH=0\n";
    const std::string told = "The settings file \"" + Path +
        "\" has a line that could not be understood: line 3, \"[Broken\" (a section heading without its closing "
        "\"]\"). It was passed over and is left out when the settings are saved; 1 value was read from its other "
        "lines. It also holds 3 values that could not be taken: \"SHOWHINTS\" is \"false\", not a yes-or-no value, "
        "which is a whole number: 0 for no, 1 for yes; \"SASHU\" is \"9\", not a whole number from 0 to 5; "
        "\"BLSMDPN\" is \"many\", not a whole number of at least 100. The settings keep their defaults, which are "
        "saved in their place.";
    const TProgramDefaults defaults;
    auto copy = Start();
    EXPECT_TRUE(copy->ShowHints);
    EXPECT_FALSE(copy->ShowSplash);
    EXPECT_EQ(Session().Program.Defaults.Anemometer.HeightUnits, defaults.Anemometer.HeightUnits);
    EXPECT_EQ(Session().Program.Defaults.BackwardLSModel.ParticleNumber, defaults.BackwardLSModel.ParticleNumber);
    EXPECT_EQ(copy->StartNotes, std::vector<std::string>{told});
    EXPECT_EQ(copy->Registry().OpeningNote(), told);
    EXPECT_TRUE(copy->WriteRegistry());
    EXPECT_TRUE(copy->Registry().TakeLockNotes().empty()) << "told once";
    copy.reset();
    {
        const SettingsStore file(Path);
        EXPECT_EQ(file.ReadInt32("SHOWHINTS"), 1);
        EXPECT_EQ(file.ReadInt32("SASHU"), defaults.Anemometer.HeightUnits);
        EXPECT_EQ(file.ReadInt32("BLSMDPN"), defaults.BackwardLSModel.ParticleNumber);
        EXPECT_EQ(file.ReadInt32("SHOWSPLASH"), 0);
    }
    EXPECT_TRUE(Start()->StartNotes.empty());

    std::ofstream(Path, std::ios::binary | std::ios::trunc) << "[General]\nSHOWHINTS=no\nSHOWSPLASH=0\n";
    EXPECT_EQ(Start()->StartNotes,
              std::vector<std::string>{"The settings file \"" + Path +
                                       "\" holds a value that could not be taken: \"SHOWHINTS\" is \"no\", not a "
                                       "yes-or-no value, which is a whole number: 0 for no, 1 for yes. The setting "
                                       "keeps its default, which is saved in its place."});
}

// A folder where the settings file belongs cannot be read: the start's notes say so, and the end, which
// saves nothing, says it no more.
TEST_F(TConfigurationTest, ASettingsFileThatCannotBeReadIsToldOnce)
{
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path)));
    auto copy = Start();
    ASSERT_EQ(copy->StartNotes.size(), 1u);
    EXPECT_EQ(copy->StartNotes[0], "The settings could not be read from \"" + Path +
                                       "\" (it is a folder, not a file) when the program started: the file was left "
                                       "as it is, and the settings were not saved.");
    EXPECT_FALSE(copy->WriteRegistry());
    EXPECT_TRUE(copy->Registry().TakeLockNotes().empty()) << "told once";
    EXPECT_TRUE(QFileInfo(QString::fromStdString(Path)).isDir());
}

TEST_F(TConfigurationTest, HomeFoldersAreCreatedUnderVortisanHome)
{
    const std::string home = (Dir.path() + "/vortisan home").toStdString();
    setenv("VORTISAN_HOME", home.c_str(), 1);
    Home.clear(); // the configuration finds the home folder itself
    auto configuration = Start();
    unsetenv("VORTISAN_HOME");

    EXPECT_EQ(configuration->ProgramFolder, home + "/");
    EXPECT_EQ(configuration->DataFolder, home + "/");
    EXPECT_EQ(configuration->ProjectsFolder, home + "/Projects/");
    EXPECT_EQ(configuration->OutputFolder, home + "/Output/");
    EXPECT_EQ(configuration->CatalogsFolder, home + "/Catalogs/");
    EXPECT_EQ(configuration->HelpFolder, home + "/Help/");
    EXPECT_EQ(configuration->CatalogSourceFolder, configuration->CatalogsFolder);
    for (const char* sub : {"Projects", "Output", "Catalogs", "Help"})
        EXPECT_TRUE(QFileInfo(QString::fromStdString(home) + "/" + sub).isDir()) << sub;
    EXPECT_TRUE(Prompts.Messages().empty());

    // Blank remembered folders take their defaults.
    const TRememberedFolders& f = Session().Program.Folders;
    EXPECT_EQ(f.ProjectFolder, configuration->ProjectsFolder);
    EXPECT_EQ(f.BatchFileFolder, configuration->DataFolder);
    EXPECT_EQ(f.DataInputFolder, configuration->DataFolder);
    EXPECT_EQ(f.DataOutputFolder, configuration->OutputFolder);
    EXPECT_EQ(f.ImageInputFolder, configuration->DataFolder);
    EXPECT_EQ(f.ImageOutputFolder, configuration->OutputFolder);
}

TEST_F(TConfigurationTest, FolderThatCannotBeMadeIsReportedAndFallsBack)
{
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Home)));
    QFile blocker(QString::fromStdString(Home) + "/Help"); // a file where the folder belongs
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    auto configuration = Start();
    EXPECT_EQ(configuration->HelpFolder, configuration->ProgramFolder);
    EXPECT_EQ(configuration->ProjectsFolder, configuration->ProgramFolder + "Projects/");
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    const auto& warning = Prompts.Messages().front();
    // The folder was not missing but could not be made: the message says so, with the system's reason.
    EXPECT_EQ(warning.Text,
              "The following directories could not be created:\n" + configuration->ProgramFolder +
                  "Help/ (File exists)\nThe program folder is used in their place.  This could cause "
                  "Vortisan to function incorrectly.");
    EXPECT_EQ(warning.Caption, "Vortisan - Warning");
    EXPECT_EQ(warning.Kind, Prompter::Icon::Warning);
}

TEST_F(TConfigurationTest, CommandLineIsJoinedAndTrimmed)
{
    auto configuration = Start(Path, {"  first.vsx", "second "});
    EXPECT_EQ(configuration->ArgumentCount, 2);
    EXPECT_EQ(configuration->CommandLine, "first.vsx second");
    configuration.reset();

    auto none = Start(Path, {});
    EXPECT_EQ(none->ArgumentCount, 0);
    EXPECT_EQ(none->CommandLine, "");
}

TEST_F(TConfigurationTest, ShowHintsTellsTheProjectWindowOfAChange)
{
    auto configuration = Start();
    std::vector<bool> told;
    configuration->ShowHintsChanged = [&](bool show) { told.push_back(show); };
    configuration->SetShowHints(true); // unchanged
    configuration->SetShowHints(false);
    EXPECT_FALSE(configuration->ShowHints);
    EXPECT_EQ(told, std::vector<bool>{false});
}

TEST_F(TConfigurationTest, ConfigurationEntersAndLeavesTheSession)
{
    auto configuration = Start();
    EXPECT_EQ(Session().Program.Configuration, configuration.get());
    configuration.reset();
    EXPECT_EQ(Session().Program.Configuration, nullptr);
}

class CountingProgress : public TCatalogCopyProgress
{
public:
    void SetProgressMax(int count) override { Max = count; }
    void StepProgress() override { ++Steps; }
    bool Cancelled() const override { return CancelAfter >= 0 && Steps >= CancelAfter; }
    int Max = 0;
    int Steps = 0;
    int CancelAfter = -1;
};

class CatalogTransferTest : public TConfigurationTest
{
protected:
    void SetUp() override
    {
        TConfigurationTest::SetUp();
        Extra = Dir.path() + "/extra";
        ASSERT_TRUE(QDir().mkpath(Extra));
        Write(Extra + "/a.tdc", "new a");
        Write(Extra + "/b.tdc", "new b");
        Write(Extra + "/notes.txt", "not a catalog");
        Prepare([&](SettingsStore& store) { store.WriteString("ExtraCatalogFolder", Extra.toStdString()); });
        Configuration = Start();
        Catalogs = QString::fromStdString(Configuration->CatalogsFolder);
        Write(Catalogs + "a.tdc", "old a");
        Write(Catalogs + "list.dat", "cache");
    }
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString Extra;
    QString Catalogs;
    std::unique_ptr<TConfiguration> Configuration;
};

TEST_F(CatalogTransferTest, ExtraFolderIsTheCatalogSource)
{
    EXPECT_EQ(Configuration->CatalogSourceFolder, Extra.toStdString() + "/");
    Configuration->ExtraCatalogFolder = (Dir.path() + "/missing").toStdString();
    EXPECT_FALSE(Configuration->FindCDCatalogFolder());
    EXPECT_EQ(Configuration->CatalogSourceFolder, "");
}

TEST_F(CatalogTransferTest, YesCopiesNewCatalogsAndNeverReplaces)
{
    Prompts.ScriptAnswer(IDYES);
    CountingProgress progress;
    Configuration->TransferCatalogsFromCD(&progress);
    ASSERT_EQ(Prompts.Messages().size(), 1u);
    EXPECT_EQ(Prompts.Messages()[0].ButtonSet, Prompter::Buttons::YesNo);
    EXPECT_EQ(Prompts.Messages()[0].Caption, "Vortisan");
    EXPECT_EQ(progress.Max, 2) << "the bar's end is the number of catalogs in the extra folder";
    EXPECT_EQ(progress.Steps, 2);
    EXPECT_EQ(Read(Catalogs + "a.tdc"), "old a");
    EXPECT_EQ(Read(Catalogs + "b.tdc"), "new b");
    EXPECT_FALSE(QFile::exists(Catalogs + "notes.txt"));
    EXPECT_FALSE(QFile::exists(Catalogs + "list.dat"));
}

TEST_F(CatalogTransferTest, NoOrCancelCopiesNothingFurther)
{
    Prompts.ScriptAnswer(IDNO);
    Configuration->TransferCatalogsFromCD(nullptr);
    EXPECT_FALSE(QFile::exists(Catalogs + "b.tdc"));

    // Cancelled after the first file (a.tdc, which exists): b.tdc is not copied.
    Prompts.ScriptAnswer(IDYES);
    CountingProgress progress;
    progress.CancelAfter = 1;
    Configuration->TransferCatalogsFromCD(&progress);
    EXPECT_EQ(progress.Steps, 1);
    EXPECT_FALSE(QFile::exists(Catalogs + "b.tdc"));
}

// Raising the priority needs privileges: an ordinary user is refused with a notice, and the
// configuration keeps its priority class. Run in a child process, as an ordinary user.
TEST_F(TConfigurationTest, RaisingThePriorityIsRefusedWithANotice)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto configuration = Start();
            if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                std::_Exit(0); // privileges cannot be dropped here: nothing to test
            if (configuration->ApplyPriorityClass(HighPriorityClass))
                std::_Exit(3);
            if (configuration->PriorityClass != NormalPriorityClass || Prompts.Messages().size() != 1 ||
                Prompts.Messages()[0].Caption != "Vortisan - Notice")
                std::_Exit(4);
            if (!configuration->ApplyPriorityClass(LowPriorityClass) ||
                configuration->PriorityClass != LowPriorityClass)
                std::_Exit(5);
            configuration.release(); // no write-back from the child
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

} // namespace
