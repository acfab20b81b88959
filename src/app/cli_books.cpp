// lanyi-cli commands on the books: documents, stock, opening stock, go-live,
// and the ledger consistency check.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/clicommand.h"
#include "app/clihandlers.h"
#include "app/clijson.h"
#include "data/bookstate.h"
#include "data/datamodule.h"
#include "data/figures.h"
#include "data/lookups.h"
#include "data/parameters.h"
#include "data/refusal.h"
#include "data/session.h"
#include "data/stockqueries.h"
#include "documents/documentservice.h"
#include "documents/headerlookup.h"
#include "ledger/consistency.h"
#include "masterdata/masterrecords.h"
#include "period/golive.h"
#include "trade/tradebills.h"

namespace lanyi {

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw Refusal(QStringLiteral("不能读取文件 %1").arg(path));
    return f.readAll();
}

const DocumentType& typeOfNumber(const QString& no) {
    const DocumentType* t = DocumentTypes::forNumber(no);
    if (!t) throw Refusal(QStringLiteral("单号“%1”不属于任何单据类型！").arg(no));
    return *t;
}

// One line of a file: its product and its figures, each checked as a figure.
struct FileLine {
    QString row;  // "第N行", as refusals name it
    ProductHit product;
    double quantity = 0;  // rounded, never negative
    std::optional<double> price;
    std::optional<double> amount;

    // A line of the product, its figures still to be set.
    DocumentLine newLine() const {
        DocumentLine line;
        line.productID = product.id;
        line.productNumber = product.number;
        line.productName = product.name;
        line.unit = product.unit;
        return line;
    }
};

FileLine readFileLine(Lookups& look, const QJsonObject& l, int index, const Parameters& p) {
    FileLine f;
    f.row = QStringLiteral("第%1行").arg(index + 1);
    const auto product = look.FindProduct(l.value("product").toString().trimmed());
    if (!product)
        throw Refusal(QStringLiteral("%1：无此商品编号！（%2）").arg(f.row, l.value("product").toString()));
    f.product = *product;
    const auto figure = [&](const char* key, const char* field) {
        return jsonFigure(l, QString::fromUtf8(key), f.row + QString::fromUtf8(field), p.decimals);
    };
    const std::optional<double> quantity = figure("quantity", "数量");
    f.price = figure("price", "单价");
    f.amount = figure("amount", "金额");
    f.quantity = p.round(quantity.value_or(0.0));
    if (f.quantity < 0) throw Refusal(QStringLiteral("数量不能为负数（%1）").arg(product->number));
    return f;
}

// A header field as refusals name it: its caption without "：".
QString labelOf(const HeaderField& f) {
    QString label = f.label.trimmed();
    if (label.endsWith(QStringLiteral("："))) label.chop(1);
    return label.isEmpty() ? f.column : label;
}

// A header product's quantity, price and amount (an assembly slip's): the
// amount the file leaves out is R(quantity × price), as the window shows it.
void defaultHeaderAmount(Document& d, const QJsonObject& o, const Parameters& p) {
    const DocumentType& t = d.type();
    const HeaderField* q = t.field(QStringLiteral("数量"));
    const HeaderField* price = t.field(QStringLiteral("单价"));
    const HeaderField* amount = t.field(QStringLiteral("金额"));
    for (const HeaderField* f : {q, price, amount}) {
        if (!f || f->kind != FieldKind::Number) return;
    }
    const QJsonValue given = o.value(amount->jsonKey);
    if (!given.isUndefined() && !given.isNull()) return;
    const LineFigures figures =
        roundedFigures(p, d.number(q->column).value_or(0.0), d.number(price->column).value_or(0.0));
    requireFigure(labelOf(*amount), figures.amount, p.decimals);
    d.set(amount->column, figures.amount);
}

