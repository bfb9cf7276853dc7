#include "app/THelpForm.h"

#include "app/HelpWindowPlacement.h"
#include "app/TUiRegistry.h"
#include "controls/WindowHelp.h"
#include "controls/WindowPlacement.h"
#include "mapobjects/TMapTool.h"
#include "platform/ProgramHome.h"
#include "project/TConfiguration.h"
#include "project/TSession.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

// The resources of a static library are registered by hand, once, before their first use. The
// registration names a function of the global namespace, so this stays outside any namespace.
static void RegisterHelpPageResources()
{
    Q_INIT_RESOURCE(Help);
}

namespace {

// The program's own pages, registered at the first look for one.
const QString& BuiltInHelpFolderPath()
{
    static const QString folder = [] {
        RegisterHelpPageResources();
        return QStringLiteral(":/help/");
    }();
    return folder;
}

QPointer<THelpForm>& TheHelpForm()
{
    static QPointer<THelpForm> form;
    return form;
}

const QString ContentsPage = QStringLiteral("contents.html");

// The inside of the help window where the screen and the windows beside it leave room for it.
constexpr QSize PreferredHelpSize(640, 560);

QString Escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// A page of its own for what could not be shown, in the window's plain style.
QString MessagePage(const QString& heading, const QString& text)
{
    return QStringLiteral("<html><head><title>%1</title></head><body><h3>%1</h3><p>%2</p></body></html>")
        .arg(Escaped(heading), text);
}

// F1 anywhere in the program: the topic of the window it is pressed in, looked up from the control
// that has the focus outwards. A key no window claims goes on as any other key.
class THelpKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        const std::string topic = WindowHelpTopic(static_cast<QWidget*>(watched));
        if (topic.empty())
            return false;
        if (!key->isAutoRepeat())
            THelpForm::ShowKeyword(topic);
        return true;
    }
};

// The window a help topic is asked from: the modal dialog that is up, else the active window, else the
// program's main window.
QWidget* HelpOriginWindow(const QWidget* help)
{
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != help)
        return modal;
    if (QWidget* active = QApplication::activeWindow(); active != nullptr && active != help)
        return active;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("MainForm") && window->isVisible())
            return window;
    return nullptr;
}

QString HowPagesAreNamed(const QString& folder)
{
    return QStringLiteral("The help pages of Vortisan are HTML files in the folder \"%1\": \"contents.html\" "
                          "for the contents and index, and one page for each topic, named after the topic's "
                          "keyword (for example \"IDH_CAMERA.html\").")
        .arg(Escaped(QDir::toNativeSeparators(folder)));
}

} // namespace

// ---- The browser ------------------------------------------------------------------------------------

