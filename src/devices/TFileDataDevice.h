#pragma once
// The base of the data devices that read or write one file per run: the input data file and the data
// logger (and later the chart recorder, the camera and the instrument files). It holds the file's
// name, folder and full path, the file mode (overwrite or append), the column delimiter, the current
// text of each column, and the open stream while a run uses the file. The run events drive the file:
// opened at the run's start, finished when the run is stopped, closed when it completes.
//
// A device without a file name holds error 58; while any enabled file data device holds an error
// code, Run stays disabled. The "Use files" switch of the main window makes every file device active
// or inactive.
#include "devices/TDataDevice.h"
#include "devices/TDataLineReader.h"
#include "platform/TCheckedFile.h"

#include <QImage>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

class TFileDataDevice : public TDataDevice
{
public:
    static constexpr int NoFileNameError = 58;
    // Change codes.
    static constexpr uint8_t FileNameChanged = 58;
    static constexpr uint8_t DelimiterChanged = 29;
    static constexpr uint8_t SettingsChanged = 67;
    // File modes as stored.
    static constexpr uint16_t OverwriteMode = 0xFFFF;
    static constexpr uint16_t AppendMode = 2;
    // The longest line of a data file: 3000 characters.
    static constexpr std::size_t MaxLineLength = 3000;

    TFileDataDevice(TProject* project, TPoint position);
    TFileDataDevice(const TFileDataDevice& source);
    TFileDataDevice(TProject* project, TLegacyStream& legacy);
    TFileDataDevice(TProject* project, TProjectStream& stream);
    ~TFileDataDevice() override;

    // ---- Added operations ----
    virtual void OpenFile() = 0;
    // Drops the stream.
    virtual void CloseFile();
    // The full path; the folder and the file name follow from it. Error 58 while it is empty.
    virtual void SetFileName(const std::string& path);
    virtual void SetFolder(const std::string& folder);
    virtual void SetColumnDelimiter(char delimiter);
    // At a stopped run; the base closes the file.
    virtual void FinishOutput();
    // Rebuilds the column channels for n columns.
    virtual void SetChannelCount(int count);
    void SetFileMode(uint16_t mode);

    // ---- Overrides ----
    void SetEnabled(bool enabled) override;
    void UpdateScreenPosition() override;
    void Draw(QPainter* canvas) override;
    void DrawIcon(QPainter* canvas, const TRect& rect) override;
    void Write(TProjectStream& stream) const override;
    void ResolveLinks() override;
    void AppendErrorMessages(TStringList& list) const override;
    void AppendWarningMessages(TStringList& list) const override;
    void ObjectChanged(TMapObject* sender, uint8_t code) override;
    // What ObjectChanged reacts to.
    friend TChangeInterest HeardChangesOf<TFileDataDevice>();
    void OnRunEvent(int event, int argument) override;
    std::string GetChannelText(TDataChannel* channel, TMapObject* requester) override;
    void OnSelectRequest(TMessage& message) override;

    bool IsFileOpen() const { return Stream != nullptr || Output != nullptr; }
    // Where the file lies on disc: a relative path is taken from the folder of the project file, so that
    // a project copied with its files reads and writes its own. While the project has no file, a file
    // read is taken from the working folder and a file written goes to the program's Output folder.
    std::string PathOnDisc() const;
    // The file's name as the summaries and the simulation log show it: as stored, but the whole path
    // for an output file of an untitled project, which goes to the program's Output folder.
    std::string ShownFileName() const;

    // ---- The program-wide switch and lists ----
    // Sets "Use files" and makes every file data device active or inactive with it.
    static void SetUseFiles(bool on);
    static bool UseFiles();
    static const std::vector<TFileDataDevice*>& FileDevices();
    // The enabled file data devices that hold an error code.
    static const std::vector<TFileDataDevice*>& DevicesWithErrors();
    // After a project was read: the remembered data input and output folders become the folders of the
    // first input data file and the first data logger whose folder exists.
    static void RememberFolders();

