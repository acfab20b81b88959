/*
 * Turns a product code into bars and texts measured in modules, then fits such a drawing into a
 * box measured in millimetres. drawBarcode trims the code, refuses empty or non-printable-ASCII
 * codes, and chooses EAN-13 or UPC-A when length and check digit fit, otherwise Code 128. It lets
 * zint encode the code as vectors and rebases them on this file's quiet zones. placeBarcode scales
 * the drawing to a module width no larger than kMaxModuleMm, refuses anything below kMinModuleMm,
 * and aligns the result in the box. Errors are returned as text in the result rather than thrown.
 */
#include "printing/barcode.h"

#include <zint.h>

#include <algorithm>
#include <memory>

namespace lanyi {

namespace {

// An empty string passes; every caller checks the length first.
bool allDigits(const QString& s) {
    return std::all_of(s.begin(), s.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// The GS1 check digit: weights 3 and 1 from the right of the digits before it.
bool gs1CheckDigitRight(const QString& code) {
    // Weights count from the digit next to the check digit, so one function serves both 13 and 12
    // digits. For 0000000000017, the 1 gets weight 3, the sum is 3, and (10 - 3) % 10 = 7 matches.
    int sum = 0;
    const qsizetype n = code.size() - 1;
    for (qsizetype i = 0; i < n; ++i) sum += (code.at(i).unicode() - '0') * ((n - i) % 2 == 1 ? 3 : 1);
    // The outer % 10 turns a sum ending in 0 into check digit 0 instead of 10.
    return (10 - sum % 10) % 10 == code.at(n).unicode() - '0';
}

// zint draws two units a module.
constexpr double kUnitsPerModule = 2;

}  // namespace

bool isValidEan13(const QString& code) {
    return code.size() == 13 && allDigits(code) && gs1CheckDigitRight(code);
}

bool isValidUpcA(const QString& code) {
    return code.size() == 12 && allDigits(code) && gs1CheckDigitRight(code);
}

QString symbologyName(BarcodeDrawing::Symbology s) {
    switch (s) {
        case BarcodeDrawing::Symbology::Ean13:
            return QStringLiteral("EAN-13");
        case BarcodeDrawing::Symbology::UpcA:
            return QStringLiteral("UPC-A");
        case BarcodeDrawing::Symbology::Code128:
            return QStringLiteral("CODE-128");
        case BarcodeDrawing::Symbology::None:
            break;
    }
    return {};
}

// Widths in modules, left then right; None gives a default-constructed QuietZone.
QuietZone quietZoneOf(BarcodeDrawing::Symbology s) {
    switch (s) {
        case BarcodeDrawing::Symbology::Ean13:
            return {11, 7};
        case BarcodeDrawing::Symbology::UpcA:
            return {9, 9};
        case BarcodeDrawing::Symbology::Code128:
            return {10, 10};
        case BarcodeDrawing::Symbology::None:
            break;
    }
    return {};
}

BarcodeDrawing drawBarcode(const QString& dataIn) {
    using S = BarcodeDrawing::Symbology;
    BarcodeDrawing d;
    // The trimmed code stays in the result even on error, since the messages quote it.
    d.data = dataIn.trimmed();
    const QString& data = d.data;
    if (data.isEmpty()) {
        d.error = QStringLiteral("没有条码");
        return d;
    }
    // Code 128 holds ASCII; scanners type out its printable part, nothing else reliably.
    for (QChar c : data) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) {
            d.error = QStringLiteral("条码“%1”含有条码不能表示的字符“%2”").arg(data, c);
            return d;
        }
    }
    // EAN-13 is tried first, then UPC-A. A digit string with a wrong check digit is not refused;
    // it falls through to Code 128.
    const S symbology = isValidEan13(data) ? S::Ean13 : isValidUpcA(data) ? S::UpcA : S::Code128;
    // The deleter frees the symbol on every return below.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol) {
        d.error = QStringLiteral("条码库无法使用");
        return d;
    }
    // The _CHK variants take the check digit with the data and verify it.
    symbol->symbology = symbology == S::Ean13  ? BARCODE_EANX_CHK
                        : symbology == S::UpcA ? BARCODE_UPCA_CHK
                                               : BARCODE_CODE128;
    symbol->input_mode = DATA_MODE;
    symbol->show_hrt = 1;
    // No characters are lost here, since only 0x20–0x7E passed the check above.
    const QByteArray bytes = data.toLatin1();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()), 0);
    // Return codes below ZINT_ERROR are warnings and are accepted; a result with no vector
    // rectangles counts as a failure.
    if (rc >= ZINT_ERROR || !symbol->vector || !symbol->vector->rectangles) {
        d.error = QStringLiteral("条码“%1”无法编码：%2").arg(data, QString::fromUtf8(symbol->errtxt));
        return d;
    }
    d.symbology = symbology;
    const zint_vector* v = symbol->vector;
    // first starts at the full width and bottom at the full height so that any bar lowers them,
    // while last starts at 0. bottom ends at the smallest lower edge, where the shortest bars
    // stop.
    double first = v->width, last = 0, bottom = v->height;
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next) {
        if (r->colour != -1 && r->colour != 7) continue;  // only the black ones are bars
        first = std::min<double>(first, r->x);
        last = std::max<double>(last, r->x + r->width);
        bottom = std::min<double>(bottom, r->y + r->height);
    }
    // zint's own margins differ by symbology and release: the quiet zones are
    // set here, from the first bar and the last.
    const QuietZone q = quietZoneOf(symbology);
    d.quietLeft = q.left;
    d.quietRight = q.right;
    // Moves the first bar to x = q.left. A first bar at zint unit 30 is module 15, so with the
    // EAN-13 left zone of 11 the shift is -4.
    const double shift = q.left - first / kUnitsPerModule;
    // Width is the left zone plus the bar span plus the right zone; height is zint's own,
    // converted to modules.
    d.size = QSizeF(q.left + (last - first) / kUnitsPerModule + q.right, v->height / kUnitsPerModule);
    d.barsBottom = bottom / kUnitsPerModule;
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next) {
        // The same colour test as the first pass, so exactly the bars that set first and last are
        // kept.
        if (r->colour == -1 || r->colour == 7)
            d.bars << QRectF(r->x / kUnitsPerModule + shift, r->y / kUnitsPerModule,
                             r->width / kUnitsPerModule, r->height / kUnitsPerModule);
    }
    for (const zint_vector_string* s = v->strings; s; s = s->next) {
        BarcodeDrawing::Text t;
        t.baseline = QPointF(s->x / kUnitsPerModule + shift, s->y / kUnitsPerModule);
        t.size = s->fsize / kUnitsPerModule;
        t.text = QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length);
        // zint's halign 1 and 2 become left and right; any other value centres the text.
        t.halign = s->halign == 1 ? Qt::AlignLeft : s->halign == 2 ? Qt::AlignRight : Qt::AlignHCenter;
        d.texts << t;
    }
    return d;
}

