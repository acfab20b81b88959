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
    lblDue = row(0, QStringLiteral("应收:"), due);
    lblPaid = row(1, QStringLiteral("实收:"), paid);
    lblChange = row(2, QStringLiteral("找零:"), paid - due);
    lblHint = new QLabel(QStringLiteral("按F2键再次打印小票"), this);
    QFont hint = font();
    hint.setPointSize(12);
    lblHint->setFont(hint);
    lblHint->setAlignment(Qt::AlignCenter);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(36, 28, 36, 20);
    v->addLayout(grid);
    v->addSpacing(12);
    v->addWidget(lblHint);
    setFocusPolicy(Qt::StrongFocus);
    installEventFilter(this);
}

bool TfrmSaleInfo::eventFilter(QObject* o, QEvent* e) {
    // Before the window's own Enter and Esc handling: every key counts here.
    if (o == this && e->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(e));
        return true;
    }
    return TfrmBase::eventFilter(o, e);
}

void TfrmSaleInfo::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F2) {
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