THelpBrowser::THelpBrowser(QWidget* parent, QString folder)
    : QTextBrowser(parent), HelpFolder(QDir::cleanPath(QDir(folder).absolutePath()))
{
    setObjectName(QStringLiteral("HelpBrowser"));
    // Every link goes through the form, which keeps the window inside the help folder.
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

bool THelpBrowser::InsideFolder(const QUrl& url) const
{
    if (!url.isLocalFile())
        return false;
    const QString path = QDir::cleanPath(url.toLocalFile());
    if (!path.startsWith(HelpFolder + QLatin1Char('/')))
        return false;
    // A link planted in the folder that points out of it leads outside as well.
    const QFileInfo file(path);
    if (!file.exists())
        return true;
    const QString realFolder = QFileInfo(HelpFolder).canonicalFilePath();
    return file.canonicalFilePath().startsWith(realFolder + QLatin1Char('/'));
}

QVariant THelpBrowser::loadResource(int type, const QUrl& name)
{
    // Nothing is read from outside the help folder, not even an image or a style sheet.
    if (!InsideFolder(name))
        return {};
    QFile file(name.toLocalFile());
    if (file.open(QIODevice::ReadOnly))
        return file.readAll();
    // The pages that come with the program, for every page the folder does not hold: only a name of
    // the folder itself is looked up, so a link into a subfolder finds no built-in page.
    const QString page = QFileInfo(name.toLocalFile()).fileName();
    if (QFileInfo(name.toLocalFile()).absolutePath() == HelpFolder) {
        QFile builtIn(BuiltInHelpFolderPath() + page);
        if (builtIn.open(QIODevice::ReadOnly))
            return builtIn.readAll();
    }
    if (type != QTextDocument::HtmlResource)
        return {};
    if (!QFileInfo(HelpFolder).isDir())
        return MessagePage(QStringLiteral("The help folder could not be found."),
                           QStringLiteral("The folder \"%1\" does not exist. ")
                                   .arg(Escaped(QDir::toNativeSeparators(HelpFolder))) +
                               HowPagesAreNamed(HelpFolder));
    if (page == ContentsPage)
        return MessagePage(QStringLiteral("The help contents could not be found."),
                           QStringLiteral("There is no \"contents.html\" in the help folder. ") +
                               HowPagesAreNamed(HelpFolder));
    return MessagePage(QStringLiteral("This help topic could not be found."),
                       QStringLiteral("The page \"%1\" is not in the help folder. ").arg(Escaped(page)) +
                           HowPagesAreNamed(HelpFolder));
}

// ---- The window -------------------------------------------------------------------------------------

THelpForm::THelpForm(const std::string& folder)
{
    setObjectName(QStringLiteral("THelpForm"));
    setWindowTitle(QStringLiteral("Vortisan Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The help window never keeps the program running after the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(PreferredHelpSize);

    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    auto* bar = new QHBoxLayout;
    auto button = [this, bar](const char* name, const QString& caption, const QString& hint) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        bar->addWidget(b);
        return b;
    };
    ContentsButton = button("ContentsButton", QStringLiteral("&Contents"), QStringLiteral("Contents and index"));
    BackButton = button("BackButton", QStringLiteral("&Back"), QStringLiteral("Previous page"));
    ForwardButton = button("ForwardButton", QStringLiteral("&Forward"), QStringLiteral("Next page"));
    bar->addStretch(1);
    layout->addLayout(bar);
    Pages = new THelpBrowser(client, QString::fromStdString(folder));
    layout->addWidget(Pages, 1);
    StatusLabel = new QLabel(client);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setWordWrap(true);
    StatusLabel->hide();
    layout->addWidget(StatusLabel);
    setCentralWidget(client);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setObjectName(QStringLiteral("EscapeShortcut"));
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    BackButton->setEnabled(false);
    ForwardButton->setEnabled(false);
    connect(ContentsButton, &QToolButton::clicked, this, [this] { ShowPage(ContentsPage, "contents"); });
    connect(BackButton, &QToolButton::clicked, Pages, &QTextBrowser::backward);
    connect(ForwardButton, &QToolButton::clicked, Pages, &QTextBrowser::forward);
    connect(Pages, &QTextBrowser::backwardAvailable, BackButton, &QToolButton::setEnabled);
    connect(Pages, &QTextBrowser::forwardAvailable, ForwardButton, &QToolButton::setEnabled);
    connect(Pages, &QTextBrowser::anchorClicked, this, &THelpForm::LinkClicked);
    connect(Pages, &QTextBrowser::sourceChanged, this, &THelpForm::FollowHistory);
}

THelpForm* THelpForm::Instance()
{
    return TheHelpForm().data();
}

void THelpForm::CloseHelp()
{
    if (THelpForm* form = Instance())
        form->close();
}

void THelpForm::InstallHelpKey(QObject* owner)
{
    qApp->installEventFilter(new THelpKeyFilter(owner));
}

std::string THelpForm::HelpFolder()
{
    // The help folder as it was formed at start: a missing folder is not replaced by the program
    // folder here, so that the message names the folder the pages belong in.
    const TConfiguration* configuration = Session().Program.Configuration;
    const std::string program = configuration != nullptr && !configuration->ProgramFolder.empty()
                                    ? configuration->ProgramFolder
                                    : ProgramHomeFolder();
    return program + "Help/";
}

std::vector<std::string> THelpForm::BuiltInTopics()
{
    std::vector<std::string> topics;
    for (const QFileInfo& page : QDir(BuiltInHelpFolderPath()).entryInfoList({QStringLiteral("*.html")}, QDir::Files))
        topics.push_back(page.completeBaseName().toStdString());
    return topics;
}

QString THelpForm::BuiltInFile(const QString& name)
{
    return BuiltInHelpFolderPath() + name;
}

QString THelpForm::KeywordPage(const std::string& keyword)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_]+$"));
    const QString text = QString::fromStdString(keyword);
    return valid.match(text).hasMatch() ? text + QStringLiteral(".html") : QString();
}

