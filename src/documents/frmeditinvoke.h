#pragma once
// The line dialog of every document ("商品明细"): the product by number, bar
// code or name (or the picker), quantity and price, the amount the logic
// computes. It works on the bill's own document, with the bill's price mode
// and warehouse; lines reach the database only when the bill is saved.

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <functional>
#include <memory>

#include "documents/document.h"
#include "framework/gui_baseedit.h"
#include "framework/gui_lookupbox.h"

namespace lanyi {

class TProductBlock;

// What the line dialog lets the clerk do with a line.
struct LineRules {
    // False where the product of a line stays as it is (a stock-taking line).
    bool productChangeable = true;
    // The warehouse's book quantity and amount go with every line added.
    bool withBookQty = false;
};

class TfrmEditInvoke : public TfrmBaseEdit {
    Q_OBJECT
public:
    // Add adds lines to doc, Change changes doc.lines[row]. changed runs
    // after every line written, so the bill shows it and its total at once.
    TfrmEditInvoke(QWidget* parent, Session& session, Document& doc, EditMode mode, int row,
                   const LineRules& rules, std::function<void()> changed);
    ~TfrmEditInvoke() override;

    // "加入(&A)".
    void addLine();

protected:
    bool CheckData() override;
    void ClearForNew() override;
    void LoadRecord() override;
    void FocusFirst() override;

private:
    void showDraft();
    void applyFigures();
    void showFacts();

    Session& m_sessionRef;
    Document& m_doc;
    int m_lineRow;
    LineRules m_rules;
    int m_warehouseID;  // the bill's, for the book figures
    std::unique_ptr<LineDraft> m_draft;
    TProductBlock* m_product;
    std::function<void()> m_changed;
    int m_factsFor = -1;  // the product whose figures the labels show

    TLookupBox* m_edtNumber;
    QToolButton* m_btnGetProductType;  // edtNumber's picker button
    QLineEdit* m_edtName;
    QLineEdit* m_edtUnit;
    QLineEdit* m_edtSL;
    QLineEdit* m_edtDJ;
    QLineEdit* m_edtJE;
    QLineEdit* m_edtMemo;
    // Beside the price: stock on hand in the bill's warehouse, the last price with its partner.
    QLabel* m_lblStock;
    QLabel* m_lblLastPrice;
};

}  // namespace lanyi
