#pragma once
// The bank reconciliation window: book lines beside statement lines of one
// bank account; the chosen lines of both sides are ticked off together.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "framework/gui_keynav.h"
#include "masterdata/bankcheck.h"

namespace lanyi {

class Session;

class TfrmBankCheck : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmBankCheck(Session& session, QWidget* parent = nullptr);

    void Refresh();
    void Reconcile();
    void Undo();

private:
    void fill(QTableWidget* grid, const QList<BankLine>& lines);
    // The lines behind the selected rows of a grid.
    QList<BankLine> chosen(QTableWidget* grid) const;
    static QList<qint64> idsOf(const QList<BankLine>& lines);
    void showSums();
    Session& m_session;
    BankReconciliation m_logic;
    QList<BankLine> m_journal;
    QList<BankLine> m_statement;
    int m_decimals = 2;

    QComboBox* m_cbbAccount;
    QCheckBox* m_chkOpenOnly;
    QTableWidget* m_grdJournal;
    QTableWidget* m_grdStatement;
    QLabel* m_lblJournalSum;
    QLabel* m_lblStatementSum;
    QPushButton* m_btnCheck;
    QPushButton* m_btnUndo;
    QPushButton* m_btnRefresh;
    QPushButton* m_btnExit;
};

// The main window's action "银行对帐".
void registerBankCheckAction();

}  // namespace lanyi
