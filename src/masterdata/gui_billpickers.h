#pragma once
// The pickers behind the look-up boxes of the document windows, one per kind
// of record. The code-table pickers are used where they exist; products,
// partners and accounts get a plain select list until their own windows
// register a better one with setReferencePicker.

#include <QWidget>
#include <functional>
#include <optional>

#include "data/lookups.h"

namespace lanyi {

class Session;

using ReferencePicker = std::function<std::optional<Found>(Session& session, QWidget* parent)>;
using ProductPicker = std::function<std::optional<ProductHit>(Session& session, QWidget* parent)>;

// Empty: the default picker of that kind again.
void setReferencePicker(FieldKind kind, ReferencePicker picker);
void setProductPicker(ProductPicker picker);

std::optional<Found> pickReference(Session& session, FieldKind kind, QWidget* parent);
// Active products only; number, name, category and unit of the chosen one.
std::optional<ProductHit> pickProduct(Session& session, QWidget* parent);

}  // namespace lanyi
