/*
 * Answers the clock by forwarding each question, and keeps no state of its own. Questions about
 * files and generators go to static functions of the device classes. The two about steps walk the
 * kind records and stop at the first yes, skipping kinds that do not drive the steps.
 */
#include "devices/TDeviceDataSources.h"

#include "devices/TFileDataDevice.h"
#include "devices/TInputDataFile.h"
#include "devices/TSignalGenerator.h"
#include "mapobjects/TKindRegistry.h"

bool TDeviceDataSources::AnyFileOpen() const
{
    return TInputDataFile::AnyFileOpen();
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

bool TDeviceDataSources::HasMoreSteps() const
{
    for (const TKindRecord* record : TKindRegistry::Instance().Records())
        if (record->DrivesSteps() && record->Steps.Delivers())
            return true;
    return false;
}

bool TDeviceDataSources::AnySourceUsable() const
{
    // A kind may leave Usable unset; it is tested before the call and then counts as not usable.
    for (const TKindRecord* record : TKindRegistry::Instance().Records())
        if (record->DrivesSteps() && record->Steps.Usable && record->Steps.Usable())
            return true;
    return false;
}
