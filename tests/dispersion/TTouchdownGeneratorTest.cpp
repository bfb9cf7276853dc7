// Generating catalogs: reproducible files whatever the threads and the order of requests, the temporary
// name until a catalog is complete, cancel, pause, refusal and progress.
#include "CatalogFixtures.h"

#include "dispersion/TTouchdownGenerator.h"
#include "platform/EventPump.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace vortisan::test;
using Outcome = TTouchdownGenerator::Outcome;

// The tests work by running real generations into a scratch folder and then judging the outcome,
// the callbacks received and the files left there. Small builds the request, Generate runs it and
// hands back the file's bytes, and FolderFiles shows what remains on disk, temporary files
// included.
class TTouchdownGeneratorTest : public CatalogTest
{
protected:
    // A small neutral catalog that runs quickly in a debug build.
    TCatalogSpecifier Small(int32_t particles = 600, double moLength = 100000.0, double distance = 40.0)
    {
        TCatalogSpecifier s = DefaultSpecifier(particles, moLength);
        s.TrackingDistance = distance;
        s.Folder = Scratch.Folder();
        return s;
    }
    // Generates and returns the new file's bytes (empty when nothing was made).
    std::string Generate(TTouchdownGenerator& generator, const TCatalogSpecifier& specifier)
    {
        std::string made;
        // The final file name is taken from the specifier passed to the callback, not from the one
        // requested. Assigning the callback replaces any OnFinished a test had set on this
        // generator.
        generator.OnFinished = [&](TTouchdownGenerator&, const TCatalogSpecifier& s) {
            made = ReadFile(s.GetFileName());
        };
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // be used in a function that returns a string.
        EXPECT_EQ(generator.GenerateTouchdowns(specifier, 50), Outcome::Completed);
        return made;
    }
    std::vector<std::string> FolderFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Scratch.Path))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives entries in no specified order, so sorting makes the list
        // repeatable.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(TTouchdownGeneratorTest, TheSameCatalogIsByteIdenticalWhateverTheThreadsAndTheOrder)
{
    TTouchdownGenerator one(nullptr, nullptr), eight(nullptr, nullptr);
    one.ThreadCount = 1;
    eight.ThreadCount = 8;
    const TCatalogSpecifier neutral = Small(), unstable = Small(600, -20.0);

    const std::string neutralOne = Generate(one, neutral);
    const std::string unstableOne = Generate(one, unstable);
    // Another generator, other threads, the other order.
    const std::string unstableEight = Generate(eight, unstable);
    const std::string neutralEight = Generate(eight, neutral);

    // A catalog without touchdowns is 89 bytes long, so a longer one holds records. Without this
    // check two empty results would pass as identical.
    ASSERT_GT(neutralOne.size(), 89u);
    // Comparing inside EXPECT_TRUE keeps a failure from printing both binary files, as EXPECT_EQ
    // would.
    EXPECT_TRUE(neutralOne == neutralEight) << "neutral catalog differs between 1 and 8 threads";
    EXPECT_TRUE(unstableOne == unstableEight) << "unstable catalog differs between 1 and 8 threads";
    EXPECT_FALSE(neutralOne == unstableOne);
    EXPECT_EQ(FolderFiles().size(), 4u) << "four catalogs, no temporary file left";
    EXPECT_GT(one.StepCount, 0);
}

TEST_F(TTouchdownGeneratorTest, ACompleteCatalogHasItsCountRecordsAndProgressReports)
{
    TTouchdownGenerator generator(nullptr, nullptr);
    std::vector<std::pair<std::size_t, int32_t>> reports;
    std::vector<TTouchdown> reported;
    generator.OnProgress = [&](TTouchdownGenerator&, std::span<const TTouchdown> block, int32_t n) {
        reports.emplace_back(block.size(), n);
        // The closing report carries the particle count, 600, instead of a trajectory index, so it
        // is kept out of the collected blocks.
        if (n < 600) {
            EXPECT_EQ(block.back().ParticleIndex, n) << "the trajectory that completed the block";
            reported.insert(reported.end(), block.begin(), block.end());
        }
    };
    TCatalogSpecifier made;
    generator.OnFinished = [&](TTouchdownGenerator&, const TCatalogSpecifier& s) { made = s; };
    ASSERT_EQ(generator.GenerateTouchdowns(Small(), 100), Outcome::Completed);

    TCatalogSpecifier read;
    std::vector<TTouchdown> records;
    ASSERT_EQ(ReadCatalogFile(made.GetFileName(), read, &records), TCatalogFileStatus::Valid);
    EXPECT_EQ(read.TouchdownCount, generator.TouchdownCount);
    EXPECT_EQ(made.TouchdownCount, generator.TouchdownCount);
    // The size counts 16-byte records in units of 1024 bytes, plus one: 640 records give 10240 /
    // 1024 + 1 = 11.
    EXPECT_EQ(made.Size, generator.TouchdownCount * 16 / 1024 + 1);
    EXPECT_EQ(read.ParticleCount, 600);
    EXPECT_TRUE(made.FileName.starts_with("sLInfZ150o1000")) << made.FileName;
    EXPECT_TRUE(made.FileName.ends_with(".tdc"));

    // Records by trajectory, every w0 positive, every x inside the tracking distance.
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_GT(records[i].W0, 0.0f);
        EXPECT_LT(records[i].X, 40.0f);
        if (i > 0) {
            ASSERT_GE(records[i].ParticleIndex, records[i - 1].ParticleIndex);
        }
    }
    // One report per 100 records, then one for the end with the particle count.
    ASSERT_EQ(reports.size(), records.size() / 100 + 1);
    EXPECT_EQ(reports.back().second, 600);
    // The blocks joined together must equal the start of the file, which ties the report order to
    // the record order. Records after the last full block are not compared here.
    EXPECT_EQ(reported, std::vector<TTouchdown>(records.begin(), records.begin() + static_cast<long>(reported.size())));
}

