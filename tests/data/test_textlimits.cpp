// How long a text each column holds, as the schema declares it.

#include <gtest/gtest.h>

#include "data/refusal.h"
#include "data/textlimits.h"

using namespace lanyi;

namespace {

TEST(TextLimits, EachColumnHoldsWhatTheSchemaDeclares) {
    const struct {
        const char* table;
        const char* column;
        int length;
    } cases[] = {
        {"货品表", "货品名称", kTextColumnLength},  // TEXT
        {"入库单子表", "备注", kTextColumnLength},
        {"岚驿帐套表", "帐套名称", 30},  // VARCHAR(30) of the catalog
        {"表格宽度", "列宽", 4000},      // the account set's, not the catalog's 200
        {"货品表", "零售价", 0},         // no text column
        {"没有的表", "名称", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(textColumnLength(QString::fromUtf8(c.table), QString::fromUtf8(c.column)), c.length);
    }
}

TEST(TextLimits, ATextLongerThanItsColumnIsRefusedWithTheFieldAndItsLength) {
    EXPECT_EQ(textProblem("岚驿帐套表", "帐套名称", QString(30, QChar(u'名'))), std::nullopt);
    EXPECT_EQ(textProblem("岚驿帐套表", "帐套名称", QString(31, QChar(u'名'))),
              QStringLiteral("帐套名称太长：最多30个字符，现有31个！"));
    EXPECT_EQ(textProblem("入库单子表", "备注", QString(256, QChar(u'x')), QStringLiteral("第3行备注")),
              QStringLiteral("第3行备注太长：最多255个字符，现有256个！"));
    EXPECT_THROW(requireText("货品表", "货品名称", QString(1 << 20, QChar(u'x'))), Refusal);
    EXPECT_NO_THROW(requireText("货品表", "零售价", QString(1 << 20, QChar(u'x'))));
}

}  // namespace
