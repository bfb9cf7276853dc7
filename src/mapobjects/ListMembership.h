#pragma once
// Answers whether an item is in one of the session's lists of objects without walking the list. The
// set holds every item that entered the list through Add and has not left it through Remove, so it
// holds at least the list. A list emptied with the session's project state leaves the set larger than
// the list: that is how it knows to take the list's items again before it answers.
#include "mapobjects/FlatTable.h"

#include <vector>

template <class T> class TListMembership
{
public:
    void Add(const T* item) { Items.Insert(item); }
    void Remove(const T* item) { Items.Erase(item); }
    void Clear() { Items.Clear(); }
    bool Contains(const std::vector<T*>& list, const T* item)
    {
        if (Items.Size() != list.size()) {
            Items.Clear();
            for (const T* listed : list)
                Items.Insert(listed);
        }
        return Items.Contains(item);
    }

private:
    TFlatSet<const T*> Items;
};