// The file's date, memo and header fields onto a document, resolved as the
// windows resolve typed names. A new document takes what the file gives over
// its defaults; a document being replaced (`replacing`) keeps what the file
// leaves out, and a field the file gives as "" or null is emptied, as
// clearing its box in the window does.
void headerFromJson(const Session& s, Document& d, const QJsonObject& o, bool replacing) {
    const DocumentType& t = d.type();
    if (o.contains("date")) {
        d.date = QDate::fromString(o.value("date").toString(), Qt::ISODate);
        if (!d.date.isValid()) throw Refusal(QStringLiteral("日期“%1”无效").arg(o.value("date").toString()));
    }
    if (!replacing || o.contains("memo")) d.memo = o.value("memo").toString();
    Database& db = s.db();
    const Parameters p = s.parameters();
    for (const HeaderField& f : t.fields) {
        if (!o.contains(f.jsonKey)) continue;
        const QJsonValue v = o.value(f.jsonKey);
        if (v.isNull() && !replacing) continue;
        if (f.kind == FieldKind::Number) {
            // A text is what the box would hold, checked as the window's is
            // when saved; anything but a text or a number is no figure.
            d.set(f.column, v.isNull()     ? QVariant()
                            : v.isString() ? QVariant(v.toString().trimmed())
                                           : QVariant(*jsonFigure(o, f.jsonKey, labelOf(f), p.decimals)));
            continue;
        }
        const QString text = v.toString();
        if (text.trimmed().isEmpty() && !replacing) continue;
        if (auto refused = lookUpField(db, d, f, text)) {
            throw Refusal(QStringLiteral("%1（%2）").arg(*refused, text.trimmed()));
        }
    }
    defaultHeaderAmount(d, o, p);
}

// The file's lines as the document's lines.
void linesFromJson(const Session& s, Document& d, const QJsonObject& o) {
    Database& db = s.db();
    Lookups look(db);
    const Parameters p = s.parameters();
    d.lines.clear();
    const QJsonArray lines = o.value("lines").toArray();
    for (int i = 0; i < lines.size(); ++i) {
        const QJsonObject l = lines[i].toObject();
        const FileLine f = readFileLine(look, l, i, p);
        DocumentLine line = f.newLine();
        line.quantity = f.quantity;
        if (f.price) {
            line.price = p.round(*f.price);
            line.amount = f.amount ? p.round(*f.amount) : p.round(line.quantity * line.price);
        } else if (f.amount) {
            line.amount = p.round(*f.amount);
            line.price = line.quantity != 0 ? p.round(line.amount / line.quantity) : 0;
        } else {
            // No price: what the line dialog proposes.
            LineDraft draft(db, d, p);
            draft.startNew();
            draft.setProduct(f.product);
            line.price = draft.line().price;
            line.amount = p.round(line.quantity * line.price);
        }
        if (auto m = lineFigureProblem(line, p.decimals, f.row)) throw Refusal(*m);
        line.memo = l.value("memo").toString();
        d.lines << line;
    }
}

// One new document of the import format.
Document documentFromJson(const Session& s, const QJsonObject& o) {
    const QString typeName = o.value("type").toString();
    const DocumentType* t = DocumentTypes::find(typeName);
    if (!t) throw Refusal(QStringLiteral("未知的单据类型“%1”").arg(typeName));
    Document d = DocumentService(s).create(*t);
    headerFromJson(s, d, o, false);
    linesFromJson(s, d, o);
    return d;
}

bool isCostColumn(const LineColumn& c) {
    return c.column == QStringLiteral("成本价") || c.column == QStringLiteral("成本金额");
}

// A header field as shown: a name, a text or a figure.
QJsonValue fieldJson(const Document& d, const HeaderField& f) {
    switch (f.kind) {
        case FieldKind::Text:
            return d.text(f.column);
        case FieldKind::Number:
            return d.number(f.column).value_or(0.0);
        default:
            return d.name(f.column);
    }
}

