#include "printing/printengine.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

#include "data/rounding.h"
#include "printing/barcode.h"

namespace lanyi {

namespace {

// The page count is known only when every page is laid out; texts carry this
// mark until then.
const QString kPagesMark = QStringLiteral("\uE000PAGES\uE001");

// Millimetres per typographic point: 25.4 mm per inch divided by 72 points per inch.
constexpr double kMmPerPoint = 25.4 / 72.0;

bool isWide(QChar c) {
    // Characters from code point 0x2E80 upward are measured a full em wide. All others are
    // measured at 0.55 em (see textWidth).
    return c.unicode() >= 0x2E80;
}

// Only the built-in integer and floating types count as numbers. Numeric text, bool and decimal
// types from other sources do not.
bool isNumberType(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return true;
        default:
            return false;
    }
}

// Puts commas into the integer part only; a leading minus and any fraction are kept as they are.
// For example, "-1234567.89" gives a whole part of "1234567"; commas go in at index 4 and then
// index 1, giving "-1,234,567.89".
QString groupThousands(const QString& digits) {
    const bool neg = digits.startsWith('-');
    QString body = neg ? digits.mid(1) : digits;
    const int dot = body.indexOf('.');
    QString whole = dot < 0 ? body : body.left(dot);
    const QString frac = dot < 0 ? QString() : body.mid(dot);
    for (int i = int(whole.size()) - 3; i > 0; i -= 3) whole.insert(i, ',');
    return (neg ? QStringLiteral("-") : QString()) + whole + frac;
}

QString fixed(double v, int decimals) {
    const double r = roundHalfAway(v, decimals);
    QString s = QString::number(r, 'f', decimals);
    // Drops the sign when every character after the minus is a zero or the dot. For "-0.00", three
    // zeros plus one dot equals size 5 minus 1, so the result is "0.00".
    if (s.startsWith('-') && s.mid(1).count('0') + s.count('.') == s.size() - 1) s.remove(0, 1);  // "-0.00"
    return s;
}

// Inner padding of a text object, shared with the painter.
double inset(const PrintObject& o) {
    return o.borders.any() ? 1.0 : 0.3;
}

}  // namespace

// Width is a pure estimate with no font metrics. At 10 pt, one em is about 3.53 mm, so "AB"
// measures 2 × 0.55 × 3.53 ≈ 3.88 mm, and bold adds 5 %.
double EstimateMeasurer::textWidth(const QString& text, const FontStyle& font) const {
    const double em = font.size * kMmPerPoint;
    double w = 0;
    for (QChar c : text) w += isWide(c) ? em : em * 0.55;
    return font.bold ? w * 1.05 : w;
}

double EstimateMeasurer::textHeight(const QString& text, const FontStyle& font, double width,
                                    bool wrap) const {
    // Line height is taken as 1.3 times the font size converted to millimetres.
    const double line = font.size * kMmPerPoint * 1.3;
    int lines = 0;
    for (const QString& para : text.split('\n')) {
        const double w = textWidth(para, font);
        // Each paragraph takes at least one line. When wrapping with a positive width, it takes as
        // many lines as its estimated width fills; 25 mm of text in a 10 mm box takes ceil(2.5) =
        // 3 lines.
        lines += (wrap && width > 0) ? std::max(1, int(std::ceil(w / width))) : 1;
    }
    return lines * line;
}

QStringList PrintDocument::pageTexts(int page) const {
    QList<const PlacedItem*> items;
    for (const PlacedItem& i : pages.at(page).items) {
        if (i.kind == ObjectKind::Text && !i.text.isEmpty()) items << &i;
    }
    // Tops are rounded to tenths of a millimetre, so items within about 0.05 mm of each other
    // count as one row and are then ordered left to right. The stable sort keeps the layout order
    // for exact ties.
    std::stable_sort(items.begin(), items.end(), [](const PlacedItem* a, const PlacedItem* b) {
        const double ay = std::round(a->rect.top() * 10), by = std::round(b->rect.top() * 10);
        return ay != by ? ay < by : a->rect.left() < b->rect.left();
    });
    QStringList out;
    for (const PlacedItem* i : items) out << i->text;
    return out;
}

