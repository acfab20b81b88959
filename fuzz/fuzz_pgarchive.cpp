// The PostgreSQL archive loader up to the statements it would run, never
// against a server: the table of contents check (pg_restore --list) and the
// filter that lets through to psql only a COPY of names the account set has,
// that COPY's rows and its end. The input is the list and the rows, separated
// by the byte 0x1E. Whatever the archive says, nothing but those lines
// reaches psql, and a refusal names what it refused.

#include <QRegularExpression>

#include "admin/pgarchive.h"
#include "data/refusal.h"
#include "fuzzsupport.h"

using namespace lanyi;
using fuzz::require;

namespace {

const QHash<QString, QSet<QString>>& accountSetColumns() {
    // Three tables of a real account set, and a name that needs quoting.
    static const QHash<QString, QSet<QString>> columns{
        {QStringLiteral("forminfo"),
         {QStringLiteral("id"), QStringLiteral("formname"), QStringLiteral("left"), QStringLiteral("top"),
          QStringLiteral("width"), QStringLiteral("height")}},
        {QStringLiteral("仓库表"),
         {QStringLiteral("id"), QStringLiteral("仓库名称"), QStringLiteral("负责人"), QStringLiteral("地址"),
          QStringLiteral("电话"), QStringLiteral("排序")}},
        {QStringLiteral("出入库类型表"),
         {QStringLiteral("id"), QStringLiteral("出入库类型"), QStringLiteral("出入库"),
          QStringLiteral("排序")}},
        {QStringLiteral("a\"b"), {QStringLiteral("x, y"), QStringLiteral("Id")}},
    };
    return columns;
}

// A COPY line as the filter writes it: the table and the columns, each quoted.
void requireCheckedCopy(const QByteArray& out) {
    static const QRegularExpression copy(QStringLiteral(
        "^COPY public\\.\"((?:[^\"]|\"\")*)\" \\(((?:\"(?:[^\"]|\"\")*\"(?:, )?)+)\\) FROM STDIN;\n$"));
    const auto m = copy.match(QString::fromUtf8(out));
    require(m.hasMatch(), "only a COPY of quoted names opens rows", QString::fromUtf8(out));
    const QString table = m.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    require(accountSetColumns().contains(table), "a table of the account set", table);
    static const QRegularExpression name(QStringLiteral("\"((?:[^\"]|\"\")*)\""));
    QSet<QString> seen;
    for (auto it = name.globalMatch(m.captured(2)); it.hasNext();) {
        const QString col = it.next().captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        require(accountSetColumns()[table].contains(col) && !seen.contains(col),
                "a column of that table, once", col);
        seen.insert(col);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::initQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\x1e');
    const QByteArray list = split < 0 ? input : input.left(split);
    const QByteArray rows = split < 0 ? QByteArray() : input.mid(split + 1);

    try {
        checkArchiveList(QString::fromUtf8(list));
    } catch (const Refusal& r) {
        require(r.message().contains(QStringLiteral("帐套以外的内容")), "a foreign object is named",
                r.message());
    }

    ArchiveRowFilter filter(accountSetColumns());
    bool inRows = false;
    try {
        for (const QByteArray& line : rows.split('\n')) {
            const QByteArray out = filter.line(line);
            if (inRows) {
                const bool end = line.startsWith("\\.");
                require(out == (end ? QByteArray("\\.\n") : line + '\n'),
                        "a row passes as it is, up to its end");
                inRows = !end;
            } else if (!out.isEmpty()) {
                requireCheckedCopy(out);
                inRows = true;
            }
            require(filter.inRows() == inRows, "the filter knows whether a COPY is open");
        }
    } catch (const Refusal& r) {
        require(!inRows && r.message().contains(QStringLiteral("不能恢复")),
                "a foreign table or column is refused", r.message());
    }
    for (auto it = filter.sequences().cbegin(); it != filter.sequences().cend(); ++it) {
        require(!it.key().isEmpty() && it.value().first >= 0, "a sequence position as recorded");
    }
    return 0;
}
