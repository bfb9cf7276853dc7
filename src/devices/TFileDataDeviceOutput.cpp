// The output data file that data loggers and chart recorders write: opening it (the overwrite
// question, appending), its header block and column numbers, its lines, the error lines after a step
// line, and the removal of an incomplete run's file.
#include "devices/TFileDataDevice.h"

#include "atmosphere/TAlgebraSolutionReadout.h"
#include "atmosphere/TAtmosphere.h"
#include "atmosphere/TConcentrationField.h"
#include "devices/OutputDataFormat.h"
#include "devices/TInputDataFile.h"
#include "mapobjects/TKindRegistry.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TKind.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "project/TClock.h"
#include "project/TModel.h"
#include "project/TPathResolver.h"
#include "project/TProject.h"
#include "project/TProjectStatus.h"
#include "project/TSession.h"
#include "project/TTracerSpecies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const std::string UnconnectedChannelText = "(not connected)";

// Whether two paths name the same file: the same file on disc when both exist, else the same
// absolute path.
bool SameFile(const std::string& a, const std::string& b)
{
    // An untitled project has an empty file path. An empty path matches nothing here, not even
    // another empty one.
    if (a.empty() || b.empty())
        return false;
    const QFileInfo first(QString::fromStdString(a));
    const QFileInfo second(QString::fromStdString(b));
    // canonicalFilePath follows links and removes "..", so two spellings of one file compare
    // equal. It is empty for a file that does not exist, so both must exist, or two different
    // missing files would match.
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return QDir::cleanPath(first.absoluteFilePath()) == QDir::cleanPath(second.absoluteFilePath());
}

} // namespace

// Empty means that no rule forbids writing the file; otherwise the text is the reason that
// OutputOpenFailed shows in brackets. The checks run in order and the first match answers.
std::string TFileDataDevice::OutputRefusalReason(const std::string& name) const
{
    const std::string path = PathFromProjectFolder(Project, name);
    if (QFileInfo(QString::fromStdString(path)).isDir())
        return "it is a folder";
    if (Project != nullptr && SameFile(path, Project->PathResolver().ProjectFile()))
        return "it is the project file";
    for (const TInputDataFile* input : TInputDataFile::InputFiles())
        if (SameFile(path, input->PathOnDisc()))
            return "it is the data file of " + input->Name;
    for (const std::string& log : Session().Program.BatchLogFiles)
        if (SameFile(path, log))
            return "it is a log of the batch run";
    return {};
}

// Common end of a failed opening in OpenOutputFile: it drops the file, reports the reason and
// stops the run, so the caller has only to return false.
void TFileDataDevice::OutputOpenFailed(const std::string& reason)
{
    Output.reset();
    // With the flag down, DeleteIncompleteOutput leaves alone whatever stands at the path, which
    // this run did not create.
    CreatedThisRun = false;
    ReportProblem("Could not create output file:\n'" + FullPath + "'\n specified for " + Name + "." +
                      (reason.empty() ? std::string() : "\n(" + reason + ")"),
                  FileErrorCaption);
    StopRun();
}

// True means that Output is open and the flags describe this run; false means that the run has
// already been told to stop. Refusals come before the overwrite question, so a yes cannot override
// them.
bool TFileDataDevice::OpenOutputFile(bool askOverwrite)
{
    // Cleared before the first return: a flag left from an earlier run would let
    // DeleteIncompleteOutput remove or log a file that this run never opened.
    CreatedThisRun = false;
    OutputOpenedThisRun = false;
    // The project's own file, an input file, a log of the batch or a folder is never written over.
    const std::string path = PathOnDisc();
    if (const std::string refusal = OutputRefusalReason(path); !refusal.empty()) {
        OutputOpenFailed(refusal);
        return false;
    }
    const QFileInfo info(QString::fromStdString(path));
    const bool exists = info.exists();
    // One question per run start covers every output file.
    auto& lists = Session().Project;
    if (askOverwrite && !CurrentShellView().BatchMode() && Session().Program.Defaults.SensorPlatform.QueryOverwrite &&
        FileMode == OverwriteMode && !lists.DeviceOverwriteAsked) {
        if (exists) {
            lists.DeviceOverwriteAsked = true;
            lists.DeviceOverwriteAnswer = CurrentPrompter().MessageBox(
                OverwriteQuestion(path), QueryCaption, Prompter::Buttons::YesNo, Prompter::Icon::Warning);
            if (lists.DeviceOverwriteAnswer == IDNO) {
                StopRun();
                return false;
            }
        } else if (lists.DeviceOverwriteAnswer == IDNO) {
            StopRun();
            return false;
        }
    }
    if (!QDir(info.absolutePath()).exists()) {
        OutputOpenFailed("its folder does not exist");
        return false;
    }
    auto output = std::make_unique<TCheckedFile>();
    // Append is used for a file that is there. In append mode without a file, the opening is a
    // Replace, which starts a new one.
    const bool replace = FileMode == OverwriteMode || !exists;
    if (!output->Open(path, replace ? TCheckedFile::TMode::Replace : TCheckedFile::TMode::Append)) {
        OutputOpenFailed(output->Problem());
        return false;
    }
    HeaderNeeded = FileMode == OverwriteMode;
    // Stays false when appending, because the file may hold earlier runs' results, which
    // DeleteIncompleteOutput must not remove.
    CreatedThisRun = FileMode == OverwriteMode;
    OutputOpenedThisRun = true;
    Output = std::move(output);
    // An untitled project has no folder of its own: the log says where its results went.
    if (Project != nullptr && Project->PathResolver().ProjectFile().empty())
        LogLine(": writing the output file '" + path + "'.");
    return true;
}

