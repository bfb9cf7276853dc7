#pragma once
// Answers whether an item is in one of the session's lists of objects without walking the list. The
// set holds every item that entered the list through Add and has not left it through Remove, so it
// holds at least the list. A list emptied with the session's project state leaves the set larger than
// the list: that is how it knows to take the list's items again before it answers.
#include <unordered_set>
#include <vector>

template <class T> class TListMembership
{
public:
    void Add(const T* item) { Items.insert(item); }
    void Remove(const T* item) { Items.erase(item); }
    void Clear() { Items.clear(); }
    bool Contains(const std::vector<T*>& list, const T* item)
    {
        if (Items.size() != list.size())
            Items = std::unordered_set<const T*>(list.begin(), list.end());
        return Items.contains(item);
    }

private:
    std::unordered_set<const T*> Items;
};
