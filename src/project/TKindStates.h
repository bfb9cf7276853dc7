#pragma once
// What the session keeps for a kind of map object for the life of one project (the data devices' lists,
// the instrument-file device's shared header state, a class's copy counter), or until the program ends:
// one state object per type, made on first use and dropped with the project state (or the program
// state), so that a new project starts afresh. The kind's own files define the type and reach it through
// Session().Project.KindStates.Of<TState>() (Session().Program.KindStates for what outlives a project);
// the session names no kind.
#include <cstdint>
#include <map>
#include <memory>
#include <typeindex>

// A number a class keeps for all its objects (a copy counter written with every object of the class and
// set by every one read), told apart by the class: KindStates.Of<TKindNumber<TThermometer>>().Value.
template <class Kind, int32_t Initial = 0> struct TKindNumber
{
    int32_t Value = Initial;
};

class TKindStates
{
public:
    // The state of type S, made with its defaults on first use.
    template <class S> S& Of()
    {
        Slot& slot = Slots.try_emplace(std::type_index(typeid(S)), nullptr, [](void*) {}).first->second;
        if (!slot)
            slot = Slot(new S{}, [](void* state) { delete static_cast<S*>(state); });
        return *static_cast<S*>(slot.get());
    }

private:
    using Slot = std::unique_ptr<void, void (*)(void*)>;
    std::map<std::type_index, Slot> Slots;
};
