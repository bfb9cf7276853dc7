/*
 * Shows a file in a tool window, split into grid cells or as plain lines, and reads it in chunks
 * so that a long file does not block the program. The constructor reads the first chunk and a
 * timer the rest; each chunk goes into the line store, then both models are told the line counts
 * before and after it. The models split or convert a row only when a view asks for it. The viewers
 * share a list, a remembered place and a count, which showing and closing update; the functions at
 * the end find viewers in that list by file name or dialog.
 */
#include "controls/TFileViewForm.h"

#include "controls/MenuLetters.h"
#include "controls/ToolWindows.h"
#include "controls/WindowPlacement.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "platform/Prompter.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QShowEvent>
#include <QFontDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QListView>
#include <QMenuBar>
#include <QScreen>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <new>

namespace {

// A left edge of this value means "no place known", both in the remembered rectangle and in the
// result of ReplaceFileViewer.
constexpr int NoLeft = -10000;

// What all viewers share for the life of the program: the open viewers, where the last one was shown
// or closed, and how many are shown.
struct TViewerState
{
    // The list does not own the viewers: each enters it in its constructor and leaves it when it
    // closes or, failing that, when it is destroyed.
    std::vector<TFileViewForm*> Open;
    QRect Remembered{NoLeft, NoLeft, 560, 350};
    int ShownCount = 0;
};

TViewerState& State()
{
    static TViewerState state;
    return state;
}

void Forget(TFileViewForm* viewer)
{
    auto& open = State().Open;
    open.erase(std::remove(open.begin(), open.end(), viewer), open.end());
}

const QString ProblemText = QStringLiteral("There is a problem with the specified file");

} // namespace

// ---------------------------------------------------------------------------------------------
// The lines
// ---------------------------------------------------------------------------------------------
int TFileLines::Count() const
{
    // A line start at the very end of the bytes is a line that has not begun, so it is not
    // counted: "a\nb\n" has the starts 0, 2 and 4 over 4 bytes and gives 2 lines. Starts must not
    // be empty here.
    const auto count = static_cast<qsizetype>(Starts.size()) - (Starts.back() == Bytes.size() ? 1 : 0);
    return static_cast<int>(std::min<qsizetype>(count, std::numeric_limits<int>::max()));
}

QByteArray TFileLines::Line(std::size_t row) const
{
    // The row must be below the number of starts. The line's end is taken off in two steps, LF
    // before CR, so "ab\r\n" goes from end 4 to 3 to 2, and a line ended by a lone LF or CR loses
    // just that.
    const qsizetype start = Starts[row];
    qsizetype end = row + 1 < Starts.size() ? Starts[row + 1] : Bytes.size();
    const char* data = Bytes.constData();
    if (end > start && data[end - 1] == '\n')
        --end;
    if (end > start && data[end - 1] == '\r')
        --end;
    return Bytes.mid(start, end - start);
}

void TFileLines::Append(const QByteArray& chunk)
{
    // Scanning begins at the new bytes but looks back one byte, so a CR LF cut by a chunk's end is
    // still one line end. After "a\r" the start is 2; a next chunk "\nb" moves it to 3 instead of
    // adding an empty line.
    const qsizetype base = Bytes.size();
    Bytes.append(chunk);
    const char* data = Bytes.constData();
    const qsizetype size = Bytes.size();
    for (qsizetype i = base; i < size; ++i) {
        const char c = data[i];
        if (c == '\r')
            Starts.push_back(i + 1);
        else if (c == '\n') {
            // The LF of a CR LF moves the line start that the CR made.
            if (i > 0 && data[i - 1] == '\r' && Starts.back() == i)
                Starts.back() = i + 1;
            else
                Starts.push_back(i + 1);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The models
// ---------------------------------------------------------------------------------------------
TFileGridModel::TFileGridModel(const TFileLines& lines, int columns, char delimiter,
                               const TDelimiterSlots* delimiterSlots)
    : Lines(lines), Columns(std::max(256, columns)), Delimiter(delimiter), BySet(delimiterSlots != nullptr)
{
    if (delimiterSlots != nullptr)
        Slots = *delimiterSlots;
}

// The rows the views have been told of, not Lines.Count(), which is already larger between the
// append and RowsAdded.
int TFileGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Rows; }

// Columns is at least 256, so a file with fewer fields still shows that many columns, the surplus
// cells empty.
int TFileGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Columns; }

// Splits one line by the delimiter set when the model was given one, else by the single delimiter.
// The view of the text points into the local line, which must outlive the splitting.
std::vector<std::string> TFileGridModel::Fields(std::size_t row) const
{
    const QByteArray line = Lines.Line(row);
    const std::string_view text(line.constData(), static_cast<std::size_t>(line.size()));
    if (BySet)
        return SplitDataFields(text, Slots);
    std::vector<std::string> fields;
    SplitFieldsByChar(text, fields, Delimiter);
    return fields;
}

QVariant TFileGridModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= Rows)
        return {};
    // A view asks for the cells of a row one after another, so the fields of the last row asked
    // for are kept and the line is split once, not once per cell.
    if (CachedRow != index.row()) {
        CachedFields = Fields(static_cast<std::size_t>(index.row()));
        CachedRow = index.row();
    }
    const auto column = static_cast<std::size_t>(index.column());
    if (column >= CachedFields.size())
        return {};
    return QString::fromStdString(TextFromFile(CachedFields[column]));
}

