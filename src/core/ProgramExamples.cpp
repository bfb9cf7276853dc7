/*
 * Calls each example's factory and returns their entries in list order.
 */
#include "core/ProgramExamples.h"

#include "core/AutomationExample.h"
#include "core/FieldExample.h"
#include "core/ForwardExample.h"

std::vector<TExtraExample> ProgramExamples()
{
    return {ForwardExample(), FieldExample(), AutomationExample()};
}
