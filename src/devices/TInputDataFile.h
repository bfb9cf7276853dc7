#pragma once
// An input data file: a delimited text file that feeds measured data into a simulation, one data line
// per step. In clock pass 2 it reads the next usable line and sends the text of column i through its
// output channel i to the connected sensors and devices. The file opens when a run starts, skips its
// header lines, and closes when no data remain; the clock runs on while an input file is open, so the
// run ends when the data end.
//
// Lines that cannot be used are skipped with a data-source event that the data loggers write as an
// in-line message: a line too long (bad line), a line with missing data (when such lines are skipped),
// a line with the wrong number of columns. A key column can skip lines by a symbol.
#include "devices/TDataLineReader.h"
#include "devices/TFileDataDevice.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TInputDataFile : public TFileDataDevice
{
public:
    // The block of field keys the class writes in project files: stored, never changed.
    static constexpr std::int16_t ClassID = 34;
    // Change codes.
    static constexpr uint8_t ReadFailed = 69;
    // The delimiter slots.
    static constexpr int CommaSlot = 0;
    static constexpr int SpaceSlot = 1;
    static constexpr int TabSlot = 2;
    static constexpr int ColonSlot = 3;
    static constexpr int SemicolonSlot = 4;
    static constexpr int OtherSlot = 5;

    TInputDataFile(TProject* project, TPoint position);
    TInputDataFile(TProject* project, TLegacyStream& legacy);
    TInputDataFile(TProject* project, TProjectStream& stream);
    ~TInputDataFile() override;

    // ---- Overrides ----
    void SetEnabled(bool enabled) override;
    void DefineChannels() override;
    void OnResetRequest() override;
    void OnClockEvent(float time, uint8_t pass) override;
    std::string GetListName() const override;
    void Write(TProjectStream& stream) const override;
    void FinishLegacyRead(TLegacyStream& legacy, int version) override;
    void WriteSummary(TStringList& list) const override;
    bool IsValidChannel(TDataChannel* channel) const override;
    void OpenFile() override;
    void CloseFile() override;
    void FinishOutput() override;
    void SetFolder(const std::string& folder) override;

    // ---- Settings; each marks change 67 when the value changes ----
    void SetSkipLineIfMissing(bool skip);
    // Slot 0 to 5; 0 switches the slot off.
    void SetDelimiter(int slot, char delimiter);
    char GetDelimiter(int slot) const;
    void SetKeyColumn(int32_t column);
    void SetMissingDataSymbol(const std::string& symbol);
    void SetSkipSymbol(const std::string& symbol);
    void SetProcessSymbol(const std::string& symbol);

    // The last line read, trimmed (the information panel and the camera's stamp show it).
    std::string GetRecentLine() const;
    // Whether the last read of a step found a line to send.
    bool HasValidLine() const { return ValidLine; }

    // ---- For the dialog ----
    // The fields of the first readable, not blank line after `headerCount` lines, looking at 128
    // lines at most; 0 when there is none or the file cannot be read.
    static int CountFileColumns(const std::string& fileName, const TDelimiterSlots& delimiters, int headerCount);
    // The first ten lines of the file split into fields, and the column count (the field count of the
    // first readable line from line `headerCount` on, looking at 100 lines at most); -1 when the file
    // cannot be read (a message says why).
    static int PreviewFile(const std::string& fileName, const TDelimiterSlots& delimiters, int headerCount,
                           std::vector<std::vector<std::string>>& rows);
    // How the dialogs name column `column` (from 0): its number, followed in brackets by the first
    // line's field in that column when the file has header lines, unless the field is empty or a number
    // (a value, not a name).
    static std::string ColumnName(int column, const std::string& firstLineField, int headerLines);
    // The names of this device's columns, one per channel, from its file with its delimiters and header
    // lines; just the numbers when the file cannot be read.
    std::vector<std::string> ColumnNames() const;

    // The dialog's column connections: the file gets `count` columns, column c feeds every channel of
    // `targets`[c]; a target of this file itself makes c the key column. Data loggers keep their columns
    // meanwhile and then drop those left without a source.
    void ApplyColumnConnections(const std::vector<std::vector<TDataChannel*>>& targets, int count);

    // ---- Class-wide answers for the clock ----
    // "Use files" on and at least one input data file open.
    static bool AnyFileOpen();
    // No file device with errors, an input data file enabled, and "Use files" on.
    static bool InputFilesActive();
    static const std::vector<TInputDataFile*>& InputFiles();

    // ---- Fields ----
    bool HeaderSkipOff = true;
    bool SkipLineIfMissing = true;
    bool ValidLine = false;
    bool LineRead = false;
    TDelimiterSlots Delimiters{',', ' ', '\t', ':', ';', 0};
    int32_t HeaderLineCount = 1;
    int32_t KeyColumn = -1;
    std::string MissingDataSymbol;
    std::string SkipSymbol;
    std::string ProcessSymbol;

protected:
    const QImage& Symbol() const override;
    const QImage& ListIcon() const override;
    TPoint ListIconOffset() const override { return TPoint{0, 2}; }

private:
    void SetIdentity();
    void TakeProgramDefaults();
    void FinishLoad();
    // After loading: a file that is not in its folder is searched for, when the user wishes.
    void LocateMissingFile();
    // Reads up to the next usable line (ValidLine), sending a data-source event for each line skipped.
    void ReadDataLine();
    // Closes the file when no data remain and says so in the simulation log.
    void CloseAtEndOfData();
    void SetOpen(bool open);

    // The last line read (at most 3000 characters).
    std::string RecentLine;
    // The fields of the last line read.
    std::vector<std::string> Fields;
    // The columns that have sent a value since the file was opened: only their receivers have a last good
    // value for a missing one to stand for.
    std::vector<bool> ColumnsSent;
};
