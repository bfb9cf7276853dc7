/*
 * Shows the manager's catalogs in a grid, one view at a time, and carries out commands on the
 * selected rows. SetView chooses the view and FillGrid rebuilds the rows from ViewCatalogs; the
 * first cell of each row carries a pointer to a catalog the manager owns, which RowCatalog checks
 * against the current list before handing it out. One window exists at a time, held in TheForm,
 * and while it is open the manager reaches it through the RefreshWindow and CloseWindow hooks.
 * Those hooks capture or reach this window, so closing and destruction both clear them. The last
 * view and the window's bounds are static and outlive the window.
 */
#include "app/TCatalogManagerForm.h"

#include "app/TCatalogConvertForm.h"
#include "app/TCopyFilesForm.h"
#include "app/TMainForm.h"
#include "controls/MenuLetters.h"
#include "controls/WindowPlacement.h"
#include "atmosphere/StabilityClasses.h"
#include "controls/WindowHelp.h"
#include "dispersion/TCatalogManager.h"
#include "mapobjects/Strings.h"
#include "platform/Prompter.h"
#include "project/ProgramDefaults.h"
#include "project/TConfiguration.h"
#include "project/TSession.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <memory>

// Headings, ColumnWidths and the list made by RowTexts run in the same column order. CompareTexts
// also depends on it, as it knows the two text columns by their numbers, 0 and 7.
const std::array<const char*, TCatalogManagerForm::ColumnCount> TCatalogManagerForm::Headings = {
    "File Name", "Size (kb)", "Particles", "Touchdowns", "t/TL",  "Ht. (m)", "Zo (cm)",
    "Cat",       "L (m)",     "HTD (m)",   "A",          "Su/u*", "Sv/u*",   "Sw/u*"};
// Starting widths in pixels, which FillGrid also uses as the least width; they add up to 759.
const std::array<int, TCatalogManagerForm::ColumnCount> TCatalogManagerForm::ColumnWidths = {
    129, 50, 69, 70, 44, 45, 46, 45, 58, 57, 38, 37, 36, 35};

int TCatalogManagerForm::RememberedView = CDView;
// The left edge of -10000 marks that no position has been saved yet. Until then only the height,
// 380, is used, because showEvent works out the width from the columns.
QRect TCatalogManagerForm::SavedBounds(-10000, -10000, 620, 380);
int TCatalogManagerForm::SortColumn = 0;

namespace {

// A QPointer turns null by itself when the window is destroyed, so a window that deleted itself on
// closing is never found here.
QPointer<TCatalogManagerForm> TheForm;

// The row's catalog rides in the first cell.
constexpr int CatalogRole = Qt::UserRole;

QString CatalogPatternText(double value, const char* pattern)
{
    return QString::fromStdString(FormatByPattern(value, pattern));
}

// The copy progress window comes up only once the person has agreed to copy.
class TCopyProgress : public TCatalogCopyProgress
{
public:
    explicit TCopyProgress(QWidget* owner) : Owner(owner) {}
    void SetProgressMax(int count) override
    {
        // Created on the first call only; a later call sets a new maximum in the same window.
        if (!Window)
            Window = std::make_unique<TCopyFilesForm>(Owner);
        Window->SetProgressMax(count);
    }
    void StepProgress() override
    {
        if (Window)
            Window->StepProgress();
    }
    // Without a window nobody can have cancelled, so the answer is false until SetProgressMax has
    // been called.
    bool Cancelled() const override { return Window && Window->Cancelled(); }

private:
    QWidget* Owner;
    std::unique_ptr<TCopyFilesForm> Window;
};

} // namespace

