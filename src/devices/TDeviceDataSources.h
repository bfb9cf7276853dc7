#pragma once
// The data devices' answers to the clock: whether a source still delivers, which sources can drive a
// run, and whether any file data device exists. The program's one instance is what the clock asks
// (ProgramDataSources, installed by the core).
#include "project/TDataSources.h"

class TDeviceDataSources : public TDataSources
{
public:
    bool AnyFileOpen() const override;
    bool AnyCerexFileOpen() const override;
    bool InputFilesActive() const override;
    bool CerexFilesActive() const override;
    bool AnyFileDataDevice() const override;
    bool AnyGeneratorRunning() const override;
    bool SignalGeneratorPresent() const override;
};
