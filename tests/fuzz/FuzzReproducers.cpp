// Writes the damaged projects of DamagedProjects.h into a folder, as the program writes projects now:
//   vortisan_fuzz_reproducers tests/fuzz/reproducers/project_file
// Exit code 1 when a field to damage is no longer where the list says (the list must then follow the
// format) or a file cannot be written.
#include "DamagedProjects.h"
#include "FuzzSession.h"

#include <filesystem>
#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: vortisan_fuzz_reproducers FOLDER\n";
        return 1;
    }
    const std::filesystem::path folder(argv[1]);
    std::filesystem::create_directories(folder);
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
        std::ofstream out(folder / damaged.FileName, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::cerr << damaged.FileName << ": cannot be written\n";
            ++failures;
            continue;
        }
        std::cout << damaged.FileName << ": " << damaged.What << "\n";
    }
    return failures == 0 ? 0 : 1;
}
