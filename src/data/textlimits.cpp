/*
 * Builds, once per process, a map from table to column to character limit by scanning the two
 * schema resources with regular expressions, and checks texts against it. The account set's schema
 * is read before the catalog's, and a table already seen is skipped, so the account set's
 * definition wins for a table both files create. Names are stored and looked up lower-cased, so
 * the check ignores case. textProblem turns an overlong text into a message; requireText and
 * requireLookupText throw Refusal instead.
 */
#include "data/textlimits.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>

#include "data/refusal.h"

namespace lanyi {

namespace {

using Lengths = QHash<QString, QHash<QString, int>>;  // table -> column -> characters

void readSchema(const QString& path, Lengths& out) {
    QFile f(path);
    // An unreadable resource adds nothing; its columns then report 0, and textProblem refuses no
    // text for them.
    if (!f.open(QIODevice::ReadOnly)) return;
    const QString text = QString::fromUtf8(f.readAll());
    // The table name is the first non-space run after CREATE TABLE, and the body runs lazily up to
    // the first newline followed by ")". The closing parenthesis must therefore start a line, or
    // the body runs on into what follows.
    static const QRegularExpression table(QStringLiteral("CREATE TABLE\\s+(\\S+)\\s*\\(([\\s\\S]*?)\\n\\)"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Only a line that starts with an optionally quoted name followed by TEXT, VARCHAR(n) or
    // NVARCHAR(n) matches. Capture 3 holds n only for the VARCHAR forms. Integer, date and other
    // columns are left out, so they report 0.
    static const QRegularExpression column(
        QStringLiteral("^\\s*\"?([^\\s\",()]+)\"?\\s+(TEXT|N?VARCHAR\\s*\\(\\s*(\\d+)\\s*\\))"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = table.globalMatch(text); it.hasNext();) {
        const auto tm = it.next();
        // A table both files make (the grid settings) is the account set's.
        if (out.contains(tm.captured(1).toLower())) continue;
        // Lower-cased here and in textColumnLength, so "货品表" and any differently cased ASCII
        // spelling find the same entry.
        auto& columns = out[tm.captured(1).toLower()];
        for (const QString& line : tm.captured(2).split('\n')) {
            const auto cm = column.match(line);
            if (!cm.hasMatch()) continue;
            // For example, "名称 VARCHAR(50)" stores 50, and "备注 TEXT" stores kTextColumnLength
            // (255).
            columns.insert(cm.captured(1).toLower(),
                           cm.captured(3).isEmpty() ? kTextColumnLength : cm.captured(3).toInt());
        }
    }
}

const Lengths& lengths() {
    // A function-local static, so both files are read on the first call only, and C++ guarantees
    // that first initialisation runs once even across threads.
    static const Lengths all = [] {
        Lengths m;
        readSchema(QStringLiteral(":/schema/account.sql"), m);
        readSchema(QStringLiteral(":/schema/catalog.sql"), m);
        return m;
    }();
    return all;
}

}  // namespace

int textColumnLength(const QString& table, const QString& column) {
    const Lengths& m = lengths();
    const auto t = m.constFind(table.toLower());
    // An unknown table or an unknown column both give 0.
    return t == m.constEnd() ? 0 : t->value(column.toLower(), 0);
}

std::optional<QString> textProblem(const QString& table, const QString& column, const QString& text,
                                   const QString& field) {
    const int limit = textColumnLength(table, column);
    // A limit of 0 means no limit is known, so nothing is refused. QString::size counts UTF-16
    // units: with limit 50, a 60-unit text gives "…最多50个字符，现有60个！".
    if (limit <= 0 || text.size() <= limit) return std::nullopt;
    return QStringLiteral("%1太长：最多%2个字符，现有%3个！")
        .arg(field.isEmpty() ? column : field)
        .arg(limit)
        .arg(text.size());
}

void requireText(const QString& table, const QString& column, const QString& text, const QString& field) {
    // The Refusal carries textProblem's message unchanged.
    if (auto p = textProblem(table, column, text, field)) throw Refusal(*p);
}

void requireLookupText(const QString& table, const QStringList& columns, const QString& text,
                       const QString& field) {
    int limit = 0;
    // Takes the longest limit among the columns: 编号 VARCHAR(20) and 名称 VARCHAR(100) give 100.
    for (const QString& c : columns) limit = std::max(limit, textColumnLength(table, c));
    // A column the schema does not list (a view's) holds what a text column holds.
    if (limit <= 0) limit = kTextColumnLength;
    if (text.size() <= limit) return;
    // Unlike textProblem, the field is used as given and never falls back to a column name.
    throw Refusal(QStringLiteral("%1太长：最多%2个字符，现有%3个！").arg(field).arg(limit).arg(text.size()));
}

}  // namespace lanyi
