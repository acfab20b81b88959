// What the fuzzing of the PostgreSQL archive loader found: a COPY line whose
// column list is empty reached the server as a statement it cannot read,
// failing the restore with the server's syntax error instead of a refusal.
#include <gtest/gtest.h>

#include "admin/pgarchive.h"
#include "data/refusal.h"

using namespace lanyi;

namespace {

TEST(ArchiveFuzzFindings, OnlyACopyOfKnownColumnsPasses) {
    const QHash<QString, QSet<QString>> columns{
        {QStringLiteral("仓库表"), {QStringLiteral("id"), QStringLiteral("仓库名称")}},
        {QStringLiteral("a\"b"), {QStringLiteral("x")}}};
    struct Case {
        const char* line;
        const char* sent;  // nullptr: refused
    } cases[] = {
        {"COPY public.\"仓库表\" (id, \"仓库名称\") FROM stdin;",
         "COPY public.\"仓库表\" (\"id\", \"仓库名称\") FROM STDIN;\n"},
        {"COPY public.\"a\"\"b\" (x) FROM stdin;", "COPY public.\"a\"\"b\" (\"x\") FROM STDIN;\n"},
        {"COPY public.\"a\"\"b\" () FROM stdin;", nullptr},  // the input the fuzzer found
        {"COPY public.\"仓库表\" () FROM stdin;", nullptr},
        {"COPY public.\"仓库表\" (id, id) FROM stdin;", nullptr},
        {"COPY public.\"仓库表\" (id, \"附加\") FROM stdin;", nullptr},
        {"COPY public.\"其他表\" (id) FROM stdin;", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ArchiveRowFilter f(columns);
        if (!c.sent) {
            EXPECT_THROW(f.line(QByteArray(c.line)), Refusal);
            EXPECT_FALSE(f.inRows());
            continue;
        }
        EXPECT_EQ(QString::fromUtf8(f.line(QByteArray(c.line))), QString::fromUtf8(c.sent));
        EXPECT_TRUE(f.inRows());
    }
}

}  // namespace