QString formatPrintValue(const QVariant& value, const QString& format, int decimals) {
    // A null or invalid value prints as an empty string under every format.
    if (!value.isValid() || value.isNull()) return {};
    const QString f = format.trimmed();
    if (f.isEmpty()) {
        // Without a format, floating values print with up to 15 significant digits and no trailing
        // zeros, so 2.50 prints as "2.5". Dates print in ISO form, and everything else prints
        // through toString.
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            return QString::number(value.toDouble(), 'g', 15);
        }
        if (value.typeId() == QMetaType::QDate) return value.toDate().toString("yyyy-MM-dd");
        if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().toString("yyyy-MM-dd HH:mm:ss");
        return value.toString();
    }
    static const QRegularExpression nfmt(QStringLiteral("^[nN]([0-9])?$"));
    const auto nm = nfmt.match(f);
    const bool pattern = f.contains('0') || f.contains('#');
    // A format counts as numeric when it is "n"/"n0"…"n9", or when it has a 0 or # and none of the
    // date letters. So "#,##0.00" is numeric, while "yyyy-MM-dd" falls through to the date branch.
    if (nm.hasMatch() || (pattern && !f.contains(QRegularExpression("[yMdHhms]")))) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        // Values whose text does not parse as a number are printed unformatted, not as zero.
        if (!ok) return value.toString();
        if (nm.hasMatch()) return fixed(d, nm.captured(1).isEmpty() ? decimals : nm.captured(1).toInt());
        const int dot = f.indexOf('.');
        // Decimal places are the count of 0 and # after the first dot. "#,##0.00" gives 2 places
        // and, because it contains a comma, grouping: 1234.5 prints as "1,234.50".
        const int places = dot < 0 ? 0 : int(f.mid(dot + 1).count(QRegularExpression("[0#]")));
        const QString s = fixed(d, places);
        return f.contains(',') ? groupThousands(s) : s;
    }
    // Dates: the engines hand back text 'YYYY-MM-DD' (SQLite) or a date.
    QDateTime dt;
    if (value.typeId() == QMetaType::QDate)
        dt = QDateTime(value.toDate(), QTime(0, 0));
    else if (value.typeId() == QMetaType::QDateTime)
        dt = value.toDateTime();
    else {
        const QString s = value.toString().trimmed();
        // Text values are tried as "yyyy-MM-dd HH:mm:ss", then as ISO date-time, then as a bare
        // date at midnight, each using at most the leading 19 or 10 characters.
        dt = QDateTime::fromString(s.left(19), "yyyy-MM-dd HH:mm:ss");
        if (!dt.isValid()) dt = QDateTime::fromString(s.left(19), Qt::ISODate);
        if (!dt.isValid()) dt = QDateTime(QDate::fromString(s.left(10), "yyyy-MM-dd"), QTime(0, 0));
    }
    // Text that matches none of the date forms prints unchanged, whatever the format.
    return dt.isValid() ? dt.toString(f) : value.toString();
}

Qt::Alignment barcodeAlignment(HAlign align) {
    // Any alignment other than Left or Right centres the code.
    return align == HAlign::Left ? Qt::AlignLeft : align == HAlign::Right ? Qt::AlignRight : Qt::AlignHCenter;
}

QStringList barcodeProblems(const PrintDocument& doc) {
    QStringList out;
    for (const LaidOutPage& page : doc.pages) {
        for (const PlacedItem& it : page.items) {
            // An empty code prints nothing, as a text object with nothing to say.
            if (it.kind != ObjectKind::Barcode || it.text.trimmed().isEmpty()) continue;
            // Each non-empty bar code is encoded and fitted into its placed box just as it will be
            // painted. A failure message is recorded only once, however many codes share it.
            const BarcodePlacement p =
                placeBarcode(drawBarcode(it.text), it.rect, barcodeAlignment(it.align));
            if (!p.ok() && !out.contains(p.error)) out << p.error;
        }
    }
    return out;
}

bool hasBarcodes(const PrintTemplate& tpl) {
    return std::any_of(tpl.bands.begin(), tpl.bands.end(), [](const Band& b) {
        return std::any_of(b.objects.begin(), b.objects.end(),
                           [](const PrintObject& o) { return o.kind == ObjectKind::Barcode; });
    });
}