QVariant TFileGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal)
        return QString::number(section + 1);
    return {};
}

void TFileGridModel::RowsAdded(int oldCount, int newCount)
{
    // The last line read before may have grown.
    CachedRow = -1;
    // Sent while Rows is still the old count, for which this index is valid. When a chunk only
    // lengthens the last line, say "b" to "bc", the counts are equal and this is the only notice
    // the view gets.
    if (oldCount > 0)
        Q_EMIT dataChanged(index(oldCount - 1, 0), index(oldCount - 1, Columns - 1));
    if (newCount > oldCount) {
        // Qt takes the first and last new row, both inclusive, and wants the count changed between
        // the begin and end calls: from 2 to 5 lines announces rows 2 to 4.
        beginInsertRows({}, oldCount, newCount - 1);
        Rows = newCount;
        endInsertRows();
    }
}

int TFileTextModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Rows; }

QVariant TFileTextModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= Rows)
        return {};
    // Converted afresh at each request: a row has a single cell here, so no cache is kept that
    // RowsAdded would have to drop.
    const QByteArray line = Lines.Line(static_cast<std::size_t>(index.row()));
    return QString::fromStdString(TextFromFile(line.toStdString()));
}

void TFileTextModel::RowsAdded(int oldCount, int newCount)
{
    if (oldCount > 0)
        Q_EMIT dataChanged(index(oldCount - 1), index(oldCount - 1));
    if (newCount > oldCount) {
        beginInsertRows({}, oldCount, newCount - 1);
        Rows = newCount;
        endInsertRows();
    }
}

// ---------------------------------------------------------------------------------------------
// The viewer
// ---------------------------------------------------------------------------------------------
TFileViewForm::TFileViewForm(QWidget* owner, const std::string& fileName, int columnCount, char delimiter)
    : TFileViewForm(owner, fileName, columnCount, delimiter, nullptr)
{
}

