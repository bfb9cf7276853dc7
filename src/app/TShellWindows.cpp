/*
 * Implements four small windows: the map size dialog, the project file properties, the splash
 * picture and the list of changes. The two project dialogs borrow a project pointer that may be
 * null and read its values at each show, so a reopened dialog is up to date. Only the map size
 * dialog writes to the project, and only when accepted. The splash and the list of changes delete
 * themselves on closing, so they must be created with new and not be used afterwards.
 */
#include "app/TShellWindows.h"

#include "app/THelpForm.h"

#include "controls/TNumberEdit.h"
#include "controls/WindowPlacement.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TObjectList.h"
#include "project/TConfiguration.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The button has no parent yet; the layout it is added to hands it over to the dialog.
QPushButton* Button(const QString& caption, const char* name)
{
    auto* button = new QPushButton(caption);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// Makes a whole-number field that commits its text on leaving, which TResizeMapForm::done relies
// on.
TNumberEdit* SizeEdit(const char* name, double value)
{
    auto* edit = new TNumberEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->SetStyle(esWhole);
    edit->SetUpdateOnExit(true);
    edit->SetHasMinDigits(true);
    edit->SetMinDigits(2);
    edit->SetHasMaxDigits(true);
    edit->SetMaxDigits(3);
    edit->SetDefaultValue(value);
    edit->SetValue(value);
    return edit;
}

} // namespace

// ---- Map size ------------------------------------------------------------------------------------

TResizeMapForm::TResizeMapForm(QWidget* owner, TProject* project) : QDialog(owner), Project(project)
{
    setObjectName(QStringLiteral("ResizeMapForm"));
    setWindowTitle(QStringLiteral("Map Size"));
    // These sizes stand only while there is no project; showEvent replaces them with the map's
    // own.
    WNE = SizeEdit("WNE", 1000.0);
    HNE = SizeEdit("HNE", 640.0);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Width:")), 0, 0);
    grid->addWidget(WNE, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("pixels")), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Height:")), 1, 0);
    grid->addWidget(HNE, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("pixels")), 1, 2);
    auto* ok = Button(QStringLiteral("OK"), "OKButton");
    auto* cancel = Button(QStringLiteral("Cancel"), "CancelButton");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 3);
}

// Refilling at each show also discards numbers left over from a cancelled edit.
void TResizeMapForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (Project != nullptr) {
        WNE->SetValue(Project->MapWidth);
        HNE->SetValue(Project->MapHeight);
    }
    WNE->setFocus();
}

// QDialog's accept and reject both end here, so this one place serves the buttons, Enter and
// Escape.
void TResizeMapForm::done(int result)
{
    // A number being typed commits when it loses the focus.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // The map is resized before the dialog finishes, so a caller waiting in exec() finds the new
    // size in force. Fractions are cut: 800.9 becomes 800.
    if (result == QDialog::Accepted && Project != nullptr)
        Project->ResizeMap(static_cast<int>(std::trunc(WNE->GetValue())),
                           static_cast<int>(std::trunc(HNE->GetValue())));
    QDialog::done(result);
}

// ---- Project properties --------------------------------------------------------------------------

