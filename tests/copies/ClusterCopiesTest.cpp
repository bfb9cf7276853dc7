// Copies of the built program as the jobs of a cluster run them: per-job homes whose catalog folder is
// one folder the nodes share, or one home shared by all. A copy on another node that died left its locks
// (naming that node, not renewed since); each real process here finds them stale, clears what they
// guarded, and says so in the batch's simulation log, and a node's first start neither misses the
// unexpected end nor rebuilds the list the other nodes use.
#include "DeadOwner.h"
#include "dispersion/CatalogFixtures.h"

#include "dispersion/TCatalogSpecifier.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/types.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vortisan::test::CatalogBytes;
using vortisan::test::DefaultSpecifier;
using vortisan::test::SomeRecords;
using vortisan::test::WriteFile;

class ClusterCopiesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Root = Dir.path().toStdString() + "/";
        fs::create_directories(Root + "batch");
        // A batch of no project: the copy starts, opens its logs and ends.
        std::ofstream(Root + "batch/empty.vsq", std::ios::binary) << "";
    }
    // Starts `vortisan --batch` on the batch (the empty one unless named) with the home and the settings
    // folder given.
    void StartBatch(QProcess& program, const std::string& home, const std::string& configFolder,
                    const std::string& batch = "empty.vsq")
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VORTISAN_HOME"), QString::fromStdString(home));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(configFolder));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(VORTISAN_PROGRAM),
                      {QStringLiteral("--batch"), QString::fromStdString(Root + "batch/" + batch)});
    }
    // Runs `vortisan --batch` on the empty batch with the home and a settings folder of its own (a job's
    // first start on its node); the exit code, the program's output in `output`.
    int RunBatch(const std::string& home, std::string& output)
    {
        QProcess program;
        StartBatch(program, home, Root + "config-" + std::to_string(++Jobs));
        EXPECT_TRUE(program.waitForStarted());
        program.waitForFinished(-1);
        output = program.readAll().toStdString();
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    }
    std::string SimulationLog() const
    {
        std::ifstream file(Root + "batch/SimulationLog.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    std::string BatchLog() const
    {
        std::ifstream file(Root + "batch/BatchFileLog.dat", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    static void PutCatalog(const std::string& path)
    {
        WriteFile(path, CatalogBytes(DefaultSpecifier(), SomeRecords(5)));
    }
    // The file names "list.dat" lists, in its order.
    static std::vector<std::string> ListedNames(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(file), {});
        std::vector<std::string> names;
        if (bytes.size() < 6)
            return names;
        int32_t count = 0;
        std::memcpy(&count, bytes.data() + 1, 4);
        std::size_t at = 6;
        for (int32_t i = 0; i < count && at + 5 <= bytes.size(); ++i) {
            int32_t length = 0;
            std::memcpy(&length, bytes.data() + at + 1, 4);
            names.push_back(bytes.substr(at + 5, static_cast<std::size_t>(length) - 1));
            at += 5 + static_cast<std::size_t>(length) + TCatalogSpecifier::HeaderSize + 1;
        }
        return names;
    }

    QTemporaryDir Dir;
    std::string Root;
    int Jobs = 0;
};

// The README's cluster layout: a job's own home, its "Catalogs" a link to the folder the nodes share. A
// copy on another node died while it generated a catalog and while it wrote the list: its temporary
// catalog and both locks are there, not renewed for an hour. The job clears them, writes the list, and
// its simulation log names each lock, its host and its age.
TEST_F(ClusterCopiesTest, AJobClearsWhatACopyThatDiedOnAnotherNodeLeftInTheSharedCatalogs)
{
    const std::string shared = Root + "shared-catalogs/";
    fs::create_directories(shared);
    fs::create_directories(Root + "job");
    fs::create_directory_symlink(shared, Root + "job/Catalogs");
    PutCatalog(shared + "a.tdc");
    WriteFile(shared + "uLInfZ150o1000ab123.tdc.tmp", CatalogBytes(DefaultSpecifier(), SomeRecords(3)));
    PlantOtherHostsLock(shared + "uLInfZ150o1000ab123.tdc.tmp.lock", 3600.0);
    PlantOtherHostsLock(shared + "list.dat.lock", 3600.0);

    std::string output;
    EXPECT_EQ(RunBatch(Root + "job", output), 0) << output;
    for (const char* gone : {"uLInfZ150o1000ab123.tdc.tmp", "uLInfZ150o1000ab123.tdc.tmp.lock", "list.dat.lock"})
        EXPECT_FALSE(fs::exists(shared + gone)) << gone;
    EXPECT_EQ(ListedNames(shared + "list.dat"), (std::vector<std::string>{"a.tdc"}));
    const std::string log = SimulationLog();
    for (const char* lock : {"uLInfZ150o1000ab123.tdc.tmp.lock", "list.dat.lock"})
        EXPECT_NE(log.find(std::string(lock) + "\" of host " + OtherHost + " (process 4711), not renewed for 3"),
                  std::string::npos)
            << lock << " in\n"
            << log;
}

// One home on the shared folder. A copy on another node died; this node's first job starts with a
// settings file never written before. It says that the last termination was unexpected, and it leaves
// "list.dat", which the other nodes use, as it found it (its order decides between matching catalogs).
TEST_F(ClusterCopiesTest, ANodesFirstStartBesideADeadCopysLockSaysSoAndKeepsTheSharedList)
{
    const std::string home = Root + "shared-home/";
    fs::create_directories(home + "Running");
    fs::create_directories(home + "Catalogs");
    PlantOtherHostsLock(home + "Running/" + OtherHost + "-4711.lock", 600.0);
    PutCatalog(home + "Catalogs/a.tdc");
    PutCatalog(home + "Catalogs/b.tdc");
    // A list in the older form (no checks after the entries), b before a.
    std::string list = "S";
    const int32_t two = 2;
    list.append(reinterpret_cast<const char*>(&two), 4);
    list += 'F';
    for (const char* name : {"b.tdc", "a.tdc"}) {
        TCatalogSpecifier entry = DefaultSpecifier();
        entry.FileName = name;
        entry.TouchdownCount = 5;
        std::vector<uint8_t> bytes;
        entry.WriteHeader(bytes, true);
        list += 'S' + std::string(bytes.begin(), bytes.end()) + 'F';
    }
    WriteFile(home + "Catalogs/list.dat", list);

    std::string output;
    EXPECT_EQ(RunBatch(home, output), 0) << output;
    EXPECT_NE(output.find("The last program termination was unexpected."), std::string::npos) << output;
    EXPECT_EQ(ListedNames(home + "Catalogs/list.dat"), (std::vector<std::string>{"b.tdc", "a.tdc"}));
    EXPECT_NE(SimulationLog().find(OtherHost + "-4711.lock\" of host " + OtherHost), std::string::npos)
        << SimulationLog();
    EXPECT_TRUE(QDir(QString::fromStdString(home + "Running")).isEmpty()) << "a clean end leaves no lock";
}

// A copy on another node keeps the list's lock (renewed just now). A job at its end waits for it, and is
// asked to end meanwhile, twice (a scheduler's time limit, then its impatience): the wait ends at the
// first signal, the job ends through its clean-up (its lock in Running removed), the simulation log says
// that the wait was given up and that the batch was stopped, and the exit code says so.
TEST_F(ClusterCopiesTest, AJobAskedToEndWhileItWaitsForTheListLockEndsAtOnceThroughItsCleanUp)
{
    const std::string home = Root + "home/";
    fs::create_directories(home + "Catalogs");
    PutCatalog(home + "Catalogs/a.tdc");
    PlantOtherHostsLock(home + "Catalogs/list.dat.lock", 0.0);

    QProcess program;
    StartBatch(program, home, Root + "config");
    ASSERT_TRUE(program.waitForStarted());
    // The batch log is made once the batch runs: its end, and the wait, follow at once.
    while (!fs::exists(Root + "batch/BatchFileLog.dat") && program.state() == QProcess::Running)
        program.waitForFinished(20);
    for (int signal = 0; signal < 2 && program.state() == QProcess::Running; ++signal) {
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        program.waitForFinished(200);
    }
    program.waitForFinished(-1);
    const std::string output = program.readAll().toStdString();
    ASSERT_EQ(program.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(program.exitCode(), 2) << output;
    const std::string log = SimulationLog();
    EXPECT_NE(log.find("Catalogs/list.dat.lock\" of host " + OtherHost + " (process 4711), renewed "), std::string::npos)
        << log;
    EXPECT_NE(log.find("The program was asked to end; the catalog list is left to that copy."), std::string::npos)
        << log;
    EXPECT_NE(log.find("; the batch was stopped (SIGTERM)."), std::string::npos) << log;
    EXPECT_TRUE(QDir(QString::fromStdString(home + "Running")).isEmpty()) << "a clean end leaves no lock";
}

// A copy on another node writes the settings file this job shares and keeps its lock fresh. The job waits
// for it at its start; asked to end meanwhile, it waits a moment more and then ends through its clean-up,
// whatever the lock does, saying that the wait was given up and that the settings were not saved, and the
// exit code says it was asked to end.
TEST_F(ClusterCopiesTest, AJobWaitingForTheSettingsLockOfAnotherNodeEndsAtASignal)
{
    const std::string home = Root + "home/";
    const std::string config = Root + "config/";
    fs::create_directories(home);
    fs::create_directories(config + "Quillmere");
    const std::string lock = config + "Quillmere/Vortisan-1.0.ini.lock";
    PlantOtherHostsLock(lock, 0.0);

    QProcess program;
    StartBatch(program, home, config);
    ASSERT_TRUE(program.waitForStarted());
    // The other node renews its lock while the job runs; the job is asked to end once it waits.
    bool ended = false;
    for (int round = 0; round < 200 && !ended; ++round) {
        PlantOtherHostsLock(lock, 0.0);
        if (round == 10)
            ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        ended = program.waitForFinished(100);
    }
    if (!ended) {
        program.kill();
        program.waitForFinished(-1);
    }
    const std::string output = program.readAll().toStdString();
    ASSERT_TRUE(ended) << "the job still waited 19 s after the signal:\n" << output;
    ASSERT_EQ(program.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(program.exitCode(), 2) << output;
    EXPECT_NE(output.find("Quillmere/Vortisan-1.0.ini.lock\" of host " + OtherHost + " (process 4711), renewed "),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("The program was asked to end; the settings were not saved."), std::string::npos) << output;
    EXPECT_TRUE(QDir(QString::fromStdString(home + "Running")).isEmpty()) << "a clean end leaves no lock";
    EXPECT_TRUE(fs::exists(lock)) << "the other node's lock is its own";
}

// The same wait at the start, the batch naming a project: the job asked to end before its batch began
// (the signal reached the program while only its start listened) runs none of its projects. Neither log
// names the project; both say that the batch was stopped at the signal.
TEST_F(ClusterCopiesTest, AJobAskedToEndBeforeItsBatchBeganRunsNoneOfItsProjects)
{
    const std::string home = Root + "home/";
    const std::string config = Root + "config/";
    fs::create_directories(home);
    fs::create_directories(config + "Quillmere");
    const std::string lock = config + "Quillmere/Vortisan-1.0.ini.lock";
    PlantOtherHostsLock(lock, 0.0);
    fs::copy_file(VORTISAN_TEST_DATA "/new-project.vsx", Root + "batch/project.vsx");
    std::ofstream(Root + "batch/one.vsq", std::ios::binary) << "project.vsx\r\n";

    QProcess program;
    StartBatch(program, home, config, "one.vsq");
    ASSERT_TRUE(program.waitForStarted());
    bool ended = false;
    for (int round = 0; round < 200 && !ended; ++round) {
        PlantOtherHostsLock(lock, 0.0);
        if (round == 10)
            ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        ended = program.waitForFinished(100);
    }
    if (!ended) {
        program.kill();
        program.waitForFinished(-1);
    }
    const std::string output = program.readAll().toStdString();
    ASSERT_TRUE(ended) << output;
    ASSERT_EQ(program.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(program.exitCode(), 2) << output;
    const std::string batchLog = BatchLog();
    EXPECT_EQ(batchLog.find("project.vsx"), std::string::npos) << batchLog;
    EXPECT_NE(batchLog.find("Stopped processing batch file"), std::string::npos) << batchLog;
    EXPECT_NE(batchLog.find("The program was asked to end (SIGTERM)."), std::string::npos) << batchLog;
    const std::string log = SimulationLog();
    EXPECT_EQ(log.find("project.vsx"), std::string::npos) << log;
    EXPECT_NE(log.find("1 of 1 projects did not run (1 not begun)"), std::string::npos) << log;
    EXPECT_NE(log.find("; the batch was stopped (SIGTERM)."), std::string::npos) << log;
    EXPECT_TRUE(QDir(QString::fromStdString(home + "Running")).isEmpty()) << "a clean end leaves no lock";
}

// A scheduler's signal that comes while the program builds its application (its platform plugin being
// loaded, well before the batch begins) ends the job through its clean-up with exit code 2, never as a
// kill.
TEST_F(ClusterCopiesTest, AJobAskedToEndWhileItsApplicationIsBuiltEndsThroughItsCleanUp)
{
    const std::string home = Root + "home/";
    fs::create_directories(home);
    QProcess program;
    StartBatch(program, home, Root + "config");
    ASSERT_TRUE(program.waitForStarted());
    const std::string maps = "/proc/" + std::to_string(program.processId()) + "/maps";
    bool building = false;
    while (!building && program.state() == QProcess::Running) {
        std::ifstream file(maps);
        const std::string mapped(std::istreambuf_iterator<char>(file), {});
        building = mapped.find("libqoffscreen") != std::string::npos;
    }
    ASSERT_TRUE(building) << "the platform plugin was loaded";
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    program.waitForFinished(-1);
    const std::string output = program.readAll().toStdString();
    ASSERT_EQ(program.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(program.exitCode(), 2) << output;
    EXPECT_TRUE(QDir(QString::fromStdString(home + "Running")).isEmpty()) << "a clean end leaves no lock";
}

// The catalog folder is on a disc that is full when the job writes "list.dat" at its end: no copy holds
// the list, and nothing was waited for. The simulation log names the folder and the system's reason.
TEST_F(ClusterCopiesTest, AFullCatalogFolderIsNamedWithTheSystemsReasonWhenTheListIsWritten)
{
    const std::string home = Root + "home/";
    const std::string disc = Root + "disc";
    fs::create_directories(home);
    fs::create_directories(disc);
    if (::mount("none", disc.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "a small disc of its own cannot be mounted here: " << std::strerror(errno);
    struct TUnmount
    {
        std::string Path;
        ~TUnmount() { ::umount(Path.c_str()); }
    } unmount{disc};
    fs::create_directory_symlink(disc, home + "Catalogs");
    PutCatalog(disc + "/a.tdc");
    // The rest of the disc filled.
    {
        std::ofstream filler(disc + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }
    std::string output;
    RunBatch(home, output);
    const std::string log = SimulationLog();
    EXPECT_NE(log.find("The catalog list could not be written in the folder '" + home + "Catalogs/': No space left on device."),
              std::string::npos)
        << log << output;
    EXPECT_EQ(log.find("was given up after"), std::string::npos) << log;
}

} // namespace
