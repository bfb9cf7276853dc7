#pragma once
// The help window: the HTML pages of the help folder (the program home's "Help/"), shown by keyword, by
// help context number or as the contents. The program brings its own pages (the resource ":/help/");
// a page of the same name in the help folder takes their place. The pages are named
//     contents.html        the contents and index
//     <KEYWORD>.html       the topic of a keyword, e.g. IDH_CAMERA.html
// and a help context opens the keyword that ContextKeyword gives it. A missing folder or page shows a
// message in the window instead of the page. Links between pages are followed inside the window;
// a web link opens in the desktop's browser when clicked; any other link that leaves the help folder
// is not followed.
//
// The window opens beside the window it was opened from, wholly on the screen; Escape closes it. F1
// opens the help topic of the window it is pressed in (controls/WindowHelp.h).
#include <QMainWindow>
#include <QPointer>
#include <QTextBrowser>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QToolButton;

class THelpBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    THelpBrowser(QWidget* parent, QString folder);
    QVariant loadResource(int type, const QUrl& name) override;
    // Whether the URL names a file inside the help folder.
    bool InsideFolder(const QUrl& url) const;
    const QString& Folder() const { return HelpFolder; }

private:
    QString HelpFolder; // absolute, cleaned, without a trailing '/'
};

class THelpForm : public QMainWindow
{
    Q_OBJECT

public:
    // The one help window, made and brought to the front on demand.
    static THelpForm& ShowKeyword(const std::string& keyword);
    static THelpForm& ShowContext(int context);
    static THelpForm& ShowContents();
    // The window when one is open, else null.
    static THelpForm* Instance();
    // Closes the window (the main window does so when it goes).
    static void CloseHelp();
    // From now on F1 opens the help topic of the window it is pressed in, as long as the owner lives.
    static void InstallHelpKey(QObject* owner);

    // The help folder: the program folder + "Help/", also when it is missing.
    // The keywords of the pages that come with the program (without ".html"), "contents" included.
    static std::vector<std::string> BuiltInTopics();
    // The path of a file that comes with the program among its help pages ("changes.txt").
    static QString BuiltInFile(const QString& name);
    static std::string HelpFolder();
    // The keyword a help context opens: those of the windows by the table in THelpForm.cpp, those of
    // the map tools by their UI records (TToolUiRecord::HelpPage); any other context N opens
    // "IDH_CONTEXT_N".
    static std::string ContextKeyword(int context);
    // The help context of a map tool (main window's Help menu, "Active Tool").
    static int ToolHelpContext(uint8_t tool);
    // The page file of a keyword inside the help folder; empty when the keyword is not one (only
    // letters, digits and '_').
    static QString KeywordPage(const std::string& keyword);

    THelpBrowser* Browser() const { return Pages; }
    // The keyword or page shown last ("contents" for the contents).
    const std::string& Topic() const { return ShownTopic; }

protected:
    explicit THelpForm(const std::string& folder);

private:
    void ShowPage(const QString& fileName, const std::string& topic);
    // Beside the window the help was opened from, on its screen; or, keeping its place (a window that
    // stays open for the same window keeps the place the user gave it), pulled onto the screen.
    void PlaceBeside(QWidget* origin, bool keepPlace);
    void LinkClicked(const QUrl& link);
    // A line under the page about the last link; hidden when empty.
    void Say(const QString& text);
    // The title and topic of the page now shown, also after Back and Forward.
    void FollowHistory(const QUrl& shown);

    THelpBrowser* Pages = nullptr;
    QToolButton* BackButton = nullptr;
    QToolButton* ForwardButton = nullptr;
    QToolButton* ContentsButton = nullptr;
    QLabel* StatusLabel = nullptr;
    std::string ShownTopic;
    QPointer<QWidget> Origin;
};