TCatalogManagerForm::TCatalogManagerForm(TCatalogManager& manager, int view, QWidget* parent)
    : QMainWindow(parent), Manager(manager)
{
    setObjectName(QStringLiteral("CatalogManagerForm"));
    // Closing destroys the window. ShowManagerForm relies on this to end its modal wait.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Touchdown Catalogs"));
    SetWindowHelp(this, "IDH_CATMAN");
    BuildMenus();

    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    TopPanel = new QFrame(client);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    TopPanel->setMinimumHeight(37);
    auto* top = new QHBoxLayout(TopPanel);
    top->setContentsMargins(8, 4, 5, 4);
    auto* label = new QLabel(QStringLiteral("Directory:"), TopPanel);
    label->setObjectName(QStringLiteral("Label1"));
    top->addWidget(label);
    DCB = new QComboBox(TopPanel);
    DCB->setObjectName(QStringLiteral("DCB"));
    DCB->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    DCB->setMinimumContentsLength(20);
    top->addWidget(DCB, 1);
    layout->addWidget(TopPanel);

    StringGrid = new QTableWidget(0, ColumnCount, client);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->verticalHeader()->hide();
    StringGrid->verticalHeader()->setDefaultSectionSize(std::max(17, StringGrid->fontMetrics().height() + 4));
    StringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Selected rows are always one unbroken block, which DeleteSelectedRows relies on when it
    // works from the top row to the bottom one.
    StringGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->setWordWrap(false);
    StringGrid->horizontalHeader()->setSectionsClickable(true);
    StringGrid->horizontalHeader()->setHighlightSections(false);
    StringGrid->horizontalHeader()->setMinimumSectionSize(20);
    QStringList headings;
    for (const char* heading : Headings)
        headings << QString::fromLatin1(heading);
    StringGrid->setHorizontalHeaderLabels(headings);
    layout->addWidget(StringGrid, 1);
    setCentralWidget(client);

    RowPanel = new QLabel(QStringLiteral("0"), this);
    RowPanel->setObjectName(QStringLiteral("RowPanel"));
    RowPanel->setAlignment(Qt::AlignCenter);
    RowPanel->setMinimumWidth(45);
    PathPanel = new QLabel(QStringLiteral("Path:"), this);
    PathPanel->setObjectName(QStringLiteral("PathPanel"));
    // A long path is cut at the window's edge rather than widening the window.
    PathPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    PathPanel->setMinimumWidth(0);
    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    status->addWidget(RowPanel);
    status->addWidget(PathPanel, 1);
    setStatusBar(status);

    connect(StringGrid->horizontalHeader(), &QHeaderView::sectionPressed, this, &TCatalogManagerForm::HeadingPressed);
    connect(StringGrid, &QTableWidget::cellPressed, this, [](int, int column) { SortColumn = column; });
    // Follows the current cell however it moves, by mouse, by keys or by code, so the status bar
    // stays with it.
    connect(StringGrid, &QTableWidget::currentCellChanged, this, [this] { StringGridClick(); });
    // The widest the window may be depends on the columns, so dragging a column edge has to set
    // the limit anew.
    connect(StringGrid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { ApplyWidthLimit(); });
    // `activated` comes only from the person's choice. SetView can therefore set the index in code
    // without being called back through DCBChange.
    connect(DCB, &QComboBox::activated, this, &TCatalogManagerForm::DCBChange);

    // The folder list: the extra folder first when it is there, then the local one.
    if (CDFound())
        DCB->addItem(QString::fromStdString(Manager.DiscFolder()));
    else
        RememberedView = OutputView;
    DCB->addItem(QString::fromStdString(Manager.LocalFolder()));
    DCB->setCurrentIndex(0);

    // Mode 0 is Always, 1 is Query and any other value Never. setChecked does not emit
    // `triggered`, so SaveMIClick does not run and the setting is not written back.
    const uint8_t mode = Session().Program.Defaults.CatalogManager.ExitMode;
    (mode == 0 ? AlwaysMI : mode == 1 ? QueryMI : NeverMI)->setChecked(true);

    // The manager calls this when its lists have changed. The folders come first, because
    // ShowFolders may have to change the view that FillGrid then shows.
    Manager.RefreshWindow = [this] {
        ShowFolders();
        FillGrid();
    };
    Manager.CloseWindow = [] { CloseManagerForm(); };
    TheForm = this;
    // Comes last, since it fills the grid and so needs the widgets, the menu actions and the
    // folder list.
    SetView(view != RememberedViewChoice ? view : RememberedView);
}