// Drops every name ending in "ID" in any case, as well as 排序, 密码 and 序号; all other names keep
// their order.
QStringList defaultListFields(const QStringList& fields) {
    QStringList out;
    for (const QString& f : fields) {
        // The band numbers its own lines: a 序号 field would be a second column of them.
        if (f.endsWith(QLatin1String("ID"), Qt::CaseInsensitive) || f == QStringLiteral("排序") ||
            f == QStringLiteral("密码") || f == QStringLiteral("序号")) {
            continue;
        }
        out << f;
    }
    return out;
}

// Evaluation context: the band being placed, the master and detail row indices (-1 for none), and
// the number that [LINE] prints.
struct PrintEngine::Ctx {
    BandType band = BandType::MasterData;
    int master = -1;
    int detail = -1;
    int line = 0;
};

PrintEngine::PrintEngine(const PrintTemplate& tpl, const PrintDataSet* master, const PrintDataSet* detail,
                         PrintValueCallback values, PrintOptions options, const TextMeasurer* measurer)
    : m_tpl(tpl),
      m_master(master),
      m_detail(detail),
      m_values(std::move(values)),
      m_opt(std::move(options)),
      m_measurer(measurer ? measurer : &m_estimate) {
    // Expansion runs once, here, on the engine's copy of the template, so run and
    // effectiveTemplate both see the generated columns.
    expandAutoColumns();
}

