#pragma once
// The courses of the cables, kept while something may move the objects they join, to be put back: a
// cable's horizontal run never moves up by itself, so that an end moved down and back again would leave
// the run lower than it was. While a TCableRoutes lives, it keeps each listed cable's course as it was
// before the cable first routed itself anew; PutBack gives that course back to each such cable that is
// still in the project with both its objects where they were. A property dialog keeps one from its
// opening to its close, and puts the courses back with its live edits at Cancel.
#include "mapobjects/TConnector.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

class TCableRoutes
{
public:
    TCableRoutes();
    ~TCableRoutes();
    TCableRoutes(const TCableRoutes&) = delete;
    TCableRoutes& operator=(const TCableRoutes&) = delete;

    // Gives each kept cable that is still listed, with both its objects back where they were, the course
    // it had; then keeps nothing.
    void PutBack();

    // A listed cable is about to route itself anew: every TCableRoutes alive that has no course of it
    // keeps the one it has now.
    static void BeforeRouting(const TConnector& cable);

private:
    struct TKept
    {
        const TConnector* Cable = nullptr;
        int32_t Id = 0;
        TConnector::TCourse Course;
    };
    std::vector<TKept> Kept;
    std::unordered_set<const TConnector*> Known;
};
