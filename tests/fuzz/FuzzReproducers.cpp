// Writes the damaged projects of DamagedProjects.h and LegacyProjects.h into the reproducers' folder, as
// the program writes projects now and as old files were:
//   vortisan_fuzz_reproducers tests/fuzz/reproducers
// (into its project_file and legacy_objects folders). Exit code 1 when a field to damage is no longer
// where the list says (the list must then follow the format) or a file cannot be written.
#include "DamagedProjects.h"
#include "FuzzSession.h"
#include "LegacyProjects.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

bool WriteReproducer(const std::filesystem::path& path, const std::string& bytes, const std::string& what)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::cerr << path.filename().string() << ": cannot be written\n";
        return false;
    }
    std::cout << path.filename().string() << ": " << what << "\n";
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: vortisan_fuzz_reproducers FOLDER\n";
        return 1;
    }
    const std::filesystem::path current = std::filesystem::path(argv[1]) / "project_file";
    const std::filesystem::path legacy = std::filesystem::path(argv[1]) / "legacy_objects";
    std::filesystem::create_directories(current);
    std::filesystem::create_directories(legacy);
    int failures = 0;
    for (const vortisan::fuzz::TDamagedProject& damaged : vortisan::fuzz::DamagedProjects()) {
        std::string bytes;
        {
            vortisan::fuzz::TFuzzSession session;
            bytes = vortisan::fuzz::DamagedProjectBytes(damaged);
        }
        if (bytes.empty()) {
            std::cerr << damaged.FileName << ": the field to damage was not found\n";
            ++failures;
            continue;
        }
        failures += WriteReproducer(current / damaged.FileName, bytes, damaged.What) ? 0 : 1;
    }
    for (const vortisan::fuzz::TLegacyDamagedProject& damaged : vortisan::fuzz::LegacyDamagedProjects())
        failures += WriteReproducer(legacy / damaged.FileName, vortisan::fuzz::LegacyDamagedProjectBytes(damaged).Input,
                                    damaged.What)
            ? 0
            : 1;
    return failures == 0 ? 0 : 1;
}