// The hooks are cleared unless another window has meanwhile become TheForm, in which case they
// belong to that one.
TCatalogManagerForm::~TCatalogManagerForm()
{
    if (TheForm == this || TheForm.isNull()) {
        Manager.RefreshWindow = nullptr;
        Manager.CloseWindow = nullptr;
    }
}

TCatalogManagerForm* TCatalogManagerForm::Instance()
{
    return TheForm.data();
}

// Reuses the open window if there is one, and changes its view only when a particular view was
// asked for. With `modal` the call returns once the window has been destroyed; otherwise it
// returns at once.
void TCatalogManagerForm::ShowManagerForm(TCatalogManager& manager, int view, bool modal)
{
    TCatalogManagerForm* form = TheForm.data();
    if (form == nullptr)
        form = new TCatalogManagerForm(manager, view, MainForm());
    else if (view != RememberedViewChoice)
        form->SetView(view);
    if (modal)
        form->setWindowModality(Qt::ApplicationModal);
    // Clears only the minimized state, so a maximized window stays maximized.
    form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
    form->show();
    form->raise();
    form->activateWindow();
    if (!modal)
        return;
    // Closing leads to deletion through WA_DeleteOnClose, and `destroyed` then ends this local
    // loop. Without that attribute the window would only be hidden and the wait would not end.
    QEventLoop loop;
    connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}

// close goes first so that closeEvent can save the view and the bounds. Deleting the window here
// also drops the deferred deletion that close has queued.
void TCatalogManagerForm::CloseManagerForm()
{
    if (TCatalogManagerForm* form = TheForm.data()) {
        form->close();
        // Gone at once: a window opened next must not meet it.
        delete form;
    }
}

void TCatalogManagerForm::BuildMenus()
{
    const auto item = [this](QMenu* menu, const char* name, const char* caption) {
        QAction* action = menu->addAction(QString::fromLatin1(caption));
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FileMI"));
    NewFileMI = item(file, "NewFileMI", "&New...");
    DeleteMI = item(file, "DeleteMI", "&Delete");
    UpdateMI = item(file, "UpdateMI", "&Update List");
    TransferfromCDMI = item(file, "TransferfromCDMI", "&Transfer from CD");
    file->addSeparator()->setObjectName(QStringLiteral("N1"));
    CloseMI = item(file, "CloseMI", "&Close");
    connect(NewFileMI, &QAction::triggered, this, &TCatalogManagerForm::NewFileMIClick);
    connect(DeleteMI, &QAction::triggered, this, &TCatalogManagerForm::DeleteMIClick);
    connect(UpdateMI, &QAction::triggered, this, &TCatalogManagerForm::UpdateMIClick);
    connect(TransferfromCDMI, &QAction::triggered, this, &TCatalogManagerForm::TransferfromCDMIClick);
    connect(CloseMI, &QAction::triggered, this, &QWidget::close);

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("ViewMI"));
    // The group is exclusive, so checking one view unchecks the other two.
    auto* views = new QActionGroup(this);
    // The loop goes over the addresses of the members, because the actions do not exist yet and
    // are stored through these pointers.
    for (QAction** action : {&ViewCDMI, &ViewOutMI, &ViewNewMI}) {
        const char* name = action == &ViewCDMI ? "ViewCDMI" : action == &ViewOutMI ? "ViewOutMI" : "ViewNewMI";
        const char* caption = action == &ViewCDMI ? "&CD Catalogs"
            : action == &ViewOutMI                ? "&Output Catalogs"
                                                  : "&New catalogs";
        *action = item(view, name, caption);
        (*action)->setCheckable(true);
        views->addAction(*action);
        // The lambda needs the action itself; it copies this pointer and so stays valid after the
        // loop variable is gone.
        QAction* sender = *action;
        connect(sender, &QAction::triggered, this, [this, sender] { ViewSubMIClick(sender); });
    }

    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    options->setObjectName(QStringLiteral("OptionsMI"));
    QMenu* save = options->addMenu(QStringLiteral("&Save on exit"));
    save->setObjectName(QStringLiteral("Save1"));
    auto* modes = new QActionGroup(this);
    AlwaysMI = item(save, "AlwaysMI", "&Always");
    QueryMI = item(save, "QueryMI", "&Query");
    NeverMI = item(save, "NeverMI", "&Never");
    for (QAction* sender : {AlwaysMI, QueryMI, NeverMI}) {
        sender->setCheckable(true);
        modes->addAction(sender);
        connect(sender, &QAction::triggered, this, [this, sender] { SaveMIClick(sender); });
    }
    // Environment Options may have changed the mode while the window was open.
    const auto showExitMode = [this] {
        const uint8_t mode = Session().Program.Defaults.CatalogManager.ExitMode;
        (mode == 0 ? AlwaysMI : mode == 1 ? QueryMI : NeverMI)->setChecked(true);
    };
    connect(options, &QMenu::aboutToShow, this, showExitMode);
    connect(save, &QMenu::aboutToShow, this, showExitMode);

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("ToolsMI"));
    ConvertMI = item(tools, "ConvertMI", "Convert to ASCII...");
    connect(ConvertMI, &QAction::triggered, this, &TCatalogManagerForm::ConvertMIClick);
    // Comes last, when all menus and their items are in the bar.
    AnswerMenuLetters(*menuBar());
}

