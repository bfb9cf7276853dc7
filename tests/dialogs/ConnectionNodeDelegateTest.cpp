// The colours of the connection editors' nodes: the first rule that holds decides.
#include "dialogs/ConnectionNodeDelegate.h"

#include <gtest/gtest.h>

namespace {

// Each row hands a draw state and a node kind to ConnectionNodeColour; a state flag outranks the
// kind, whose own colour shows only when no flag is set.
TEST(ConnectionNodeColourTest, TheFirstRuleThatHoldsDecidesTheColour)
{
    // Unlike every fixed colour below, so a match proves the caller's own colour came back.
    const QColor text(1, 2, 3);
    const QColor gray(4, 5, 6);
    const QColor purple(128, 0, 128), blue(0, 0, 255), green(0, 128, 0), navy(0, 0, 128);
    struct TCase
    {
        TNodeDrawState State;
        TConnectionNode Node;
        QColor Expected;
    };
    // Rows with two flags pin the order: Current with Hot gives purple, not blue; Grayed with Hot
    // gives gray.
    const TCase cases[] = {
        {{.GroupDisabled = true, .Current = true}, TConnectionNode::Multiple, gray},
        {{.Current = true, .Hot = true}, TConnectionNode::Multiple, purple},
        {{.SelectedOrFocused = true}, TConnectionNode::SkipLine, purple},
        {{.Grayed = true, .Hot = true}, TConnectionNode::Plain, gray},
        {{.Hot = true}, TConnectionNode::Multiple, blue},
        {{}, TConnectionNode::Multiple, green},
        {{}, TConnectionNode::SkipLine, navy},
        {{}, TConnectionNode::OwnDevice, navy},
        {{}, TConnectionNode::Plain, text},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ConnectionNodeColour(c.State, c.Node, text, gray), c.Expected) << static_cast<int>(c.Node);
}

} // namespace
