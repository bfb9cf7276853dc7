#pragma once
// What the session keeps for a kind of map object for the life of one project (the instrument-file
// device's shared header state, for one): one state object per type, made on first use and dropped with
// the project state, so that a new project starts afresh. The kind's own files define the type and reach
// it through Session().Project.KindStates.Of<TState>(); the session names no kind.
#include <map>
#include <memory>
#include <typeindex>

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