void PrintEngine::expandAutoColumns() {
    Band* md = m_tpl.band(BandType::MasterData);
    // Expansion needs a master band that asks for it and a master data set to read field names and
    // samples from.
    if (!md || !md->autoColumns.enabled || !m_master) return;
    const AutoColumns ac = md->autoColumns;
    QStringList fields;
    const QStringList available = m_master->fieldNames();
    // Listed fields keep their listed order, and defaultListFields is used when none are listed.
    // Excluded names match in any case, and names the data set lacks are skipped.
    for (const QString& f : ac.fields.isEmpty() ? defaultListFields(available) : ac.fields) {
        if (!ac.exclude.contains(f, Qt::CaseInsensitive) && m_master->hasField(f)) fields << f;
    }
    // Column widths and types are judged from at most the first 300 rows.
    const int sample = std::min(m_master->rowCount(), 300);
    FontStyle cellFont;
    cellFont.size = 9;
    FontStyle headFont = cellFont;
    headFont.bold = true;
    struct Col {
        QString field, caption, text, format;
        double width;
        bool number = false, summable = false;
        HAlign align = HAlign::Left;
    };
    QList<Col> cols;
    // The first column always numbers the rows through [LINE], 10 mm wide and centred.
    cols << Col{QString(), QStringLiteral("序号"), QStringLiteral("[LINE]"), QString(), 10, false,
                false,     HAlign::Center};
    static const QRegularExpression sumName(
        QStringLiteral("金额|数量|款|余额|成本|毛利|收入|支出|小计|合计"));
    for (const QString& f : fields) {
        // A column starts as wide as its bold caption plus 3 mm. It then grows to the widest
        // sampled value plus 3 mm, capped at 60 mm.
        Col c{f, f, QStringLiteral("[master.%1]").arg(f), QString(), m_measurer->textWidth(f, headFont) + 3};
        bool allNumbers = sample > 0, anyDouble = false, anyValue = false;
        for (int r = 0; r < sample; ++r) {
            const QVariant v = m_master->value(r, f);
            if (v.isNull()) continue;
            anyValue = true;
            if (!isNumberType(v)) allNumbers = false;
            if (v.typeId() == QMetaType::Double) anyDouble = true;
            c.width = std::max(c.width,
                               m_measurer->textWidth(formatPrintValue(v, {}, m_opt.decimals), cellFont) + 3);
        }
        // A column is numeric only if it has at least one non-null sampled value and every
        // non-null one is a built-in number type. An all-null column stays text.
        c.number = anyValue && allNumbers;
        // Only columns holding some double get the "n" format. Of those, only names matching
        // sumName are totalled in the summary row; integer columns are right-aligned but never
        // summed.
        if (c.number && anyDouble) {
            c.format = QStringLiteral("n");
            c.summable = f.contains(sumName);
        }
        if (c.number) c.align = HAlign::Right;
        c.width = std::min(c.width, 60.0);
        cols << c;
    }
    const double W = m_tpl.contentWidth();
    double total = 0;
    for (const Col& c : cols) total += c.width;
    // One factor scales all widths to the content width, so columns also stretch when they are
    // narrow. For example, widths 10 + 120 + 120 = 250 mm on 190 mm give a scale of 0.76, and the
    // cells wrap.
    const double scale = total > 0 ? W / total : 1;
    const bool squeeze = scale < 1;
    // Fonts shrink to 8 pt only below a scale of 0.75. The widths were already measured at 9 pt,
    // so this does not change them.
    if (scale < 0.75) cellFont.size = headFont.size = 8;
    double x = 0;
    Band* ch = m_tpl.band(BandType::ColumnHeader);
    Band* sm = m_tpl.band(BandType::Summary);
    const bool sumRow = sm && sm->autoColumns.enabled &&
                        std::any_of(cols.begin(), cols.end(), [](const Col& c) { return c.summable; });
    int id = m_tpl.nextObjectId();
    for (int i = 0; i < cols.size(); ++i) {
        const Col& c = cols.at(i);
        // The last column takes whatever width is left, so the row ends exactly at the content
        // width. In the 0.76 example, 7.6 + 91.2 leaves 91.2 mm for the last column.
        const double w = i == cols.size() - 1 ? W - x : c.width * scale;
        auto cell = [&](double h, const QString& text, const FontStyle& font, HAlign align) {
            PrintObject o;
            o.id = id++;
            o.x = x;
            o.w = w;
            o.h = h;
            o.text = text;
            o.font = font;
            o.align = align;
            o.borders = Borders::all();
            o.wrap = squeeze;
            return o;
        };
        if (ch && ch->autoColumns.enabled) {
            // Header captions always wrap on a grey fill, whether or not the row is squeezed.
            PrintObject o = cell(ch->height, c.caption, headFont, HAlign::Center);
            o.fill = QStringLiteral("#eeeeee");
            o.wrap = true;
            ch->objects << o;
        }
        PrintObject o = cell(md->height, c.text, cellFont, c.align);
        o.format = c.format;
        md->objects << o;
        if (sumRow) {
            FontStyle sf = headFont;
            QString t;
            if (i == 0)
                t = QStringLiteral("合计");
            else if (c.summable)
                t = QStringLiteral("[SUM(master.%1)]").arg(c.field);
            PrintObject s = cell(sm->height, t, sf, i == 0 ? HAlign::Center : HAlign::Right);
            s.y = 0;
            s.format = c.format;
            s.wrap = false;
            // Generated summary cells are inserted at the front of the list in column order. The
            // designed objects therefore start at index cols.size(), which the shift below depends
            // on.
            sm->objects.insert(i, s);
        }
        x += w;
    }
    // Squeezed cells wrap, so the master band must be allowed to grow with them.
    if (squeeze) md->canGrow = true;
    if (sumRow) {
        // The generated row sits on top; anything designed into the band moves below it.
        for (int i = int(cols.size()); i < sm->objects.size(); ++i) sm->objects[i].y += sm->height;
        sm->height += md->height;
        for (int i = 0; i < cols.size(); ++i) sm->objects[i].h = md->height;
    }
    // With the flags cleared, these bands would not get a second set of columns if passed to
    // another engine.
    md->autoColumns.enabled = false;
    if (ch) ch->autoColumns.enabled = false;
    if (sm) sm->autoColumns.enabled = false;
}

// All detail rows in data-set order, or an empty list when there is no detail set.
QList<int> PrintEngine::detailRows() const {
    QList<int> rows;
    if (m_detail) {
        for (int i = 0; i < m_detail->rowCount(); ++i) rows << i;
    }
    return rows;
}