// Counted quantities onto a stocktaking sheet: the line of each product
// named gets the count (valued at the line's price unless an amount is
// given); a product not on the sheet is added with its book figures.
void countsOntoSheet(const Session& s, Document& d, const QJsonObject& o) {
    Database& db = s.db();
    const Parameters p = s.parameters();
    Lookups look(db);
    const int w = d.id("仓库ID");
    const QJsonArray lines = o.value("lines").toArray();
    for (int i = 0; i < lines.size(); ++i) {
        const QJsonObject l = lines[i].toObject();
        const FileLine f = readFileLine(look, l, i, p);
        const double q = f.quantity;
        DocumentLine* line = nullptr;
        for (DocumentLine& x : d.lines) {
            if (x.productID == f.product.id) {
                line = &x;
                break;
            }
        }
        if (!line) {
            DocumentLine x = f.newLine();
            const StockFigure book = StockQueries(db, p.decimals).GetStock(w, f.product.id);
            x.extra.insert(QStringLiteral("帐面数量"), book.quantity);
            x.extra.insert(QStringLiteral("帐面金额"), book.amount);
            LineDraft draft(db, d, p);
            draft.startNew();
            draft.setProduct(f.product);
            x.price = draft.line().price;
            d.lines << x;
            line = &d.lines.last();
        }
        line->quantity = q;
        if (f.price) line->price = p.round(*f.price);
        line->amount = f.amount ? p.round(*f.amount) : p.round(q * line->price);
        if (auto m = lineFigureProblem(*line, p.decimals, f.row)) throw Refusal(*m);
        if (l.contains("memo")) line->memo = l.value("memo").toString();
    }
}

// An existing document changed by the file, as its window's 修改 changes it:
// only while unapproved ("已审核单据不能修改！"), with the type's right, the
// header fields the file gives, and its lines replaced by the file's (a
// stocktaking sheet's counted onto it instead). The number stays.
Document replacedDocument(const Session& s, const QJsonObject& o) {
    const QString no = o.value("number").toString().trimmed();
    const DocumentType& t = typeOfNumber(no);
    if (o.contains("type") && DocumentTypes::find(o.value("type").toString().trimmed()) != &t)
        throw Refusal(QStringLiteral("单号“%1”不是%2").arg(no, o.value("type").toString()));
    DocumentService svc(s);
    const Outcome may = svc.openForChange(t, no);
    if (!may.ok) throw Refusal(may.message);
    auto d = svc.load(t, no);
    if (!d) throw Refusal(QStringLiteral("单据不存在！"));
    headerFromJson(s, *d, o, true);
    if (t.stocktaking) {
        countsOntoSheet(s, *d, o);
    } else if (o.contains("lines")) {
        linesFromJson(s, *d, o);
    }
    return *d;
}

// The document the file's entry is, as a refusal names it: "第2张单据（出库单）".
QString entryName(int index, const QJsonObject& o) {
    QString type = o.value("type").toString().trimmed();
    if (type.isEmpty() && o.contains("number")) {
        if (const DocumentType* t = DocumentTypes::forNumber(o.value("number").toString().trimmed()))
            type = t->name;
    }
    return type.isEmpty() ? QStringLiteral("第%1张单据").arg(index + 1)
                          : QStringLiteral("第%1张单据（%2）").arg(index + 1).arg(type);
}

}  // namespace

