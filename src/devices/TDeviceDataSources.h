#pragma once
// The data devices' answers to the clock: whether a source still delivers, which sources can drive a
// run (each kind that drives the steps answers through its kind record), and whether any file data
// device exists. The program's one instance is what the clock asks
// (ProgramDataSources, installed by the core).
#include "project/TDataSources.h"

class TDeviceDataSources : public TDataSources
{
public:
    bool AnyFileOpen() const override;
    bool InputFilesActive() const override;
    bool AnyFileDataDevice() const override;
    bool AnyGeneratorRunning() const override;
    bool SignalGeneratorPresent() const override;
    bool HasMoreSteps() const override;
    bool AnySourceUsable() const override;
};
