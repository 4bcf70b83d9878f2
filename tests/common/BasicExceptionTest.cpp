/*
 * Checks that a default exception returns empty text and that a copy keeps its message.
 */
#include "common/BasicException.h"

#include <gtest/gtest.h>

TEST(BasicException, EmptyMessageIsEmptyTextNotNull) {
    BasicException e;
    ASSERT_NE(e.what(), nullptr);
    EXPECT_STREQ(e.what(), "");
    BasicException copy = BasicException("boom");
    EXPECT_STREQ(BasicException(copy).what(), "boom");
}
