// The program started as from a shell, `vortisan --batch FILE`: a batch file kept in a folder named with
// an accent and saved as UTF-8 names projects under "josé" and "雪", by full and by relative name, and
// runs them all.
#include "TestApp.h"

#include "project/TProject.h"
#include "project/TProjectFile.h"
#include "project/TSession.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

TEST(BatchCommandLineTest, ABatchFileInAFolderWithAnAccentRunsProjectsUnderFoldersInOtherScripts)
{
    vortisan::test::EnsureGuiApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString batchFolder = dir.filePath(QStringLiteral("Messungen_M\u00E4rz/dossier \u00E9"));
    const QString projectFolder = batchFolder + QStringLiteral("/jos\u00E9/\u96EA");
    ASSERT_TRUE(QDir().mkpath(projectFolder));
    Session().Reset();
    {
        TProject project(640, 480);
        std::string error;
        ASSERT_TRUE(SaveProjectFile(project, (projectFolder + QStringLiteral("/S\u00FCd.vsx")).toStdString(), &error))
            << error;
    }
    Session().Reset();
    const QString batch = batchFolder + QStringLiteral("/Mast.vsq");
    std::ofstream(batch.toStdString(), std::ios::binary)
        << (projectFolder + QStringLiteral("/S\u00FCd.vsx\r\n") + QStringLiteral("jos\u00E9/\u96EA/S\u00FCd.vsx\r\n"))
               .toStdString();

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("VORTISAN_HOME"), dir.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(VORTISAN_PROGRAM), {QStringLiteral("--batch"), batch});
    ASSERT_TRUE(program.waitForStarted());
    program.waitForFinished(-1);
    const std::string output = program.readAll().toStdString();
    ASSERT_EQ(program.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(program.exitCode(), 0) << output;

    // Both lines ran their project: the batch's log, beside the batch file, says so twice.
    QFile log(batchFolder + QStringLiteral("/BatchFileLog.dat"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << output;
    EXPECT_EQ(log.readAll().count("Running project '"), 2) << output;
}

} // namespace
