/*
 * Matches a name against one pattern of letters, digits and underscores, and throws DbError naming
 * it when the match fails.
 */
#include "data/identifiers.h"

#include <QRegularExpression>

#include "data/database.h"

namespace lanyi {

bool isSqlName(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_]*$"));
    return re.match(name).hasMatch();
}

void requireSqlName(const QString& name) {
    if (!isSqlName(name)) throw DbError(QStringLiteral("无效的名称：%1").arg(name));
}

}  // namespace lanyi
