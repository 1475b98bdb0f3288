#include "analysis/dsp/Dispatch.h"

#include <gtest/gtest.h>

TEST (Dispatch, SizeHelpers)
{
    EXPECT_EQ (sizeTwice (5), 10);
    EXPECT_EQ (sizeTwicePlusOne (5), 11);
}
