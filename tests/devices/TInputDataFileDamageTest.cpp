// Damaged and binary input data files, and damaged records of the devices in project files: each gives
// messages (in-line lines of the output file, the simulation log) or a refused load, never a crash.
// These tests also run under the address and undefined-behaviour sanitizers.
#include "DeviceFixtures.h"

#include "mapobjects/RecordRoundTrip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace vortisan::test {
namespace {

class TInputDataFileDamageTest : public DeviceFixture
{
protected:
    // Bytes of a pseudo-random generator (a fixed linear congruential one), every value from 0 to 255
    // but the end-of-data character, so that the whole file is read.
    static std::string NoiseBytes(std::size_t count, uint32_t seed)
    {
        std::string bytes(count, '\0');
        for (char& byte : bytes) {
            seed = seed * 1664525u + 1013904223u;
            byte = static_cast<char>(seed >> 24);
            if (byte == TDataLineReader::EndOfData)
                byte = '\x1B';
        }
        return bytes;
    }
    // Runs the file through an input file of `columns` columns into a logger; the logger's file.
    std::string RunThrough(const std::string& bytes, int columns)
    {
        Session().Program.Defaults.DataLogger.WriteHeader = false;
        Session().Program.Defaults.DataLogger.WriteColumnNumbers = false;
        TInputDataFile* input = MakeInput(WriteFile("damaged.dat", bytes), columns);
        std::vector<TDataChannel*> sources;
        for (int c = 0; c < columns; ++c)
            sources.push_back(input->GetDataBus().GetChannel(c));
        const std::string out = PathOf("out.dat");
        MakeLogger(out, sources);
        Run();
        EXPECT_FALSE(TInputDataFile::AnyFileOpen());
        EXPECT_FALSE(Session().Project.SimulationRunning);
        return ReadFile(out);
    }
    // A fresh project for the next file.
    void Renew()
    {
        Project.reset();
        Session().Reset();
        Project = std::make_unique<TProject>(640, 480);
    }
    // Every line of an output file of `columns` columns is an in-line message or a step line.
    static void ExpectMessagesAndStepLines(const std::string& out, int columns)
    {
        std::size_t start = 0;
        while (start < out.size()) {
            const std::size_t end = out.find("\r\n", start);
            ASSERT_NE(end, std::string::npos);
            const std::string line = out.substr(start, end - start);
            const bool message = line.find(" in input file; ") != std::string::npos;
            EXPECT_TRUE(message || Count(line, " ") == columns - 1) << line;
            start = end + 2;
        }
    }
    static int Count(const std::string& text, const std::string& part)
    {
        int n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
};

TEST_F(TInputDataFileDamageTest, ABinaryFileEndsTheRunWithMessages)
{
    const std::string out = RunThrough(NoiseBytes(200000, 7), 3);
    EXPECT_TRUE(LogHas("Input Data File 1: reached end of file."));
    // Whatever the lines gave, every step line has three fields and every other line is a message.
    ExpectMessagesAndStepLines(out, 3);
}

// The sweep below is shared out among four tests (every fourth file each), so that each stays short and
// they run side by side.
class TInputDataFileSweepDamageTest : public TInputDataFileDamageTest, public ::testing::WithParamInterface<int>
{
public:
    static constexpr int Parts = 4;
};

// A good data file cut short anywhere, or with a few bytes changed to any value (line ends, NULs, the
// end-of-data character, bytes above 127 among them): every run ends, and the output holds messages and
// step lines only.
TEST_P(TInputDataFileSweepDamageTest, ADataFileCutShortOrWithRandomByteDamageGivesMessagesNeverACrash)
{
    const std::string good = "1,2.5,3\r\n2,-9999,4\r\n3,1e5,x\r\n\r\n4 5 6\r\n5;6;7;8\r\n6,-99990,9";
    std::vector<std::string> files;
    for (std::size_t length = 0; length <= good.size(); length += 3)
        files.push_back(good.substr(0, length));
    std::mt19937 random(20261215);
    std::uniform_int_distribution<std::size_t> position(0, good.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> count(1, 6);
    for (int round = 0; round < 60; ++round) {
        std::string bytes = good;
        for (int n = count(random); n > 0; --n)
            bytes[position(random)] = static_cast<char>(byte(random));
        files.push_back(bytes);
    }
    for (auto n = static_cast<std::size_t>(GetParam()); n < files.size(); n += Parts) {
        SCOPED_TRACE(::testing::PrintToString(files[n]));
        ExpectMessagesAndStepLines(RunThrough(files[n], 3), 3);
        Renew();
    }
}

INSTANTIATE_TEST_SUITE_P(Part, TInputDataFileSweepDamageTest,
                         ::testing::Range(0, TInputDataFileSweepDamageTest::Parts));

TEST_F(TInputDataFileDamageTest, OverLongLinesAndNulsAmongGoodLines)
{
    std::string bytes = "1 2\n";
    bytes += std::string(7000, '9') + "\n"; // one bad line, however long
    bytes += std::string("3\0 4\n", 5); // a NUL inside a field is dropped
    bytes += "5 6 7\n"; // three fields
    bytes += "\xE9 8"; // Latin-1 without a line end
    const std::string out = RunThrough(bytes, 2);
    EXPECT_EQ(out,
              "1 2\r\n"
              "Bad data encountered in input file; skipped line.\r\n"
              "3 4\r\n"
              "Incorrect column count in input file; skipped line.\r\n"
              "\xE9 8\r\n");
}

TEST_F(TInputDataFileDamageTest, AnEmptyFileAndAFileOfLineEndsGiveNoStep)
{
    for (const std::string& bytes : {std::string(), std::string("\r\n\r\n\n"),
                                     std::string("\x1A"
                                                 "1 2\n")}) {
        const std::string out = RunThrough(bytes, 2);
        EXPECT_EQ(out, "");
        EXPECT_EQ(Steps(), 1) << "the first step finds no line and is abandoned";
        Renew();
    }
}

// Every shortened record of a device reads without a crash; one cut before its last fields fails.
TEST_F(TInputDataFileDamageTest, ShortenedDeviceRecordsAreRefused)
{
    TInputDataFile* input = MakeInput(WriteFile("data.txt", "1\n"), 3);
    TDataLogger* logger = MakeLogger(PathOf("out.dat"), {input->GetDataBus().GetChannel(0)});
    const auto check = [](const std::string& record, auto read) {
        for (std::size_t size = 1; size < record.size(); size += 7) {
            bool ok = true;
            const bool made = read(record.substr(0, size), ok);
            if (made && size + 32 < record.size()) {
                EXPECT_FALSE(ok) << size;
            }
        }
    };
    check(WriteRecord(Project.get(), *input), [this](const std::string& bytes, bool& ok) {
        return ReadRecord<TInputDataFile>(Project.get(), bytes, ok) != nullptr;
    });
    check(WriteRecord(Project.get(), *logger), [this](const std::string& bytes, bool& ok) {
        return ReadRecord<TDataLogger>(Project.get(), bytes, ok) != nullptr;
    });
}

TEST_F(TInputDataFileDamageTest, OutOfRangeSettingsInARecordAreBounded)
{
    TDataLogger* logger = MakeLogger(PathOf("out.dat"), {});
    logger->SignificantFigures = 2'000'000'000;
    logger->NumberFormat = 9;
    logger->FileMode = 77;
    bool ok = false;
    auto* copy = RoundTrip<TDataLogger>(Project.get(), *logger, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(copy->SignificantFigures, 17);
    EXPECT_EQ(copy->NumberFormat, 0);
    EXPECT_EQ(copy->FileMode, TFileDataDevice::OverwriteMode);
    TInputDataFile* input = MakeInput(WriteFile("data.txt", "1\n"), 1);
    input->HeaderLineCount = -5;
    input->KeyColumn = -40;
    auto* inputCopy = RoundTrip<TInputDataFile>(Project.get(), *input, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(inputCopy->HeaderLineCount, 0);
    EXPECT_EQ(inputCopy->KeyColumn, -1);
}

} // namespace
} // namespace vortisan::test
