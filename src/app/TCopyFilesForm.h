#pragma once
// "Copying catalog files...": the progress of copying the extra folder's catalogs into the local catalog
// folder, with Cancel. Visible from its creation; the copying keeps it alive by stepping it.
#include "project/TConfiguration.h"

#include <QDialog>

class QProgressBar;
class QPushButton;

class TCopyFilesForm : public QDialog, public TCatalogCopyProgress
{
    Q_OBJECT

public:
    explicit TCopyFilesForm(QWidget* parent = nullptr);

    void SetProgressMax(int count) override;
    // One more file; lets the window (and Cancel) work.
    void StepProgress() override;
    bool Cancelled() const override { return CancelFlag; }

    QProgressBar* ProgressBar = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    bool CancelFlag = false;
};
