// Several copies of the built program side by side on one program home, as batch runs on one machine or
// cluster jobs on a shared folder start them: each copy a real process. Both copies that need the same
// missing catalog give their results, and a copy started while another generates a catalog leaves that
// catalog to its maker.
#include "TestApp.h"
#include "core/FieldExample.h"
#include "core/SmallFieldExample.h"
#include "platform/OwnerLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

class SideBySideCopiesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vortisan::test::EnsureGuiApp();
        ASSERT_TRUE(Dir.isValid());
        Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Dir.filePath(QStringLiteral("config")));
        Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    // The program with the home folder; `home` empty: the copies' shared home.
    void Start(QProcess& process, const QStringList& arguments, const QString& home = {})
    {
        QProcessEnvironment environment = Environment;
        environment.insert(QStringLiteral("VORTISAN_HOME"), home.isEmpty() ? SharedHome() : home);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(VORTISAN_PROGRAM), arguments);
        ASSERT_TRUE(process.waitForStarted());
    }
    // Waits for the end; the exit code (-1 when it did not end normally), the output in `output`.
    static int Finish(QProcess& process, std::string& output)
    {
        process.waitForFinished(-1);
        output += process.readAll().toStdString();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    QString SharedHome() const { return Dir.filePath(HomeName); }
    QString Catalogs() const { return SharedHome() + QStringLiteral("/Catalogs"); }

    // The examples written into a folder of their own, with a batch file that lists the field example
    // alone; its catalogs are made in a home of their own, so that the shared home starts without any.
    // The field example's catalog has 10,000 particles: one that takes seconds to make, not a minute,
    // and still gives every period's rate within the margin of SolvedSteps.
    QString FieldBatch(const QString& name)
    {
        const QString folder = Dir.filePath(name);
        QProcess writer;
        Start(writer, {QStringLiteral("--write-examples"), folder}, Dir.filePath(QStringLiteral("writer-home")));
        std::string output;
        EXPECT_EQ(Finish(writer, output), 0) << output;
        vortisan::test::SetFieldExampleParticles((folder + "/").toStdString() + FieldExampleProjectName,
                                                 vortisan::test::FewestUnwarnedParticles);
        const QString batch = folder + QStringLiteral("/Field.vsq");
        std::ofstream(batch.toStdString(), std::ios::binary) << FieldExampleProjectName << "\r\n";
        return batch;
    }
    // The step lines of the field example's output file (those after the line of column numbers) whose
    // emission rate was solved: within 5 % of the rate the data were made with (its 1 % noise over the
    // square root of three sensors is well inside that, and so is the sampling error of the catalog), so a
    // period whose sensors went invalid is not one.
    static int SolvedSteps(const QString& batch)
    {
        std::ifstream file((QFileInfo(batch).absolutePath() + "/").toStdString() + FieldExampleOutputName);
        std::string line;
        while (std::getline(file, line) && line.rfind("1 2 3 4 5", 0) != 0) {
        }
        int steps = 0;
        while (std::getline(file, line)) {
            std::istringstream fields(line);
            double period = 0.0, rate = 0.0;
            if (fields >> period >> rate && std::fabs(rate - FieldExampleRate) <= 0.05 * FieldExampleRate)
                ++steps;
        }
        return steps;
    }
    // The simulation log the batch wrote beside its batch file.
    static std::string SimulationLog(const QString& batch)
    {
        std::ifstream file((QFileInfo(batch).absolutePath() + "/SimulationLog.log").toStdString(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    QStringList TemporaryCatalogs() const
    {
        return QDir(Catalogs()).entryList({QStringLiteral("*.tdc.tmp")}, QDir::Files);
    }

    // Starts the field batch in a fresh home ("<name>-home-N", batch "<name>-N") and calls `catchIt` with
    // the copy's process id once its temporary catalog file is seen; `catchIt` says whether it caught the
    // copy making it. A copy so quick that it was never caught is tried again, at most three times.
    // Returns whether it was caught; `batch` is the batch file of the last try.
    bool CatchWhileMakingACatalog(QProcess& copy, QString& batch, const QString& name,
                                  const std::function<bool(pid_t)>& catchIt)
    {
        bool caught = false;
        for (int attempt = 1; attempt <= 3 && !caught; ++attempt) {
            HomeName = QStringLiteral("%1-home-%2").arg(name).arg(attempt);
            batch = FieldBatch(QStringLiteral("%1-%2").arg(name).arg(attempt));
            Start(copy, {QStringLiteral("--batch"), batch});
            bool tried = false;
            while (!caught && !tried && copy.state() != QProcess::NotRunning) {
                if (!TemporaryCatalogs().isEmpty()) {
                    caught = catchIt(static_cast<pid_t>(copy.processId()));
                    tried = !caught;
                } else {
                    copy.waitForFinished(1);
                }
            }
            if (!caught)
                copy.waitForFinished(-1);
        }
        return caught;
    }

    QTemporaryDir Dir;
    QProcessEnvironment Environment;
    QString HomeName = QStringLiteral("home");
};

TEST_F(SideBySideCopiesTest, TwoCopiesNeedingTheSameMissingCatalogBothGiveTheirResults)
{
    const QString first = FieldBatch(QStringLiteral("first"));
    const QString second = FieldBatch(QStringLiteral("second"));
    ASSERT_TRUE(QDir(Catalogs()).entryList({QStringLiteral("*.tdc")}, QDir::Files).isEmpty());
    QProcess one, two;
    Start(one, {QStringLiteral("--batch"), first});
    Start(two, {QStringLiteral("--batch"), second});
    std::string output;
    EXPECT_EQ(Finish(one, output), 0) << output;
    EXPECT_EQ(Finish(two, output), 0) << output;
    EXPECT_EQ(SolvedSteps(first), FieldExamplePeriods);
    EXPECT_EQ(SolvedSteps(second), FieldExamplePeriods);
    EXPECT_EQ(output.find("termination was unexpected"), std::string::npos) << output;
    for (const QString& batch : {first, second})
        EXPECT_EQ(SimulationLog(batch).find("error while generating touchdowns"), std::string::npos);
    EXPECT_TRUE(TemporaryCatalogs().isEmpty());
}

// The second copy starts and ends while the first one's catalog is half written: the first copy is held
// still (SIGSTOP) from the moment its temporary catalog file appears until the second copy has ended. A
// first copy so quick that its catalog was never seen half written is tried again in a fresh home.
TEST_F(SideBySideCopiesTest, ACopyStartedWhileAnotherGeneratesLeavesThatCatalogToItsMaker)
{
    const QString empty = Dir.filePath(QStringLiteral("empty.vsq"));
    std::ofstream(empty.toStdString(), std::ios::binary) << "";
    QString batch;
    QProcess first;
    const bool held = CatchWhileMakingACatalog(first, batch, QStringLiteral("first"), [this](pid_t pid) {
        EXPECT_EQ(::kill(pid, SIGSTOP), 0);
        // Held still with the file still there, not just after it got its own name.
        if (!TemporaryCatalogs().isEmpty())
            return true;
        ::kill(pid, SIGCONT);
        return false;
    });
    ASSERT_TRUE(held) << "the first copy was never seen making its catalog";
    const QStringList making = TemporaryCatalogs();
    std::string output;
    {
        QProcess second;
        Start(second, {QStringLiteral("--batch"), empty});
        Finish(second, output);
    }
    EXPECT_EQ(output.find("termination was unexpected"), std::string::npos) << output;
    const QStringList left = TemporaryCatalogs();
    ::kill(static_cast<pid_t>(first.processId()), SIGCONT);
    EXPECT_EQ(Finish(first, output), 0) << output;
    EXPECT_FALSE(making.isEmpty());
    EXPECT_EQ(left, making) << "the catalog being made is its maker's";
    EXPECT_EQ(SolvedSteps(batch), FieldExamplePeriods) << output;
    EXPECT_EQ(SimulationLog(batch).find("error while generating touchdowns"), std::string::npos)
        << SimulationLog(batch);
}

// SIGTERM (a scheduler's time limit) while the copy generates a catalog: the copy stops as Stop stops it
// and ends as a stopped batch, leaving neither its lock in the home nor the catalog it was making. A copy
// so quick that it was never seen making its catalog is tried again in a fresh home.
TEST_F(SideBySideCopiesTest, ACopyEndedBySigtermLeavesNothingItHeld)
{
    QString batch;
    QProcess copy;
    const bool signalled = CatchWhileMakingACatalog(copy, batch, QStringLiteral("term"),
                                                    [](pid_t pid) { return ::kill(pid, SIGTERM) == 0; });
    ASSERT_TRUE(signalled) << "the copy was never seen making its catalog";
    std::string output;
    EXPECT_EQ(Finish(copy, output), 2) << output;
    EXPECT_NE(output.find("(stopped by SIGTERM)"), std::string::npos) << output;
    EXPECT_TRUE(TemporaryCatalogs().isEmpty());
    EXPECT_TRUE(QDir(Catalogs()).entryList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QDir(SharedHome() + QStringLiteral("/Running")).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << "the copy's own lock goes at its end";
    EXPECT_NE(SimulationLog(batch).find("the program was asked to end (SIGTERM)"), std::string::npos)
        << SimulationLog(batch);
}

// Copies ended together (a desktop logging out sends SIGTERM to all of them) while another copy holds the
// settings file's lock for a moment: each still saves what it changed. Each copy read the file lacking a
// value of its own, which only it writes back at its end; another copy (this test) holds the lock from
// before their starts, so that each waits for it at its start, until well within a second after the signal.
TEST_F(SideBySideCopiesTest, CopiesEndedTogetherEachSaveTheirChangeWhileAnotherCopyHoldsTheLockForAMoment)
{
    const QString empty = Dir.filePath(QStringLiteral("nothing.vsq"));
    std::ofstream(empty.toStdString(), std::ios::binary) << "";
    // A first start writes every setting.
    {
        QProcess first;
        Start(first, {QStringLiteral("--batch"), empty});
        std::string output;
        ASSERT_EQ(Finish(first, output), 0) << output;
    }
    const std::string path = Dir.filePath(QStringLiteral("config/Quillmere/Vortisan-1.0.ini")).toStdString();
    std::string full;
    {
        std::ifstream file(path, std::ios::binary);
        full.assign(std::istreambuf_iterator<char>(file), {});
    }
    const std::vector<std::string> own = {"SAWSV", "SASHV", "DPSRH"};
    // The settings without the values named.
    const auto writeWithout = [&](const std::vector<std::string>& names) {
        std::istringstream lines(full);
        std::string kept, line;
        while (std::getline(lines, line)) {
            bool named = false;
            for (const std::string& name : names)
                named = named || line.rfind(name + "=", 0) == 0;
            if (!named)
                kept += line + "\n";
        }
        ASSERT_NE(kept, full);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << kept;
    };
    OwnerLock held(path + ".lock");
    ASSERT_TRUE(held.Lock());
    std::vector<std::unique_ptr<QProcess>> copies;
    for (std::size_t i = 0; i < own.size(); ++i) {
        writeWithout({own[i]});
        const QString home = Dir.filePath(QStringLiteral("home-%1").arg(i));
        copies.push_back(std::make_unique<QProcess>());
        Start(*copies.back(), {QStringLiteral("--batch"), empty}, home);
        // A copy enters itself among the running ones once it has read the settings file.
        const QDir running(home + QStringLiteral("/Running"));
        while (running.entryList({QStringLiteral("*.lock")}, QDir::Files).isEmpty() &&
               copies.back()->state() == QProcess::Running)
            copies.back()->waitForFinished(10);
        ASSERT_EQ(copies.back()->state(), QProcess::Running) << copies.back()->readAll().toStdString();
    }
    writeWithout(own);
    for (const auto& copy : copies)
        ::kill(static_cast<pid_t>(copy->processId()), SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    held.Unlock();
    for (const auto& copy : copies) {
        std::string output;
        EXPECT_EQ(Finish(*copy, output), 2) << output;
        EXPECT_EQ(output.find("The settings could not be saved"), std::string::npos) << output;
        EXPECT_EQ(output.find("was given up"), std::string::npos) << output;
    }
    std::ifstream file(path, std::ios::binary);
    const std::string saved(std::istreambuf_iterator<char>(file), {});
    for (const std::string& name : own)
        EXPECT_NE(saved.find("\n" + name + "="), std::string::npos) << name << " in\n" << saved;
}

// A folder where the settings file belongs: the copy runs on its defaults, says once (on standard error
// and in its batch's simulation log) that the settings could not be read, and ends with the exit code of
// settings that were not saved.
TEST_F(SideBySideCopiesTest, ASettingsFileThatCannotBeReadIsToldOnce)
{
    const QString folder = Dir.filePath(QStringLiteral("batch"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString batch = folder + QStringLiteral("/nothing.vsq");
    std::ofstream(batch.toStdString(), std::ios::binary) << "";
    ASSERT_TRUE(QDir().mkpath(Dir.filePath(QStringLiteral("config/Quillmere/Vortisan-1.0.ini"))));
    QProcess copy;
    Start(copy, {QStringLiteral("--batch"), batch});
    std::string output;
    EXPECT_EQ(Finish(copy, output), 4) << output;
    const auto count = [](const std::string& text, const std::string& part) {
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    };
    const std::string told = "The settings could not be read from \"" +
        Dir.filePath(QStringLiteral("config/Quillmere/Vortisan-1.0.ini")).toStdString() +
        "\" (it is a folder, not a file) when the program started";
    EXPECT_EQ(count(output, told), 1) << output;
    EXPECT_EQ(count(SimulationLog(batch), told), 1) << SimulationLog(batch);
    EXPECT_TRUE(QFileInfo(Dir.filePath(QStringLiteral("config/Quillmere/Vortisan-1.0.ini"))).isDir());
}

// A copy that cannot save its settings says so and ends with an exit code of its own.
TEST_F(SideBySideCopiesTest, SettingsThatCannotBeSavedHaveAnExitCodeOfTheirOwn)
{
    const QString empty = Dir.filePath(QStringLiteral("nothing.vsq"));
    std::ofstream(empty.toStdString(), std::ios::binary) << "";
    // The settings' folder is a file: nothing can be written under it.
    std::ofstream(Dir.filePath(QStringLiteral("blocked")).toStdString(), std::ios::binary) << "a file";
    Environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Dir.filePath(QStringLiteral("blocked")));
    QProcess copy;
    Start(copy, {QStringLiteral("--batch"), empty});
    std::string output;
    EXPECT_EQ(Finish(copy, output), 4) << output;
    EXPECT_NE(output.find("The settings could not be saved"), std::string::npos) << output;
}

} // namespace
