#pragma once
// The assembly and disassembly slip (组装拆卸单): components become a product
// ("组装") or a product becomes its components ("拆卸") inside one warehouse.
// The header names the product with quantity, price and amount; the lines
// are the components; the amounts on both sides are equal, so the
// warehouse's value stays.

namespace lanyi {

void registerAssembly();

}  // namespace lanyi
