#pragma once
// A file the program writes, with every write checked. The first write that fails (a full disc, a
// folder gone, a medium pulled) is kept with the system's reason ("No space left on device"); from then
// on the file takes nothing more, so that no later line lands after a gap, and every check answers
// false until the file is closed. A file opened with Open is text in lines: the part of a line that the
// failed write left is taken off again, so that the file ends with its last whole line, never inside a
// number. Writes are buffered; Flush hands them to the system, Close flushes
// and closes, and both say whether everything written since the opening reached the system.
//
// ReplaceFile writes a whole file under a temporary name beside it and renames it over the old one
// only when every byte was written: a failed save leaves the old file as it was.
//
// Tests make a disc full with TSimulatedFullDisc: writes to files below a folder fail with "No space
// left on device" once a given number of bytes has gone there.
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

class TCheckedFile
{
public:
    enum class TMode
    {
        Replace, // created, or emptied when it is there
        Append, // created, or written at its end when it is there
        New, // created only when nothing (a link neither) has the name; for the user alone (0600)
    };

    TCheckedFile();
    // Closes the file; a failure at that point is lost: call Close to learn of it.
    ~TCheckedFile();
    TCheckedFile(const TCheckedFile&) = delete;
    TCheckedFile& operator=(const TCheckedFile&) = delete;

    // False, with the system's reason in Problem, when the file cannot be opened.
    bool Open(const std::string& path, TMode mode);
    bool IsOpen() const { return Descriptor >= 0; }
    // Buffers the bytes; false once anything has failed.
    bool Write(std::string_view bytes);
    // The text, then CR LF.
    bool WriteLine(std::string_view text);
    // Hands the buffered bytes to the system.
    bool Flush();
    // Flushes and asks the system to put the file on the disc.
    bool Sync();
    // Flushes and closes; false when any write since the opening failed (or the close itself did).
    bool Close();
    // The file as a stream, for writers of streams: its failure is the file's.
    std::ostream& Stream();

    bool Failed() const { return !Problem().empty(); }
    // The system's reason of the first failure ("No space left on device"); empty while all is well.
    const std::string& Problem() const { return Reason; }
    const std::string& Path() const { return FilePath; }
    // Bytes handed to the system since the opening.
    std::int64_t BytesWritten() const { return Written; }

private:
    friend bool ReplaceFile(const std::string&, const std::function<bool(TCheckedFile&)>&, std::string&);
    bool Adopt(int descriptor, const std::string& path);
    bool WriteOut(const char* data, std::size_t size);
    void Fail(int error);
    // After a failed write of a file of lines: the file is cut back to the end of its last whole line.
    void TrimCutLine();
    class TBuffer;

    int Descriptor = -1;
    // Of a file opened with Open: where this opening began to write, and the end of the last whole line.
    bool KeepsWholeLines = false;
    std::int64_t StartOffset = 0;
    std::int64_t LineEnd = 0;
    std::string FilePath;
    std::string Pending;
    std::string Reason;
    std::int64_t Written = 0;
    std::unique_ptr<TBuffer> StreamBuffer;
    std::unique_ptr<std::ostream> StreamView;
};

// Writes the file at `path` through `write` under a temporary name in the same folder, then renames it
// over the old file. False, with the system's reason in `problem`, when anything failed: the old file
// is then as it was and the temporary file is gone. `write` answering false (its own failure, with
// `problem` set by it) also keeps the old file.
bool ReplaceFile(const std::string& path, const std::function<bool(TCheckedFile&)>& write, std::string& problem);
// ReplaceFile for bytes already made.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& problem);

// Removes the temporary files that ReplaceFile left beside `path` in a process that ended before it
// renamed them (killed during a save): ".<name>.<pid>.<n>.tmp" of a process that no longer runs on this
// host, untouched for OwnerLock's 30 seconds (a copy on another host that shares the folder writes its own
// and keeps it fresh). Another file's temporaries and a running copy's are left alone.
void RemoveStaleReplaceTemporaries(const std::string& path);

// The system's text for an error number ("No space left on device").
std::string SystemErrorText(int error);

// For tests: while it exists, the disc under `folder` (or the one file of that path) holds only
// `bytesLeft` more bytes, after which every checked write to a file there fails with "No space left on
// device". Several may exist for different places.
class TSimulatedFullDisc
{
public:
    TSimulatedFullDisc(const std::string& folder, std::int64_t bytesLeft);
    ~TSimulatedFullDisc();
    TSimulatedFullDisc(const TSimulatedFullDisc&) = delete;
    TSimulatedFullDisc& operator=(const TSimulatedFullDisc&) = delete;
    // Sets the room left (0: full).
    void SetBytesLeft(std::int64_t bytesLeft);

private:
    std::string Folder;
};
