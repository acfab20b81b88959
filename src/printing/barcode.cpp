#include "printing/barcode.h"

#include <zint.h>

#include <memory>

namespace lanyi {

bool isValidEan13(const QString& code) {
    if (code.size() != 13) return false;
    int sum = 0;
    for (int i = 0; i < 13; ++i) {
        const QChar c = code.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        if (i < 12) sum += (c.unicode() - '0') * (i % 2 == 0 ? 1 : 3);
    }
    return (10 - sum % 10) % 10 == code.at(12).unicode() - '0';
}

BarcodeDrawing drawBarcode(const QString& dataIn) {
    BarcodeDrawing d;
    const QString data = dataIn.trimmed();
    if (data.isEmpty()) {
        d.error = QStringLiteral("没有条码");
        return d;
    }
    const bool ean = isValidEan13(data);
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol) {
        d.error = QStringLiteral("条码库无法使用");
        return d;
    }
    // EAN_CHK: zint takes all 13 digits and checks the last itself.
    symbol->symbology = ean ? BARCODE_EANX_CHK : BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 1;
    const QByteArray bytes = data.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()), 0);
    if (rc >= ZINT_ERROR || !symbol->vector) {
        d.error = QStringLiteral("条码“%1”无法编码：%2").arg(data, QString::fromUtf8(symbol->errtxt));
        return d;
    }
    d.symbology = ean ? BarcodeDrawing::Symbology::Ean13 : BarcodeDrawing::Symbology::Code128;
    const zint_vector* v = symbol->vector;
    d.size = QSizeF(v->width, v->height);
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next) {
        if (r->colour == -1 || r->colour == 7) d.bars << QRectF(r->x, r->y, r->width, r->height);
    }
    for (const zint_vector_string* s = v->strings; s; s = s->next) {
        BarcodeDrawing::Text t;
        t.baseline = QPointF(s->x, s->y);
        t.size = s->fsize;
        t.text = QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length);
        t.halign = s->halign == 1 ? Qt::AlignLeft : s->halign == 2 ? Qt::AlignRight : Qt::AlignHCenter;
        d.texts << t;
    }
    return d;
}

}  // namespace lanyi