TProjectPropertiesForm::TProjectPropertiesForm(QWidget* owner, TProject* project, std::string fileName)
    : QDialog(owner), Project(project), FileName(std::move(fileName))
{
    setObjectName(QStringLiteral("ProjectPropertiesForm"));
    setWindowTitle(QStringLiteral("Project File Properties"));
    setMinimumWidth(320);
    auto* layout = new QVBoxLayout(this);
    // Each call appends one framed row, so the order of calls is the order on screen. The returned
    // value label stays empty until showEvent fills it.
    const auto panel = [layout](const char* caption, const char* name) {
        auto* frame = new QFrame;
        frame->setFrameShape(QFrame::Panel);
        frame->setFrameShadow(QFrame::Sunken);
        auto* row = new QHBoxLayout(frame);
        auto* title = new QLabel(QString::fromLatin1(caption));
        title->setMinimumWidth(80);
        row->addWidget(title);
        auto* value = new QLabel;
        value->setObjectName(QString::fromLatin1(name));
        row->addWidget(value, 1);
        layout->addWidget(frame);
        return value;
    };
    NameLabel = panel("  Name:", "NameLabel");
    ReleaseLabel = panel("  Version:", "ReleaseLabel");
    SizeLabel = panel("  Size:", "SizeLabel");
    CountLabel = panel("  Objects:", "CountLabel");
    StatusLabel = panel("  Edit state:", "StatusLabel");
    LastSavedLabel = panel("  Created:", "LastSavedLabel");
    auto* close = Button(QStringLiteral("&Close"), "CloseButton");
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(close, 0, Qt::AlignRight);
}

QString TProjectPropertiesForm::SizeText(qint64 bytes)
{
    // Whole kilobytes, rounded up: 1024 bytes are 1 kB, 1025 bytes 2 kB.
    const qint64 kilobytes = (bytes + 1023) / 1024;
    // The decimal is always .0 because the kilobytes are whole: 1025 bytes read "2.0 kB" and an
    // empty file "0.0 kB".
    return QString::number(static_cast<double>(kilobytes), 'f', 1) + QStringLiteral(" kB");
}

// Fits the full name afresh each time instead of the label's current text, so letters cut in a
// narrow window come back when it is widened. A name of blanks counts as none.
void TProjectPropertiesForm::ShowName()
{
    const std::string name = QString::fromStdString(FileName).trimmed().toStdString();
    // The label's own room, known once the layout has placed it: a text fitted to a guess loses its
    // last letters at the label's edge.
    NameLabel->setText(name.empty() ? QStringLiteral("[Not specified]")
                                    : QString::fromStdString(FitTextToWidth(NameLabel->contentsRect().width(),
                                                                            NameLabel->fontMetrics(), name)));
}

void TProjectPropertiesForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Before the first show the label has no settled width; showEvent does that first fit itself.
    if (isVisible())
        ShowName();
}

void TProjectPropertiesForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const std::string name = QString::fromStdString(FileName).trimmed().toStdString();
    // Applies the pending layout at once; without it ShowName would measure the label before it
    // has its final width.
    if (layout() != nullptr)
        layout()->activate();
    ShowName();
    ReleaseLabel->setText(Project != nullptr ? QString::fromStdString(Project->VersionText) : QString());
    const bool modified = Project != nullptr && Project->IsModified();
    // Unsaved changes outrank the file name: a named project with edits is "Modified", without
    // edits "Saved". "Unchanged" is left for an unedited project without a name.
    StatusLabel->setText(modified            ? QStringLiteral("Modified")
                             : !name.empty() ? QStringLiteral("Saved")
                                             : QStringLiteral("Unchanged"));
    // The count comes from the shared object list, not from the project pointer, so it is shown
    // even when that is null.
    CountLabel->setText(QString::number(MapObjectList().Count()));
    LastSavedLabel->setText(Project != nullptr ? QString::fromStdString(Project->SaveDate) : QString());
    const QFileInfo file(QString::fromStdString(name));
    // The size is that of the file on disc and leaves out unsaved edits. A name whose file does
    // not exist also reads "[Not yet saved]".
    SizeLabel->setText(!name.empty() && file.isFile() ? SizeText(file.size()) : QStringLiteral("[Not yet saved]"));
}

// ---- Splash --------------------------------------------------------------------------------------

TSplashForm::TSplashForm(QWidget* owner, std::function<bool()> mainWindowReady)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen),
      MainWindowReady(std::move(mainWindowReady)), TickTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("SplashForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(498, 371);
    CentreWindow(*this);
    TickTimer->setObjectName(QStringLiteral("Timer"));
    // In milliseconds. The timer repeats, so this is both the shortest time the splash stays up by
    // itself and the pause between checks.
    TickTimer->setInterval(3500);
    connect(TickTimer, &QTimer::timeout, this, &TSplashForm::TimerTimer);
    TickTimer->start();
}

