#pragma once
// The map's context menu as data: objects fill it (each item calls back the object that added it), the
// shell view shows it, and a click runs the item's handler.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct TPopupMenuItem
{
    std::string Caption;
    bool Enabled = true;
    std::function<void(const TPopupMenuItem&)> OnClick;
};

class TPopupMenu
{
public:
    TPopupMenuItem& Add(std::string caption, bool enabled, std::function<void(const TPopupMenuItem&)> onClick)
    {
        return Insert(Items.size(), std::move(caption), enabled, std::move(onClick));
    }
    // The item at the position, or at the end when the menu is shorter.
    TPopupMenuItem& Insert(std::size_t position, std::string caption, bool enabled,
                           std::function<void(const TPopupMenuItem&)> onClick)
    {
        const auto at = Items.begin() + static_cast<std::ptrdiff_t>(std::min(position, Items.size()));
        return *Items.insert(at, TPopupMenuItem{std::move(caption), enabled, std::move(onClick)});
    }
    bool Empty() const { return Items.empty(); }
    void Clear() { Items.clear(); }
    const std::vector<TPopupMenuItem>& GetItems() const { return Items; }
    // The first item with exactly this caption, or null.
    const TPopupMenuItem* Find(const std::string& caption) const
    {
        for (const auto& item : Items)
            if (item.Caption == caption)
                return &item;
        return nullptr;
    }
    // The first item whose caption contains the text, or null (an object renames an item of the base's).
    TPopupMenuItem* FindContaining(const std::string& text)
    {
        for (auto& item : Items)
            if (item.Caption.find(text) != std::string::npos)
                return &item;
        return nullptr;
    }
    // Clicks an enabled item; a copy of the item is passed, since the handler may refill the menu.
    bool Click(const std::string& caption)
    {
        const TPopupMenuItem* item = Find(caption);
        if (item == nullptr || !item->Enabled || !item->OnClick)
            return false;
        TPopupMenuItem copy = *item;
        copy.OnClick(copy);
        return true;
    }

private:
    std::vector<TPopupMenuItem> Items;
};
