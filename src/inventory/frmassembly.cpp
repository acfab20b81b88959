#include "inventory/frmassembly.h"

#include <QComboBox>
#include <QRegularExpressionValidator>

#include "data/messages.h"
#include "data/session.h"
#include "data/stockqueries.h"
#include "documents/gui_billpickers.h"
#include "framework/gui_common.h"
#include "framework/gui_host.h"
#include "framework/gui_lookupbox.h"

namespace lanyi {

namespace {
const QString kAssembly = QStringLiteral("组装拆卸单");
const QString kNoProduct = QStringLiteral("无此商品编号！");

QLineEdit* shownOnly(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    e->setStyleSheet(QStringLiteral("QLineEdit { background: #f0f0f0; }"));
    return e;
}
}  // namespace

TfrmBillZZCXD::TfrmBillZZCXD(Session& session, int mode, const QString& billNo, QWidget* parent)
    : TfrmBaseBill(session, billType(kAssembly), mode, billNo, parent) {
    setObjectName(QStringLiteral("frmBillZZCXD"));
    edtNumber = lookup(QStringLiteral("货品ID"));
    edtSL = textBox(QStringLiteral("数量"));
    edtDJ = textBox(QStringLiteral("单价"));
    edtJE = textBox(QStringLiteral("金额"));
    edtName = shownOnly(Panel3, QStringLiteral("edtName"));
    edtUnit = shownOnly(Panel3, QStringLiteral("edtUnit"));
    placeInHeader(QStringLiteral("货品名称："), edtName);
    placeInHeader(QStringLiteral("单位："), edtUnit);
    // Figures only: the digits and one point, as in the line dialog.
    for (QLineEdit* e : {edtSL, edtDJ, edtJE}) {
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), e));
        e->setAlignment(Qt::AlignRight);
    }
    edtNumber->setNotFoundMessage(kNoProduct);
    edtNumber->setFinder([this](const QString& text) -> std::optional<Found> {
        if (const auto refusal = productRefusal()) {
            edtNumber->setNotFoundMessage(*refusal);
            return std::nullopt;
        }
        edtNumber->setNotFoundMessage(kNoProduct);
        std::optional<ProductHit> hit;
        runGuarded([&] { hit = Lookups(this->session().db()).FindProduct(text); });
        if (!hit) return std::nullopt;
        productChosen(*hit);
        return Found{hit->id, hit->number};
    });
    edtNumber->setPicker([this]() -> std::optional<Found> {
        if (const auto refusal = productRefusal()) {
            ShowInfo(*refusal);
            return std::nullopt;
        }
        std::optional<ProductHit> hit;
        runGuarded([&] { hit = pickProduct(this->session(), this); });
        if (!hit) return std::nullopt;
        productChosen(*hit);
        return Found{hit->id, hit->number};
    });
    connect(edtNumber, &TLookupBox::cleared, this, [this] { showProduct(std::nullopt); });
    connect(edtSL, &QLineEdit::editingFinished, this, &TfrmBillZZCXD::RecalcProduct);
    connect(edtDJ, &QLineEdit::editingFinished, this, &TfrmBillZZCXD::RecalcProduct);
}

std::optional<QString> TfrmBillZZCXD::productRefusal() const {
    const TLookupBox* w = lookup(QStringLiteral("仓库ID"));
    if (!w || (w->id() == 0 && !w->pending())) return QStringLiteral("请输入仓库！");
    if (const QComboBox* k = choiceBox(QStringLiteral("业务类型"));
        !k || k->currentText().trimmed().isEmpty())
        return QStringLiteral("请输入类型！");
    return std::nullopt;
}

void TfrmBillZZCXD::productChosen(const ProductHit& p) {
    showProduct(p);
    // The warehouse's average cost, whichever way the product goes.
    const int w = int(lookup(QStringLiteral("仓库ID"))->id());
    double cost = 0;
    runGuarded(
        [&] { cost = session().parameters().round(StockQueries(session().db()).GetStockUnitCost(p.id, w)); });
    edtDJ->setText(figureText(cost));
    if (edtSL->text().trimmed().toDouble() == 0.0) edtSL->setText(QStringLiteral("1"));
    RecalcProduct();
}

void TfrmBillZZCXD::showProduct(const std::optional<ProductHit>& p) {
    edtName->setText(p ? p->name : QString());
    edtUnit->setText(p ? p->unit : QString());
}

void TfrmBillZZCXD::RecalcProduct() {
    Parameters params;
    runGuarded([&] { params = session().parameters(); });
    const double q = params.round(edtSL->text().trimmed().toDouble());
    const double p = params.round(edtDJ->text().trimmed().toDouble());
    edtSL->setText(figureText(q));
    edtDJ->setText(figureText(p));
    edtJE->setText(figureText(params.round(q * p)));
}

void TfrmBillZZCXD::AddLine() {
    if (Mode == ViewBill) return;
    const QComboBox* k = choiceBox(QStringLiteral("业务类型"));
    const TLookupBox* w = lookup(QStringLiteral("仓库ID"));
    if (w && w->id() != 0 && !w->pending() && k && k->currentText().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("请输入类型！"));
        choiceBox(QStringLiteral("业务类型"))->setFocus();
        return;
    }
    TfrmBaseBill::AddLine();
}

void TfrmBillZZCXD::ClearForNew() {
    TfrmBaseBill::ClearForNew();
    // Warehouse, type, department and partner stay; the product does not.
    Document& d = document();
    for (const char* c : {"货品ID", "数量", "单价", "金额"}) d.set(QString::fromUtf8(c), QVariant());
    edtNumber->clearChoice();
    for (QLineEdit* e : {edtSL, edtDJ, edtJE}) e->clear();
    showProduct(std::nullopt);
}

void TfrmBillZZCXD::LoadRecord() {
    TfrmBaseBill::LoadRecord();
    const int id = document().id(QStringLiteral("货品ID"));
    std::optional<ProductHit> p;
    if (id > 0) runGuarded([&] { p = Lookups(session().db()).ProductByID(id); });
    if (p) edtNumber->setChoice(id, p->number);
    showProduct(p);
}

QString ShowBillZZCXD(Session& session, int mode, const QString& billNo) {
    return ShowBill(session, kAssembly, mode, billNo);
}

void registerAssemblyWindow() {
    setBillWindow(kAssembly, [](Session& s, const DocumentType&, int mode, const QString& no,
                                QWidget* parent) { return new TfrmBillZZCXD(s, mode, no, parent); });
    registerAction(QStringLiteral("actZZCXD"), [](Session& s) { ShowBillZZCXD(s, 1); });
}

}  // namespace lanyi
