// The example projects the program writes for a run without a display.
#include "project/ExampleProjects.h"

#include "project/TSession.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

// The clash is on the second of two names, so a check made just before each write would already
// have run the first writer. The test passes only if every name is looked at before any writer
// starts.
TEST(ExampleProjectsTest, TheExamplesAreNeverWrittenOverAFileThatIsThere)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.path().toStdString();
    std::ofstream(path + "/Example2.vsx", std::ios::binary) << "the user's own project";
    // Two examples; the second writes the file that is there.
    bool called = false;
    // The assignment's value is also the return value, so the writer reports success and the
    // refusal can't come from it.
    const auto writer = [&called](const std::string&, std::string&) { return called = true; };
    const std::vector<TExtraExample> examples = {{{"Example1.vsx"}, writer}, {{"Example2.vsx"}, writer}};
    std::vector<std::string> written;
    std::string error;
    EXPECT_FALSE(WriteExampleProjects(path, written, error, examples));
    EXPECT_EQ(error, "The file '" + path + "/Example2.vsx' is already there; no example was written.");
    EXPECT_TRUE(written.empty());
    EXPECT_FALSE(called) << "no example was written";
    std::ifstream kept(path + "/Example2.vsx", std::ios::binary);
    std::string content;
    std::getline(kept, content);
    EXPECT_EQ(content, "the user's own project");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path + "/" + ExampleBatchFileName)))
        << "nothing else was written";
}

TEST(ExampleProjectsTest, TheExamplesAreBuiltWithTheProgramsOwnDefaultsAndTheUsersComeBack)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Session().Reset();
    TProgramDefaults& defaults = Session().Program.Defaults;
    // Both values differ from the program's own (false and 50000), so a swap that is skipped or
    // not undone shows up.
    defaults.Project.AddStandardAnemometer = true;
    defaults.BackwardLSModel.ParticleNumber = 100;
    bool own = false;
    const auto writer = [&](const std::string&, std::string&) {
        // The defaults have to be read inside the writer, because the user's values are back once
        // the call returns. A writer that is never called leaves the flag false and fails the test
        // too.
        own = !defaults.Project.AddStandardAnemometer && defaults.BackwardLSModel.ParticleNumber == 50000;
        return true;
    };
    std::vector<std::string> written;
    std::string error;
    ASSERT_TRUE(WriteExampleProjects(folder.path().toStdString(), written, error, {{{"Example1.vsx"}, writer}}));
    EXPECT_TRUE(own) << "a new example project starts without the user's tower, its model with 50,000 particles";
    EXPECT_TRUE(defaults.Project.AddStandardAnemometer);
    EXPECT_EQ(defaults.BackwardLSModel.ParticleNumber, 100);
    // The session outlives this test, so the changed defaults are dropped here.
    Session().Reset();
}
