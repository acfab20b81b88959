#pragma once
// The opening stock (期初库存表): its list, editable only before go-live, and
// the entry dialog of one warehouse and product.

#include <QLineEdit>
#include <QToolButton>

#include "framework/gui_baseedit.h"
#include "framework/gui_baselist.h"

namespace lanyi {

class Session;
class TLookupBox;
class TProductBlock;

class TfrmListQCKC : public TfrmBaseList {
    Q_OBJECT
public:
    TfrmListQCKC(Session& session, QWidget* parent = nullptr);
    // True exactly while the opening setup is not complete.
    bool CanDelete() const;
    void Delete() override;

protected:
    bool mayWrite() const override { return CanDelete(); }
    void showEvent(QShowEvent* e) override;
};

class TfrmEditQCKC : public TfrmBaseEdit {
    Q_OBJECT
public:
    TfrmEditQCKC(TfrmBaseList& list, EditMode mode);

    // Quantity and cost rounded, amount = quantity × cost.
    void RecalcAmount();
    void saveEntry();

protected:
    bool CheckData() override;
    void ClearForNew() override;
    void LoadRecord() override;
    void FocusFirst() override;

private:
    TProductBlock* m_product;

    TLookupBox* m_edtCK;
    TLookupBox* m_edtNumber;
    QToolButton* m_SpeedButton1;  // edtNumber's picker button
    QLineEdit* m_edtProductName;
    QLineEdit* m_edtProductType;
    QLineEdit* m_edtProductUnit;
    QLineEdit* m_edtSL;
    QLineEdit* m_edtDJ;
    QLineEdit* m_edtJE;
};

void ShowListQCKC(Session& session);

}  // namespace lanyi
