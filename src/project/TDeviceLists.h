#pragma once
// The class lists and switches of the data devices. They belong to the project state, so a project
// that is created, opened or closed starts them afresh. The devices keep them (devices/); the clock
// asks about them through TDataSources only.
#include <cstdint>
#include <vector>

class TDataDevice;
class TFileDataDevice;
class TInputDataFile;
class TDataLogger;
class TSignalGenerator;
class TMultiMeter;
class TCamera;

struct TDeviceLists;
// The lists of the session's current project.
TDeviceLists& SessionDeviceLists();

struct TDeviceLists
{
    // Every data device, in order of creation.
    std::vector<TDataDevice*> Devices;
    // Every file data device, and the enabled ones that hold an error code (they keep Run disabled).
    std::vector<TFileDataDevice*> FileDevices;
    std::vector<TFileDataDevice*> ErrorList;
    // The "Use files" switch of the main window.
    bool UseFiles = true;
    // The overwrite question of the current run start: asked yet, and the last answer (1 OK, 6 Yes,
    // 7 No). One question covers every output file of a start.
    bool OverwriteAsked = false;
    int OverwriteAnswer = 1;

    // Input data files: all, the enabled ones and the open ones; and the stored class value.
    std::vector<TInputDataFile*> InputFiles;
    std::vector<TInputDataFile*> EnabledInputFiles;
    std::vector<TInputDataFile*> OpenInputFiles;
    int32_t InputFileClassValue = 0;

    // Data loggers: all and the enabled ones; the suspension of column removal while an input file
    // rewires its connections; and the stored class value.
    std::vector<TDataLogger*> Loggers;
    std::vector<TDataLogger*> EnabledLoggers;
    bool SuspendColumnRemoval = false;
    int32_t LoggerClassValue = 0;

    // Signal generators: all and the enabled ones.
    std::vector<TSignalGenerator*> Generators;
    std::vector<TSignalGenerator*> EnabledGenerators;
    // Multimeters, and their copy counter (written with every meter, set by every one read).
    std::vector<TMultiMeter*> Meters;
    int32_t MeterCopies = 0;
    // The camera (a project holds one at most) and its stored class value.
    std::vector<TCamera*> Cameras;
    int32_t CameraClassValue = 0;
};
