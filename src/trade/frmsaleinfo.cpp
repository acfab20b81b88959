/*
 * Shows due, paid and change after a payment in a borderless dialog, and closes on the cashier's
 * next key. The constructor builds the three figure rows through one lambda, which formats each
 * value with posFigure to the given decimals. The dialog filters its own key presses and hands
 * them all to keyPressEvent. There, F2 calls the reprint callback and keeps the dialog open, a
 * bare modifier is ignored, and any other key, Esc and Enter included, accepts.
 */
#include "trade/frmsaleinfo.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "trade/pos.h"

namespace lanyi {

TfrmSaleInfo::TfrmSaleInfo(double due, double paid, int decimals, std::function<void()> reprint,
                           QWidget* parent)
    : TfrmBase(parent, Qt::Dialog | Qt::FramelessWindowHint), m_reprint(std::move(reprint)) {
    setObjectName(QStringLiteral("frmSaleInfo"));
    setWindowTitle(QStringLiteral("找零"));
    setStyleSheet(QStringLiteral("QDialog { background: black; } QLabel { color: red; }"));
    auto* grid = new QGridLayout;
    QFont big = font();
    big.setPointSize(28);
    big.setBold(true);
    // Adds a caption and a right-aligned value in grid row r and returns the value label so the
    // caller can name it.
    auto row = [&](int r, const QString& caption, double value) {
        auto* c = new QLabel(caption, this);
        auto* v = new QLabel(posFigure(value, decimals), this);
        c->setFont(big);
        v->setFont(big);
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        v->setMinimumWidth(260);
        grid->addWidget(c, r, 0);
        grid->addWidget(v, r, 1);
        return v;
    };
    m_lblDue = row(0, QStringLiteral("应收:"), due);
    m_lblDue->setObjectName(QStringLiteral("lblDue"));
    m_lblPaid = row(1, QStringLiteral("实收:"), paid);
    m_lblPaid->setObjectName(QStringLiteral("lblPaid"));
    // Change is paid minus due: with due 15.5, paid 20 and 2 decimals it reads "4.50".
    m_lblChange = row(2, QStringLiteral("找零:"), paid - due);
    m_lblChange->setObjectName(QStringLiteral("lblChange"));
    m_lblHint = new QLabel(QStringLiteral("按F2键再次打印小票"), this);
    m_lblHint->setObjectName(QStringLiteral("lblHint"));
    QFont hint = font();
    hint.setPointSize(12);
    m_lblHint->setFont(hint);
    m_lblHint->setAlignment(Qt::AlignCenter);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(36, 28, 36, 20);
    v->addLayout(grid);
    v->addSpacing(12);
    v->addWidget(m_lblHint);
    // Without its own focus the borderless dialog would not receive the key presses the filter
    // below waits for.
    setFocusPolicy(Qt::StrongFocus);
    installEventFilter(this);
}

bool TfrmSaleInfo::eventFilter(QObject* o, QEvent* e) {
    // Before the window's own Enter and Esc handling: every key counts here.
    if (o == this && e->type() == QEvent::KeyPress) {
        // Returning true stops the dialog's own handling, so Esc accepts like any other key
        // instead of rejecting.
        keyPressEvent(static_cast<QKeyEvent*>(e));
        return true;
    }
    return TfrmBase::eventFilter(o, e);
}

void TfrmSaleInfo::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F2) {
        // With no callback given, F2 does nothing and the window stays open.
        if (m_reprint) m_reprint();
        return;
    }
    // Modifier keys alone are not a key the cashier pressed to go on.
    if (e->key() == Qt::Key_Shift || e->key() == Qt::Key_Control || e->key() == Qt::Key_Alt ||
        e->key() == Qt::Key_Meta)
        return;
    accept();
}

}  // namespace lanyi
