// The navigation history on its own, without a view: each step of a table of records and moves with
// the record, the current entry and what Back and Forward may do after it.
#include "navigation_history.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

enum class Op { Push, Back, Forward, Reset };

struct Step {
    Op op;
    uint32_t line;                // the line pushed, or the line that Back or Forward returns
    std::vector<uint32_t> record; // afterwards
    int pos;
    bool canBack;
    bool canForward;
};

TEST(NavigationHistory, EachStepOfARunOfJumpsAndMoves) {
    const Step steps[] = {
        {Op::Push, 0, {0}, 0, false, false},
        {Op::Push, 100, {0, 100}, 1, true, false},
        {Op::Push, 200, {0, 100, 200}, 2, true, false},
        {Op::Back, 100, {0, 100, 200}, 1, true, true},
        {Op::Back, 0, {0, 100, 200}, 0, false, true},
        {Op::Forward, 100, {0, 100, 200}, 1, true, true},
        // A jump after a step back drops what lay ahead.
        {Op::Push, 300, {0, 100, 300}, 2, true, false},
        // The same line twice is two entries.
        {Op::Push, 300, {0, 100, 300, 300}, 3, true, false},
        {Op::Back, 300, {0, 100, 300, 300}, 2, true, true},
        {Op::Reset, 0, {}, -1, false, false},
        {Op::Push, 0, {0}, 0, false, false},
    };
    CNavigationHistory history;
    history.Reset();
    EXPECT_TRUE(history.IsAtEnd()) << "an empty history is at its end";
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(n++);
        switch (step.op) {
        case Op::Push:
            history.Push(step.line);
            break;
        case Op::Back:
            EXPECT_EQ(history.Back(), step.line);
            break;
        case Op::Forward:
            EXPECT_EQ(history.Forward(), step.line);
            break;
        case Op::Reset:
            history.Reset();
            break;
        }
        EXPECT_EQ(history.m_arHistory, step.record);
        EXPECT_EQ(history.m_nHistoryPos, step.pos);
        EXPECT_EQ(history.CanGoBack(), step.canBack);
        EXPECT_EQ(history.CanGoForward(), step.canForward);
        EXPECT_EQ(history.IsAtEnd(), !step.canForward);
    }
}

} // namespace
