#pragma once
// A scratch catalog folder and writers of catalog files byte by byte, for the catalog tests.
#include "dispersion/TCatalogSpecifier.h"
#include "project/TSession.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

namespace vortisan::test {

// A fresh empty folder under the system's temporary folder, removed with the fixture.
class TScratchFolder
{
public:
    TScratchFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Path = std::filesystem::temp_directory_path() /
            ("vortisan-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
             std::to_string(::getpid()));
        std::filesystem::remove_all(Path);
        std::filesystem::create_directories(Path);
    }
    ~TScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    // With the trailing '/'.
    std::string Folder() const { return Path.string() + "/"; }
    std::filesystem::path Path;
};

template <class T> void Append(std::string& bytes, T value)
{
    char b[sizeof value];
    std::memcpy(b, &value, sizeof value);
    bytes.append(b, sizeof value);
}

// A neutral catalog specifier as the backward model asks for one by default.
inline TCatalogSpecifier DefaultSpecifier(int32_t particles = 50000, double moLength = 100000.0)
{
    return TCatalogSpecifier("", "", particles, 0.02, 1.5, 0.01, moLength, 500.0, 100.0, 1.25, 2.5, 2.0, 0.5);
}

// The marked layout: the header bytes of `header` (its touchdown count replaced by the records' number),
// then the records.
inline std::string CatalogBytes(TCatalogSpecifier header, const std::vector<TTouchdown>& records)
{
    header.TouchdownCount = static_cast<int32_t>(records.size());
    const auto h = header.HeaderBytes();
    std::string bytes(h.begin(), h.end());
    for (const TTouchdown& r : records) {
        Append(bytes, r.ParticleIndex);
        Append(bytes, r.X);
        Append(bytes, r.Y);
        Append(bytes, r.W0);
    }
    return bytes;
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

inline std::vector<TTouchdown> SomeRecords(int count)
{
    std::vector<TTouchdown> records;
    for (int i = 0; i < count; ++i)
        records.emplace_back(i / 3, 1.0f + 0.5f * static_cast<float>(i), -0.25f * static_cast<float>(i % 7), 0.1f);
    return records;
}

// Each test starts from the program's start state (the LS models' shared state included).
class CatalogTest : public ::testing::Test
{
protected:
    CatalogTest() { Session().Reset(); }
    ~CatalogTest() override { Session().Reset(); }
    TScratchFolder Scratch;
};

} // namespace vortisan::test