// The constructor both ways of opening end in. With a delimiter set the grid splits by the set and
// ignores the single delimiter; with nullptr it uses the delimiter.
TFileViewForm::TFileViewForm(QWidget* owner, const std::string& fileName, int columnCount, char delimiter,
                             const TDelimiterSlots* delimiters)
    : QMainWindow(owner, Qt::Tool), File(fileName)
{
    MakeToolWindow(*this, owner);
    // Closing also deletes the viewer, so it must be made with new, and a pointer to it must not
    // be kept past its closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("FileViewForm"));
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(10);
    setFont(font);

    QMenu* fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    fileMenu->setObjectName(QStringLiteral("FileMI"));
    FileCloseMI = fileMenu->addAction(QStringLiteral("&Close"), this, &QWidget::close);
    FileCloseMI->setObjectName(QStringLiteral("FileCloseMI"));
    QMenu* viewMenu = menuBar()->addMenu(QStringLiteral("&View"));
    viewMenu->setObjectName(QStringLiteral("ViewMI"));
    ViewGridMI = viewMenu->addAction(QStringLiteral("As &Grid"), this, &TFileViewForm::ViewModeMIClick);
    ViewGridMI->setObjectName(QStringLiteral("ViewGridMI"));
    ViewGridMI->setCheckable(true);
    ViewGridMI->setChecked(true);
    ViewTextMI = viewMenu->addAction(QStringLiteral("As &Text"), this, &TFileViewForm::ViewModeMIClick);
    ViewTextMI->setObjectName(QStringLiteral("ViewTextMI"));
    ViewTextMI->setCheckable(true);
    QMenu* textMenu = menuBar()->addMenu(QStringLiteral("&Text"));
    textMenu->setObjectName(QStringLiteral("TextMI"));
    TextFontMI = textMenu->addAction(QStringLiteral("&Font"), this, &TFileViewForm::TextFontMIClick);
    TextFontMI->setObjectName(QStringLiteral("TextFontMI"));
    AnswerMenuLetters(*menuBar());

    // The models and the timer must exist before LoadFile at the end of the constructor, since its
    // first ReadChunk already reports rows to both models and may start the timer.
    Grid = new TFileGridModel(Lines, columnCount, delimiter, delimiters);
    Grid->setParent(this);
    Text = new TFileTextModel(Lines);
    Text->setParent(this);

    Pages = new QStackedWidget(this);
    StringGrid = new QTableView(Pages);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->setModel(Grid);
    StringGrid->verticalHeader()->hide();
    StringGrid->verticalHeader()->setDefaultSectionSize(21);
    StringGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    StringGrid->setShowGrid(true);
    Memo = new QListView(Pages);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setModel(Text);
    // The view measures one row and takes it for the rest, which keeps a list of very many lines
    // quick to lay out.
    Memo->setUniformItemSizes(true);
    Memo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Memo->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Pages->addWidget(StringGrid);
    Pages->addWidget(Memo);
    Pages->setCurrentWidget(StringGrid);
    setCentralWidget(Pages);

    ChunkTimer = new QTimer(this);
    // An interval of 0 fires whenever the event loop has nothing else waiting, so chunks are read
    // between the user's actions.
    ChunkTimer->setInterval(0);
    connect(ChunkTimer, &QTimer::timeout, this, &TFileViewForm::ReadChunk);

    State().Open.push_back(this);
    LoadFile();
}

TFileViewForm* TFileViewForm::CreateForDataFile(QWidget* owner, const std::string& fileName, int columnCount,
                                                const TDelimiterSlots& delimiters)
{
    // The delimiter 0 is a filler: with a set given, the grid does not look at it.
    return new TFileViewForm(owner, fileName, columnCount, 0, &delimiters);
}

TFileViewForm::~TFileViewForm()
{
    // The models read the lines, which go before the child widgets do.
    StringGrid->setModel(nullptr);
    Memo->setModel(nullptr);
    // A viewer that closed has already done this in closeEvent. One deleted without closing, as
    // after a failed load, must still leave the shared list, which would otherwise keep a dangling
    // pointer.
    if (!Removed) {
        if (Counted)
            --State().ShownCount;
        Forget(this);
    }
}

void TFileViewForm::LoadFile()
{
    setWindowTitle(QStringLiteral("File Viewer - ") + QString::fromStdString(File));
    ChunkTimer->stop();
    Reader.reset();
    // No name gives an empty viewer and no message.
    if (File.empty())
        return;
    auto reader = std::make_unique<QFile>(QString::fromStdString(File));
    if (!reader->open(QIODevice::ReadOnly)) {
        Failed(reader->errorString());
        return;
    }
    // A reader that is set means that loading is under way; ReadChunk and FinishLoading go by it.
    Reader = std::move(reader);
    // The first chunk at once, so that a small file is whole before the viewer shows.
    ReadChunk();
}

// Reads one chunk, appends it and tells both models. Each call either takes in more bytes or drops
// the reader, which ends the loading.
void TFileViewForm::ReadChunk()
{
    if (Reader == nullptr)
        return;
    const int before = Lines.Count();
    bool done = false;
    try {
        QByteArray chunk = Reader->read(ChunkSize);
        // An empty read is a failure only when the file is not at its end and reports an error.
        // The reason is copied before the reader goes, and the reader and the timer are stopped
        // before the message, so that nothing reads on while it is up.
        if (chunk.isEmpty() && !Reader->atEnd() && Reader->error() != QFileDevice::NoError) {
            const QString reason = Reader->errorString();
            Reader.reset();
            ChunkTimer->stop();
            Failed(reason);
            return;
        }
        // The text ends at the first NUL of the file.
        const qsizetype nul = chunk.indexOf('\0');
        // For the bytes "ab", NUL, "cd" only "ab" is kept, and no further chunk is read.
        if (nul >= 0) {
            chunk.truncate(nul);
            done = true;
        }
        Lines.Append(chunk);
        // An empty chunk also ends the loading; without that, a source that gives no bytes and
        // never reports its end would be asked forever.
        done = done || Reader->atEnd() || chunk.isEmpty();
    } catch (const std::bad_alloc&) {
        // Returning before RowsAdded leaves the models at the row counts they had before this
        // chunk.
        Reader.reset();
        ChunkTimer->stop();
        Failed(QStringLiteral("the file is too large to be shown"));
        return;
    }
    const int after = Lines.Count();
    Grid->RowsAdded(before, after);
    Text->RowsAdded(before, after);
    if (done) {
        Reader.reset();
        ChunkTimer->stop();
    } else if (!ChunkTimer->isActive())
        ChunkTimer->start();
}

