/*
 * Opens the books a lanyi-cli command works on and reads the figures of its JSON files.
 * CliContext::session opens them once, through openBookSession. CatalogSession refuses a catalog
 * that is not there, and the account set is chosen and connected. The program user is then logged
 * in and the set's schema upgraded, and only after that is the row's right checked. Each failure
 * is thrown as a Refusal; jsonText and jsonFigure quote and read JSON values for those refusals.
 */
#include "app/clicommand.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "admin/usersroles.h"
#include "app/accountsets.h"
#include "data/datamodule.h"
#include "data/figures.h"
#include "data/refusal.h"
#include "data/rights.h"
#include "data/schemaupgrade.h"

namespace lanyi {

// Valid only on a BookSession that openBookSession filled: in a default-made one dm is null.
Session& BookSession::session() const {
    return dm->session();
}

CliContext::CliContext() = default;
CliContext::~CliContext() = default;

Session& CliContext::session() {
    // Only the call that opens the books checks the row's right; later calls return the same
    // session. When openBookSession throws, m_books stays empty.
    if (!m_books) {
        m_books = openBookSession(*this);
        if (verb && !verb->right.isEmpty()) requireRight(m_books->session(), verb->right);
    }
    return m_books->session();
}

CatalogSession::CatalogSession(const ServerConfig& config) : admin(config) {
    // For SQLite the message names the file of the master catalog, otherwise the catalog's name.
    if (!admin.catalogExists()) {
        throw Refusal(
            QStringLiteral("帐套目录“%1”不存在（请检查 --catalog 或 --data-dir；新的目录用 init 创建）")
                .arg(config.engine == Dialect::SQLite ? admin.sqliteFile(QStringLiteral("master"))
                                                      : config.catalogName));
    }
    catalog = admin.openCheckedCatalog();
}

BookSession openBookSession(const CliContext& c) {
    CatalogSession server(c.config);
    ServerAdmin& admin = server.admin;
    AccountSets sets(admin, *server.catalog);
    QString database = c.isSet("database") ? c.value("database") : QString();
    if (database.isEmpty()) {
        for (const AccountSetInfo& a : sets.list()) {
            // When more than one set is marked default, the last one listed wins.
            if (a.isDefault) database = a.database;
        }
        if (database.isEmpty()) throw Refusal(QStringLiteral("没有默认帐套，请用 --database 指定帐套数据库"));
    } else {
        bool known = false;
        for (const AccountSetInfo& a : sets.list()) {
            // A known name is a case-insensitive match, but the set is then connected under the
            // name as it was typed.
            if (a.database.compare(database, Qt::CaseInsensitive) == 0) known = true;
        }
        if (!known) throw Refusal(QStringLiteral("帐套数据库“%1”不存在！").arg(database));
    }
    BookSession b;
    b.dm = std::make_unique<TDM>();
    if (!b.dm->ConnectAccountSet(admin, database)) {
        throw Refusal(QStringLiteral("连接帐套数据库 %1 失败：%2").arg(database, b.dm->lastError()));
    }
    Database& db = b.dm->db();
    const QString userName = c.isSet("as") ? c.value("as") : QStringLiteral("管理员");
    const auto user = findUserExact(db, userName);
    if (!user) throw Refusal(QStringLiteral("用户“%1”不存在！").arg(userName));
    const int id = user->id;
    // An unset LANYI_PASSWORD reads as an empty password.
    if (!checkUserPassword(db, id, qEnvironmentVariable("LANYI_PASSWORD"))) {
        throw Refusal(
            QStringLiteral("用户“%1”的密码不正确！（密码取自环境变量 LANYI_PASSWORD）").arg(userName));
    }
    b.dm->session().setUser(TUser{id, user->name, Rights(db).GetUserRole(id)});
    // Only a user who logged in may change the set: one made by an older
    // release is brought up to date, one made by a newer release is refused.
    SchemaUpgrade up(db, SchemaKind::Account);
    // The note is written only when there is an error stream; run is called either way.
    if (up.needsUpgrade() && c.err) {
        *c.err << QStringLiteral("帐套数据库 %1 从版本 %2 升级到版本 %3")
                      .arg(database)
                      .arg(up.stored())
                      .arg(up.target())
               << Qt::endl;
    }
    up.run();
    return b;
}

void requireRight(const Session& session, const QString& moduleName) {
    if (!session.hasRight(moduleName)) throw Refusal(QStringLiteral("无此项目操作权限！"));
}

QString jsonText(const QJsonValue& value) {
    if (value.isString()) return QStringLiteral("\"%1\"").arg(value.toString());
    // Any other value is written as the one element of a compact array and the brackets are cut
    // off: true gives "[true]", then "true"; 12.5 gives "12.5"; an object gives "{}".
    const QString t = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    return t.mid(1, t.size() - 2);  // inside the brackets
}

std::optional<double> jsonFigure(const QJsonObject& o, const QString& key, const QString& field, int decimals,
                                 JsonNull null) {
    const QJsonValue v = o.value(key);
    // A null with JsonNull::Refused falls through: it is neither number nor text, so ok stays
    // false and it is refused, quoted as null.
    if (v.isUndefined() || (v.isNull() && null == JsonNull::NotGiven)) return std::nullopt;
    bool ok = v.isDouble();
    // Text is trimmed before conversion: " 12.5 " gives 12.5, while "abc" or a bool leaves ok
    // false.
    const double x = ok ? v.toDouble() : v.isString() ? v.toString().trimmed().toDouble(&ok) : 0.0;
    if (!ok) throw Refusal(QStringLiteral("%1不是有效的数字：%2").arg(field, jsonText(v)));
    // Even a well-formed number goes to requireFigure with the decimals, which can still refuse
    // it.
    requireFigure(field, x, decimals);
    return x;
}

}  // namespace lanyi
