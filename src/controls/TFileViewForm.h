#pragma once
// The read-only viewer of a text file (an output data file, a chart recorder file, an input data file),
// as a grid of fields, one row per line, or as plain text. Viewers are modeless; any number may be open.
// A viewer reads its file in chunks while the event loop runs, so a file of hundreds of megabytes opens
// at once and fills in while the user already scrolls; the lines are split into fields only when shown.
#include "devices/TDataLineReader.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QFile>
#include <QMainWindow>
#include <QRect>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QListView;
class QStackedWidget;
class QTableView;
class QTimer;

// The lines of a file: its bytes (up to the first NUL) and where each line starts.
struct TFileLines
{
    QByteArray Bytes;
    std::vector<qsizetype> Starts{0};
    // The number of lines; a line end at the very end starts no new line.
    int Count() const;
    // The line's bytes without its line end.
    QByteArray Line(std::size_t row) const;
    // Adds the bytes read; line ends are LF, CR LF or a lone CR.
    void Append(const QByteArray& chunk);
};

// The lines as a grid: one row per line, at least 256 columns, headed by their numbers.
class TFileGridModel : public QAbstractTableModel
{
public:
    TFileGridModel(const TFileLines& lines, int columns, char delimiter, const TDelimiterSlots* delimiterSlots);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void RowsAdded(int oldCount, int newCount);
    // The fields of a line as the grid shows them.
    std::vector<std::string> Fields(std::size_t row) const;

private:
    const TFileLines& Lines;
    int Columns;
    char Delimiter;
    bool BySet;
    TDelimiterSlots Slots{};
    int Rows = 0;
    mutable int CachedRow = -1;
    mutable std::vector<std::string> CachedFields;
};

// The lines as plain text, one item per line.
class TFileTextModel : public QAbstractListModel
{
public:
    explicit TFileTextModel(const TFileLines& lines) : Lines(lines) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void RowsAdded(int oldCount, int newCount);

private:
    const TFileLines& Lines;
    int Rows = 0;
};

class TFileViewForm : public QMainWindow
{
    Q_OBJECT

public:
    // The delimiter 0 splits at blank, tab, ':', ',' and ';'. The viewer is not shown yet.
    TFileViewForm(QWidget* owner, const std::string& fileName, int columnCount, char delimiter);
    // The same with the six delimiter slots of an input data file.
    static TFileViewForm* CreateForDataFile(QWidget* owner, const std::string& fileName, int columnCount,
                                            const TDelimiterSlots& delimiters);
    ~TFileViewForm() override;

    const std::string& FileName() const { return File; }
    // Who opened the viewer: compared by identity only.
    const void* OpeningDialog = nullptr;

    // Whether the whole file has been read.
    bool Loaded() const { return Reader == nullptr; }
    // Whether the file could not be opened or read (the person was told why).
    bool LoadFailed() const { return ReadFailed; }
    // Reads the rest of the file at once (the event loop reads it chunk by chunk otherwise).
    void FinishLoading();
    int LineCount() const { return Lines.Count(); }

    QStackedWidget* Pages = nullptr;
    QTableView* StringGrid = nullptr;
    QListView* Memo = nullptr;
    QAction* FileCloseMI = nullptr;
    QAction* ViewGridMI = nullptr;
    QAction* ViewTextMI = nullptr;
    QAction* TextFontMI = nullptr;

    // The open viewers, in the order they were made.
    static const std::vector<TFileViewForm*>& OpenViewers();
    // Forgets where viewers were shown (a fresh start, for tests).
    static void ResetRemembered();

    static constexpr qsizetype ChunkSize = 4 << 20;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    TFileViewForm(QWidget* owner, const std::string& fileName, int columnCount, char delimiter,
                  const TDelimiterSlots* delimiters);
    void LoadFile();
    void ReadChunk();
    // Tells the person which file could not be read, and the system's reason.
    void Failed(const QString& reason);
    void ViewModeMIClick();
    void TextFontMIClick();

    std::string File;
    TFileLines Lines;
    std::unique_ptr<QFile> Reader;
    QTimer* ChunkTimer = nullptr;
    TFileGridModel* Grid = nullptr;
    TFileTextModel* Text = nullptr;
    bool Counted = false;
    bool Removed = false;
    bool ReadFailed = false;
};

// Closes the first open viewer of the file (exact name) and answers its frame; the left is -10000 when
// none was open. The next viewer shown takes the closed one's place.
QRect ReplaceFileViewer(const std::string& fileName);
// The viewers opened by the dialog come to the front.
void RaiseFileViewers(const void* dialog);
// Closes the viewers opened by the dialog.
void CloseFileViewers(const void* dialog);
// Opens a viewer as the dialogs and windows do: a tool window of the main window (controls/ToolWindows.h),
// replacing one of the same file, in its place, and brought to the front when asked. A file that cannot
// be read gets its message and no viewer: both answer null then.
TFileViewForm* OpenFileViewer(const std::string& fileName, int columnCount, char delimiter,
                              const void* openingDialog, bool toFront);
// A viewer opened from a modal dialog: a tool window of the dialog (so that it takes input while the
// dialog runs, above it), replacing one of the same file in its place. A null `delimiters` splits at
// `delimiter`, else at the input data file's delimiter slots.
TFileViewForm* OpenDialogFileViewer(QWidget* dialog, const std::string& fileName, int columnCount, char delimiter,
                                    const TDelimiterSlots* delimiters = nullptr);
// At the dialog's close: closes its viewers, or lets them stay without it, tool windows of the main window.
void ReleaseDialogFileViewers(QWidget* dialog, bool close);
