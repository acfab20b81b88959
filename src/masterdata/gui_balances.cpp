/*
 * Opening-balance dialogs for one account and for one trading partner, both built on TfrmEditRJZ,
 * which supplies the read-only name box and the numeric amount boxes. LoadRecord first makes sure
 * a balance row exists for the record, then fills the boxes from the first row it reads back.
 * m_rowReady records whether that succeeded. CheckData and SaveData depend on that flag and on
 * ReadOnly. A save passes the amounts, the current parameters and a log entry to the balance
 * functions, and a refused save can lock the dialog if the books have gone live since it opened.
 */
#include <QFormLayout>
#include <QRegularExpressionValidator>

#include "data/bookstate.h"
#include "data/messages.h"
#include "data/parameters.h"
#include "data/refusal.h"
#include "data/session.h"
#include "masterdata/balances.h"
#include "masterdata/gui_masterdata.h"

namespace lanyi {

namespace {

// A refused balance stays editable unless the books went live on another
// workstation since the dialog opened (a figure out of range is corrected in
// the box).
bool booksWentLive(Database& db) {
    // A database error while asking counts as not live, so an error leaves the dialog editable
    // instead of locking it.
    try {
        return BookState(db).IsQcOver();
    } catch (const DbError&) {
        return false;
    }
}

// With 'g' and 15 significant digits the stored value is shown without padding, e.g. 1234.5 shows
// as "1234.5" and 100 as "100".
QString amountText(double v) {
    return QString::number(v, 'g', 15);
}

// An empty box is 0.
double amountOf(const QLineEdit* e) {
    return e->text().trimmed().isEmpty() ? 0.0 : e->text().toDouble();
}

// The name is shown only: it is read-only, cannot take focus and is painted in the button colour,
// so tabbing skips it.
QLineEdit* nameBox(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("edtName"));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setStyleSheet(QStringLiteral("QLineEdit { background: palette(button); }"));
    return e;
}

}  // namespace

// No model and row -1: the dialog edits one record found by owner ID instead of a list row, and it
// is opened in change mode.
TfrmEditRJZ::TfrmEditRJZ(QWidget* parent, Session& session, qint64 ownerID, const QString& title)
    : TfrmBaseEdit(parent, &session, nullptr, -1, ownerID, title, EditMode::Change, QString()) {}

// Here it only stores the flag; the subclasses override it to also disable m_Button1 and their
// amount boxes.
void TfrmEditRJZ::SetReadOnly(bool flag) {
    ReadOnly = flag;
}

// The validator accepts digits with at most one point and no sign, e.g. "12.5", ".5" and "" pass
// while "-3" and "1.2.3" are rejected as typed.
QLineEdit* TfrmEditRJZ::amountBox(const QString& objectName) {
    auto* e = new QLineEdit(body());
    e->setObjectName(objectName);
    e->setMinimumWidth(180);
    e->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), e));
    return e;
}

// ---- Account balance ----

TfrmXJQCYE::TfrmXJQCYE(QWidget* parent, Session& session, qint64 accountID)
    : TfrmEditRJZ(parent, session, accountID, QString::fromUtf8(kAccountBalanceTitle)) {
    setObjectName(QStringLiteral("TfrmXJQCYE"));
    m_tableName = QStringLiteral("当前帐户表");
    auto* f = new QFormLayout(body());
    f->setContentsMargins(16, 8, 16, 8);
    m_edtName = nameBox(body());
    m_edtNumber = amountBox(QStringLiteral("edtNumber"));
    f->addRow(QStringLiteral("帐户："), m_edtName);
    f->addRow(QStringLiteral("余额："), m_edtNumber);
}

void TfrmXJQCYE::LoadRecord() {
    Database& db = m_session->db();
    try {
        // The row is created if it is missing before it is read, so the read below can find it.
        ensureBalanceRow(db, BalanceKind::Account, m_recordID);
        // Set only after the row is ensured; after a database error it stays false and CheckData
        // stops the save.
        m_rowReady = true;
        const QList<AccountBalance> b = accountBalances(db, m_recordID);
        if (!b.isEmpty()) {
            m_edtName->setText(b.first().name);
            m_edtNumber->setText(amountText(b.first().balance));
        }
    } catch (const DbError& e) {
        m_rowReady = false;
        ShowInfo(QStringLiteral("数据库操作出现错误：%1").arg(e.message()));
    }
}

