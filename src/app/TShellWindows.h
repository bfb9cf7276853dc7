#pragma once
// Small windows of the program shell: the map size dialog, the project file properties, the splash
// window shown at start and the list of changes.
#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QPlainTextEdit;
class QTimer;
class TNumberEdit;
class TProject;

// "Map Size": OK resizes the project's map to the shown width and height; Cancel changes nothing.
class TResizeMapForm : public QDialog
{
    Q_OBJECT

public:
    TResizeMapForm(QWidget* owner, TProject* project);
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TProject* Project;
    TNumberEdit* WNE;
    TNumberEdit* HNE;
};

// "Project File Properties": name, version, size, object count, edit state and creation of the project.
class TProjectPropertiesForm : public QDialog
{
    Q_OBJECT

public:
    // `fileName` is the main window's current project file name (empty while untitled).
    TProjectPropertiesForm(QWidget* owner, TProject* project, std::string fileName);

    // The size line of a file of `bytes` bytes: whole kilobytes, rounded up.
    static QString SizeText(qint64 bytes);

protected:
    void showEvent(QShowEvent* event) override;

private:
    TProject* Project;
    std::string FileName;
    QLabel* NameLabel;
    QLabel* ReleaseLabel;
    QLabel* SizeLabel;
    QLabel* CountLabel;
    QLabel* StatusLabel;
    QLabel* LastSavedLabel;
};

// The picture shown at start; it closes itself on the first tick after the main window was first
// activated.
class TSplashForm : public QWidget
{
    Q_OBJECT

public:
    // `mainWindowReady` tells whether the main window exists and its first activation is done.
    TSplashForm(QWidget* owner, std::function<bool()> mainWindowReady);

    // The picture: our own drawing, 498 x 371 pixels.
    static QImage Picture();
    void TimerTimer();
    QTimer* Timer() const { return TickTimer; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<bool()> MainWindowReady;
    QTimer* TickTimer;
};

// "Changes to Vortisan": the text of "changes.txt" in the help folder.
class TChangesForm : public QDialog
{
    Q_OBJECT

public:
    explicit TChangesForm(QWidget* owner);
    // The file the window shows: "changes.txt" of the help folder, else the one that comes with the
    // program (as with the help pages, the user's own takes its place).
    static QString ChangesFile();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPlainTextEdit* Memo;
};
