// Keeps the painting library non-empty until it has real content of its own.
namespace lanyi {
int gfxLibraryAnchor() { return 0; }
}  // namespace lanyi
