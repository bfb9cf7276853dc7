#pragma once
// The Help menu's about box and update notice.
#include <QDialog>

class QLabel;
class QPushButton;

// "About Vortisan": name, version with build date, credits, and the list of changes that comes with the
// program (or the help folder's own).
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* owner);
    // "Version ..." with the build date.
    static QString VersionText();

private:
    QPushButton* ChangesButton;
};

// "Check for Update": where updates are published; a click on the address opens it in the browser.
class TAboutOstravelForm : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutOstravelForm(QWidget* owner);
    // The build's update address without its scheme; empty when none is configured.
    static QString UpdateAddress();

    // Opens the address; false when none is configured (the notice then says so).
    bool URLLabelClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowLinkHot(bool hot);

    QLabel* URLLabel;
};
