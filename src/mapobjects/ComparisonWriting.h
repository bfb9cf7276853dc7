#pragma once
// Writing a project to be compared, not saved (WriteComparableProjectImage): while a TComparisonWriting
// lives on a thread, the objects written there give what changes with no edit of the user's (the page a
// dialog closed on, the notes of what changed since the last save, a validity worked out afresh, the
// counters that number new objects and channels, which only grow) as fixed values, so that two images
// differ exactly when the project would save otherwise. Images are made on more than one thread.
#include <cstdint>

class TComparisonWriting
{
public:
    TComparisonWriting() : Outer(On()) { On() = true; }
    ~TComparisonWriting() { On() = Outer; }
    TComparisonWriting(const TComparisonWriting&) = delete;
    TComparisonWriting& operator=(const TComparisonWriting&) = delete;

    static bool Active() { return On(); }
    // The value as written: 0 while writing for comparison.
    static int32_t NoSetting(int32_t value) { return On() ? 0 : value; }

private:
    static bool& On()
    {
        static thread_local bool on = false;
        return on;
    }
    bool Outer;
};