// With the error_code overload, a folder that cannot be examined counts as not found instead of
// throwing. The disk is asked on each call, so the answer can change while the window is open.
bool TCatalogManagerForm::CDFound() const
{
    std::error_code error;
    return !Manager.DiscFolder().empty() && std::filesystem::is_directory(Manager.DiscFolder(), error);
}

void TCatalogManagerForm::ShowFolders()
{
    // The extra folder may have been set anew (Environment Options) while the window was open.
    const bool found = CDFound();
    QStringList folders;
    if (found)
        folders << QString::fromStdString(Manager.DiscFolder());
    folders << QString::fromStdString(Manager.LocalFolder());
    QStringList shown;
    for (int i = 0; i < DCB->count(); ++i)
        shown << DCB->itemText(i);
    // The list is rebuilt only when it differs, which leaves the current choice alone on an
    // ordinary refresh.
    if (shown != folders) {
        DCB->clear();
        DCB->addItems(folders);
        // When the extra folder has gone while its catalogs were on show, the view has to move to
        // the output catalogs, since the list no longer has an entry for it.
        if (!found && CurrentView == CDView)
            SetView(OutputView);
        // With both folders listed, index 0 is the extra one and 1 the local one; with the local
        // one alone it is index 0. The view of new catalogs counts as local.
        DCB->setCurrentIndex(CurrentView == CDView || !found ? 0 : 1);
    }
    TransferfromCDMI->setVisible(found);
}

// ---- Views and the grid -------------------------------------------------------------------------------

void TCatalogManagerForm::SetView(int view)
{
    // An unknown view number falls back to the output catalogs.
    if (view < CDView || view > NewView)
        view = OutputView;
    // Without an extra folder there is nothing to show in its view.
    if (view == CDView && !CDFound())
        view = OutputView;
    // Nothing is refilled when the view stays the same; a caller whose catalogs have changed has
    // to call FillGrid itself.
    if (view == CurrentView)
        return;
    CurrentView = view;
    // Catalogs in the extra folder cannot be deleted from here. DeleteMIClick tests this same
    // enabled state, so the key obeys it too.
    DeleteMI->setEnabled(view != CDView);
    // The folder list holds the extra folder first only when it is there.
    DCB->setCurrentIndex(view == CDView || !CDFound() ? 0 : 1);
    (view == CDView ? ViewCDMI : view == OutputView ? ViewOutMI : ViewNewMI)->setChecked(true);
    FillGrid();
}

