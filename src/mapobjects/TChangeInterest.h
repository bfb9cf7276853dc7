#pragma once
// What the objects of a class react to among the changes the project broadcasts: change codes from
// any sender, every code from senders of given kinds, and codes from the objects it is attached to
// alone (a cable from the two objects it joins). The object list delivers a change only to the objects
// whose class reacts to it, in list order.
//
// Every class that overrides ObjectChanged declares its interest by specialising HeardChangesOf for
// itself (its base's interest added to what its own ObjectChanged reacts to), beside the override. The
// kind registry files each kind under the interest of the class that declares the kind's ObjectChanged;
// a class that overrides it without declaring one leaves a kind's record unlinked.
#include "mapobjects/TKind.h"

#include <bitset>
#include <cstdint>
#include <initializer_list>

// Change codes, bit c for code c; kinds of senders, bit k for kind code k.
using TChangeCodes = std::bitset<256>;
using TSenderKinds = std::bitset<256>;

struct TChangeInterest
{
    TChangeCodes Codes;
    // Whether the class's name is plain (the display name is the name, changing only through SetName),
    // so that the list may index it.
    bool PlainName = false;
    // Kinds of senders every change of which the class reacts to.
    TSenderKinds SenderKinds;
    // Codes the class reacts to only from the objects it is attached to: the list hands them to the
    // cables of the sender's own channels, never to every object of the class.
    TChangeCodes FromAttached;

    TChangeInterest& Hear(std::initializer_list<uint8_t> codes)
    {
        for (uint8_t code : codes)
            Codes.set(code);
        return *this;
    }
    TChangeInterest& HearAllFrom(std::initializer_list<TKind> kinds)
    {
        for (TKind kind : kinds)
            SenderKinds.set(KindCode(kind));
        return *this;
    }
    TChangeInterest& HearFromAttached(std::initializer_list<uint8_t> codes)
    {
        for (uint8_t code : codes)
            FromAttached.set(code);
        return *this;
    }
    TChangeInterest& HearEverything()
    {
        Codes.set();
        return *this;
    }
    TChangeInterest& operator|=(const TChangeInterest& other)
    {
        Codes |= other.Codes;
        SenderKinds |= other.SenderKinds;
        FromAttached |= other.FromAttached;
        return *this;
    }
};

// The interest of the class T's own ObjectChanged, its bases' included: specialised by each class that
// overrides ObjectChanged (the map object's base reacts to nothing).
template <class T> TChangeInterest HeardChangesOf();
class TMapObject;
template <> TChangeInterest HeardChangesOf<TMapObject>();
