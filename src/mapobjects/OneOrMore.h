#pragma once
// The values a table holds under one key when most keys have one: the first is kept inside, only the
// others on the heap. Order is kept.
#include <algorithm>
#include <vector>

template <class T> class TOneOrMore
{
public:
    bool Empty() const { return First == T{}; }
    void Add(const T& item)
    {
        if (Empty())
            First = item;
        else
            More.push_back(item);
    }
    // Takes out every one that equals the item.
    void Remove(const T& item)
    {
        std::erase(More, item);
        if (!Empty() && First == item) {
            First = More.empty() ? T{} : More.front();
            if (!More.empty())
                More.erase(More.begin());
        }
    }
    template <class Visit> void ForEach(Visit&& visit) const
    {
        if (Empty())
            return;
        visit(First);
        for (const T& item : More)
            visit(item);
    }

private:
    T First{};
    std::vector<T> More;
};
