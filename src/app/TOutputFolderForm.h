#pragma once
// "Image Output Folder": picks the folder into which a file device (the camera) writes its files.
#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class TFileDataDevice;

class TOutputFolderForm : public QDialog
{
    Q_OBJECT

public:
    // Starts at the device's folder when it exists, else at the default image output folder.
    TOutputFolderForm(QWidget* owner, TFileDataDevice* device);

    void done(int result) override;
    QString CurrentFolder() const { return Folder; }
    void OpenFolder(const QString& folder);
    // Creates "New Folder", or "New Folder (2)" ... "(199)" when taken, in the current folder, and
    // opens nothing; a folder that cannot be made gives a message.
    void NewFolderSBClick();

private:
    void DirLBClick(QListWidgetItem* item);

    TFileDataDevice* Device;
    QString Folder;
    QComboBox* DriveCB;
    QListWidget* DirLB;
    QLabel* DirLabel;
};
