#pragma once
// One tree of the file system's folders, in place of a drive list over a folder list: the catalog
// windows choose their folders in it. The chosen folder is the current item, shown opened and scrolled
// into view once the file system has delivered its parents.
#include <QTreeView>

#include <string>

class QFileSystemModel;

class TFolderTree : public QTreeView
{
    Q_OBJECT

public:
    explicit TFolderTree(QWidget* parent = nullptr);

    // The chosen folder with its trailing '/'; empty when none is chosen.
    std::string Folder() const;
    // Chooses a folder; one that does not exist leaves the choice as it was.
    void SetFolder(const std::string& folder);

Q_SIGNALS:
    void FolderChanged();

private:
    void RevealCurrent();

    QFileSystemModel* Folders = nullptr;
};
