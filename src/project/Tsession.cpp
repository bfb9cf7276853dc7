/*
 * Resets the session around the kept configuration pointer and creates it on first use.
 */
#include "project/Tsession.h"

void TSession::Reset()
{
    TConfiguration* configuration = Program.Configuration;
    Program = TProgramState{};
    Program.Configuration = configuration;
    ResetProject();
}

TSession& Session()
{
    static TSession session;
    return session;
}