// Without an open file the line is dropped silently. The result of the write is not looked at
// here; FlushOutput and CloseOutput report failures.
void TFileDataDevice::WriteOutputLine(const std::string& text)
{
    // 8-bit text, as every file of the program.
    if (Output != nullptr)
        WriteTextLine(Output->Stream(), text);
}

// Writes two independent parts, the header block and the line of column numbers, each under its
// own program option. OpenOutputFile must come first, as it decides HeaderNeeded.
void TFileDataDevice::WriteOutputHeader(const std::vector<TOutputColumn>& columns, bool inlineMessages)
{
    if (!HeaderNeeded || Output == nullptr)
        return;
    const TDataLoggerDefaults& options = Session().Program.Defaults.DataLogger;
    const std::string d(1, ColumnDelimiter);
    if (options.WriteHeader) {
        WriteOutputLine(std::string(25, ' ') + "Vortisan Simulation Results");
        WriteOutputLine("");
        const std::string projectFile = Project != nullptr ? Project->GetFileName() : std::string();
        WriteOutputLine("Originating project file: " +
                        (projectFile.empty() ? std::string("Untitled project (not saved)") : projectFile));
        WriteOutputLine("Date: " + OutputDateText());
        if (options.WriteWarnings) {
            TStringList warnings;
            TStringList notices;
            if (Project != nullptr && Project->ProjectStatus != nullptr) {
                Project->ProjectStatus->ListWarningMessages(warnings);
                Project->ProjectStatus->ListNoticeMessages(notices);
            }
            if (!warnings.Empty()) {
                WriteOutputLine("The following warnings exist:");
                for (const TTextLine& line : warnings)
                    WriteOutputLine(IndentText + line.Text);
            }
            // Written even when no warning is listed: without it, a file free of error lines could
            // pass for a run free of errors.
            if (!inlineMessages)
                WriteOutputLine(IndentText + "In-line file error messages suppressed; only valid steps are saved");
            WriteOutputLine("");
            if (!notices.Empty()) {
                WriteOutputLine("The following notices exist:");
                for (const TTextLine& line : notices)
                    WriteOutputLine(IndentText + line.Text);
            }
            WriteOutputLine("");
        }
        WriteOutputLine("Column Legend:");
        // k is the number of the column's first field in the file, counted from 1. Widths 1, 3 and
        // 0 give "1", "2 - 4" and "5", since a width below 1 still takes one place.
        int k = 1;
        for (const TOutputColumn& column : columns) {
            const TMapObject* owner = column.Source != nullptr ? column.Source->GetOwner() : nullptr;
            const int n = std::max(column.Width, 1);
            const std::string numbers =
                n > 1 ? std::to_string(k) + " - " + std::to_string(k + n - 1) : std::to_string(k);
            // owner is null for a column without a source too, so Source is not followed in that
            // case.
            if (owner == nullptr)
                WriteOutputLine(IndentText + numbers + ": " + UnconnectedChannelText);
            else
                WriteOutputLine(IndentText + numbers + ": " + owner->GetDisplayName() + ": " + column.Source->Label);
            k += n;
        }
        WriteOutputLine("");
    }
    // Numbers the fields as the legend does: widths 1, 3 and 0 with a comma as delimiter give
    // "1,2,3,4,5". Without columns the line would be blank, so it is left out.
    if (options.WriteColumnNumbers && !columns.empty()) {
        std::string line;
        int k = 1;
        for (const TOutputColumn& column : columns)
            for (int j = 0; j < std::max(column.Width, 1); ++j, ++k)
                line += (line.empty() ? "" : d) + std::to_string(k);
        WriteOutputLine(line);
        WriteOutputLine("");
    }
    FlushOutput();
}

