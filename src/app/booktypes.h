#pragma once
// Every document type the program knows, declared once at start (the
// windows, lanyi-cli, the tests and the benchmarks call it).

namespace lanyi {

void registerBookTypes();

}  // namespace lanyi
