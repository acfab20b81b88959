#pragma once
// A document as a window edits it: header values, lines, the running total,
// and the line dialog's logic. Nothing here touches the database except the
// look-ups and price proposals of the line dialog.

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "data/lookups.h"
#include "data/parameters.h"
#include "documents/documenttype.h"

namespace lanyi {

class Database;

struct DocumentLine {
    int id = 0;  // 0 until saved
    int productID = 0;
    QString productNumber;
    QString productName;
    QString unit;
    double quantity = 0;
    double price = 0;
    double amount = 0;
    QString memo;
    QVariantMap extra;  // the type's own line columns (帐面数量, 成本价 …)
};

class Document {
public:
    explicit Document(const DocumentType& type) : m_type(&type) {}

    const DocumentType& type() const { return *m_type; }

    int headerID = 0;
    QString billNo;
    QDate date;
    int operatorID = 0;
    QString operatorName;
    QString memo;
    bool approved = false;
    QString approver;
    QDate approvedOn;
    int year = 0;
    int period = 0;
    double storedTotal = 0;  // 总金额 as loaded
    QList<DocumentLine> lines;

    // Header fields by column: an ID (0 or the empty value: none) or a text.
    QVariant value(const QString& column) const { return m_values.value(column); }
    int id(const QString& column) const;
    QString text(const QString& column) const { return m_values.value(column).toString(); }
    // A figure field: the number it holds, or nothing when it is empty or not a number.
    std::optional<double> number(const QString& column) const;
    QString name(const QString& column) const { return m_names.value(column); }
    void set(const QString& column, const QVariant& value, const QString& name = QString());
    // The value stored for a field: an empty optional ID becomes the field's empty value.
    QVariant stored(const HeaderField& f) const;

    // Sum of the lines' amounts, rounded: what the window shows and the header stores.
    double total(const Parameters& params) const;

private:
    const DocumentType* m_type;
    QVariantMap m_values;
    QMap<QString, QString> m_names;
};

// The first of the line's quantity, price and amount that the books cannot
// hold, as the refusal naming it (the field prefixed, "第2行数量…"), or nothing.
std::optional<QString> lineFigureProblem(const DocumentLine& line, int decimals,
                                         const QString& prefix = QString());

// The line dialog's logic: the bill's own price mode and warehouse, the
// product look-up, the proposed price, the rounding and the validation.
class LineDraft {
public:
    LineDraft(Database& db, const Document& doc, const Parameters& params);

    // A new line (all boxes cleared) or a change of an existing one.
    void startNew();
    void startEdit(const DocumentLine& line);

    // Leaving the product box or Enter in it. A text naming the product
    // already chosen changes nothing (quantity and price stay); another
    // product sets quantity 1 and the proposed price. False: "无此商品编号！"
    // and the box is cleared.
    bool setProductText(const QString& text);
    void setProduct(const ProductHit& product);

    // The quantity and price boxes; blank is 0. Both recalculate the amount.
    void setQuantityText(const QString& text);
    void setPriceText(const QString& text);

    // Whether the price box may be changed (price mode 0 only with 允许修改出库价).
    bool priceEditable() const;
    // The price the bill's price mode proposes for a product; with 单价取往来单位最近价格
    // the last price with the document's partner where there is one.
    double proposedPrice(int productID) const;

    // "请输入货品", "请输入货品数量", "请输入货品单价" or nothing.
    std::optional<QString> validate() const;
    const DocumentLine& line() const { return m_line; }
    QString productText() const { return m_productText; }
    QString quantityText() const { return m_qtyText; }
    QString priceText() const { return m_priceText; }
    const Parameters& parameters() const { return m_params; }

private:
    void recalc();
    Database& m_db;
    const Document& m_doc;
    Parameters m_params;
    DocumentLine m_line;
    QString m_productText, m_qtyText, m_priceText;
};

// A header field's typed text resolved as its look-up box resolves it (the
// first match; a product by number, bar code or name), or nothing. Text and
// number fields resolve to nothing.
std::optional<Found> findReference(Database& db, FieldKind kind, const QString& text);
// What a look-up box says when the text names nothing: "无此仓库请检查输入！" …
// The master-data table a reference field names; empty for texts and figures.
QString referenceTable(FieldKind kind);
QString notFoundMessage(FieldKind kind);

}  // namespace lanyi