bool TfrmXJQCYE::CheckData() {
    // True stops the save: nothing is written when the row could not be ensured or the dialog is
    // read-only.
    if (!m_rowReady || ReadOnly) return true;
    // An empty box is written back as "0", so the user sees the value that will be stored.
    if (m_edtNumber->text().trimmed().isEmpty()) m_edtNumber->setText(QStringLiteral("0"));
    return false;
}

bool TfrmXJQCYE::SaveData() {
    Database& db = m_session->db();
    try {
        return saveAccountBalance(db, m_recordID, amountOf(m_edtNumber), Parameters::read(db),
                                  saveLogEntry());
    } catch (const Refusal& r) {
        // The refusal message is shown. The dialog becomes read-only only when the books went live
        // meanwhile; otherwise the figure can be corrected and saved again.
        refuseSave(r.message());
        if (booksWentLive(db)) SetReadOnly(true);
        return false;
    } catch (const DbError&) {
        return false;
    }
}

void TfrmXJQCYE::SetReadOnly(bool flag) {
    TfrmEditRJZ::SetReadOnly(flag);
    m_Button1->setEnabled(!flag);
    m_edtNumber->setEnabled(!flag);
}

// ---- Receivable and payable ----

TfrmEditYSYFYE::TfrmEditYSYFYE(QWidget* parent, Session& session, qint64 partnerID)
    : TfrmEditRJZ(parent, session, partnerID, QString::fromUtf8(kPartnerBalanceTitle)) {
    setObjectName(QStringLiteral("TfrmEditYSYFYE"));
    m_tableName = QStringLiteral("当前应收应付表");
    auto* f = new QFormLayout(body());
    f->setContentsMargins(16, 8, 16, 8);
    m_edtName = nameBox(body());
    m_edtYS = amountBox(QStringLiteral("edtYS"));
    m_edtYF = amountBox(QStringLiteral("edtYF"));
    f->addRow(QStringLiteral("往来单位："), m_edtName);
    f->addRow(QStringLiteral("应收款："), m_edtYS);
    f->addRow(QStringLiteral("应付款："), m_edtYF);
}

void TfrmEditYSYFYE::LoadRecord() {
    Database& db = m_session->db();
    try {
        // Same sequence as the account dialog, for the partner kind of balance row.
        ensureBalanceRow(db, BalanceKind::Partner, m_recordID);
        m_rowReady = true;
        const QList<PartnerBalance> b = partnerBalances(db, m_recordID);
        if (!b.isEmpty()) {
            m_edtName->setText(b.first().name);
            m_edtYS->setText(amountText(b.first().receivable));
            m_edtYF->setText(amountText(b.first().payable));
        }
    } catch (const DbError& e) {
        m_rowReady = false;
        ShowInfo(QStringLiteral("数据库操作出现错误：%1").arg(e.message()));
    }
}

bool TfrmEditYSYFYE::CheckData() {
    if (!m_rowReady || ReadOnly) return true;
    // Each empty box becomes "0" on its own, so a partner with only a receivable saves payable 0.
    for (QLineEdit* e : {m_edtYS, m_edtYF}) {
        if (e->text().trimmed().isEmpty()) e->setText(QStringLiteral("0"));
    }
    return false;
}

bool TfrmEditYSYFYE::SaveData() {
    Database& db = m_session->db();
    try {
        // Receivable and payable are saved together in one call.
        return savePartnerBalance(db, m_recordID, amountOf(m_edtYS), amountOf(m_edtYF), Parameters::read(db),
                                  saveLogEntry());
    } catch (const Refusal& r) {
        refuseSave(r.message());
        if (booksWentLive(db)) SetReadOnly(true);
        return false;
    } catch (const DbError&) {
        return false;
    }
}

void TfrmEditYSYFYE::SetReadOnly(bool flag) {
    TfrmEditRJZ::SetReadOnly(flag);
    m_Button1->setEnabled(!flag);
    m_edtYS->setEnabled(!flag);
    m_edtYF->setEnabled(!flag);
}

}  // namespace lanyi
