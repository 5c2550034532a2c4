/*
 * Checks that EInvalidCast and EVariantTypeCastError carry fixed what() texts, and that an
 * EConvertError message reaches a handler for the Exception base.
 */
#include "SysUtils.h"

#include <gtest/gtest.h>

TEST(Exceptions, CarryTheirFixedTexts)
{
    EXPECT_STREQ("Invalid class typecast", EInvalidCast().what());
    EXPECT_STREQ("Invalid variant type conversion", EVariantTypeCastError().what());
    try {
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    } catch (const Exception &e) {
        EXPECT_EQ(QStringLiteral("Invalid argument to date encode"), e.Message());
    }
}