// A file of documents is saved whole or not at all, in one transaction: a
// refusal of any of them (a figure, a missing right, a name not found)
// leaves the books as they were, so the file can be mended and run again.
int importDocuments(CliContext& c, const Session& s, const QJsonArray& docs) {
    Database& db = s.db();
    DocumentService svc(s);
    for (int attempt = 1;; ++attempt) {
        QList<QPair<QString, QString>> saved;  // caption, log text
        QStringList numbers;
        try {
            Transaction tx(db);
            for (int i = 0; i < docs.size(); ++i) {
                const QJsonObject obj = docs[i].toObject();
                try {
                    if (!docs[i].isObject())
                        throw Refusal(QStringLiteral("不是一张单据：%1").arg(jsonText(docs[i])));
                    const bool existing = obj.contains("number");
                    Document d = existing ? replacedDocument(s, obj) : documentFromJson(s, obj);
                    const Outcome o = svc.saveWithin(d);
                    if (!o.ok) throw Refusal(o.message);
                    saved << qMakePair(d.type().caption, existing ? QStringLiteral("修改并保存单据")
                                                                  : QStringLiteral("新增并保存单据"));
                    numbers << o.billNo;
                } catch (const Refusal& r) {
                    *c.err << entryName(i, obj) << QStringLiteral("：") << r.message() << Qt::endl;
                    *c.err << QStringLiteral("文件中的单据都没有保存") << Qt::endl;
                    return 1;
                }
            }
            tx.commit();
        } catch (const DbError& e) {
            // Another workstation took a number or broke a deadlock: the whole file again.
            if (attempt < 4 && worthRetrying(e)) continue;
            throw;
        }
        for (const auto& [caption, text] : saved) s.log(caption, text);
        for (const QString& no : numbers) *c.out << no << Qt::endl;
        return 0;
    }
}

namespace {

// approve, unapprove or delete each number given; exit 1 when any was refused.
template <typename Act>
int eachDocument(CliContext& c, Act act, const QString& done) {
    DocumentService svc(c.session());
    int failed = 0;
    for (const QString& no : c.positional.mid(2)) {
        const DocumentType& t = typeOfNumber(no);
        const Outcome o = act(svc, t, no);
        if (o.ok) {
            *c.out << no << '\t' << done << Qt::endl;
        } else {
            ++failed;
            *c.err << no << '\t' << o.message << Qt::endl;
        }
    }
    return failed ? 1 : 0;
}

}  // namespace

int cliBillImport(CliContext& c) {
    const Session& s = c.session();
    QJsonParseError err;
    const QJsonDocument json = QJsonDocument::fromJson(readFile(c.arg(2)), &err);
    if (json.isNull()) throw Refusal(QStringLiteral("JSON 格式错误：%1").arg(err.errorString()));
    const QJsonArray docs = json.isArray() ? json.array() : QJsonArray{json.object()};
    return importDocuments(c, s, docs);
}

int cliBillApprove(CliContext& c) {
    return eachDocument(
        c,
        [](const DocumentService& svc, const DocumentType& t, const QString& no) {
            return svc.approve(t, no);
        },
        QStringLiteral("审核成功！"));
}

int cliBillUnapprove(CliContext& c) {
    return eachDocument(
        c,
        [](const DocumentService& svc, const DocumentType& t, const QString& no) {
            return svc.unapprove(t, no);
        },
        QStringLiteral("反审核成功！"));
}

int cliBillDelete(CliContext& c) {
    return eachDocument(
        c,
        [](const DocumentService& svc, const DocumentType& t, const QString& no) {
            return svc.remove(t, no);
        },
        QStringLiteral("单据删除完成！"));
}

int cliBillPrint(CliContext& c) {
    if (!c.isSet("pdf")) throw Refusal(QStringLiteral("用法：bill print NO --pdf FILE"));
    const Session& s = c.session();
    const QString no = c.arg(2);
    const DocumentType& t = typeOfNumber(no);
    // Printed with the document's own right, as its window opens it.
    requireRight(s, t.module);
    const auto d = DocumentService(s).load(t, no);
    if (!d) throw Refusal(QStringLiteral("单据不存在！"));
    writeBillPdf(s, t, *d, c.value("pdf"));
    *c.out << c.value("pdf") << Qt::endl;
    return 0;
}