QVariant PrintEngine::fieldValue(const QString& name, const Ctx& ctx, bool* found) const {
    *found = true;
    const int dot = name.indexOf('.');
    // A "master." or "detail." prefix, in any case, selects the set directly. Any other dotted
    // name is looked up whole.
    if (dot > 0) {
        const QString set = name.left(dot).toLower();
        const QString field = name.mid(dot + 1);
        if (set == QLatin1String("master")) return m_master ? m_master->value(ctx.master, field) : QVariant();
        if (set == QLatin1String("detail")) return m_detail ? m_detail->value(ctx.detail, field) : QVariant();
    }
    const bool detailBand = ctx.band == BandType::DetailData;
    // Unprefixed names are looked up in this order: the detail set inside a detail band, then the
    // master set, then the detail set while a detail row is current, and finally the value
    // callback. An unknown name yields an invalid value, which prints as empty.
    if (detailBand && m_detail && m_detail->hasField(name)) return m_detail->value(ctx.detail, name);
    if (m_master && m_master->hasField(name)) return m_master->value(ctx.master, name);
    if (m_detail && m_detail->hasField(name) && ctx.detail >= 0) return m_detail->value(ctx.detail, name);
    if (m_values) {
        if (auto v = m_values(name)) return *v;
    }
    *found = false;
    return {};
}

QVariant PrintEngine::aggregate(const QString& fn, const QString& argIn, const Ctx& ctx) const {
    QString arg = argIn.trimmed();
    const PrintDataSet* set = nullptr;
    QList<int> rows;
    auto useMaster = [&] {
        set = m_master;
        if (m_master) {
            if (m_opt.onlyCurrentRecord) {
                if (m_master->currentRow() >= 0) rows << m_master->currentRow();
            } else {
                for (int i = 0; i < m_master->rowCount(); ++i) rows << i;
            }
        }
    };
    const QString lower = arg.toLower();
    // "detail" and "detail." are both cut at 7 characters, so a bare "detail" leaves an empty
    // field name. The "master" case works the same way.
    if (lower == QLatin1String("detail") || lower.startsWith(QLatin1String("detail."))) {
        set = m_detail;
        rows = detailRows();
        arg = arg.mid(7);
    } else if (lower == QLatin1String("master") || lower.startsWith(QLatin1String("master."))) {
        useMaster();
        arg = arg.mid(7);
    } else if (m_detail && !arg.isEmpty() && m_detail->hasField(arg)) {
        set = m_detail;
        rows = detailRows();
    } else {
        useMaster();
    }
    Q_UNUSED(ctx);
    const QString f = fn.toUpper();
    // COUNT counts rows in the chosen set whether or not their values are null, and gives 0 when
    // there is no set.
    if (f == QLatin1String("COUNT")) return int(rows.size());
    if (!set) return {};
    double sum = 0, mn = std::numeric_limits<double>::max(), mx = std::numeric_limits<double>::lowest();
    int n = 0;
    for (int r : rows) {
        const QVariant v = set->value(r, arg);
        if (v.isNull()) continue;
        const double d = v.toDouble();
        sum += d;
        mn = std::min(mn, d);
        mx = std::max(mx, d);
        ++n;
    }
    // SUM of nothing is 0, rounded to 8 places to hide floating noise. AVG, MIN and MAX of no
    // values return an invalid value, which prints as empty.
    if (f == QLatin1String("SUM")) return roundHalfAway(sum, 8);
    if (n == 0) return {};
    if (f == QLatin1String("AVG")) return sum / n;
    if (f == QLatin1String("MIN")) return mn;
    return mx;
}

