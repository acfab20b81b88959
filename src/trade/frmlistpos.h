#pragma once
// "零售挂单列表": the parked tickets to fetch one from. Enter or "确定&O"
// returns the chosen number (nothing from an empty list), Esc or "取消&C"
// returns nothing.

#include <QPushButton>
#include <QTableWidget>

#include "framework/gui_keynav.h"
#include "trade/pos.h"

namespace lanyi {

class TfrmListPOS : public TfrmBase {
    Q_OBJECT
public:
    TfrmListPOS(const QList<ParkedTicket>& tickets, int decimals, QWidget* parent = nullptr);
    QString chosen() const { return m_chosen; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void choose();
    QString m_chosen;

    QTableWidget* m_dbgrd1;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
};

// The chosen number, or empty.
QString SelectParkedTicket(const QList<ParkedTicket>& tickets, int decimals, QWidget* parent);

}  // namespace lanyi
