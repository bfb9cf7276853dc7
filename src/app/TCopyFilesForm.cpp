/*
 * Shows the progress of a copy and remembers the wish to stop it. The copying code sets the
 * maximum, steps once per file and asks Cancelled; CancelFlag is not reset here, so a cancelled
 * form stays cancelled.
 */
#include "app/TCopyFilesForm.h"

#include "platform/EventPump.h"

#include <QCloseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TCopyFilesForm::TCopyFilesForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CopyFilesForm"));
    setWindowTitle(QStringLiteral("Copying catalog files..."));
    // A window of the catalog manager, above it, never above every window.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    layout->addWidget(ProgressBar);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelFlag = true; });
    layout->addWidget(CancelButton, 0, Qt::AlignHCenter);
    setMinimumSize(239, 78);
    adjustSize();
    show();
}

void TCopyFilesForm::SetProgressMax(int count)
{
    // At least 1, because a QProgressBar with the range 0 to 0 shows a busy indicator instead of
    // progress.
    ProgressBar->setMaximum(std::max(count, 1));
}

void TCopyFilesForm::StepProgress()
{
    // Extra steps stay at the maximum, since QProgressBar ignores a value outside its range.
    ProgressBar->setValue(std::min(ProgressBar->value() + 1, ProgressBar->maximum()));
    CurrentEventPump().ProcessMessages();
}

void TCopyFilesForm::closeEvent(QCloseEvent* event)
{
    CancelFlag = true;
    QDialog::closeEvent(event);
}

void TCopyFilesForm::reject()
{
    // Escape reaches a QDialog through reject, so it has to count as a cancel too.
    CancelFlag = true;
    QDialog::reject();
}
