/*
 * Declares the two voucher document types from one table of differences. voucherFields builds the
 * header fields and voucherRule the closure that turns a saved voucher into account, partner and
 * money-journal moves. voucher assembles a DocumentType with list, action and window names, and
 * registerVouchers adds both to DocumentTypes. The two kinds differ only in the strings and the
 * income flag of their VoucherKind.
 */
#include "finance/vouchers.h"

#include "data/stockqueries.h"
#include "documents/document.h"

namespace lanyi {

namespace {

// The twins differ only in these.
struct VoucherKind {
    // Serves as the type's name, header table, module and caption at once.
    const char* table;
    const char* prefix;
    const char* code;  // of its action and window: "FKD"
    const char* accountLabel;
    const char* accountMissing;
    const char* typeLabel;
    const char* typeMissing;
    // Stored as the direction of the money-journal row.
    const char* direction;  // 收支
    // True for receipts; it picks receivable over payable, the sign of the account move, the
    // income column and the direction of the offered 收支 types.
    bool income;
};

const VoucherKind kPayment{"付款单",         "FK",   "FKD", "付款帐户：", "请输入付款帐户！", "支出类型：",
                           "请输入收支类型", "支出", false};
const VoucherKind kReceipt{"收款单",          "SK",   "SKD", "收款帐户：", "请输入收款帐户！", "收入类型：",
                           "请输入收支类型!", "收入", true};

QList<HeaderField> voucherFields(const VoucherKind& k) {
    // The income or expense type is a text field whose offered items are read from the database
    // for the matching direction.
    auto type = HeaderField::text("收支类型", QString::fromUtf8(k.typeLabel), "iotype",
                                  QString::fromUtf8(k.typeMissing));
    const bool income = k.income;
    type.control = QStringLiteral("cbbSZType");
    // income is captured by value because the lambda is stored in the field and outlives this
    // call.
    type.offered = [income](Database& db) {
        return StockQueries(db).GetSZTypes(income ? Direction::In : Direction::Out);
    };
    HeaderField amount;
    amount.column = QStringLiteral("金额");
    amount.kind = FieldKind::Number;
    amount.label = QStringLiteral("金额：");
    amount.control = QStringLiteral("edtJE");
    amount.jsonKey = QStringLiteral("amount");
    // An empty or unreadable amount is refused here, not by the database.
    amount.requiredMessage = QStringLiteral("金额输入不合法!请重新输入");
    amount.emptyValue = 0;
    return {
        HeaderField::reference("帐户ID", FieldKind::Account, QString::fromUtf8(k.accountLabel), "帐户",
                               "account", QString::fromUtf8(k.accountMissing)),
        type,
        HeaderField::reference("部门ID", FieldKind::Department, "部门：", "部门", "department"),
        HeaderField::reference("往来单位ID", FieldKind::Partner, "往来单位：", "往来单位", "partner"),
        amount,
    };
}

// Payments take money out of the account and lower what is owed to the
// partner; receipts bring it in and lower what the partner owes.
PostingRule voucherRule(const VoucherKind& k) {
    // k is captured by copy, so the rule keeps its kind after voucher returns.
    return [k](const Document& doc, const PostingContext&) {
        PostingPlan plan;
        const DocumentType& t = doc.type();
        // A voucher without an amount posts 0.
        const double a = doc.number("金额").value_or(0.0);
        const int account = doc.id("帐户ID");
        const int partner = doc.id("往来单位ID");
        // Without a partner, only the account and the journal move.
        if (partner > 0) {
            // The partner's balance falls by the amount: a receipt of 100 puts -100 on receivable,
            // a payment of 100 puts -100 on payable.
            PartnerMove p;
            p.partnerID = partner;
            (k.income ? p.receivable : p.payable) = -a;
            plan.partners << p;
        }
        // The account gains the amount on a receipt and loses it on a payment, for example +100 or
        // -100.
        plan.accounts << AccountMove{account, k.income ? a : -a};
        // The journal row reads partner and department through the type's field declarations,
        // which requires both to be declared, as voucherFields does. Only one of income and
        // expense gets the amount, by kind.
        MoneyRow m;
        m.accountID = account;
        m.partnerID = doc.stored(*t.field("往来单位ID")).toInt();
        m.departmentID = doc.stored(*t.field("部门ID")).toInt();
        m.operatorID = doc.operatorID;
        m.direction = QString::fromUtf8(k.direction);
        m.kind = doc.text("收支类型");
        (k.income ? m.income : m.expense) = a;
        m.memo = doc.memo;
        plan.money << m;
        return plan;
    };
}

DocumentType voucher(const VoucherKind& k) {
    DocumentType t;
    t.name = t.headerTable = t.module = t.caption = QString::fromUtf8(k.table);
    t.prefix = QString::fromUtf8(k.prefix);
    t.hasTotal = false;  // the amount is a field of its own
    t.helpTopic = QStringLiteral("财务管理\\付款单与收款单.html");
    t.fields = voucherFields(k);
    t.rule = voucherRule(k);
    const QString code = QString::fromUtf8(k.code);
    // The names come from the code, for example actFKD, frmBillFKD and the list action actListFKD.
    t.action = QStringLiteral("act") + code;
    t.windowName = QStringLiteral("frmBill") + code;
    t.rightCategory = QStringLiteral("财务管理");
    t.menu = QStringLiteral("财务管理");
    // The list window: its name (the type name plus 查询), its action, the columns shown, and list
    // boxes for department, operator, account and partner.
    t.list = {
        t.name + QStringLiteral("查询"),
        QStringLiteral("actList") + code,
        QStringLiteral(
            "ID, 单号, 日期, 帐户, 收支类型, 金额, 往来单位, 部门, 操作员, 审核, 审核人, 审核日期, 备注"),
        {listbox::department(), listbox::operatorName(), listbox::account(), listbox::partner()}};
    return t;
}

}  // namespace

// Registers both types with DocumentTypes, payment first.
void registerVouchers() {
    DocumentTypes::add(voucher(kPayment));
    DocumentTypes::add(voucher(kReceipt));
}

}  // namespace lanyi