void TCatalogManagerForm::ViewSubMIClick(QAction* sender)
{
    sender->setChecked(true);
    SetView(sender == ViewCDMI ? CDView : sender == ViewOutMI ? OutputView : NewView);
}

// Index 0 means the extra folder only when that folder exists; otherwise it is the local one. The
// view of new catalogs can be reached from the menu only. The focus goes to the grid so that the
// arrow keys move through the rows again.
void TCatalogManagerForm::DCBChange(int index)
{
    SetView(index == 0 && CDFound() ? CDView : OutputView);
    StringGrid->setFocus();
}

// The pointers refer to the manager's own objects and are good only as long as the manager keeps
// them, so the list is built afresh for each use.
std::vector<const TCatalogSpecifier*> TCatalogManagerForm::ViewCatalogs() const
{
    std::vector<const TCatalogSpecifier*> catalogs;
    // `item` has to return a reference, hence the return types written out on the lambdas below:
    // without them a lambda would return a copy, whose address cannot be taken.
    const auto take = [&](std::size_t count, auto item) {
        for (std::size_t i = 0; i < count; ++i)
            catalogs.push_back(&item(i));
    };
    if (CurrentView == CDView)
        take(Manager.DiscCount(), [this](std::size_t i) -> const TCatalogSpecifier& { return Manager.DiscCatalog(i); });
    else if (CurrentView == OutputView)
        take(Manager.StoredCount(),
             [this](std::size_t i) -> const TCatalogSpecifier& { return Manager.StoredCatalog(i); });
    else
        take(Manager.GeneratedCount(),
             [this](std::size_t i) -> const TCatalogSpecifier& { return Manager.GeneratedCatalog(i); });
    return catalogs;
}

QStringList TCatalogManagerForm::RowTexts(const TCatalogSpecifier& c)
{
    // A class number beyond the table takes the last token instead of reading past the end.
    const std::size_t cls = std::min<std::size_t>(c.PGClass, GeneralClassTokens.size() - 1);
    // The values stand in the order of Headings. The roughness length is held in metres and shown
    // in centimetres, so 0.01 appears as 1 cm. Lengths from NeutralMOLength up read "Infinite",
    // which CompareTexts recognises by its "nf".
    return {QString::fromStdString(c.FileName),
            QString::number(c.Size),
            QString::number(c.ParticleCount),
            QString::number(c.TouchdownCount),
            CatalogPatternText(c.TimeScaleRatio, "#0.00###"),
            CatalogPatternText(c.Zc, "###0.0###"),
            CatalogPatternText(c.Zo * 100.0, "####0.0###"),
            QString::fromLatin1(GeneralClassTokens[cls].data(), static_cast<int>(GeneralClassTokens[cls].size())),
            c.MOLength >= NeutralMOLength ? QStringLiteral("Infinite") : CatalogPatternText(c.MOLength, "###0.0#"),
            CatalogPatternText(c.TrackingDistance, "#####0.0##"),
            CatalogPatternText(c.SecondRatio, "#####0.0##"),
            CatalogPatternText(c.SigmaU, "#####0.0##"),
            CatalogPatternText(c.SigmaV, "#####0.0##"),
            CatalogPatternText(c.SigmaWn, "#####0.0##")};
}

