// The counter's crash file: the open ticket, rewritten whole after every
// change, so a crash of the program or the machine never loses what the
// cashier rang up. The next counter of this workstation on the same account
// set puts it back on screen.

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include "data/database.h"
#include "data/privatefiles.h"
#include "data/session.h"
#include "trade/pos.h"

namespace lanyi {

namespace {

constexpr int kFormat = 1;

QJsonObject lineJson(const PosLine& l) {
    return QJsonObject{{"productID", l.productID}, {"number", l.number},        {"name", l.name},
                       {"unit", l.unit},           {"quantity", l.quantity},    {"price", l.price},
                       {"discount", l.discount},   {"netPrice", l.netPrice},    {"amount", l.amount},
                       {"cost", l.cost},           {"costAmount", l.costAmount}};
}

PosLine lineFrom(const QJsonObject& o) {
    PosLine l;
    l.productID = o.value("productID").toInt();
    l.number = o.value("number").toString();
    l.name = o.value("name").toString();
    l.unit = o.value("unit").toString();
    l.quantity = o.value("quantity").toDouble();
    l.price = o.value("price").toDouble();
    l.discount = o.value("discount").toDouble();
    l.netPrice = o.value("netPrice").toDouble();
    l.amount = o.value("amount").toDouble();
    l.cost = o.value("cost").toDouble();
    l.costAmount = o.value("costAmount").toDouble();
    return l;
}

QJsonArray linesJson(const QList<PosLine>& lines) {
    QJsonArray a;
    for (const PosLine& l : lines) a.append(lineJson(l));
    return a;
}

QList<PosLine> linesFrom(const QJsonArray& a) {
    QList<PosLine> out;
    for (const QJsonValue& v : a) out << lineFrom(v.toObject());
    return out;
}

}  // namespace

QString PosCounter::openTicketPath(const Database& db) {
    const ConnectionParams& p = db.params();
    // One file per account set: the engine, the server and the database name it lives in.
    const QString where = QStringLiteral("%1|%2|%3|%4")
                              .arg(db.isPostgres() ? QStringLiteral("pg") : QStringLiteral("sqlite"),
                                   db.isPostgres() ? p.host : QString(), QString::number(p.port),
                                   db.isPostgres() ? p.database : QFileInfo(p.database).absoluteFilePath());
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(where.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    makePrivatePath(dir);
    return QDir(dir).filePath(QStringLiteral("pos-open-%1.json").arg(key));
}

bool PosCounter::keepOpenTicketIn(const QString& path) {
    // Two counters of one workstation on one account set would overwrite each
    // other's ticket; the lock file is freed by the system when a holder dies.
    auto lock = std::make_shared<QLockFile>(path + QStringLiteral(".lock"));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) return false;
    m_keepLock = lock;
    m_keepPath = path;
    return true;
}

void PosCounter::remember(const QString& paying) {
    if (m_keepPath.isEmpty()) return;
    if (!unsaved() && paying.isEmpty()) {
        QFile::remove(m_keepPath);
        return;
    }
    const PosTicket& t = m_ticket;
    QJsonObject o{{"format", kFormat},
                  {"billNo", t.billNo},
                  {"date", t.date.toString(Qt::ISODate)},
                  {"kind", static_cast<int>(t.kind)},
                  {"warehouseID", t.warehouseID},
                  {"warehouseName", t.warehouseName},
                  {"accountID", t.accountID},
                  {"accountName", t.accountName},
                  {"cashierID", t.cashierID},
                  {"partnerID", t.partnerID},
                  {"memo", t.memo},
                  {"roundOff", t.roundOff},
                  {"due", t.due},
                  {"lines", linesJson(t.lines)},
                  {"current", m_current},
                  {"fetchedID", m_fetchedID},
                  {"parkedLines", linesJson(m_parkedLines)},
                  {"changed", m_changed}};
    if (!paying.isEmpty()) o.insert("paying", paying);
    // A failed write must not stop the sale; the file is only a safety net.
    QSaveFile f(m_keepPath);
    if (!f.open(QIODevice::WriteOnly)) return;
    // The ticket names the customer and what was paid: for the till's user alone.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(QJsonDocument(o).toJson(QJsonDocument::Compact));
    f.commit();
}

PosCounter::Recovery PosCounter::recoverOpenTicket() {
    if (m_keepPath.isEmpty()) return Recovery::None;
    QFile f(m_keepPath);
    if (!f.open(QIODevice::ReadOnly)) return Recovery::None;
    const QByteArray bytes = f.readAll();
    f.close();
    const QJsonObject o = QJsonDocument::fromJson(bytes).object();
    if (o.value("format").toInt() != kFormat) {
        // Not ours or not readable (the file is replaced whole, never half
        // written): kept aside for a look, not lost and not read again.
        QFile::remove(m_keepPath + QStringLiteral(".bad"));
        QFile::rename(m_keepPath, m_keepPath + QStringLiteral(".bad"));
        return Recovery::None;
    }
    if (o.value("lines").toArray().isEmpty()) {
        QFile::remove(m_keepPath);
        return Recovery::None;
    }
    Database& db = m_session.db();
    const QString paying = o.value("paying").toString();
    if (!paying.isEmpty()) {
        // Committed before the crash: its money row is there, under its number,
        // account, cashier and amount.
        const bool sale = o.value("kind").toInt() == static_cast<int>(TicketKind::Sale);
        const QString amountColumn = sale ? QStringLiteral("收入金额") : QStringLiteral("支出金额");
        const bool paid = db.exists(
            QStringLiteral(
                "SELECT 1 FROM 帐户收支明细表 WHERE 单号 = ? AND 帐户ID = ? AND 操作员ID = ? AND ") +
                QStringLiteral("ABS(") + amountColumn + QStringLiteral(" - ?) < 0.000001"),
            {paying, o.value("accountID").toInt(), o.value("cashierID").toInt(),
             m_params.round(o.value("due").toDouble())});
        if (paid) {
            QFile::remove(m_keepPath);
            return Recovery::AlreadyPaid;
        }
    }
    const qint64 fetchedID = o.value("fetchedID").toInteger();
    if (fetchedID != 0 && !db.exists(QStringLiteral("SELECT 1 FROM POS单 WHERE ID = ? AND 单号 = ?"),
                                     {fetchedID, o.value("billNo").toString()})) {
        QFile::remove(m_keepPath);
        return Recovery::HandledElsewhere;
    }
    PosTicket t;
    t.billNo = fetchedID != 0 ? o.value("billNo").toString() : m_ticket.billNo;
    t.date = fetchedID != 0 ? QDate::fromString(o.value("date").toString(), Qt::ISODate) : m_ticket.date;
    t.kind = o.value("kind").toInt() == static_cast<int>(TicketKind::Return) ? TicketKind::Return
                                                                             : TicketKind::Sale;
    t.warehouseID = o.value("warehouseID").toInt();
    t.warehouseName = o.value("warehouseName").toString();
    t.accountID = o.value("accountID").toInt();
    t.accountName = o.value("accountName").toString();
    // Whoever is logged in now answers for the money.
    t.cashierID = m_session.user().UserID;
    t.cashierName = m_session.user().UserName;
    t.partnerID = o.value("partnerID").toInt();
    t.memo = o.value("memo").toString();
    t.roundOff = o.value("roundOff").toDouble();
    t.lines = linesFrom(o.value("lines").toArray());
    m_ticket = t;
    m_parkedLines = linesFrom(o.value("parkedLines").toArray());
    m_fetchedID = fetchedID;
    m_current = qBound(-1, o.value("current").toInt(), int(m_ticket.lines.size()) - 1);
    m_mode = InputMode::Code;
    recalc();
    m_changed = fetchedID == 0 || o.value("changed").toBool();
    remember();
    return Recovery::Recovered;
}

}  // namespace lanyi
