#pragma once
// The base of every map object that moves data between the simulation and the outside world: input
// data files, data loggers and the other devices. It keeps the program-wide list of devices, carries
// the data-source events that input devices send after each line they read, and stores the source
// flag (`InputDevice`: 1 for a device that delivers data, 0 for one that takes them).
//
// Problems a device meets during a run (a file that cannot be opened, created or deleted) reach the
// user once per object and run: through the prompter, or the simulation log when nobody is there (a
// batch run); the run is stopped as by the Stop button.
#include "project/TClockedMapObject.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// The codes of the data-source events.
namespace DataSourceEvent {
constexpr uint8_t LineRead = 0; // data: the line counter
constexpr uint8_t BadLine = 1; // a line that could not be read (too long)
constexpr uint8_t InvalidLine = 2; // a line that could not be split
constexpr uint8_t MissingData = 3; // data: 1 when the line is skipped, 0 when the last good values stand
constexpr uint8_t ColumnCount = 4; // a line with the wrong number of fields
} // namespace DataSourceEvent

class TDataDevice : public TClockedMapObject
{
public:
    // The layer of the data files on the map (the View item "Data Files").
    static constexpr int8_t LayerCode = 13;

    TDataDevice(TProject* project, TPoint position);
    TDataDevice(const TDataDevice& source);
    TDataDevice(TProject* project, TLegacyStream& legacy);
    TDataDevice(TProject* project, TProjectStream& stream);
    ~TDataDevice() override;

    void Write(TProjectStream& stream) const override;
    void FinishLegacyRead(TLegacyStream& legacy, int version) override;
    void OnRunEvent(int event, int argument) override;
    // The symbol rectangle.
    QRegion CreateRegion() const override;

    // A data-source event of a producing device; only loggers act on it.
    virtual void OnDataSourceEvent(TDataDevice* sender, uint8_t code, int32_t data);

    // Sends the event to every data device, in list order, the sender included.
    static void BroadcastDataSourceEvent(TDataDevice* sender, uint8_t code, int32_t data);
    // Every data device of the project, in order of creation.
    static const std::vector<TDataDevice*>& Devices();

protected:
    // Tells the user of a problem once per object, run and text: in a message box, or in the simulation
    // log during a batch run or while a real-time server's client drives the run, when nobody is there
    // to read a box.
    void ReportProblem(const std::string& text, const std::string& caption);
    // A line in the simulation log: the object's name followed by the text (which starts with ": ").
    void LogLine(const std::string& text) const;
    // Stops the run as the Stop button does; during a batch run the batch goes on with its next project.
    void StopRun();
    // True while the clock is to stop after the current step, or its step is abandoned.
    bool StopRequested() const;

private:
    void Enter();
    // The problems reported through the prompter since the run started.
    std::set<std::string> ReportedThisRun;
};