TEST_F(TTouchdownGeneratorTest, ACatalogWithoutTouchdownsIsCompleteAnd89BytesLong)
{
    TTouchdownGenerator generator(nullptr, nullptr);
    const std::string bytes = Generate(generator, Small(100, 100000.0, 0.0));
    EXPECT_EQ(bytes.size(), 89u);
    EXPECT_EQ(generator.TouchdownCount, 0);
}

TEST_F(TTouchdownGeneratorTest, CancelLeavesNoFileBehind)
{
    TTouchdownGenerator generator(nullptr, nullptr);
    bool cancelled = false, finished = false;
    // Cancel is called from inside the progress callback, while the generation is still running.
    // The 5000 particles leave plenty of work after the first block of 50.
    generator.OnProgress = [&](TTouchdownGenerator& g, std::span<const TTouchdown>, int32_t) { g.Cancel(); };
    generator.OnCancelled = [&](TTouchdownGenerator&) { cancelled = true; };
    generator.OnFinished = [&](TTouchdownGenerator&, const TCatalogSpecifier&) { finished = true; };
    EXPECT_EQ(generator.GenerateTouchdowns(Small(5000), 50), Outcome::Cancelled);
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(finished);
    EXPECT_FALSE(generator.Generating);
    EXPECT_TRUE(FolderFiles().empty());
}

TEST_F(TTouchdownGeneratorTest, TurbulenceWithoutAValidCorrelationIsRefusedBeforeARun)
{
    TTouchdownGenerator generator(nullptr, nullptr);
    // One generator serves all the values, so each refusal must also leave it able to judge the
    // next request.
    for (double sigmaU : {0.8, 0.5, -2.5, 0.0}) {
        TCatalogSpecifier s = Small();
        s.SigmaU = sigmaU;
        EXPECT_EQ(generator.GenerateTouchdowns(s, 50), Outcome::Refused) << sigmaU;
        EXPECT_NE(generator.InputStatus, TTrajectoryInputStatus::Valid);
        EXPECT_NE(generator.LastMessage.find("error while generating touchdowns"), std::string::npos);
    }
    TCatalogSpecifier negative = Small(-5);
    EXPECT_EQ(generator.GenerateTouchdowns(negative, 50), Outcome::Refused);
    EXPECT_TRUE(FolderFiles().empty());
}

TEST_F(TTouchdownGeneratorTest, ANameInUseIsNeverReplaced)
{
    TTouchdownGenerator first(nullptr, nullptr), second(nullptr, nullptr);
    for (TTouchdownGenerator* g : {&first, &second}) {
        // Equal seeds and a fixed tick lead both generators to the same first name, which forces
        // the clash. As the tick never changes, it cannot be what makes the second name different.
        g->SeedFileNames(5);
        g->TickSource = [] { return 4242u; };
    }
    TCatalogSpecifier a, b;
    first.OnFinished = [&](TTouchdownGenerator&, const TCatalogSpecifier& s) { a = s; };
    second.OnFinished = [&](TTouchdownGenerator&, const TCatalogSpecifier& s) { b = s; };
    ASSERT_EQ(first.GenerateTouchdowns(Small(200), 50), Outcome::Completed);
    const std::string firstBytes = ReadFile(a.GetFileName());
    // The particle count differs from the first run, so that overwriting the first file would show
    // in its bytes.
    ASSERT_EQ(second.GenerateTouchdowns(Small(300), 50), Outcome::Completed);
    EXPECT_NE(a.FileName, b.FileName) << "the same letters and tick: the second takes another name";
    EXPECT_EQ(ReadFile(a.GetFileName()), firstBytes);
    EXPECT_EQ(FolderFiles().size(), 2u);
}

TEST_F(TTouchdownGeneratorTest, APausedGenerationWaitsInTheEventPumpAndGoesOn)
{
    HeadlessEventPump pump;
    SetCurrentEventPump(&pump);
    bool paused = true;
    // The flag is cleared only when the pump runs this action, so the generation can go on only if
    // its wait serves the pump.
    pump.Script([&] { paused = false; });
    TTouchdownGenerator generator(nullptr, &paused);
    EXPECT_EQ(generator.GenerateTouchdowns(Small(300), 50), Outcome::Completed);
    // Completion alone would not prove a pause, since a generator ignoring the flag would complete
    // too; the action must have been used up.
    EXPECT_EQ(pump.PendingActions(), 0u) << "the pause was served by the pump";
    // The pump is a local object, so it is unregistered before it goes out of scope. The checks
    // above are EXPECTs, so a failure still reaches this line.
    SetCurrentEventPump(nullptr);
}

} // namespace