// A main window that is ready after 4 seconds closes the splash at the second tick, at 7 seconds.
// Without a callback the timer never closes it.
void TSplashForm::TimerTimer()
{
    if (MainWindowReady && MainWindowReady())
        close();
}

// Draws the whole picture in code, so no image file is needed. Its size has to match the fixed
// window size, or paintEvent would stretch it.
QImage TSplashForm::Picture()
{
    QImage image(498, 371, QImage::Format_RGB32);
    image.fill(QColor(0, 128, 128)); // teal
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A plume drifting from a stack over a line of ground, under the program's name.
    QLinearGradient plume(120, 250, 440, 160);
    // The white fades from nearly opaque at the stack to fully clear at the far end, so the plume
    // dissolves into the teal.
    plume.setColorAt(0.0, QColor(255, 255, 255, 220));
    plume.setColorAt(1.0, QColor(255, 255, 255, 0));
    QPainterPath path(QPointF(110, 250));
    path.cubicTo(200, 215, 320, 150, 460, 130);
    path.lineTo(470, 230);
    path.cubicTo(330, 240, 210, 265, 120, 262);
    path.closeSubpath();
    painter.fillPath(path, plume);
    // Painted after the plume so that it covers the plume's root, which starts at x 110 inside the
    // stack's 96 to 114. Its foot, 250 + 70 = 320, meets the ground line.
    painter.fillRect(QRectF(96, 250, 18, 70), QColor(60, 60, 60));
    painter.setPen(QPen(QColor(200, 230, 200), 3));
    painter.drawLine(20, 320, 478, 320);
    painter.setPen(Qt::white);
    QFont title = painter.font();
    title.setPointSize(40);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(0, 30, 498, 80), Qt::AlignCenter, QStringLiteral("Vortisan"));
    QFont small = painter.font();
    small.setPointSize(11);
    small.setBold(false);
    painter.setFont(small);
    // The box ends at 488 of 498 pixels, which leaves a margin of 10 to the right of the version.
    painter.drawText(QRect(0, 335, 488, 30), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Version ") + QString::fromStdString(ProgramVersionText));
    return image;
}

void TSplashForm::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.drawImage(rect(), Picture());
}

// ---- Changes -------------------------------------------------------------------------------------

TChangesForm::TChangesForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ChangesForm"));
    setWindowTitle(QStringLiteral("Changes to Vortisan"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(480, 360);
    auto* layout = new QVBoxLayout(this);
    Memo = new QPlainTextEdit;
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    // Long lines stay in one piece and are reached with the horizontal scroll bar.
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(Memo, 1);
    auto* close = Button(QStringLiteral("Close"), "Button1");
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(close, 0, Qt::AlignRight);
}

// A file in the configured help folder wins over the built-in one. The folder and the name are
// joined as they are, so HelpFolder must end with a separator.
QString TChangesForm::ChangesFile()
{
    const QString name = QStringLiteral("changes.txt");
    if (const TConfiguration* configuration = Session().Program.Configuration) {
        const QString own = QString::fromStdString(configuration->HelpFolder) + name;
        if (QFileInfo(own).isFile())
            return own;
    }
    return THelpForm::BuiltInFile(name);
}

// The text is read again at each show. If no file is found or it does not open, the memo keeps
// what it had, which is nothing the first time.
void TChangesForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    QFile file(ChangesFile());
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    // Every line is kept, however long.
    QString text = QString::fromUtf8(file.readAll());
    // Line ends are unified first, so that removing one character is enough for either kind:
    // "a\r\nb\r\n" becomes "a\nb", with no empty last line in the memo.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    Memo->setPlainText(text);
}