    // ---- Fields ----
    bool KeepConnections = true;
    bool Redefining = false;
    char ColumnDelimiter = ' ';
    int32_t ChannelCount = 0;
    int32_t LineCounter = 0;
    uint16_t FileMode = OverwriteMode;
    std::string Folder;
    std::string FileName;
    std::string FullPath;
    // The current text of each column.
    std::vector<std::string> Values;
    // The output file was created by this opening: it gets the header block (transient).
    bool HeaderNeeded = false;

protected:
    // ---- The output data file of data loggers and chart recorders (TFileDataDeviceOutput.cpp) ----
    // One column of the file: its source channel and the number of values the source carries.
    struct TOutputColumn
    {
        const TDataChannel* Source = nullptr;
        int Width = 1;
    };
    // Opens the file at the full path: created in overwrite mode (or when missing), else appended to.
    // With `askOverwrite` the run's one overwrite question is asked first; No stops the run. A file
    // that may not be written (a folder, the project file, an input file, a log of the batch) or
    // cannot be made is reported and stops the run. False when no file is open afterwards.
    bool OpenOutputFile(bool askOverwrite);
    // The reason to refuse the file as an output file, or empty; a relative name lies beside the
    // project file.
    std::string OutputRefusalReason(const std::string& name) const;
    // The header block and the column numbers, for a file this opening created.
    void WriteOutputHeader(const std::vector<TOutputColumn>& columns, bool inlineMessages);
    // One line, ended by CR LF.
    void WriteOutputLine(const std::string& text);
    // The in-line message of a data-source event of an input device (a skipped or repaired line).
    void WriteDataSourceMessage(const TDataDevice* sender, uint8_t code, int32_t data);
    // After a step line: the project's error message lines, then a warning line for each tracer whose fit
    // left a reading far off in this step, so that the file marks the periods whose rates are in doubt.
    void WriteOutputStepMessages();
    // Flushes; a file that cannot be written any more is closed, reported with the system's reason, the
    // step fails and the run stops. False then.
    bool FlushOutput();
    // Closes the output file; a failure to write its last bytes is reported as FlushOutput reports it.
    void CloseOutput();
    // At a stopped run: closes the file. A run stopped by the person deletes it when this run created it
    // (overwrite mode, not real time) and the option says so or `always` (a failed deletion is
    // reported). A run stopped by a failure or a signal keeps it, its end marked in the file (with
    // `noteInFile`) and in the simulation log.
    void DeleteIncompleteOutput(bool always, bool noteInFile);
    // The file was created or replaced by this run: only such a file is deleted when the run stops.
    bool CreatedThisRun = false;
    // An output file was opened in this run.
    bool OutputOpenedThisRun = false;

    // The pictures of the class and where the list icon stands in its area.
    virtual const QImage& Symbol() const = 0;
    virtual const QImage& ListIcon() const = 0;
    virtual TPoint ListIconOffset() const { return TPoint{0, 0}; }
    // The device is in the error list exactly while it is enabled and holds an error code; Run follows.
    void UpdateErrorList();
    // Sets the picture's size and centres it on the object's position.
    void FitSymbol();
    // The class's kind, clocked kind, source flag and base name, and its picture's size.
    void SetDeviceIdentity(TKind kind, uint8_t clockedKind, uint8_t inputDevice, const std::string& baseName);
    // The folder part and the name part of the full path.
    void SplitFullPath();
    // The summary lines that end a file device's summary early: not enabled, not activated, no file.
    // False when one of them was written.
    bool WriteFileStateLines(TStringList& list) const;
    // A loaded project names a file or folder of this device that is not there. In batch mode nobody can
    // answer: the project does not load, with `refusal` as the reason, and the answer is false. Else the
    // user is about to be asked (the project notes a message shown) and the answer is true.
    bool MayAskAboutMissingPlace(const std::string& refusal);

    // ---- Reading input files, shared by the input devices ----
    // The next line worth splitting: a line too long is a bad line (data-source event 1, a beep when
    // the option asks for one, and it counts); empty lines are passed over; every line taken counts.
    // `recent`, when given, receives each line as read. False when no data remain.
    bool ReadCountedLine(TDataLineReader& reader, std::string& line, std::string* recent = nullptr);
    // Whether column c's channel sends to some receiver.
    bool ColumnConnected(std::size_t column) const;
    // Sends each field, trimmed, through its column's channel, unless it holds the missing-data symbol
    // (the receivers then keep their last value). A failure reports error 5 and stops.
    void TransmitFields(const std::vector<std::string>& fields, const std::string& missingSymbol);

    // The file read by an input device.
    std::unique_ptr<std::fstream> Stream;
    // The output file of a data logger or chart recorder, every write checked.
    std::unique_ptr<TCheckedFile> Output;

private:
    void OutputOpenFailed(const std::string& reason);
    void OutputWriteFailed();
    void Enter();
    void EnterLoaded();
};

template <> TChangeInterest HeardChangesOf<TFileDataDevice>();
