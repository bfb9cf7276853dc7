#include "devices/TDeviceDataSources.h"

#include "devices/TCerexDataFile.h"
#include "devices/TFileDataDevice.h"
#include "devices/TInputDataFile.h"
#include "devices/TSignalGenerator.h"

bool TDeviceDataSources::AnyFileOpen() const
{
    return TInputDataFile::AnyFileOpen();
}

bool TDeviceDataSources::AnyCerexFileOpen() const
{
    return TCerexDataFile::AnyFileOpen();
}

bool TDeviceDataSources::CerexFilesActive() const
{
    return TCerexDataFile::CerexFilesActive();
}

bool TDeviceDataSources::InputFilesActive() const
{
    return TInputDataFile::InputFilesActive();
}

bool TDeviceDataSources::AnyFileDataDevice() const
{
    return !TFileDataDevice::FileDevices().empty();
}

bool TDeviceDataSources::AnyGeneratorRunning() const
{
    return TSignalGenerator::AnyGeneratorRunning();
}

bool TDeviceDataSources::SignalGeneratorPresent() const
{
    return TSignalGenerator::SignalGeneratorPresent();
}
