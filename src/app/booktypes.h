#pragma once
// Every document type the program knows, declared once at start (the
// windows, lanyi-cli and the tests call it).

namespace lanyi {

void registerBookTypes();

}  // namespace lanyi
