#pragma once
// What the instrument-file device and its file sensors share for the life of one project: whether a
// device exists and has its file open, the dialog's last update mode, and what the last parse of the
// file's column headers found (the file sensors, the error, the gases used and the names of the five
// user-defined gases). The session keeps it among the kinds' project states, so a new project starts afresh.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TCerexSensorFileData;

struct TCerexState;
// The state of the session's current project.
TCerexState& SessionCerexState();

struct TCerexState
{
    bool DeviceExists = false;
    bool FileOpen = false;
    // 0 "As required", 1 "Show all"; a new device takes it.
    uint8_t LastUpdateMode = 1;

    // The file sensors in order of first appearance in the header (owned by the header functions,
    // which delete them at every reset and with the device).
    std::vector<TCerexSensorFileData*> FileSensors;
    // The error code of the last header parse and the text being parsed.
    uint8_t HeaderError = 0;
    std::string CurrentText;
    // Some column used the short header form (the gas alone).
    bool ShortForm = false;
    // Per tracer species: some file sensor measures it.
    std::array<bool, 52> GasUsed{};
    // The names of the user-defined gases 37..41.
    std::array<std::string, 5> UserGasNames{"Gas1", "Gas2", "Gas3", "Gas4", "Gas5"};
};
