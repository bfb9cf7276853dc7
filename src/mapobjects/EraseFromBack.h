#pragma once
// Takes an item out of an ordered list of unique pointers, keeping the order of the rest. Objects
// mostly go in the reverse of the order they came (a deleted selection, a closed project), so the
// search runs from the back: constant time for those, linear at worst.
#include <algorithm>
#include <vector>

template <class T>
bool EraseFromBack(std::vector<T*>& list, const T* item)
{
    const auto found = std::find(list.rbegin(), list.rend(), item);
    if (found == list.rend())
        return false;
    list.erase(std::next(found).base());
    return true;
}
