// Runs a fuzz target's entry point over files, for builds without libFuzzer: each argument is a file or
// a folder whose files are taken in name order. Names the slowest input, so that one that takes long is
// seen. Exit code 0 when every input ran (a finding aborts the program).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path path(argv[i]);
        if (fs::is_directory(path)) {
            std::vector<fs::path> files;
            for (const auto& entry : fs::recursive_directory_iterator(path))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else if (fs::is_regular_file(path)) {
            inputs.push_back(path);
        } else {
            std::cerr << "no such file or folder: " << path << "\n";
            return 1;
        }
    }
    double slowest = 0.0;
    fs::path slowestInput;
    for (const fs::path& input : inputs) {
        std::ifstream file(input, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const auto start = std::chrono::steady_clock::now();
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds >= slowest) {
            slowest = seconds;
            slowestInput = input;
        }
    }
    std::cout << "ran " << inputs.size() << " inputs";
    if (!inputs.empty())
        std::cout << "; slowest " << slowestInput.filename().string() << " in " << slowest << " s";
    std::cout << "\n";
    return 0;
}
