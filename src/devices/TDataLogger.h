#pragma once
// A data logger: writes simulation results to an output data file. Any channel of any object can be
// connected to one of its columns; in clock pass 35 every column takes its source's value and the
// logger writes one step line. The file starts with a header block (project, date, the open warnings
// and notices, a legend naming the source of every column) and the column numbers; in-line messages
// between the step lines tell of skipped input lines and of object errors.
//
// The "File name" channel may switch the output file from step to step; a name that points at the
// project's own file, at an input data file of the project or at a folder is refused, and every switch
// is written to the simulation log.
#include "devices/TFileDataDevice.h"
#include "mapobjects/TDelimitedOutput.h"

#include <cstdint>
#include <string>
#include <vector>

class TDataLogger : public TFileDataDevice, public TDelimitedOutput
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 25;
    char GetColumnDelimiter() const override { return ColumnDelimiter; }
    static constexpr uint8_t SettingsChanged = 67;
    static inline const std::string FileNameLabel = "File name";
    static inline const std::string NotConnectedText = "(not connected)";

    TDataLogger(TProject* project, TPoint position);
    TDataLogger(TProject* project, TLegacyStream& legacy);
    TDataLogger(TProject* project, TProjectStream& stream);
    ~TDataLogger() override;

    // ---- Overrides ----
    void SetEnabled(bool enabled) override;
    void DefineChannels() override;
    void OnResetRequest() override;
    void OnClockEvent(float time, uint8_t pass) override;
    std::string GetListName() const override;
    void Write(TProjectStream& stream) const override;
    void FinishLegacyRead(TLegacyStream& legacy, int version) override;
    void OnChannelUpdated(TDataChannel* channel) override;
    void OnRunEvent(int event, int argument) override;
    void ShowInInfoPanel(TPoint point) override;
    void WriteSummary(TStringList& list) const override;
    void AddChannelMenuItems(TMapObject* other, TChannelMenu& owner, bool includeConnected, int tag) override;
    void OnChannelConnected(TDataChannel* channel) override;
    void OnChannelDisconnected(TDataChannel* channel) override;
    bool HasChannels(TMapObject* other) const override;
    // Only the channels on the bus: a column taken off answers nothing.
    bool IsValidChannel(TDataChannel* channel) const override;
    bool WriteChannel(TDataChannel* channel, const std::string& value) override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    void OnDataSourceEvent(TDataDevice* sender, uint8_t code, int32_t data) override;
    void OpenFile() override;
    void CloseFile() override;
    void FinishOutput() override;
    void SetFileName(const std::string& path) override;
    void SetChannelCount(int count) override;

    // ---- Settings; each marks change 67 when the value changes ----
    void SetInlineMessages(bool on);
    void SetFixedSignificantFigures(bool on);
    // 1 to 17 figures.
    void SetSignificantFigures(int32_t count);
    void SetNumberFormat(uint8_t format);

    // A new column at the index (appended when the index is outside the columns), for a connection
    // that ends at the logger; the columns after it are renumbered.
    TDataChannel* InsertColumn(int index);
    // Rebuilds the columns from the sources of its channels: columns without a source go, the order of
    // the others stays.
    void CompactColumns();
    // One column's text as the file shows it.
    std::string FormatValue(const std::string& text) const;
    TDataChannel* GetFileNameChannel() const { return FileNameChannel; }
    // The channel of column i (0-based), or null.
    TDataChannel* ColumnChannel(int index) const;

    static const std::vector<TDataLogger*>& Loggers();
    // Every logger compacts its columns (after an input data file rewired its connections).
    static void CompactAllLoggers();

    // ---- Fields ----
    bool InlineMessages = true;
    bool FixedSignificantFigures = false;
    bool LineWritten = false;
    int32_t SignificantFigures = 4;
    uint8_t NumberFormat = 0;
    std::string NumberPattern;
    std::vector<std::string> PreviousValues;

protected:
    const QImage& Symbol() const override;
    const QImage& ListIcon() const override;
    TPoint ListIconOffset() const override { return TPoint{0, 3}; }

private:
    void SetIdentity();
    void TakeProgramDefaults();
    void FinishLoad();
    void CheckSettings();
    // After loading: a missing folder is replaced by one the user chooses.
    void LocateMissingFolder();
    void EvaluateFileNameError();
    void RebuildValueLists();
    void RenumberColumns();
    bool IsColumn(const TDataChannel* channel) const;
    // The file name that the "File name" channel delivers, unless it must be refused.
    bool TakeChannelFileName(const std::string& text);
    void WriteHeader();
    void WriteStepLine();
    // Channels taken off the bus while a channel's own code may still be on the stack; freed later.
    void FreeRemovedChannels();

    TDataChannel* FileNameChannel = nullptr;
    // The run started without a file name, which its "File name" channel is to bring: the first name
    // it brings opens the file.
    bool AwaitingFileName = false;
    struct TRemovedColumn
    {
        TDataChannel* Channel;
        int Index;
    };
    std::vector<TRemovedColumn> RemovedColumns;
};