int THelpForm::ToolHelpContext(uint8_t tool)
{
    // The pointer and the query button are the window's own; every other tool's context is on its record.
    if (tool == TMapTool::Pointer)
        return 402;
    if (tool == TMapTool::ObjectInfo)
        return 404;
    return TUiRegistry::Instance().ToolHelpContext(tool);
}

std::string THelpForm::ContextKeyword(int context)
{
    // The contexts of the windows that have one, and of the pointer and query tools, which are the main
    // window's own. Where a window's own Help button opens a keyword for the same context, the context
    // opens that keyword too. The map tools' pages are on their UI records.
    static const std::map<int, const char*> keywords = {
        {220, "IDH_CATMAN"},      {290, "IDH_MAPGRID"},        {330, "IDH_STATUSFORM"},
        {402, "IDH_POINTERTOOL"}, {404, "IDH_OBJECTINFOTOOL"}, {433, "IDH_ALGEBRASUMMARY"},
        {460, "IDH_OBJECTLIST"},  {466, "IDH_OVERVIEW"},       {1000, "IDH_MAINWINDOW"},
    };
    if (const auto found = keywords.find(context); found != keywords.end())
        return found->second;
    if (std::string page = TUiRegistry::Instance().ContextHelpPage(context); !page.empty())
        return page;
    return "IDH_CONTEXT_" + std::to_string(context);
}

THelpForm& THelpForm::ShowKeyword(const std::string& keyword)
{
    THelpForm* form = Instance();
    const std::string folder = HelpFolder();
    if (form == nullptr || form->Pages->Folder() != QDir::cleanPath(QString::fromStdString(folder))) {
        if (form != nullptr)
            form->close();
        form = new THelpForm(folder);
        TheHelpForm() = form;
    }
    QWidget* origin = HelpOriginWindow(form);
    // A window opened from a modal dialog's Help button must take input while the dialog is up: it
    // belongs to the dialog until the dialog closes. The frame keeps its place on the way (a place
    // given to the inside of the window would move the title bar up by its height each time).
    if (QWidget* modal = QApplication::activeModalWidget();
        modal != nullptr && modal != form && form->parentWidget() != modal) {
        const QPoint place = form->pos();
        const QSize size = form->size();
        form->setParent(modal, Qt::Window);
        form->resize(size);
        form->move(place);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            connect(dialog, &QDialog::finished, form, [form] {
                const QPoint kept = form->pos();
                const QSize keptSize = form->size();
                const bool shown = form->isVisible();
                form->setParent(nullptr, Qt::Window);
                form->resize(keptSize);
                form->move(kept);
                form->setVisible(shown);
            }, Qt::SingleShotConnection);
    }
    // A window without a topic of its own opens the contents.
    if (keyword == "contents" || keyword.empty()) {
        form->ShowPage(ContentsPage, "contents");
    } else {
        const QString page = KeywordPage(keyword);
        if (page.isEmpty()) {
            form->ShownTopic = keyword;
            form->Pages->setHtml(MessagePage(QStringLiteral("This help topic could not be found."),
                                             QStringLiteral("\"%1\" is not the keyword of a help topic.")
                                                 .arg(Escaped(QString::fromStdString(keyword)))));
        } else {
            form->ShowPage(page, keyword);
        }
    }
    // Placed before it shows and again once its frame is known, since the frame adds to the size.
    const bool keepPlace = form->isVisible() && (origin == nullptr || origin == form->Origin);
    form->PlaceBeside(origin, keepPlace);
    form->show();
    form->PlaceBeside(origin, keepPlace);
    form->raise();
    form->activateWindow();
    return *form;
}

