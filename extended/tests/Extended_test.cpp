// SPDX-License-Identifier: MIT
#include "testkit/TestKit.h"

#include <gtest/gtest.h>

TEST(Extended, Loads)
{
    std::string why;
    ASSERT_TRUE(test_kit_start(EXTENDED_PLUGIN, &why)) << why;
}
