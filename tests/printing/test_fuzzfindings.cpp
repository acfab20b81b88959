// Designs the fuzzing of the design reader found changed by a save: each is
// stored as `print-style import` stores it and read back, on both engines.

#include "printfixture.h"
#include "printing/printstore.h"

using namespace lanyi;
using namespace lanyi::test;

namespace {

class PrintFuzzFindings : public PrintDbTest {};

// A measure too large to round to two decimals was written as infinity (JSON
// null) and read back as the default: a band of 1e307 mm came back 8 mm high.
TEST_P(PrintFuzzFindings, MeasuresTooLargeToRoundKeepTheirValue) {
    const QByteArray file =
        R"({"format":"lanyi-print","bands":[{"type":"masterData","height":1e307,)"
        R"("objects":[{"type":"text","x":1e307,"y":-1e307,"w":1.7e308,"h":6,"text":"a"}]}],)"
        R"("page":{"labels":{"columns":2,"width":1e307,"gapX":3.14159}}})";
    const auto read = PrintTemplate::fromJson(file);
    ASSERT_TRUE(read.has_value());
    PrintStyle s;
    s.category = QStringLiteral("部门表");
    s.name = QStringLiteral("大尺寸");
    PrintStore store(db());
    const int id = store.addStyle(s, read->toJson());
    const auto back = PrintTemplate::fromJson(store.design(id));
    ASSERT_TRUE(back.has_value());
    const Band* b = back->band(BandType::MasterData);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->height, 1e307);
    ASSERT_EQ(b->objects.size(), 1);
    const PrintObject& o = b->objects.first();
    EXPECT_EQ(o.x, 1e307);
    EXPECT_EQ(o.y, -1e307);
    EXPECT_EQ(o.w, 1.7e308);
    EXPECT_EQ(back->page.labelWidth, 1e307);
    // Measures that can be rounded still are.
    EXPECT_EQ(back->page.labelGapX, 3.14);
    EXPECT_EQ(back->toJson(), read->toJson());
}

LANYI_INSTANTIATE_ENGINES(PrintFuzzFindings);

}  // namespace
