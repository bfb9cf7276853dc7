#pragma once
// Project files as a whole: the project-type label that frames every file, and saving and opening
// complete files without a window. The project header and the objects after the label are written by
// TProject::SaveToStream and read by the TProject stream constructor (TProjectFile.cpp holds both).
//
// File layout (little-endian): int32 L = label characters + 1, the label and a NUL; the project header
// (format version 33, map size, lock, zoom, line width, output mode, scroll position, nine category
// bytes, owner text, save date); then the tagged object stream and its trailer (a byte and the version
// text of the program that saved it). Nothing in the records tells where the objects end: the trailer
// does, and a file of format 33 without it lacks whatever followed its last whole record. Files of
// format 32 hold the same stream, with or without a trailer; older ones the legacy objects.
#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class TProject;
class TProjectImage;

// The label written by every save, and the labels a load accepts (the trailing blank belongs to each).
inline const std::string ProjectTypeLabel = "Vortisan Project ";
inline const std::array<std::string, 3> AcceptedProjectTypeLabels{"Vortisan Project ", "Meridane Project ",
                                                                  "Meridane Zel Project "};
// Header texts of a file that has none.
inline const std::string NotSpecifiedText = "Not specified";
inline const std::string NewerVersionText =
    "This project was created by a newer version of Vortisan and cannot be read.";
// The format version that this program writes; newer files are refused.
inline constexpr int32_t ProjectFormatVersion = 33;
// The first version of the tagged object stream: older files hold the legacy objects.
inline constexpr int32_t TaggedFormatVersion = 32;
// The first version whose files end with the trailer after their objects.
inline constexpr int32_t TrailerFormatVersion = 33;
// Map sizes a file may give, in map pixels.
inline constexpr int32_t MinimumMapSize = 50;
inline constexpr int32_t MaximumMapSize = 12000;

// The save date as the header carries it: "yyyy-MM-dd hh:mm:ss", the same whatever the locale.
std::string FormatSaveDate(const std::tm& localTime);
// The local date and time of saving, from the session's save-date source (the system clock unless a
// test injected another).
std::tm CurrentSaveTime();

// The label: int32 L = characters + 1, the characters and a NUL.
bool WriteProjectTypeLabel(std::ostream& stream);
// Reads the label; true only for one of the accepted labels. A length outside 1..2059 is refused.
bool ReadProjectTypeLabel(std::istream& stream);

// The label, then the project (TProject::SaveToStream). False when a byte could not be written or an
// object failed to write itself.
bool WriteProjectToStream(TProject& project, std::ostream& stream);
// Writes the image's bytes as the file at `path`, whole or not at all: false, with the system's reason in
// `problem`, when any byte did not reach the disc; an old file of that name is then as it was.
bool SaveProjectImage(const TProjectImage& image, const std::string& path, std::string& problem);
// Reads the label and, when it is accepted, builds the project from the rest of the stream. Null when
// the label is refused; otherwise the project, whose LoadOK says whether every part was read (when it
// is false, delete the project). The current project must have been deleted before: a project being
// read takes over the session's project state. `fileName` is the file the stream reads, empty for none.
std::unique_ptr<TProject> ReadProjectFromStream(std::istream& stream, const std::string& fileName = {});

// Saves the project under the path: the whole file is written to a temporary file in the same folder
// and then renamed over the old one, so a failed save leaves the old file as it was; a file that opening
// would refuse as too large is not written at all (ProjectFileSizeProblem). On success the
// project is no longer modified and the file is its file; on failure its modified flag and its file stay
// and `error` (when given) says why.
bool SaveProjectFile(TProject& project, const std::string& path, std::string* error = nullptr);
// What a save of the project leaves out, one text per object that keeps more than its file takes (a chart
// recorder's oldest values beyond what its reader takes back); empty when the file keeps everything.
std::vector<std::string> WhatSavingLeavesOut();
// Opens the file and reads it as ReadProjectFromStream does, the file being the project's file; null
// when the file cannot be read (then `error`, when given, says why) or its label is refused. On success
// the project-files folder ("PWPD") becomes the file's folder.
std::unique_ptr<TProject> OpenProjectFile(const std::string& path, std::string* error = nullptr);

// Why a file cannot be opened for reading, as the second line of a message: "no such file", "it is a
// folder", "no permission to read it", or "it cannot be read".
std::string FileAccessProblem(const std::string& path);
// What opening tells of a file whose last record ends at `end` without its last values, which were given
// their defaults (the file cut short between two fields, or an older file): the file, the byte and the
// object.
std::string ShortLastRecordText(const std::string& fileName, std::int64_t end, const std::string& objectName);
// What opening tells of a file that ends at `end`, behind the record of the object, without the trailer
// its version ends with (the file cut short at a record's start or between two fields): any object saved
// after that one is missing; with `defaultsGiven`, the object's last values were given their defaults too.
std::string MissingTrailerText(const std::string& fileName, std::int64_t end, const std::string& objectName,
                               bool defaultsGiven);
// What opening tells of fields that no object took (a flipped marker joined a record to the one before, a
// newer program wrote them): the file, the first one's byte and their number; a save leaves them out.
std::string UnreadFieldsText(const std::string& fileName, std::int64_t first, std::size_t count);
// Why a file did not load as a project: null when its label was refused ("it is not a Vortisan project
// file"), a field with limits that refused it ("its map width of 0 pixels lies outside the allowed range of
// 50 to 12000 pixels"), else the place where reading stopped ("damaged at byte N").
std::string ProjectLoadProblem(const TProject* project);