// Does nothing while DeleteSelectedRows is at work: a refresh from the manager would then rebuild
// the rows that it is about to remove by number.
void TCatalogManagerForm::FillGrid()
{
    if (DeletingRows)
        return;
    setWindowTitle(CurrentView == NewView ? QStringLiteral("New Touchdown Catalogs")
                                          : QStringLiteral("Touchdown Catalogs"));
    const std::vector<const TCatalogSpecifier*> catalogs = ViewCatalogs();
    StringGrid->clearSelection();
    // Going through zero rows discards all old cells, and with them the old catalog pointers.
    StringGrid->setRowCount(0);
    StringGrid->setRowCount(static_cast<int>(catalogs.size()));
    for (int row = 0; row < static_cast<int>(catalogs.size()); ++row) {
        const QStringList texts = RowTexts(*catalogs[static_cast<std::size_t>(row)]);
        for (int column = 0; column < ColumnCount; ++column) {
            auto* cell = new QTableWidgetItem(texts[column]);
            // A QVariant carries a plain void pointer, so the const is cast away here; RowCatalog
            // puts it back on reading. Only this first cell holds the pointer.
            if (column == 0)
                cell->setData(CatalogRole,
                              QVariant::fromValue(const_cast<void*>(
                                  static_cast<const void*>(catalogs[static_cast<std::size_t>(row)]))));
            else
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            StringGrid->setItem(row, column, cell);
        }
    }
    // Each column as wide as its heading and its texts need, never narrower than it starts.
    for (int column = 0; column < ColumnCount; ++column) {
        StringGrid->resizeColumnToContents(column);
        // For File Name, contents that need 150 pixels get 150, while contents that need 100 still
        // get 129.
        StringGrid->setColumnWidth(
            column, std::max(ColumnWidths[static_cast<std::size_t>(column)], StringGrid->columnWidth(column)));
    }
    if (!catalogs.empty()) {
        // NoUpdate makes the first row current without selecting it, so a Delete or Convert
        // straight after filling has no rows to act on.
        StringGrid->setCurrentCell(0, 0, QItemSelectionModel::NoUpdate);
        ShowRowStatus(0);
    } else {
        RowPanel->setText(QStringLiteral("0"));
        PathPanel->setText(QStringLiteral("Path:"));
    }
    ApplyWidthLimit();
}

// The pointer in the cell may have outlived its catalog. It is therefore only compared with the
// pointers of the current view, not followed, and null comes back when it is not among them. Null
// also comes back for a row out of range or without a first cell.
const TCatalogSpecifier* TCatalogManagerForm::RowCatalog(int row) const
{
    if (row < 0 || row >= StringGrid->rowCount() || StringGrid->item(row, 0) == nullptr)
        return nullptr;
    const auto* catalog =
        static_cast<const TCatalogSpecifier*>(StringGrid->item(row, 0)->data(CatalogRole).value<void*>());
    if (catalog == nullptr)
        return nullptr;
    for (const TCatalogSpecifier* listed : ViewCatalogs())
        if (listed == catalog)
            return catalog;
    return nullptr;
}

// A row without a valid catalog leaves the former texts standing. Rows are shown counted from 1.
void TCatalogManagerForm::ShowRowStatus(int row)
{
    const TCatalogSpecifier* catalog = RowCatalog(row);
    if (catalog == nullptr)
        return;
    RowPanel->setText(QString::number(row + 1));
    PathPanel->setText(QStringLiteral(" Path: ") + QString::fromStdString(catalog->GetFileName()));
}

void TCatalogManagerForm::StringGridClick()
{
    ShowRowStatus(StringGrid->currentRow());
}

// ---- Sorting ------------------------------------------------------------------------------------------

int TCatalogManagerForm::CompareTexts(int column, const QString& a, const QString& b)
{
    if (column == 0 || column == 7) {
        const QByteArray x = a.toUtf8();
        const QByteArray y = b.toUtf8();
        return x < y ? -1 : y < x ? 1 : 0;
    }
    // "Infinite" counts as NeutralMOLength and so sorts after the shorter lengths. from_chars
    // reads a decimal point whatever the locale, and text that is no number leaves 0.
    const auto number = [](const QString& text) {
        if (text.contains(QLatin1String("nf")))
            return NeutralMOLength;
        const std::string s = text.trimmed().toStdString();
        double value = 0.0;
        std::from_chars(s.data(), s.data() + s.size(), value);
        return value;
    };
    const double x = number(a);
    const double y = number(b);
    return x < y ? -1 : y < x ? 1 : 0;
}