BarcodePlacement placeBarcode(const BarcodeDrawing& d, const QRectF& box, Qt::Alignment align) {
    BarcodePlacement p;
    if (!d.ok()) {
        p.error = d.error;
        return p;
    }
    // The module width in mm is as large as the box allows, capped at kMaxModuleMm. A drawing 113
    // modules wide in a 40 mm box gives about 0.354 mm unless the cap is lower.
    const double module = std::min(kMaxModuleMm, box.width() / d.size.width());
    // The message gives the box width and the width the drawing would need at kMinModuleMm.
    if (module < kMinModuleMm || box.height() <= 0) {
        p.error = QStringLiteral("条码“%1”太长：条码框宽 %2 mm，至少需要 %3 mm")
                      .arg(d.data)
                      .arg(box.width(), 0, 'f', 1)
                      .arg(d.size.width() * kMinModuleMm, 0, 'f', 1);
        return p;
    }
    p.module = module;
    const double w = d.size.width() * module;
    double x = box.x();
    // With neither flag set, x stays at box.x(), so left alignment is the default.
    if (align & Qt::AlignHCenter) x += (box.width() - w) / 2;
    if (align & Qt::AlignRight) x += box.width() - w;
    p.area = QRectF(x, box.y(), w, box.height());
    // The part between the quiet zones, at the full box height.
    p.bars = QRectF(x + d.quietLeft * module, box.y(), (d.size.width() - d.quietLeft - d.quietRight) * module,
                    box.height());
    return p;
}

}  // namespace lanyi