QVariant PrintEngine::evaluateExpr(const QString& exprIn, const Ctx& ctx) const {
    const QString expr = exprIn.trimmed();
    const QString up = expr.toUpper();
    // startPage has already appended the page being laid out, so the page count so far is that
    // page's 1-based number.
    if (up == QLatin1String("PAGE")) return int(m_doc.pages.size());
    // The real total is unknown until every page is laid out, so run replaces this mark at the
    // end.
    if (up == QLatin1String("PAGES")) return kPagesMark;
    if (up == QLatin1String("LINE")) return ctx.line;
    if (up == QLatin1String("DATE")) return m_opt.now.date().toString("yyyy-MM-dd");
    if (up == QLatin1String("TIME")) return m_opt.now.time().toString("HH:mm:ss");
    if (up == QLatin1String("NOW")) return m_opt.now.toString("yyyy-MM-dd HH:mm");
    if (up == QLatin1String("TITLE")) return m_tpl.title;
    static const QRegularExpression fnRe(QStringLiteral("^(SUM|COUNT|AVG|MIN|MAX)\\s*\\((.*)\\)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = fnRe.match(expr);
    // The greedy (.*) takes everything between the first opening and the last closing parenthesis
    // as the argument.
    if (m.hasMatch()) return aggregate(m.captured(1), m.captured(2), ctx);
    bool found = false;
    return fieldValue(expr, ctx, &found);
}

QString PrintEngine::evaluate(const QString& text, const QString& format, const Ctx& ctx) const {
    QString out;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        const QChar c = text.at(i);
        // "[[" writes a literal "[" and starts no expression.
        if (c == '[' && i + 1 < n && text.at(i + 1) == '[') {
            out += '[';
            i += 2;
            continue;
        }
        if (c == '[') {
            const int close = text.indexOf(']', i + 1);
            // A "[" with no closing "]" copies the rest of the text verbatim.
            if (close < 0) {
                out += text.mid(i);
                break;
            }
            QString body = text.mid(i + 1, close - i - 1);
            QString fmt = format;
            // The last "|" inside the brackets splits off a format that replaces the object's own.
            // For example, "[SUM(amount)|#,##0.00]" totals amount and prints it grouped with two
            // decimals.
            const int bar = body.lastIndexOf('|');
            if (bar >= 0) {
                fmt = body.mid(bar + 1).trimmed();
                body = body.left(bar);
            }
            const QVariant v = evaluateExpr(body, ctx);
            // The page-count mark is copied as-is so the final pass can still find and replace it.
            out += (v.typeId() == QMetaType::QString && v.toString() == kPagesMark)
                       ? kPagesMark
                       : formatPrintValue(v, fmt, m_opt.decimals);
            i = close + 1;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

double PrintEngine::bandHeight(const Band& band, const Ctx& ctx, bool blank) const {
    double h = band.height;
    // Blank padding rows and bands that cannot grow keep their designed height.
    if (!band.canGrow || blank) return h;
    for (const PrintObject& o : band.objects) {
        if (o.kind != ObjectKind::Text || !o.wrap) continue;
        const QString t = evaluate(o.text, o.format, ctx);
        // The text is measured in the box width minus the inset on both sides, plus 1 mm. The band
        // grows to the lowest bottom edge any wrapping text needs.
        const double need = m_measurer->textHeight(t, o.font, o.w - 2 * inset(o), true) + 1.0;
        h = std::max(h, o.y + std::max(o.h, need));
    }
    return h;
}

void PrintEngine::emitBand(const Band& band, const Ctx& ctx, double y, double height, bool blank) {
    const double grow = height - band.height;
    LaidOutPage& page = m_doc.pages.last();
    const double x0 = m_tpl.page.left + m_x;
    for (const PrintObject& o : band.objects) {
        PlacedItem it;
        it.kind = o.kind;
        double h = o.h;
        // Only objects whose bottom edge reaches the band's bottom, within 0.01 mm, stretch by the
        // growth. Objects higher in the band keep their size.
        if (grow > 0 && o.y + o.h >= band.height - 0.01)
            h += grow;  // cells reaching the bottom stretch with the row
        it.rect = QRectF(x0 + o.x, y + o.y, o.w, h);
        // Blank rows leave their texts and codes empty but keep borders, fills and images, so
        // padded rows still show empty ruled cells.
        if ((o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode) && !blank)
            it.text = evaluate(o.text, o.format, ctx);
        it.font = o.font;
        it.align = o.align;
        it.valign = o.valign;
        it.wrap = o.wrap;
        it.borders = o.borders;
        it.borderWidth = o.borderWidth;
        it.fill = o.fill;
        it.image = o.image;
        page.items << it;
    }
}

void PrintEngine::placeBand(const Band* band, Ctx ctx, bool blank) {
    if (!band) return;
    ctx.band = band->type;
    double h = bandHeight(*band, ctx, blank);
    const bool header = m_placingHeaders;
    // Headings never break a page. They are placed even when they overflow, which also stops
    // newPage from calling itself through placeBand.
    if (m_y + h > m_limit + 1e-6 && !header) {
        newPage();
        // The height is measured again on the new page because texts such as [PAGE] evaluate
        // differently there.
        h = bandHeight(*band, ctx, blank);
    }
    emitBand(*band, ctx, m_y, h, blank);
    m_y += h;
}

void PrintEngine::placeLabels(const Band& band, const QList<int>& rows) {
    const PageSetup& pg = m_tpl.page;
    const int columns = pg.labelColumns;
    const double width =
        pg.labelWidth > 0 ? pg.labelWidth : (m_tpl.contentWidth() - pg.labelGapX * (columns - 1)) / columns;
    int column = 0;
    int line = 0;
    for (int r : rows) {
        // Each row prints at least once, and [LINE] counts every copy. Two rows with 2 copies each
        // are numbered 1 to 4.
        for (int copy = 0; copy < std::max(1, pg.labelCopies); ++copy) {
            m_curMaster = r;
            m_curLine = ++line;
            Ctx ctx;
            ctx.master = r;
            ctx.line = line;
            ctx.band = BandType::MasterData;
            // A page break is considered only at the start of a label row, so the labels in one
            // row share a page.
            if (column == 0 && m_y + band.height > m_limit + 1e-6) newPage();
            m_x = column * (width + pg.labelGapX);
            emitBand(band, ctx, m_y, band.height, false);
            m_x = 0;
            if (++column == columns) {
                column = 0;
                m_y += band.height + pg.labelGapY;
            }
        }
    }
    // A partly filled last row still advances the position by one label row plus the gap.
    if (column != 0) m_y += band.height + pg.labelGapY;
}

void PrintEngine::startPage() {
    m_doc.pages << LaidOutPage();
    m_y = m_tpl.page.top;
    m_rowsOnPage = 0;
    const Band* footer = m_tpl.band(BandType::PageFooter);
    const double fh = footer ? footer->height : 0;
    // An endless page gets an effectively unlimited limit, divided by 4 so that adding band
    // heights cannot overflow.
    m_limit = m_tpl.page.endless() ? std::numeric_limits<double>::max() / 4
                                   : m_tpl.page.pageHeight() - m_tpl.page.bottom - fh;
    Ctx ctx;
    ctx.master = m_curMaster;
    ctx.detail = m_curDetail;
    m_placingHeaders = true;
    // The report title appears only on the first page. Like the page header, it is placed as a
    // heading that never breaks the page.
    if (m_doc.pages.size() == 1) placeBand(m_tpl.band(BandType::ReportTitle), ctx);
    placeBand(m_tpl.band(BandType::PageHeader), ctx);
    m_placingHeaders = false;
}

void PrintEngine::finishPage() {
    const Band* footer = m_tpl.band(BandType::PageFooter);
    // The footer sits at the bottom of the content area, or just after the content on an endless
    // page.
    const double y = m_tpl.page.endless() ? m_y : m_limit;
    if (footer) {
        Ctx ctx;
        ctx.band = BandType::PageFooter;
        ctx.master = m_curMaster;
        emitBand(*footer, ctx, y, footer->height, false);
    }
    if (m_tpl.page.endless()) {
        // An endless page (a ticket) is exactly as long as what it holds.
        m_doc.page.height = y + (footer ? footer->height : 0) + m_tpl.page.bottom;
        m_doc.page.landscape = false;
    }
}

void PrintEngine::newPage() {
    finishPage();
    startPage();
    Ctx ctx;
    ctx.master = m_curMaster;
    ctx.detail = -1;
    ctx.line = m_curLine;
    // startPage cleared the flag, so it is set again while the repeated headings are placed.
    m_placingHeaders = true;
    const Band* ch = m_tpl.band(BandType::ColumnHeader);
    // Column headings repeat only while master rows are being printed outside details. Inside
    // details, the master band and the detail header repeat instead, each only if marked to
    // repeat.
    if (m_inMaster && !m_inDetail && ch && ch->repeat) placeBand(ch, ctx);
    if (m_inDetail) {
        const Band* md = m_tpl.band(BandType::MasterData);
        if (md && md->repeat) placeBand(md, ctx);
        const Band* dh = m_tpl.band(BandType::DetailHeader);
        if (dh && dh->repeat) placeBand(dh, ctx);
    }
    m_placingHeaders = false;
}

PrintDocument PrintEngine::run() {
    m_doc = PrintDocument();
    m_doc.page = m_tpl.page;
    QList<int> masterRows;
    if (m_master) {
        if (m_opt.onlyCurrentRecord) {
            if (m_master->currentRow() >= 0) masterRows << m_master->currentRow();
        } else {
            for (int i = 0; i < m_master->rowCount(); ++i) masterRows << i;
        }
    }
    // The first master row is current before any row is placed, so the title and headings can show
    // its fields.
    m_curMaster = masterRows.isEmpty() ? -1 : masterRows.first();
    m_curDetail = -1;
    const Band* masterBand = m_tpl.band(BandType::MasterData);
    const Band* detailBand = m_detail ? m_tpl.band(BandType::DetailData) : nullptr;
    const int fixedN = m_opt.fixedRows && m_opt.fixedRowCount > 0 ? m_opt.fixedRowCount : 0;
    // Only one band is counted for fixed rows: the detail band when there is one, otherwise the
    // master band.
    const Band* target = detailBand ? detailBand : masterBand;

    // Rows of the counted band: a new page after fixedN of them, blank rows up
    // to fixedN at the end (as many as still fit on the page).
    auto countedRow = [&](const Band* band, const Ctx& ctx) {
        // After fixedN counted rows on a page, the next one starts a new page.
        if (fixedN > 0 && band == target && m_rowsOnPage >= fixedN) newPage();
        placeBand(band, ctx);
        if (band == target) ++m_rowsOnPage;
    };
    auto pad = [&](const Band* band, Ctx ctx) {
        if (fixedN == 0 || band != target || !band) return;
        // With fixedN = 8 and 5 detail lines, three blank rows numbered 6 to 8 are added, or fewer
        // if the page fills first.
        while (m_rowsOnPage < fixedN && m_y + band->height <= m_limit + 1e-6) {
            ++ctx.line;
            placeBand(band, ctx, true);
            ++m_rowsOnPage;
        }
    };

    startPage();
    m_inMaster = true;
    Ctx ctx;
    ctx.master = m_curMaster;
    // This column header is placed outside heading mode, so it can itself break the page.
    placeBand(m_tpl.band(BandType::ColumnHeader), ctx);
    int line = 0;
    // A label sheet: the master band side by side, no details, no padding.
    const bool labels = m_tpl.page.labels() && masterBand && !detailBand;
    if (labels) {
        placeLabels(*masterBand, masterRows);
        // Clearing the list skips the row loop below, so labels get neither details nor padding.
        masterRows.clear();
    }
    for (int r : masterRows) {
        m_curMaster = r;
        m_curLine = ++line;
        ctx = Ctx();
        ctx.master = r;
        ctx.line = line;
        if (masterBand) countedRow(masterBand, ctx);
        if (detailBand) {
            m_inDetail = true;
            // Every master row gets its own detail header, detail rows, padding and detail footer.
            // m_inDetail makes page breaks inside this part repeat the detail headings.
            placeBand(m_tpl.band(BandType::DetailHeader), ctx);
            int dline = 0;
            Ctx dctx = ctx;
            for (int d : detailRows()) {
                m_curDetail = d;
                dctx.detail = d;
                dctx.line = ++dline;
                countedRow(detailBand, dctx);
            }
            // The padding and the detail footer run with no current detail row, so unprefixed
            // names resolve to the master row.
            m_curDetail = -1;
            dctx.detail = -1;
            pad(detailBand, dctx);
            // Totals carried to a new page get the headings above them.
            placeBand(m_tpl.band(BandType::DetailFooter), ctx);
            m_inDetail = false;
        }
    }
    if (!detailBand && masterBand && !labels) {
        Ctx pctx;
        pctx.master = -1;
        pctx.line = line;
        // Master-only lists are padded once at the end, continuing the line numbers.
        pad(masterBand, pctx);
    }
    ctx = Ctx();
    // The footers see the last master row that was printed as the current one.
    ctx.master = m_curMaster;
    placeBand(m_tpl.band(BandType::MasterFooter), ctx);
    placeBand(m_tpl.band(BandType::Summary), ctx);
    m_inMaster = false;
    finishPage();

    const QString count = QString::number(m_doc.pages.size());
    for (LaidOutPage& p : m_doc.pages) {
        for (PlacedItem& i : p.items) {
            // Every page-count mark on every page becomes the final count, as text.
            if (i.text.contains(kPagesMark)) i.text.replace(kPagesMark, count);
        }
    }
    return m_doc;
}

}  // namespace lanyi
