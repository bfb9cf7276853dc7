#pragma once
// The project clock. This is a stand-in until the simulation clock and its run loop arrive: it holds the
// clock's identity, the pass-events flag that clock-event dispatch reads, and the commands the project
// passes on to it, which do nothing yet. The real clock replaces this class under the same name and kind.
#include "mapobjects/Tmoveablemapobject.h"

#include <string>

class TClock : public TMoveableMapObject
{
public:
    TClock(TProject* project, TPoint position);
    TClock(TProject* project, TLegacyStream& legacy);
    TClock(TProject* project, TProjectStream& stream);
    ~TClock() override;

    void SetShown(bool) override {}

    void UpdateRunControls() {}
    void Run() {}
    void Step() {}
    void RequestStop(bool) {}
    // A severity-2 error: the sender's data go to the simulation log; the step is to end with an error.
    void ReportRunError(TMapObject* sender, uint8_t code, const std::string& text, uint8_t severity);

    // Objects receive clock events while this is set.
    bool PassEventsOn = true;

private:
    void SetIdentity();
};
