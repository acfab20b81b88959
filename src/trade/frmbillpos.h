#pragma once
// The retail counter "前台零售": a maximised window for the keyboard alone.
// The cashier types into one input box whose meaning changes with the input
// mode (code, line discount, ticket discount, payment, round-off, quantity);
// F1–F11, Home, End, Esc and the arrows do the rest. Every rule lives in
// PosCounter (trade/pos.h); the window shows the ticket and the messages.

#include <QAbstractTableModel>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <memory>

#include "documents/frmbasebill.h"
#include "framework/gui_keynav.h"
#include "trade/pos.h"

namespace lanyi {

class Session;

class PosLineModel : public QAbstractTableModel {
    Q_OBJECT
public:
    PosLineModel(const PosCounter& counter, QObject* parent)
        : QAbstractTableModel(parent), m_counter(counter) {}
    void refresh();
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    const PosCounter& m_counter;
};

class TfrmBillPOS : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmBillPOS(Session& session, QWidget* parent = nullptr);
    ~TfrmBillPOS() override;

    PosCounter& counter() { return *m_counter; }
    void SetInputMode(InputMode mode);
    // What the keys do.
    void runEnter();
    void GiveAway();
    void DeleteLine();
    void Park();
    void Fetch();
    void LockCounter();
    void CancelTicket();
    void ChangeCashier();
    void PrintTicket();
    void OpenDrawer();  // "开钱箱"
    void ShowHelp();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    // Leaving parks what is on screen and not parked yet, so no ticket is lost.
    void reject() override;

private:
    void buildUi();
    void showTicket();
    void showTitleColour();
    void FocusFirst();
    void afterRefusal(const PosResult& r, bool clear);
    bool headerMissing();
    void warehouseEntered();
    void accountEntered();
    void pickWarehouse();
    void pickAccount();
    bool handleKey(int key);

    Session& m_session;
    std::unique_ptr<PosCounter> m_counter;
    PosLineModel* m_lines;

    QFrame* m_Panel2;
    QLabel* m_lbl2;
    QLineEdit* m_edtNO;
    QDateEdit* m_pDate;
    QLineEdit* m_edtOper;
    QLineEdit* m_edtCK;
    QToolButton* m_SpeedButton3;
    QLineEdit* m_edtZH;
    QToolButton* m_SpeedButton1;
    QRadioButton* m_rbSale;
    QRadioButton* m_rbReturn;
    QTableView* m_dbgrd1;
    QLabel* m_lblSum;
    QLineEdit* m_edtZJE;
    QLineEdit* m_edtZKJE;
    QLineEdit* m_edtMLJE;
    QLineEdit* m_edtYSJE;
    QLabel* m_LabCaption;
    QLabel* m_LabHit;
    QLineEdit* m_edtCodeBar;
    // Figures only while the box asks for one; a code may hold letters and signs.
    QValidator* m_figures = nullptr;
};

// Opens the counter modally, maximised; a new ticket and no number is all the
// counter knows (a parked ticket comes back with F5).
void ShowBillPOS(Session& session, BillMode mode = BillMode::New, const QString& billNo = {},
                 QWidget* parent = nullptr);

// actPOS.
void registerPosActions();

}  // namespace lanyi
