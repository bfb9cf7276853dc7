/*
 * Shows the folders of the file system as a one-column tree and turns its current item into a path
 * and back. A change of the current item goes out as FolderChanged, also when SetFolder caused it.
 * QFileSystemModel loads in the background, so RevealCurrent runs from SetFolder and again after
 * each directory that arrives.
 */
#include "app/TFolderTree.h"

#include <QFileSystemModel>
#include <QHeaderView>

TFolderTree::TFolderTree(QWidget* parent) : QTreeView(parent)
{
    Folders = new QFileSystemModel(this);
    Folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    Folders->setRootPath(QDir::rootPath());
    setModel(Folders);
    setHeaderHidden(true);
    for (int column = 1; column < Folders->columnCount(); ++column)
        hideColumn(column);
    // Long folder names scroll sideways instead of being cut.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { Q_EMIT FolderChanged(); });
    // The folders arrive from a worker thread: the chosen one is shown once its parents are there.
    connect(Folders, &QFileSystemModel::directoryLoaded, this, [this] { RevealCurrent(); });
}

std::string TFolderTree::Folder() const
{
    QString path = Folders->filePath(currentIndex());
    if (path.isEmpty())
        return {};
    // A root such as "/" already ends in a slash; "/home" becomes "/home/".
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path.toStdString();
}

void TFolderTree::SetFolder(const std::string& folder)
{
    const QModelIndex index = Folders->index(QString::fromStdString(folder));
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    RevealCurrent();
}

void TFolderTree::RevealCurrent()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    for (QModelIndex parent = current.parent(); parent.isValid(); parent = parent.parent())
        expand(parent);
    scrollTo(current, QAbstractItemView::PositionAtCenter);
}
