#pragma once
// The courses of the cables, kept while something may move the objects they join, to be put back: a
// cable's horizontal run never moves up by itself, so that an end moved down and back again would leave
// the run lower than it was. While a TCableRoutes lives, it keeps each listed cable's course as it was
// before the cable first routed itself anew; PutBack gives that course back to each such cable that is
// still in the project with both its objects where they were. A property dialog keeps one from its
// opening to its close, and puts the courses back with its live edits at Cancel.
//
// It keeps the cables that went meanwhile too (a live edit that makes a source a member of a group cuts
// the cables of its rates), those the project had when it began and not taken by a run's work: PutBack
// reads each back, with its id and in its place of the list, when both its channels are there again
// and its receiver is fed by no other.
#include "mapobjects/TConnector.h"

#include <cstdint>
#include <string>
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
    // A listed cable is about to go: every TCableRoutes alive that saw it keeps its record.
    static void BeforeDeleting(const TConnector& cable);

    // The cable's record as a project file holds it, and the cable read back from one, joined to its
    // channels again; the counters that number new objects, channels and cables stay as they are.
    static std::string CableRecord(const TConnector& cable);
    static TConnector* ReadCableBack(TProject* project, const std::string& record);

private:
    struct TKept
    {
        const TConnector* Cable = nullptr;
        int32_t Id = 0;
        TConnector::TCourse Course;
    };
    struct TGone
    {
        int32_t Id = 0;
        int32_t SenderId = 0;
        int32_t ReceiverId = 0;
        int Place = 0;
        std::string Record;
    };
    std::vector<TKept> Kept;
    std::unordered_set<const TConnector*> Known;
    std::vector<TGone> Gone;
    // The highest object id when it began: a cable with a higher one was made since.
    int32_t IdsAtStart = 0;
};
