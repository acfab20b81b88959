/*
 * Drives the product entry of a bill line. TProductBlock is given a product lookup box with its
 * name, unit, category, quantity, price and amount boxes, and wires up lookup, picking and
 * recalculation. A typed code goes through m_finder and a pick through pickProduct. Both first ask
 * the optional refusal callback, then store the hit with offer. When the lookup box emits chosen,
 * taken shows the stored hit and emits productTaken. Quantity and price are rounded again through
 * the session's parameters each time their editing finishes.
 */
#include "masterdata/gui_productblock.h"

#include <QRegularExpressionValidator>
#include <utility>

#include "data/messages.h"
#include "data/session.h"
#include "framework/gui_common.h"
#include "masterdata/gui_billpickers.h"

namespace lanyi {

namespace {
// Default not-found text, which the finder puts back after any refusal text.
const QString kNoProduct = QStringLiteral("无此商品编号！");
}  // namespace

// A display-only box: read-only, and focusable by click only, so Tab passes over it.
QLineEdit* makeShownBox(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    e->setStyleSheet(QStringLiteral("QLineEdit { background: #f0f0f0; }"));
    return e;
}

// Same pattern as the master dialogs: digits and at most one point, with no sign.
void acceptFiguresOnly(QLineEdit* e) {
    e->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), e));
}

TLookupBox* TProductBlock::makeProductBox(QWidget* parent, const QString& editName,
                                          const QString& buttonName) {
    return new TLookupBox(parent, editName, buttonName, QStringLiteral("选择货品"));
}

TProductBlock::TProductBlock(QWidget* window, Session& session, const Boxes& boxes)
    : QObject(window), m_window(window), m_session(session), m_boxes(boxes) {
    TLookupBox* box = m_boxes.product;
    box->setF4Picks(true);
    box->setClearWhenNotFound(true);
    box->setNotFoundMessage(kNoProduct);
    box->lineEdit()->setToolTip(QStringLiteral("货品编号、条形码或名称（F4 选择）"));
    // The lookup runs under runGuarded, so a failure there leaves the hit empty and counts as not
    // found.
    m_finder = [this](const QString& text) {
        std::optional<ProductHit> hit;
        runGuarded([&] { hit = Lookups(m_session.db()).FindProduct(text); });
        return hit;
    };
    m_recalc = [this] { recalc(); };
    // The not-found message is set before every search. A refusal therefore shows in place of the
    // not-found text, and the next search without a refusal restores kNoProduct.
    box->setFinder([this](const QString& text) -> std::optional<Found> {
        const std::optional<QString> refused = refusal();
        m_boxes.product->setNotFoundMessage(refused.value_or(kNoProduct));
        if (refused) return std::nullopt;
        return offer(m_finder(text), true);
    });
    box->setPicker([this]() -> std::optional<Found> {
        if (const std::optional<QString> refused = refusal()) {
            ShowInfo(*refused);
            return std::nullopt;
        }
        std::optional<ProductHit> hit;
        runGuarded([&] { hit = pickProduct(m_session, m_window); });
        return offer(hit, false);
    });
    connect(box, &TLookupBox::chosen, this, &TProductBlock::taken);
    connect(box, &TLookupBox::cleared, this, [this] {
        showProduct(std::nullopt);
        emit productCleared();
    });
    // Quantity and price share the same filter and the same recalculation on editingFinished.
    for (QLineEdit* e : {m_boxes.quantity, m_boxes.price}) {
        acceptFiguresOnly(e);
        connect(e, &QLineEdit::editingFinished, this, [this] { m_recalc(); });
    }
}

std::optional<QString> TProductBlock::refusal() const {
    // With no refusal callback set, nothing is refused.
    return m_refusal ? m_refusal() : std::nullopt;
}

// Stores the hit even when it is empty, which drops any earlier offer. The typed flag tells taken
// whether to move focus.
std::optional<Found> TProductBlock::offer(const std::optional<ProductHit>& hit, bool typed) {
    m_offered = hit;
    m_offeredTyped = typed;
    if (!hit) return std::nullopt;
    return Found{hit->id, hit->number};
}

void TProductBlock::taken() {
    if (!m_offered) return;
    // std::exchange empties the offer, so a repeated chosen signal does nothing.
    const ProductHit p = *std::exchange(m_offered, std::nullopt);
    showProduct(p);
    emit productTaken(p, m_offeredTyped);
    // A picked product goes on to its quantity (Enter does that for a typed one).
    if (!m_offeredTyped) {
        m_boxes.quantity->setFocus();
        m_boxes.quantity->selectAll();
    }
}

void TProductBlock::showProduct(const std::optional<ProductHit>& p) {
    if (p) {
        m_boxes.product->setChoice(p->id, p->number);
    } else {
        m_boxes.product->clearChoice();
    }
    m_boxes.name->setText(p ? p->name : QString());
    m_boxes.unit->setText(p ? p->unit : QString());
    // The category box is optional and is filled only when one was given.
    if (m_boxes.category) m_boxes.category->setText(p ? p->category : QString());
}

LineFigures TProductBlock::figures() const {
    // Default parameters are used when the session's cannot be read. Text that is not a number
    // counts as 0.
    Parameters params;
    runGuarded([&] { params = m_session.parameters(); });
    return roundedFigures(params, m_boxes.quantity->text().trimmed().toDouble(),
                          m_boxes.price->text().trimmed().toDouble());
}

void TProductBlock::showFigures(const LineFigures& f) {
    m_boxes.quantity->setText(figureText(f.quantity));
    m_boxes.price->setText(figureText(f.price));
    m_boxes.amount->setText(figureText(f.amount));
}

void TProductBlock::recalc() {
    showFigures(figures());
}

bool TProductBlock::takeTyped() {
    // True when nothing typed is waiting to be resolved, or when the pending lookup finds a
    // product.
    return !m_boxes.product->pending() || m_boxes.product->lookUp();
}

}  // namespace lanyi
