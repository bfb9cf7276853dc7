/*
 * Builds two small dialogs, one with the program's details and one with the address for updates.
 * Their constructors lay out everything, and both dialogs delete themselves on closing, so they
 * must be created with new and not used afterwards. The version line and the address are made from
 * build macros by static functions. In the update notice one event filter watches the dialog and
 * its labels: it colours the address under the pointer and opens it on a click.
 */
#include "app/TAboutBox.h"
#include "app/AppIcons.h"

#include "app/TShellWindows.h"
#include "controls/WindowHelp.h"
#include "project/TConfiguration.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

// Both come from the build (src/CMakeLists.txt).
#ifndef VORTISAN_BUILD_DATE
#define VORTISAN_BUILD_DATE ""
#endif
#ifndef VORTISAN_UPDATE_URL
#define VORTISAN_UPDATE_URL ""
#endif

namespace {

// The label starts without a parent; the layout it is put into hands it over to the dialog or
// panel, which then owns it. The object name lets it be found by findChild() or a style sheet.
QLabel* NamedLabel(const QString& text, const char* name)
{
    auto* label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The program's icon as installed for the desktop: the same picture everywhere.
QPixmap ProgramPicture(int size)
{
    // A name without a picture gives a null icon and so a null pixmap, which leaves the label
    // blank.
    return AppIcon(ProgramIconName).pixmap(size, size);
}

} // namespace

// ---- About ---------------------------------------------------------------------------------------

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Vortisan"));
    // The box has no page of its own: the main window's page says what it and its Help menu hold.
    SetWindowHelp(this, "IDH_MAINWINDOW");
    setAttribute(Qt::WA_DeleteOnClose);
    resize(298, 294);
    auto* layout = new QVBoxLayout(this);
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    auto* panelLayout = new QVBoxLayout(panel);
    auto* icon = NamedLabel(QString(), "ProgramIcon");
    icon->setPixmap(ProgramPicture(48));
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    auto* product = NamedLabel(QStringLiteral("Vortisan"), "ProductName");
    // The label's font can only be read in place, so a copy is changed and set back: 9 points
    // become 15.
    QFont big = product->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    product->setFont(big);
    top->addWidget(product, 1);
    panelLayout->addLayout(top);
    panelLayout->addWidget(NamedLabel(VersionText(), "Version"));
    panelLayout->addWidget(NamedLabel(QStringLiteral("Published 2024-2026"), "Copyright"));
    panelLayout->addSpacing(8);
    panelLayout->addWidget(NamedLabel(QStringLiteral("Micrometeorology and trace-gas dispersion"), "Comments"));
    panelLayout->addWidget(NamedLabel(QStringLiteral("Developed by the Vortisan developers"), "Credits"));
    panelLayout->addStretch();
    layout->addWidget(panel, 1);

    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    ChangesButton = new QPushButton(QStringLiteral("Changes..."));
    ChangesButton->setObjectName(QStringLiteral("ChangesButton"));
    // The changes window reads the same file, so the button opens only a window with text in it.
    ChangesButton->setEnabled(QFileInfo(TChangesForm::ChangesFile()).isFile());
    connect(ChangesButton, &QPushButton::clicked, this, [this] {
        auto* changes = new TChangesForm(this);
        // exec() runs its own event loop, so this handler returns only after the changes window is
        // closed.
        changes->exec();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ChangesButton);
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addLayout(buttons);
}

QString TAboutBox::VersionText()
{
    QString text = QStringLiteral("Version ") + QString::fromStdString(ProgramVersionText);
    const QString date = QStringLiteral(VORTISAN_BUILD_DATE);
    // Without a build date the text ends after the version, with no dangling ", built ".
    if (!date.isEmpty())
        text += QStringLiteral(", built ") + date;
    return text;
}

// ---- Update notice -------------------------------------------------------------------------------

TAboutOstravelForm::TAboutOstravelForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("AboutOstravelForm"));
    setWindowTitle(QStringLiteral("Check for Update"));
    SetWindowHelp(this, "IDH_MAINWINDOW");
    setAttribute(Qt::WA_DeleteOnClose);
    resize(306, 101);
    // Tracking is set for each widget by itself. Without it, move events come only while a button
    // is held, and the filter would miss the pointer passing over the dialog and its labels.
    setMouseTracking(true);
    auto* image = NamedLabel(QString(), "Image1");
    image->setPixmap(ProgramPicture(40));
    image->setMouseTracking(true);
    auto* label = NamedLabel(QStringLiteral("Vortisan updates at:"), "Label1");
    label->setMouseTracking(true);
    const QString address = UpdateAddress();
    URLLabel = NamedLabel(
        address.isEmpty() ? QStringLiteral("No update address is configured in this build.") : address, "URLLabel");
    // Only a real address looks like a link; the sentence shown in its place keeps the plain font
    // and cursor.
    if (!address.isEmpty()) {
        QFont font = URLLabel->font();
        font.setUnderline(true);
        URLLabel->setFont(font);
        URLLabel->setCursor(Qt::PointingHandCursor);
    }
    URLLabel->setMouseTracking(true);
    ShowLinkHot(false);
    // The dialog filters its own events too: a move over its bare area is what turns the address
    // back to the plain colour when the pointer leaves it downwards or sideways.
    for (QWidget* widget : {static_cast<QWidget*>(this), static_cast<QWidget*>(image), static_cast<QWidget*>(label),
                            static_cast<QWidget*>(URLLabel)})
        widget->installEventFilter(this);

    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* texts = new QVBoxLayout;
    texts->addWidget(label);
    texts->addWidget(URLLabel);
    auto* top = new QHBoxLayout;
    top->addWidget(image);
    top->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

QString TAboutOstravelForm::UpdateAddress()
{
    QString address = QStringLiteral(VORTISAN_UPDATE_URL).trimmed();
    // The order of the two schemes does not matter, since they differ at the fifth character and
    // one text can match only one of them. An address with neither stays whole.
    for (const QString& scheme : {QStringLiteral("https://"), QStringLiteral("http://")})
        if (address.startsWith(scheme, Qt::CaseInsensitive))
            address.remove(0, scheme.size());
    return address;
}

bool TAboutOstravelForm::URLLabelClick()
{
    const QString address = UpdateAddress();
    if (address.isEmpty())
        return false;
    // UpdateAddress() has dropped the scheme, so https is put in front even where the build gave
    // http. The result tells whether the desktop accepted the request, not whether a page was
    // loaded.
    return QDesktopServices::openUrl(QUrl(QStringLiteral("https://") + address));
}

void TAboutOstravelForm::ShowLinkHot(bool hot)
{
    // Only the text colour of a copied palette changes. The local name hides the dialog's
    // palette(), hence the "this->" for the plain colour.
    QPalette palette = URLLabel->palette();
    palette.setColor(QPalette::WindowText, hot ? QColor(Qt::blue) : this->palette().color(QPalette::ButtonText));
    URLLabel->setPalette(palette);
}

bool TAboutOstravelForm::eventFilter(QObject* watched, QEvent* event)
{
    // Any move or entry on a watched widget other than the address label makes the link plain
    // again, so no leave event is needed.
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)
        ShowLinkHot(watched == URLLabel && !UpdateAddress().isEmpty());
    else if (watched == URLLabel && event->type() == QEvent::MouseButtonRelease)
        URLLabelClick();
    // The event is passed on even after a click, so the widgets still get their normal handling.
    return QDialog::eventFilter(watched, event);
}