void TFileViewForm::FinishLoading()
{
    // Reads the rest in one go, without waiting for the timer; returns at once when the loading
    // has ended.
    while (Reader != nullptr)
        ReadChunk();
}

// Only records and reports the failure; the callers see to it that no reader is left.
void TFileViewForm::Failed(const QString& reason)
{
    ReadFailed = true;
    const QString text = ProblemText + QStringLiteral(" \"") + QString::fromLocal8Bit(File.c_str()) +
        QStringLiteral("\": ") + reason + QStringLiteral(".");
    CurrentPrompter().MessageBox(text.toStdString(), PlainMessageCaption, Prompter::Buttons::OK, Prompter::Icon::None);
}

const std::vector<TFileViewForm*>& TFileViewForm::OpenViewers() { return State().Open; }

void TFileViewForm::ResetRemembered()
{
    // Forgets the last place, so the next viewer shown opens centred at 560 by 350 again.
    State().Remembered = QRect(NoLeft, NoLeft, 560, 350);
    State().ShownCount = 0;
}

void TFileViewForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only the first show places and counts the viewer. A show that comes from the window system,
    // or a later show() as in RaiseFileViewers, leaves it where the user put it.
    if (event->spontaneous() || Counted)
        return;
    TViewerState& state = State();
    if (state.Remembered.left() > NoLeft) {
        // Each new viewer cascades 20 pixels right of and below the last one shown or closed.
        state.Remembered.translate(20, 20);
        resize(state.Remembered.size());
        PlaceWindow(*this, state.Remembered.topLeft());
    } else {
        const QRect screen = this->screen() != nullptr ? this->screen()->geometry() : QRect(0, 0, 1024, 768);
        const QSize size = state.Remembered.size();
        resize(size);
        // Centred, and moved by 20 pixels for each viewer shown: on a 1024 by 768 screen the first
        // one stands at (232, 209).
        PlaceWindow(*this, QPoint((screen.width() - size.width()) / 2 + 20 * state.ShownCount,
                                  (screen.height() - size.height()) / 2 + 20 * state.ShownCount));
    }
    state.Remembered = QRect(pos(), size());
    activateWindow();
    setFocus();
    ++state.ShownCount;
    // Pairs the increment with one decrement, made on closing or destruction, whichever comes
    // first.
    Counted = true;
}

bool TFileViewForm::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        raise();
    return QMainWindow::event(event);
}

void TFileViewForm::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    // The deletion after a close waits for the event loop, so reading stops here and not in the
    // destructor.
    ChunkTimer->stop();
    Reader.reset();
    if (Removed)
        return;
    // A minimized or maximized window's place and size are not passed on to the next viewer.
    if (Counted && !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        State().Remembered = QRect(pos(), size());
    if (Counted)
        --State().ShownCount;
    // Leaving the list now keeps a closed viewer, still waiting to be deleted, from being found
    // again by file name or dialog. Removed keeps the destructor, or a second close, from doing
    // this twice.
    Forget(this);
    Removed = true;
}

void TFileViewForm::ViewModeMIClick()
{
    // Either item toggles between the grid and the text.
    const bool toText = Pages->currentWidget() == StringGrid;
    // Qt has already flipped the check mark of the item clicked, so both are set here to keep
    // exactly one checked, also when the checked item itself was clicked.
    ViewGridMI->setChecked(!toText);
    ViewTextMI->setChecked(toText);
    Pages->setCurrentWidget(toText ? static_cast<QWidget*>(Memo) : StringGrid);
}

void TFileViewForm::TextFontMIClick()
{
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, this->font(), this);
    if (!chosen)
        return;
    setFont(font);
    // The grid's rows have a fixed height and do not follow the font by themselves: a font 16
    // pixels high gives rows of 20.
    StringGrid->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 4);
}