// Sorts the grid's own contents, always ascending, without asking the manager. Each row's texts
// and catalog pointer are copied out, sorted together and written back into the same cells, so
// that a row still names its own catalog afterwards.
void TCatalogManagerForm::HeadingPressed(int column)
{
    SortColumn = column;
    struct TRow
    {
        QStringList Texts;
        QVariant Catalog;
    };
    std::vector<TRow> rows;
    for (int row = 0; row < StringGrid->rowCount(); ++row) {
        TRow copy;
        for (int c = 0; c < ColumnCount; ++c)
            copy.Texts << (StringGrid->item(row, c) != nullptr ? StringGrid->item(row, c)->text() : QString());
        copy.Catalog = StringGrid->item(row, 0) != nullptr ? StringGrid->item(row, 0)->data(CatalogRole) : QVariant();
        rows.push_back(std::move(copy));
    }
    // Stable, so rows equal in this column keep the order they had. Pressing "L (m)" and then
    // "Cat" leaves each class sorted by length.
    std::stable_sort(rows.begin(), rows.end(), [column](const TRow& a, const TRow& b) {
        return CompareTexts(column, a.Texts[column], b.Texts[column]) < 0;
    });
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const TRow& source = rows[static_cast<std::size_t>(row)];
        for (int c = 0; c < ColumnCount; ++c)
            if (QTableWidgetItem* cell = StringGrid->item(row, c))
                cell->setText(source.Texts[c]);
        if (QTableWidgetItem* first = StringGrid->item(row, 0))
            first->setData(CatalogRole, source.Catalog);
    }
    StringGrid->viewport()->update();
    // The current cell has not moved, so no signal comes, yet another catalog may now stand in
    // that row.
    ShowRowStatus(StringGrid->currentRow());
}

// ---- Commands -----------------------------------------------------------------------------------------

void TCatalogManagerForm::DeleteMIClick()
{
    // The Ctrl+Delete key calls this directly, past the menu, so the disabled state has to be
    // tested here.
    if (!DeleteMI->isEnabled())
        return;
    if (CurrentPrompter().MessageBox("Delete selected catalogs?", ProductCaptionText + "Query",
                                     Prompter::Buttons::YesNo, Prompter::Icon::Question) == IDYES)
        DeleteSelectedRows();
}

void TCatalogManagerForm::DeleteSelectedRows()
{
    const QModelIndexList selected = StringGrid->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    // selectedRows promises no order, so the first and last rows are searched for.
    int top = selected.front().row();
    int bottom = top;
    for (const QModelIndex& index : selected) {
        top = std::min(top, index.row());
        bottom = std::max(bottom, index.row());
    }
    // The rows' catalogs first, while every row still holds its own; then the rows themselves.
    std::vector<const TCatalogSpecifier*> victims;
    for (int row = top; row <= bottom; ++row)
        victims.push_back(RowCatalog(row));
    // Holds back FillGrid when a deletion makes the manager call RefreshWindow, so that the row
    // numbers from `top` to `bottom` stay true until the rows are removed.
    DeletingRows = true;
    for (const TCatalogSpecifier* catalog : victims)
        Manager.DeleteCatalog(catalog);
    DeletingRows = false;
    // From the bottom up, because removing a row moves those below it: with rows 3 to 5, taking
    // out 3 first would turn 4 into 3.
    for (int row = bottom; row >= top; --row)
        StringGrid->removeRow(row);
    // The current row may be -1 after the removal; the clamp then shows the first row.
    if (StringGrid->rowCount() > 0)
        ShowRowStatus(std::clamp(StringGrid->currentRow(), 0, StringGrid->rowCount() - 1));
    else {
        RowPanel->setText(QStringLiteral("0"));
        PathPanel->setText(QStringLiteral("Path:"));
    }
}

void TCatalogManagerForm::NewFileMIClick()
{
    if (TMainForm* main = MainForm())
        main->TDGMIClick();
}

