/*
 * Creates the state shared by the LS models on first use.
 */
#include "dispersion/TLSClassState.h"

#include "project/TSession.h"

TLSClassState& LSClassState()
{
    auto& state = Session().Program.LSModels;
    if (!state)
        state = std::make_shared<TLSClassState>();
    return *state;
}
