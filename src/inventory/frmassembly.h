#pragma once
// The window of the assembly and disassembly slip (组装拆卸单): the header
// names the product assembled or dismantled, with its number, name and unit,
// quantity, price and amount; the lines are the components. The product is
// chosen once warehouse and type are; its price is the warehouse's average
// cost, and quantity × price makes the amount.

#include <QLineEdit>
#include <QString>
#include <optional>

#include "data/lookups.h"
#include "documents/frmbasebill.h"

namespace lanyi {

class Session;
class TProductBlock;

class TfrmBillZZCXD : public TfrmBaseBill {
    Q_OBJECT
public:
    TfrmBillZZCXD(Session& session, BillMode mode, const QString& billNo, QWidget* parent = nullptr);

    void AddLine() override;
    // Quantity and price rounded, amount = quantity × price (RecalcProduct).
    void RecalcProduct();

protected:
    void ClearForNew() override;
    void LoadRecord() override;

private:
    // "请输入仓库！" / "请输入类型！" before a product may be chosen, or nothing.
    std::optional<QString> productRefusal() const;
    void productChosen(const ProductHit& p);

    TProductBlock* m_product;

    // The header product's boxes (the declaration's) and the shown name and unit.
    TLookupBox* m_edtNumber;
    QLineEdit* m_edtSL;
    QLineEdit* m_edtDJ;
    QLineEdit* m_edtJE;
    QLineEdit* m_edtName;
    QLineEdit* m_edtUnit;
};

// The slip's window for every opener.
void registerAssemblyWindow();

}  // namespace lanyi