// ---------------------------------------------------------------------------------------------
// The viewers together
// ---------------------------------------------------------------------------------------------
QRect ReplaceFileViewer(const std::string& fileName)
{
    QRect result(NoLeft, 0, 0, 0);
    for (TFileViewForm* viewer : State().Open) {
        if (viewer->FileName() != fileName)
            continue;
        // Taken before closing, so that the caller can put the new viewer exactly there; without
        // an earlier viewer the left edge stays NoLeft. Names are compared as text, so two
        // spellings of one path count as two files.
        result = QRect(viewer->pos(), viewer->size());
        viewer->close();
        // The next viewer shown takes the closed one's place.
        State().Remembered.translate(-20, -20);
        // The close has erased an entry from the list being walked, so the loop must not go on. As
        // for the shift: a viewer closed at (100, 100) leaves (80, 80), and the next showEvent
        // adds 20 to get (100, 100).
        break;
    }
    return result;
}

// The dialog is only compared as an address, never used as an object. A null dialog matches the
// viewers that belong to none.
void RaiseFileViewers(const void* dialog)
{
    for (TFileViewForm* viewer : std::vector<TFileViewForm*>(State().Open)) {
        if (viewer->OpeningDialog != dialog)
            continue;
        viewer->show();
        viewer->raise();
    }
}

void CloseFileViewers(const void* dialog)
{
    // Walks a copy, because each close takes its viewer out of the shared list.
    for (TFileViewForm* viewer : std::vector<TFileViewForm*>(State().Open))
        if (viewer->OpeningDialog == dialog)
            viewer->close();
}

namespace {

TFileViewForm* ShowViewer(TFileViewForm* viewer, const QRect& kept, const void* openingDialog, bool toFront)
{
    // An empty viewer of a file that could not be read would only hide the message that says why.
    if (viewer->LoadFailed()) {
        // The constructor has already read the first chunk, so a failure up to there is known
        // here. The viewer was never shown, so it is deleted directly, and its destructor takes it
        // off the list. A failure in a later chunk leaves the viewer open with the lines it has.
        delete viewer;
        return nullptr;
    }
    viewer->OpeningDialog = openingDialog;
    viewer->show();
    // After show(), because showEvent gives the viewer its cascaded place first; the replaced
    // viewer's place then overrides it. The NoLeft of "none replaced", -10000, fails this test.
    if (kept.left() > -1000) {
        viewer->resize(kept.size());
        PlaceWindow(*viewer, kept.topLeft());
    }
    if (toFront)
        viewer->raise();
    return viewer;
}

} // namespace

TFileViewForm* OpenFileViewer(const std::string& fileName, int columnCount, char delimiter, const void* openingDialog,
                              bool toFront)
{
    // The earlier viewer of the file closes first, so the file is read afresh and one viewer takes
    // the other's place. The result is nullptr when the file cannot be read.
    const QRect kept = ReplaceFileViewer(fileName);
    return ShowViewer(new TFileViewForm(nullptr, fileName, columnCount, delimiter), kept, openingDialog, toFront);
}

TFileViewForm* OpenDialogFileViewer(QWidget* dialog, const std::string& fileName, int columnCount, char delimiter,
                                    const TDelimiterSlots* delimiters)
{
    // Here the dialog is both the viewer's owner window and the mark by which it is later raised,
    // closed or released.
    const QRect kept = ReplaceFileViewer(fileName);
    auto* viewer = delimiters != nullptr ? TFileViewForm::CreateForDataFile(dialog, fileName, columnCount, *delimiters)
                                         : new TFileViewForm(dialog, fileName, columnCount, delimiter);
    return ShowViewer(viewer, kept, dialog, true);
}

void ReleaseDialogFileViewers(QWidget* dialog, bool close)
{
    if (close) {
        CloseFileViewers(dialog);
        return;
    }
    // The dialog is going: its viewers become windows of their own, and forget it.
    for (TFileViewForm* viewer : std::vector<TFileViewForm*>(State().Open)) {
        if (viewer->OpeningDialog != dialog)
            continue;
        // Qt hides a window whose parent changes and may move it, so its geometry is saved before
        // the viewer leaves the dialog, then set again and the viewer shown. A viewer still owned
        // by the dialog would be destroyed with it.
        const QRect frame = viewer->geometry();
        if (viewer->parentWidget() == dialog)
            MakeToolWindow(*viewer);
        viewer->setGeometry(frame);
        viewer->show();
        viewer->raise();
        // Cleared so that a later dialog that happens to get the same address does not take this
        // viewer for its own.
        viewer->OpeningDialog = nullptr;
    }
}
