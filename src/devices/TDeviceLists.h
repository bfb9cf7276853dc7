#pragma once
// The class lists and switches of the data devices: the devices' state of the project, kept in the
// session's kind states (project/TKindStates.h), so that a project that is created, opened or closed
// starts them afresh. The devices keep them; the clock asks about them through TDataSources only.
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

    // Input data files: all, the enabled ones and the open ones.
    std::vector<TInputDataFile*> InputFiles;
    std::vector<TInputDataFile*> EnabledInputFiles;
    std::vector<TInputDataFile*> OpenInputFiles;

    // Data loggers: all and the enabled ones; the suspension of column removal while an input file
    // rewires its connections.
    std::vector<TDataLogger*> Loggers;
    std::vector<TDataLogger*> EnabledLoggers;
    bool SuspendColumnRemoval = false;

    // Signal generators: all and the enabled ones.
    std::vector<TSignalGenerator*> Generators;
    std::vector<TSignalGenerator*> EnabledGenerators;
    // Multimeters.
    std::vector<TMultiMeter*> Meters;
    // The camera (a project holds one at most).
    std::vector<TCamera*> Cameras;
};