void THelpForm::PlaceBeside(QWidget* origin, bool keepPlace)
{
    const QScreen* screen = origin != nullptr ? origin->screen() : this->screen();
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    // The frame adds to the inside; its size is known once the window manager has framed the window,
    // until then another window's stands in.
    const QMargins margins = ExpectedFrameMargins(*this);
    const QSize border(margins.left() + margins.right(), margins.top() + margins.bottom());
    const QSize frame = size() + border;
    QRect place;
    if (keepPlace) {
        // Opened again for the same window: where the user put it, pulled onto the screen.
        place = frameGeometry();
        place.setSize(frame.boundedTo(area.size()));
        place.moveLeft(std::clamp(place.left(), area.left(), area.right() + 1 - place.width()));
        place.moveTop(std::clamp(place.top(), area.top(), area.bottom() + 1 - place.height()));
    } else if (origin != nullptr) {
        const QRect originFrame = origin->frameGeometry();
        QRect mayCover = originFrame;
        if (const auto* map = origin->findChild<QWidget*>(QStringLiteral("ProjectScrollBox")); map != nullptr && map->isVisible())
            mayCover = QRect(map->mapToGlobal(QPoint(0, 0)), map->size());
        place = PlaceHelpWindow(originFrame, mayCover, area, PreferredHelpSize + border);
    } else {
        return;
    }
    Origin = origin;
    PlaceWindow(*this, place);
}

THelpForm& THelpForm::ShowContext(int context)
{
    return ShowKeyword(ContextKeyword(context));
}

THelpForm& THelpForm::ShowContents()
{
    return ShowKeyword("contents");
}

void THelpForm::ShowPage(const QString& fileName, const std::string& topic)
{
    ShownTopic = topic;
    Say({});
    const QUrl page = QUrl::fromLocalFile(Pages->Folder() + QLatin1Char('/') + fileName);
    if (Pages->source() == page)
        Pages->reload();
    else
        Pages->setSource(page, QTextDocument::HtmlResource);
}

void THelpForm::FollowHistory(const QUrl& shown)
{
    const QString title = Pages->documentTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Vortisan Help") : QStringLiteral("Vortisan Help - ") + title);
    const QString page = QFileInfo(shown.toLocalFile()).completeBaseName();
    if (!page.isEmpty())
        ShownTopic = page.toStdString();
}

void THelpForm::Say(const QString& text)
{
    StatusLabel->setText(text);
    StatusLabel->setVisible(!text.isEmpty());
}

void THelpForm::LinkClicked(const QUrl& link)
{
    Say({});
    const QUrl target = Pages->source().resolved(link);
    if (link.isRelative() && link.path().isEmpty() && link.hasFragment()) {
        Pages->scrollToAnchor(link.fragment());
        return;
    }
    if (Pages->InsideFolder(target)) {
        Pages->setSource(target, QTextDocument::HtmlResource);
        return;
    }
    const QString scheme = target.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")) {
        QDesktopServices::openUrl(target);
        Say(QStringLiteral("Opened in the web browser: %1").arg(target.toString()));
        return;
    }
    Say(QStringLiteral("This link leads outside the help folder and is not followed: %1").arg(target.toString()));
}