// Writes the project's current errors, then a misfit warning for each tracer that has one. Nothing
// is flushed here.
void TFileDataDevice::WriteOutputStepMessages()
{
    if (Project == nullptr || Project->ProjectStatus == nullptr)
        return;
    if (GetProjectErrorCount() != 0) {
        TStringList errors;
        Project->ProjectStatus->ListErrorMessages(errors);
        for (const TTextLine& error : errors)
            WriteOutputLine("       Error: " + error.Text);
    }
    const TConcentrationField* field = Project->Atmosphere != nullptr ? Project->Atmosphere->ConcentrationField : nullptr;
    const auto* engine =
        field != nullptr ? dynamic_cast<const TAlgebraSolutionReadout*>(field->AlgebraEngine) : nullptr;
    if (engine == nullptr)
        return;
    for (int t = 0; t < TracerCount; ++t)
        if (const std::string misfit = engine->MisfitMessage(t); !misfit.empty())
            WriteOutputLine("       Warning: " + misfit);
}

// False means that no file is open, either beforehand or because this flush failed.
// OutputWriteFailed has then reported the failure, so a caller needs no message of its own.
bool TFileDataDevice::FlushOutput()
{
    if (Output == nullptr)
        return false;
    if (Output->Flush())
        return true;
    OutputWriteFailed();
    return false;
}

// Buffered lines may reach the disc only when the file closes, so a failed close counts as a
// failed write.
void TFileDataDevice::CloseOutput()
{
    if (Output != nullptr && !Output->Close())
        OutputWriteFailed();
    Output.reset();
}

void TFileDataDevice::OutputWriteFailed()
{
    // The disc is full or gone: the results of the following steps would be lost unseen. What the file
    // holds stays: the step that failed and the run's end are told in the simulation log.
    const std::string reason = Output != nullptr ? Output->Problem() : std::string();
    // The reason was copied first, since it goes with Output. With Output empty, later lines are
    // dropped and CloseOutput has nothing left to fail, so one failure is reported once.
    Output.reset();
    if (Project != nullptr && Project->Clock != nullptr)
        Project->Clock->ReportFileFailure(Name + " could not write its output file '" + PathOnDisc() + "' (" + reason +
                                              ").",
                                          true);
    ReportProblem("Could not write to output file:\n'" + FullPath + "'\n specified for " + Name + ".\n(" + reason + ")",
                  FileErrorCaption);
    // A file that failed as it was closed at the run's end leaves nothing to stop.
    if (!Session().Project.SimulationAtRest && !Session().Project.SimulationDone)
        StopRun();
}

// always overrides the program option alone: appended files, real-time runs and files that this
// run did not create stay in either case. noteInFile matters only where the clock keeps the
// output.
void TFileDataDevice::DeleteIncompleteOutput(bool always, bool noteInFile)
{
    const TClock* clock = Project != nullptr ? Project->Clock : nullptr;
    if (clock != nullptr && clock->KeepsIncompleteOutput()) {
        // Stopped by a failure or a signal: nothing written is deleted, and nobody takes the file for a
        // whole run.
        if (noteInFile && Output != nullptr)
            WriteOutputLine(clock->StoppedRunNote());
        // The note has to be written before this, as WriteOutputLine drops lines once the file is
        // closed. The qualified call bypasses an override in a derived class.
        TFileDataDevice::CloseFile();
        if (OutputOpenedThisRun)
            LogLine(": the output file '" + PathOnDisc() + "' is kept; its steps end where the run stopped.");
        CreatedThisRun = OutputOpenedThisRun = false;
        return;
    }
    TFileDataDevice::CloseFile();
    OutputOpenedThisRun = false;
    // Only the file that this run created goes: an older file the run never reached stays.
    const bool remove = (always || Session().Program.Defaults.DataLogger.DeleteIncompleteOutput) &&
        FileMode == OverwriteMode && CreatedThisRun && !(clock != nullptr && clock->RealTimeMode) &&
        QFileInfo(QString::fromStdString(PathOnDisc())).isFile();
    // Lowered once remove has been worked out, so a second call deletes nothing.
    CreatedThisRun = false;
    if (remove && !QFile::remove(QString::fromStdString(PathOnDisc())))
        ReportProblem("Couldn't delete output file.", FileErrorCaption);
}

// Turns a data source event, such as TInputDataFile::ReadDataLine raises, into a line of the
// output file. Codes without a case, such as LineRead, write nothing, and senders that are not
// data feeders are ignored.
void TFileDataDevice::WriteDataSourceMessage(const TDataDevice* sender, uint8_t code, int32_t data)
{
    if (!IsFileOpen() || sender == nullptr)
        return;
    if (!KindHasTrait(sender->Kind, TKindTrait::DataFeeder))
        return;
    switch (code) {
    case DataSourceEvent::BadLine: WriteOutputLine("Bad data encountered in input file; skipped line."); break;
    case DataSourceEvent::InvalidLine: WriteOutputLine("Invalid data encountered in input file; skipped line."); break;
    case DataSourceEvent::MissingData:
        // ReadDataLine sends 1 for a line it skips and 0 for one it keeps.
        WriteOutputLine(std::string("Missing data encountered in input file; ") +
                        (data != 0 ? "skipped line." : "substituting last good data; output is on following line."));
        break;
    case DataSourceEvent::ColumnCount: WriteOutputLine("Incorrect column count in input file; skipped line."); break;
    default: break;
    }
}
