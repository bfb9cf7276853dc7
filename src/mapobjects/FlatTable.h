#pragma once
// A hash table kept in one array (open addressing, linear probing), for the indexes a project keeps per
// object. A table of nodes costs an allocation and a free per entry and scatters its entries over the
// heap: closing a project of 10,000 objects spent much of its time freeing them. Here a table is one
// block, whatever it holds.
//
// Invariants: the capacity is 0 or a power of two, at most three quarters of the slots are used, and
// every used slot lies on the unbroken run of used slots that begins at its key's home slot (erasure
// shifts the rest of the run back instead of leaving a tombstone). Keys and values must be
// default-constructible: a free slot holds default ones. A pointer to a value lasts until the next
// insertion or erasure.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

template <class Key, class Value, class Hash = std::hash<Key>> class TFlatTable
{
public:
    TFlatTable() = default;
    TFlatTable(const TFlatTable&) = default;
    TFlatTable& operator=(const TFlatTable&) = default;
    // A table moved from is empty.
    TFlatTable(TFlatTable&& other) noexcept
        : Slots(std::move(other.Slots)), Used(std::exchange(other.Used, 0)), Shift(std::exchange(other.Shift, 64))
    {
        other.Slots.clear();
    }
    TFlatTable& operator=(TFlatTable&& other) noexcept
    {
        if (this != &other) {
            Slots = std::move(other.Slots);
            other.Slots.clear();
            Used = std::exchange(other.Used, 0);
            Shift = std::exchange(other.Shift, 64);
        }
        return *this;
    }

    std::size_t Size() const { return Used; }
    bool Empty() const { return Used == 0; }

    const Value* Find(const Key& key) const
    {
        const std::size_t slot = SlotOf(key);
        return slot != NoSlot ? &Slots[slot].StoredValue : nullptr;
    }
    Value* Find(const Key& key) { return const_cast<Value*>(std::as_const(*this).Find(key)); }
    bool Contains(const Key& key) const { return SlotOf(key) != NoSlot; }

    // The key's value, made with a default value if the key was not there.
    Value& operator[](const Key& key) { return *TryEmplace(key).first; }
    // The key's value and whether it was added now (with a default value).
    std::pair<Value*, bool> TryEmplace(const Key& key)
    {
        if (const std::size_t found = SlotOf(key); found != NoSlot)
            return {&Slots[found].StoredValue, false};
        if ((Used + 1) * 4 > Slots.size() * 3)
            Grow();
        TSlot& taken = Slots[FreeSlotFor(key)];
        taken.StoredKey = key;
        taken.Taken = true;
        ++Used;
        return {&taken.StoredValue, true};
    }

    bool Erase(const Key& key)
    {
        std::size_t hole = SlotOf(key);
        if (hole == NoSlot)
            return false;
        // The entries after the hole that may not stay behind it (their home lies outside the stretch
        // from the hole to them) move into it, and leave a hole of their own.
        for (std::size_t slot = Next(hole); Slots[slot].Taken; slot = Next(slot)) {
            const std::size_t home = Home(Slots[slot].StoredKey);
            const bool homeBetween = hole <= slot ? (hole < home && home <= slot) : (hole < home || home <= slot);
            if (homeBetween)
                continue;
            Slots[hole].StoredKey = std::move(Slots[slot].StoredKey);
            Slots[hole].StoredValue = std::move(Slots[slot].StoredValue);
            hole = slot;
        }
        Slots[hole] = TSlot{};
        --Used;
        return true;
    }

    // Empties the table and gives its memory back.
    void Clear()
    {
        std::vector<TSlot>().swap(Slots);
        Used = 0;
    }

    // Calls the function for every key and value, in no particular order.
    template <class Visit> void ForEach(Visit&& visit) const
    {
        for (const TSlot& slot : Slots)
            if (slot.Taken)
                visit(slot.StoredKey, slot.StoredValue);
    }

private:
    struct TSlot
    {
        Key StoredKey{};
        Value StoredValue{};
        bool Taken = false;
    };
    static constexpr std::size_t NoSlot = SIZE_MAX;
    static constexpr std::size_t FirstCapacity = 16;

    // The hash's high bits after a multiplication by 2^64 / golden ratio: the standard hash of a
    // pointer or an integer is the value itself, whose low bits say little.
    std::size_t Home(const Key& key) const
    {
        const uint64_t mixed = static_cast<uint64_t>(Hash{}(key)) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(mixed >> Shift);
    }
    std::size_t Next(std::size_t slot) const { return (slot + 1) & (Slots.size() - 1); }

    std::size_t SlotOf(const Key& key) const
    {
        if (Used == 0)
            return NoSlot;
        for (std::size_t slot = Home(key);; slot = Next(slot)) {
            const TSlot& here = Slots[slot];
            if (!here.Taken)
                return NoSlot;
            if (here.StoredKey == key)
                return slot;
        }
    }

    // The first free slot of the key's run (there is one: the table is never full).
    std::size_t FreeSlotFor(const Key& key) const
    {
        std::size_t slot = Home(key);
        while (Slots[slot].Taken)
            slot = Next(slot);
        return slot;
    }

    void Grow()
    {
        std::vector<TSlot> old;
        old.swap(Slots);
        const std::size_t capacity = old.empty() ? FirstCapacity : old.size() * 2;
        Slots.resize(capacity);
        Shift = 64 - std::countr_zero(capacity);
        for (TSlot& entry : old) {
            if (entry.Taken)
                Slots[FreeSlotFor(entry.StoredKey)] = std::move(entry);
        }
    }

    std::vector<TSlot> Slots;
    std::size_t Used = 0;
    int Shift = 64;
};
