#pragma once
// The object node of a connection editor's channel tree, found by the object it stands for.
#include "dialogs/TChannelTreeModel.h"

namespace vortisan::test {

// The top node of the object, or an invalid index when the tree does not list it.
inline QModelIndex ObjectNodeOf(const QAbstractItemModel& model, const TMapObject* object)
{
    for (int r = 0; r < model.rowCount(); ++r)
        if (TChannelTreeModel::ObjectAt(model.index(r, 0)) == object)
            return model.index(r, 0);
    return {};
}

} // namespace vortisan::test