int cliBillShow(CliContext& c) {
    const Session& s = c.session();
    const QString no = c.arg(2);
    const DocumentType& t = typeOfNumber(no);
    // A document is read with its own right, as the windows open it.
    requireRight(s, t.module);
    const auto d = DocumentService(s).load(t, no);
    if (!d) throw Refusal(QStringLiteral("单据不存在！"));
    const Parameters p = s.parameters();
    QJsonObject o{{"type", t.name},
                  {"number", d->billNo},
                  {"date", d->date.toString(Qt::ISODate)},
                  {"operator", d->operatorName},
                  {"memo", d->memo},
                  {"approved", d->approved},
                  {"approver", d->approver},
                  {"year", d->year},
                  {"period", d->period}};
    if (t.hasTotal) o.insert("total", d->total(p));
    for (const HeaderField& f : t.fields) {
        o.insert(f.jsonKey, fieldJson(*d, f));
    }
    // What a sale cost is for holders of 毛利查看 only, as in the window.
    const bool seesCost = s.hasRight(kGrossProfitRight);
    const std::optional<GrossProfit> profit = grossProfit(s, *d);
    if (profit) {
        o.insert("cost", profit->cost);
        o.insert("grossProfit", profit->profit);
    }
    if (!t.detailTable.isEmpty()) {
        QJsonArray lines;
        for (const DocumentLine& l : d->lines) {
            QJsonObject line{{"product", l.productNumber},
                             {"name", l.productName},
                             {"unit", l.unit},
                             {"quantity", l.quantity},
                             {"price", l.price},
                             {"amount", l.amount},
                             {"memo", l.memo}};
            for (const LineColumn& c : t.lineColumns) {
                if (c.jsonKey.isEmpty() || (isCostColumn(c) && !seesCost)) continue;
                line.insert(c.jsonKey, l.extra.value(c.column).toDouble());
            }
            lines.append(line);
        }
        o.insert("lines", lines);
    }
    if (c.isSet("json")) {
        *c.out << QJsonDocument(o).toJson(QJsonDocument::Indented);
        return 0;
    }
    *c.out << t.caption << ' ' << d->billNo << ' ' << d->date.toString(Qt::ISODate) << ' '
           << (d->approved ? QStringLiteral("已审核 ") + d->approver : QStringLiteral("未审核")) << Qt::endl;
    for (const HeaderField& f : t.fields) {
        *c.out << f.label << fieldJson(*d, f).toVariant().toString() << Qt::endl;
    }
    int i = 0;
    for (const DocumentLine& l : d->lines) {
        *c.out << ++i << '\t' << l.productNumber << '\t' << l.productName << '\t' << figureText(l.quantity)
               << '\t' << figureText(l.price) << '\t' << figureText(l.amount) << Qt::endl;
    }
    if (t.hasTotal) *c.out << QStringLiteral("总金额：") << figureText(d->total(p)) << Qt::endl;
    if (profit) {
        *c.out << QStringLiteral("成本：") << figureText(profit->cost) << QStringLiteral("    毛利：")
               << figureText(profit->profit) << Qt::endl;
    }
    return 0;
}

int cliStock(CliContext& c) {
    Database& db = c.session().db();
    int year = 0, period = 0;
    BookState(db).GetCurrentPeriod(year, period);
    Lookups look(db);
    int warehouseID = 0, productID = 0;
    if (c.isSet("warehouse")) {
        const auto w = look.FindWarehouse(c.value("warehouse"));
        if (!w) throw Refusal(QStringLiteral("无此仓库请检查输入！"));
        warehouseID = w->id;
    }
    if (c.isSet("product")) {
        const auto p = look.FindProduct(c.value("product"));
        if (!p) throw Refusal(QStringLiteral("无此商品编号！"));
        productID = p->id;
    }
    const QList<StockSummaryRow> rows =
        StockQueries(db).CurrentStockWithSummary(year, period, warehouseID, productID);
    if (c.isSet("json")) {
        QJsonArray out;
        for (const StockSummaryRow& r : rows) {
            out.append(QJsonObject{{"warehouse", r.warehouse},
                                   {"product", r.productNumber},
                                   {"name", r.productName},
                                   {"quantity", r.quantity},
                                   {"amount", r.amount},
                                   {"openingQuantity", r.openingQuantity},
                                   {"openingAmount", r.openingAmount},
                                   {"inQuantity", r.inQuantity},
                                   {"inAmount", r.inAmount},
                                   {"outQuantity", r.outQuantity},
                                   {"outAmount", r.outAmount}});
        }
        *c.out << QJsonDocument(QJsonObject{{"year", year}, {"period", period}, {"stock", out}})
                      .toJson(QJsonDocument::Indented);
        return 0;
    }
    *c.out << QStringLiteral(
                  "仓库\t货品编号\t货品名称\t数量\t金额\t期初数量\t期初金额\t入库数量\t入库金额\t出库数量\t出"
                  "库金额")
           << Qt::endl;
    for (const StockSummaryRow& r : rows) {
        QStringList v{r.warehouse, r.productNumber, r.productName};
        for (double x : {r.quantity, r.amount, r.openingQuantity, r.openingAmount, r.inQuantity, r.inAmount,
                         r.outQuantity, r.outAmount})
            v << figureText(x);
        *c.out << v.join('\t') << Qt::endl;
    }
    return 0;
}