// The cells hold pointers into the manager's lists, so the grid is filled again straight after the
// lists are rebuilt.
void TCatalogManagerForm::UpdateMIClick()
{
    Manager.RebuildCatalogList();
    FillGrid();
}

// Without a configuration nothing is copied, but the lists are still rebuilt. The progress object
// lasts just as long as the transfer, and its window closes with it.
void TCatalogManagerForm::TransferfromCDMIClick()
{
    if (TConfiguration* configuration = Session().Program.Configuration) {
        TCopyProgress progress(this);
        configuration->TransferCatalogsFromCD(&progress);
    }
    Manager.RebuildCatalogList();
    FillGrid();
}

// The numbers have to match those read back in the constructor and in BuildMenus: 0 Always, 1
// Query, 2 Never.
void TCatalogManagerForm::SaveMIClick(QAction* sender)
{
    sender->setChecked(true);
    Session().Program.Defaults.CatalogManager.ExitMode = sender == AlwaysMI ? 0 : sender == QueryMI ? 1 : 2;
}

void TCatalogManagerForm::ConvertMIClick()
{
    std::vector<const TCatalogSpecifier*> catalogs;
    QModelIndexList selected = StringGrid->selectionModel()->selectedRows();
    // The selection comes in no set order, while the convert window expects the catalogs in row
    // order.
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : selected)
        if (const TCatalogSpecifier* catalog = RowCatalog(index.row()))
            catalogs.push_back(catalog);
    // The local catalog folder serves as the start only when there is no configuration to name an
    // output folder.
    std::string folder = Manager.LocalFolder();
    if (const TConfiguration* configuration = Session().Program.Configuration)
        folder = configuration->OutputFolder;
    TCatalogConvertForm form(this, Manager, std::move(catalogs), folder);
    form.exec();
}

// ---- The window ---------------------------------------------------------------------------------------

int TCatalogManagerForm::MaximumWindowWidth() const
{
    int width = WidthBesideColumns;
    for (int column = 0; column < ColumnCount; ++column)
        width += StringGrid->columnWidth(column);
    return width;
}

void TCatalogManagerForm::ApplyWidthLimit()
{
    setMaximumWidth(MaximumWindowWidth());
}

// The bounds are set on the first showing only. Later show events, such as after a restore, must
// not move a window that the person has placed.
void TCatalogManagerForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (Shown)
        return;
    Shown = true;
    const QScreen* screen = this->screen() != nullptr ? this->screen() : QApplication::primaryScreen();
    // The fixed size is used only when no screen can be found.
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    ApplyWidthLimit();
    // As wide as the columns need, up to the screen; the height the window had last.
    const int width = std::min(area.width(), MaximumWindowWidth());
    if (SavedBounds.left() > -10000) {
        // Where the person left the frame, the inside as large as it was (as wide as the columns need).
        PlaceWindow(*this, QRect(SavedBounds.topLeft(),
                                 QSize(width, SavedBounds.height()).grownBy(ExpectedFrameMargins(*this))));
    } else {
        // With no saved position the window takes the saved height and goes to the centre.
        resize(width, SavedBounds.height());
        CentreWindow(*this);
    }
    TransferfromCDMI->setVisible(CDFound());
}

// Bounds are saved only from the normal state, so a maximized or minimized window does not pass
// its size on to the next one. The position is that of the frame but the size is the inside, which
// is why showEvent adds the frame margins again.
void TCatalogManagerForm::closeEvent(QCloseEvent* event)
{
    RememberedView = CurrentView;
    if (windowState() == Qt::WindowNoState)
        SavedBounds = QRect(frameGeometry().topLeft(), size());
    // The window is deleted some time after this event, so the hooks go now and the manager cannot
    // refresh a window that is closing.
    Manager.RefreshWindow = nullptr;
    Manager.CloseWindow = nullptr;
    QMainWindow::closeEvent(event);
}

// Ctrl+Delete is used up here; any other key goes on to the base class.
void TCatalogManagerForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
        DeleteMIClick();
        return;
    }
    QMainWindow::keyPressEvent(event);
}
