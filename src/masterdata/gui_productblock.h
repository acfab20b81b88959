#pragma once
// The product, quantity, price and amount of the line dialog, the opening
// stock dialog and the assembly slip's header: the product by number, bar
// code or name in a look-up box (F4 or its button picks it), its name, unit
// and category shown, quantity and price typed as figures, the amount worked
// out when the clerk leaves them. The window says what a product proposes;
// the figures are rounded by roundedFigures.

#include <QLineEdit>
#include <QObject>
#include <functional>
#include <optional>

#include "data/lookups.h"
#include "data/parameters.h"
#include "framework/gui_lookupbox.h"

namespace lanyi {

class Session;

// A box that shows and is not typed in: Enter passes it by.
QLineEdit* makeShownBox(QWidget* parent, const QString& name);
// Figures only: the digits and one point.
void acceptFiguresOnly(QLineEdit* e);

class TProductBlock : public QObject {
    Q_OBJECT
public:
    // The window's boxes; category may be missing.
    struct Boxes {
        TLookupBox* product = nullptr;
        QLineEdit* name = nullptr;
        QLineEdit* unit = nullptr;
        QLineEdit* category = nullptr;
        QLineEdit* quantity = nullptr;
        QLineEdit* price = nullptr;
        QLineEdit* amount = nullptr;
    };
    // The look-up box of a dialog's product, its button named buttonName.
    static TLookupBox* makeProductBox(QWidget* parent, const QString& editName, const QString& buttonName);

    TProductBlock(QWidget* window, Session& session, const Boxes& boxes);

    using Finder = std::function<std::optional<ProductHit>(const QString& text)>;
    // How a typed text names a product (by default its number, bar code or name).
    void setFinder(Finder f) { m_finder = std::move(f); }
    // Asked before every look-up and pick: why no product may be chosen yet, or nothing.
    void setRefusal(std::function<std::optional<QString>()> r) { m_refusal = std::move(r); }
    // Leaving quantity or price; by default recalc().
    void setRecalc(std::function<void()> r) { m_recalc = std::move(r); }

    int productID() const { return int(m_boxes.product->id()); }
    // Shows a product (or none) without looking it up.
    void showProduct(const std::optional<ProductHit>& p);
    // Quantity and price as typed (blank is 0), rounded, with their amount.
    LineFigures figures() const;
    void showFigures(const LineFigures& f);
    // Rounds quantity and price in their boxes and shows the amount.
    void recalc();
    // Looks a typed, not yet looked-up product text up; false when it names none.
    bool takeTyped();

signals:
    // A product was taken, typed or picked, and is shown: the window proposes its figures.
    void productTaken(const ProductHit& p, bool typed);
    // A look-up left the box without a product (emptied, or the text named none).
    void productCleared();

private:
    std::optional<QString> refusal() const;
    std::optional<Found> offer(const std::optional<ProductHit>& hit, bool typed);
    void taken();

    QWidget* m_window;
    Session& m_session;
    Boxes m_boxes;
    Finder m_finder;
    std::function<std::optional<QString>()> m_refusal;
    std::function<void()> m_recalc;
    // The product a look-up or the picker found, until the box has taken it.
    std::optional<ProductHit> m_offered;
    bool m_offeredTyped = false;
};

}  // namespace lanyi