namespace {

void printProgress(CliContext& c, const QString& step, int percent) {
    if (percent < 0) *c.out << step << Qt::endl;
}

}  // namespace

int cliGoLive(CliContext& c) {
    bool ok1 = false, ok2 = false;
    const int year = c.value("year").toInt(&ok1), period = c.value("period").toInt(&ok2);
    const QDate date = QDate::fromString(c.value("date"), Qt::ISODate);
    if (!ok1 || !ok2 || !date.isValid())
        throw Refusal(QStringLiteral("用法：go-live --year Y --period P --date YYYY-MM-DD"));
    const Outcome o = GoLive(c.session()).complete(year, period, date, [&](const QString& s, int p) {
        printProgress(c, s, p);
    });
    if (!o.ok) throw Refusal(o.message);
    *c.out << QStringLiteral("期初已完成！可以开始录入日常单据了") << Qt::endl;
    return 0;
}

int cliCancelGoLive(CliContext& c) {
    if (c.isSet("keep-bills") == c.isSet("delete-bills")) {
        throw Refusal(QStringLiteral("用法：cancel-go-live --keep-bills|--delete-bills"));
    }
    const Outcome o = GoLive(c.session()).cancel(c.isSet("keep-bills"), [&](const QString& s, int p) {
        printProgress(c, s, p);
    });
    if (!o.ok) throw Refusal(o.message);
    *c.out << QStringLiteral("取消期初设置已完成！系统已回滚到初始状态") << Qt::endl;
    return 0;
}

int cliCheck(CliContext& c) {
    Session& s = c.session();
    QList<PostingSource> sources;
    for (const DocumentType* t : DocumentTypes::all()) {
        sources << PostingSource{t->headerTable, t->detailTable, t->ioFlags, t->journalRowsPerLine};
    }
    QList<LedgerIssue> issues = checkLedger(s.db(), sources);
    // A bar code the scan cannot tell apart: only a set from before they were kept unique has one.
    for (const SharedBarcode& b : sharedBarcodes(s.db())) {
        issues << LedgerIssue{
            QStringLiteral("重复条码"),
            QStringLiteral("条码%1：货品%2").arg(b.code, b.products.join(QStringLiteral("、")))};
    }
    if (c.isSet("json")) {
        QJsonArray out;
        for (const LedgerIssue& i : issues) out.append(QJsonObject{{"rule", i.rule}, {"detail", i.detail}});
        *c.out << QJsonDocument(QJsonObject{{"consistent", issues.isEmpty()}, {"issues", out}})
                      .toJson(QJsonDocument::Indented);
    } else if (issues.isEmpty()) {
        *c.out << QStringLiteral("库存帐一致") << Qt::endl;
    } else {
        for (const LedgerIssue& i : issues) *c.out << i.rule << '\t' << i.detail << Qt::endl;
    }
    return issues.isEmpty() ? 0 : 1;
}

}  // namespace lanyi
