#pragma once
// The change window after a payment: black, borderless, large red figures
// for what was due, what was paid and the change. F2 prints the ticket
// again; any other key closes it.

#include <QLabel>
#include <functional>

#include "framework/gui_keynav.h"

namespace lanyi {

class TfrmSaleInfo : public TfrmBase {
    Q_OBJECT
public:
    TfrmSaleInfo(double due, double paid, int decimals, std::function<void()> reprint,
                 QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    std::function<void()> m_reprint;

    QLabel* m_lblDue;
    QLabel* m_lblPaid;
    QLabel* m_lblChange;
    QLabel* m_lblHint;
};

}  // namespace lanyi
