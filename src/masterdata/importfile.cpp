#include "masterdata/importfile.h"

#include <zip.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace lanyi {

bool parseTextEncoding(const QString& name, TextEncoding& out) {
    const QString n = name.trimmed().toLower();
    if (n == "auto" || n.isEmpty()) {
        out = TextEncoding::Auto;
    } else if (n == "utf-8" || n == "utf8") {
        out = TextEncoding::Utf8;
    } else if (n == "gb18030" || n == "gbk" || n == "gb2312") {
        out = TextEncoding::Gb18030;  // GB18030 contains the other two
    } else if (n == "utf-16" || n == "utf16" || n == "utf-16le" || n == "utf16le") {
        out = TextEncoding::Utf16Le;  // what Windows calls "Unicode"
    } else if (n == "utf-16be" || n == "utf16be") {
        out = TextEncoding::Utf16Be;
    } else {
        return false;
    }
    return true;
}

namespace {

bool invisibleMark(char32_t u) {
    return QChar::category(u) == QChar::Other_Format;  // U+FEFF, U+200B…U+200F, U+2060…, bidi marks
}

QString withoutMarks(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t u = s[i].unicode();
        qsizetype n = 1;
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            u = QChar::surrogateToUcs4(s[i], s[i + 1]);
            n = 2;
        }
        if (!invisibleMark(u)) out += s.mid(i, n);
        i += n - 1;
    }
    return out.trimmed();
}

}  // namespace

QString importCaption(const QString& caption) {
    QString c = withoutMarks(caption);
    if (c.endsWith(QStringLiteral("：")) || c.endsWith(':')) c.chop(1);
    return c.trimmed();
}

QString visibleText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t u = text[i].unicode();
        qsizetype n = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            u = QChar::surrogateToUcs4(text[i], text[i + 1]);
            n = 2;
        }
        const QChar::Category cat = QChar::category(u);
        if (u == 0xFEFF) {
            // a byte-order mark carries nothing to show
        } else if (cat == QChar::Other_Control || cat == QChar::Other_Format ||
                   cat == QChar::Other_Surrogate || cat == QChar::Separator_Line ||
                   cat == QChar::Separator_Paragraph) {
            out += QStringLiteral("[U+%1]").arg(uint(u), 4, 16, QChar('0')).toUpper();
        } else {
            out += text.mid(i, n);
        }
        i += n - 1;
    }
    return out;
}

namespace {

QString decodeUtf8(const QByteArray& bytes, bool* ok) {
    QStringDecoder d(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString s = d.decode(bytes);
    *ok = !d.hasError();
    return s;
}

QString decodeGb18030(const QByteArray& bytes) {
    QStringDecoder d("GB18030");
    if (!d.isValid()) throw ImportFileError(QStringLiteral("本机不支持 GB18030 编码"));
    QString s = d.decode(bytes);
    if (d.hasError()) throw ImportFileError(QStringLiteral("文件不是有效的 GB18030 文本"));
    return s;
}

QString decodeUtf16(const QByteArray& bytes, QStringConverter::Encoding e) {
    QStringDecoder d(e, QStringConverter::Flag::Stateless);
    QString s = d.decode(bytes);
    bool ok = !d.hasError() && bytes.size() % 2 == 0;
    // Half a surrogate pair is no character in any encoding.
    for (qsizetype i = 0; ok && i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            ++i;
        } else if (s[i].isSurrogate()) {
            ok = false;
        }
    }
    if (!ok) throw ImportFileError(QStringLiteral("文件不是有效的 UTF-16 文本"));
    return s;
}

// The byte-order marks a text file may start with. A file that carries one
// says what it is, whatever encoding was asked for.
struct Bom {
    const char* bytes;
    TextEncoding encoding;
};
constexpr Bom kBoms[] = {
    {"\xEF\xBB\xBF", TextEncoding::Utf8},
    {"\xFF\xFE", TextEncoding::Utf16Le},
    {"\xFE\xFF", TextEncoding::Utf16Be},
    {"\x84\x31\x95\x33", TextEncoding::Gb18030},
};

QString decodeText(const QByteArray& raw, TextEncoding encoding, QString* used) {
    QByteArray bytes = raw;
    bool bom = false;
    for (const Bom& b : kBoms) {
        if (bytes.startsWith(b.bytes)) {
            bytes.remove(0, qsizetype(qstrlen(b.bytes)));
            encoding = b.encoding;
            bom = true;
            break;
        }
    }
    QString s;
    switch (encoding) {
        case TextEncoding::Utf16Le:
            *used = QStringLiteral("UTF-16LE");
            s = decodeUtf16(bytes, QStringConverter::Utf16LE);
            break;
        case TextEncoding::Utf16Be:
            *used = QStringLiteral("UTF-16BE");
            s = decodeUtf16(bytes, QStringConverter::Utf16BE);
            break;
        case TextEncoding::Gb18030:
            *used = QStringLiteral("GB18030");
            s = decodeGb18030(bytes);
            break;
        case TextEncoding::Utf8:
        case TextEncoding::Auto: {
            bool ok = false;
            s = decodeUtf8(bytes, &ok);
            if (ok) {
                *used = QStringLiteral("UTF-8");
            } else if (encoding == TextEncoding::Utf8 || bom) {
                throw ImportFileError(QStringLiteral("文件不是有效的 UTF-8 文本"));
            } else {
                // Chinese text in GB18030 is almost never valid UTF-8, so a
                // clean UTF-8 decode decides.
                *used = QStringLiteral("GB18030");
                s = decodeGb18030(bytes);
            }
            break;
        }
    }
    // A mark written twice, or one a decoder passed through, is no text either.
    qsizetype marks = 0;
    while (marks < s.size() && s[marks] == QChar(0xFEFF)) ++marks;
    s.remove(0, marks);
    return s;
}

}  // namespace

QString decodeImportText(const QByteArray& bytes, TextEncoding encoding) {
    QString used;
    return decodeText(bytes, encoding, &used);
}

namespace {

// Blank also when all it holds is invisible: as a header it would name nothing.
bool isBlank(const QStringList& row) {
    for (const QString& c : row) {
        for (qsizetype i = 0; i < c.size(); ++i) {
            char32_t u = c[i].unicode();
            if (c[i].isHighSurrogate() && i + 1 < c.size() && c[i + 1].isLowSurrogate()) {
                u = QChar::surrogateToUcs4(c[i], c[i + 1]);
                ++i;
            }
            if (!QChar::isSpace(u) && !invisibleMark(u)) return false;
        }
    }
    return true;
}

// "B5" for column 1 of row 5.
QString cellName(int col, int row) {
    QString letters;
    for (int c = col + 1; c > 0; c = (c - 1) / 26) letters.prepend(QChar('A' + (c - 1) % 26));
    return letters + QString::number(row);
}

QString quotedList(const QStringList& captions) {
    QStringList q;
    for (const QString& c : captions) q << QStringLiteral("“%1”").arg(c);
    return q.join(QStringLiteral("、"));
}

// Rows as they are read, into a table: the header found, the title rows
// above it passed over, the faults of every other row reported.
class TableBuilder {
public:
    using Faults = QList<std::pair<int, QString>>;  // (column, reason)

    TableBuilder(ImportTable& t, const QStringList& required) : m_t(t) {
        for (const QString& r : required) m_required << importCaption(r);
    }

    void add(int line, QStringList row, const Faults& faults = {}) {
        if (m_headerSeen) {
            if (!faults.isEmpty()) {
                // Not imported, and not lost either: the import reports it.
                report(line, faults);
            } else if (!isBlank(row)) {
                m_t.rows << row;
                m_t.lines << line;
            }
            return;
        }
        if (m_required.isEmpty()) {
            if (!isBlank(row)) takeHeader(line, row);
            report(line, faults);  // a header row still names the columns it can
            return;
        }
        if (line > kHeaderSearchRows) throw missingHeader();
        if (isBlank(row)) return;
        if (m_firstLine == 0) m_firstLine = line;
        QSet<QString> captions;
        for (const QString& c : row) captions.insert(importCaption(c));
        QStringList held;
        for (const QString& r : m_required) {
            if (captions.contains(r)) held << r;
        }
        if (held.size() == m_required.size()) {
            takeHeader(line, row);
            report(line, faults);
        } else if (held.size() > m_bestHeld.size()) {
            m_bestLine = line;
            m_bestHeld = held;
        }
    }

    void finish() {
        if (!m_headerSeen && !m_required.isEmpty()) throw missingHeader();
    }

private:
    void takeHeader(int line, QStringList row) {
        for (QString& c : row) c = withoutMarks(c);
        m_t.header = row;
        m_t.headerLine = line;
        m_headerSeen = true;
    }

    void report(int line, const Faults& faults) {
        for (const auto& [col, reason] : faults) {
            const QString head = m_t.header.value(col);
            m_t.unreadable << UnreadableRow{line, head.isEmpty() ? cellName(col, line) : head, reason};
        }
    }

    // Says which row should have been the header: the one that holds the
    // most of the captions, else the first that is not blank.
    ImportFileError missingHeader() const {
        const int line = m_bestLine ? m_bestLine : (m_firstLine ? m_firstLine : 1);
        QStringList lacking;
        for (const QString& r : m_required) {
            if (!m_bestHeld.contains(r)) lacking << r;
        }
        return ImportFileError(
            QStringLiteral("找不到标题行：第%1行缺少%2；标题行须在表格的前%3行之内，并写有列名%4")
                .arg(line)
                .arg(quotedList(lacking))
                .arg(kHeaderSearchRows)
                .arg(quotedList(m_required)));
    }

    ImportTable& m_t;
    QStringList m_required;
    bool m_headerSeen = false;
    int m_firstLine = 0;
    int m_bestLine = 0;
    QStringList m_bestHeld;
};

// A header with tabs and no commas is a tab-separated file; the first of the
// lines a header may be on that holds either tells (a title line holds neither).
QChar separatorOf(const QString& text) {
    qsizetype start = 0;
    for (int n = 0; n < kHeaderSearchRows && start <= text.size(); ++n) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0) end = text.size();
        const QStringView line = QStringView(text).mid(start, end - start);
        const bool tab = line.contains('\t');
        const bool comma = line.contains(',');
        if (tab || comma) return tab && !comma ? QChar('\t') : QChar(',');
        start = end + 1;
    }
    return QChar(',');
}

}  // namespace

ImportTable parseCsv(const QByteArray& bytes, TextEncoding encoding, const QStringList& required) {
    ImportTable t;
    const QString text = decodeText(bytes, encoding, &t.encoding);
    const QChar sep = separatorOf(text);
    TableBuilder table(t, required);

    QStringList row;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    int line = 1;
    int rowLine = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == '\n') ++line;
                field += c;
            }
            continue;
        }
        if (c == '"' && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == sep) {
            row << field;
            field.clear();
            fieldStarted = false;
        } else if (c == '\r') {
            // part of a line end
        } else if (c == '\n') {
            row << field;
            table.add(rowLine, row);
            row.clear();
            field.clear();
            fieldStarted = false;
            ++line;
            rowLine = line;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (quoted) throw ImportFileError(QStringLiteral("第%1行：引号没有结束").arg(rowLine));
    if (fieldStarted || !row.isEmpty()) {
        row << field;
        table.add(rowLine, row);
    }
    table.finish();
    return t;
}

namespace {

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

// One member of the archive; an empty array when it is not there.
QByteArray zipMember(zip_t* z, const QString& name) {
    const QByteArray n = name.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(z, n.constData(), 0, &st) != 0) return {};
    zip_file_t* f = zip_fopen(z, n.constData(), 0);
    if (!f) throw ImportFileError(QStringLiteral("无法读取工作簿中的 %1").arg(name));
    QByteArray out;
    char buf[65536];
    zip_int64_t got = 0;
    bool tooLarge = false;
    while ((got = zip_fread(f, buf, sizeof buf)) > 0) {
        out.append(buf, qsizetype(got));
        // A member that unpacks to more than it declared stops here.
        if ((st.valid & ZIP_STAT_SIZE && zip_uint64_t(out.size()) > st.size) ||
            out.size() > kMaxWorkbookBytes) {
            tooLarge = true;
            break;
        }
    }
    zip_fclose(f);
    if (tooLarge) throw ImportFileError(QStringLiteral("工作簿中的 %1 解压后大于它声明的大小").arg(name));
    if (got < 0) throw ImportFileError(QStringLiteral("无法读取工作簿中的 %1").arg(name));
    return out;
}

// The text of an <si> or <is> element: every <t> inside it (rich text has several).
QString readRichText(QXmlStreamReader& x) {
    const QString end = x.name().toString();
    QString s;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("t")) {
            s += x.readElementText();
        } else if (x.isStartElement() && (x.name() == QLatin1String("rPh"))) {
            x.skipCurrentElement();  // phonetic hints are not the text
        } else if (x.isEndElement() && x.name() == end) {
            break;
        }
    }
    return s;
}

// "BC12" -> column 54 (0-based), row 12. A missing or impossible reference
// (a sheet may leave it out) changes nothing: the caller's next column stands.
bool cellRef(const QString& ref, int& col, int& row) {
    constexpr int kLastColumn = 16384;  // XFD, the widest sheet there is
    int c = 0;
    int i = 0;
    while (i < ref.size() && ref[i] >= 'A' && ref[i].toUpper() <= 'Z' && c <= kLastColumn) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || c < 1 || c > kLastColumn) return false;
    col = c - 1;
    row = r;
    return true;
}

// A number cell in the General format as the user sees it: 6901234567890,
// not 6.90123456789E+12.
QString numberText(const QString& v) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) return v;
    if (std::abs(d) < 1e15 && d == std::floor(d)) return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

// What a cell's number format makes of its number, as far as the import
// cares: a date or a time, or a code padded with zeros (`000000` shows 123 as
// 000123). Other formats (decimals, thousands, currency) change only how a
// figure looks, and the figure is what the import takes.
struct CellFormat {
    enum Kind { Plain, Date, DateTime, Time, Padded } kind = Plain;
    int digits = 0;  // Padded: how many
};

// Built-in formats, which a workbook names by number only: 14–22 and 45–47
// in every locale, 27–36 and 50–58 as a Chinese spreadsheet program uses them
// (yyyy"年"m"月"d"日", h"时"mm"分", …).
CellFormat builtinFormat(int id) {
    switch (id) {
        case 14:
        case 15:
        case 16:
        case 17:
        case 27:
        case 28:
        case 29:
        case 30:
        case 31:
        case 36:
        case 50:
        case 51:
        case 52:
        case 53:
        case 54:
        case 57:
        case 58:
            return {CellFormat::Date};
        case 22:
            return {CellFormat::DateTime};
        case 18:
        case 19:
        case 20:
        case 21:
        case 45:
        case 46:
        case 47:
        case 32:
        case 33:
        case 34:
        case 35:
        case 55:
        case 56:
            return {CellFormat::Time};
        default:
            return {};
    }
}

// A format code: y, m, d, h or s outside quoted text, brackets ([Red],
// [$-804], [h]) and escaped characters make it a date or time; a first
// section of nothing but zeros pads.
CellFormat formatOfCode(const QString& code) {
    QString bare;          // the code's letters and symbols, literals left out
    QString first;         // the same of its first section (positive numbers)
    bool literal = false;  // the first section shows text of its own
    bool inFirst = true;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == '"') {
            const qsizetype end = code.indexOf('"', i + 1);
            i = end < 0 ? code.size() : end;
            literal = literal || inFirst;
        } else if (c == '[') {
            const qsizetype end = code.indexOf(']', i + 1);
            i = end < 0 ? code.size() : end;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;  // the next character is shown, or sizes a gap, or fills
            literal = literal || inFirst;
        } else if (c == ';') {
            inFirst = false;
            bare += c;
        } else {
            bare += c;
            if (inFirst) first += c;
        }
    }
    QString lower = bare.toLower();
    lower.remove(QStringLiteral("am/pm")).remove(QStringLiteral("a/p"));
    const bool time = lower.contains('h') || lower.contains('s');
    const bool date = lower.contains('y') || lower.contains('d') || (lower.contains('m') && !time);
    if (date && time) return {CellFormat::DateTime};
    if (date) return {CellFormat::Date};
    if (time) return {CellFormat::Time};
    if (!literal && first.size() >= 2 && first.count('0') == first.size())
        return {CellFormat::Padded, int(first.size())};
    return {};
}

// The number format of each cell style (the index a cell's `s` names).
QList<CellFormat> cellFormats(const QByteArray& styles) {
    QHash<int, QString> codes;
    QList<int> ids;
    QXmlStreamReader x(styles);
    bool inCellXfs = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("numFmt")) {
            codes.insert(x.attributes().value("numFmtId").toInt(),
                         x.attributes().value("formatCode").toString());
        } else if (x.isStartElement() && x.name() == QLatin1String("cellXfs")) {
            inCellXfs = true;
        } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        } else if (x.isStartElement() && inCellXfs && x.name() == QLatin1String("xf")) {
            ids << x.attributes().value("numFmtId").toInt();
        }
    }
    // Dates that read as plain numbers would go in unnoticed: a style sheet
    // that cannot be read is refused.
    if (x.hasError()) throw ImportFileError(QStringLiteral("工作簿的样式格式错误：%1").arg(x.errorString()));
    QList<CellFormat> out;
    out.reserve(ids.size());
    for (int id : ids) out << (codes.contains(id) ? formatOfCode(codes.value(id)) : builtinFormat(id));
    return out;
}

// A serial day number of the workbook's date system as a date and time;
// nothing where no calendar day has it: before the first day, the 29th of
// February 1900 that the 1900 system counts (as the first spreadsheet
// programs did), or after 9999.
std::optional<QDateTime> fromSerial(double serial, bool date1904, bool needDate) {
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466.0) return std::nullopt;
    qint64 days = qint64(std::floor(serial));
    qint64 seconds = qRound64((serial - double(days)) * 86400.0);
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    QDate d;
    if (date1904) {
        d = QDate(1904, 1, 1).addDays(days);
    } else if (days > 60) {
        d = QDate(1899, 12, 30).addDays(days);
    } else if (days == 60 || days < 1) {
        if (needDate) return std::nullopt;
        d = QDate(1900, 1, 1);
    } else {
        d = QDate(1899, 12, 31).addDays(days);
    }
    if (!d.isValid() || d.year() > 9999) return std::nullopt;
    return QDateTime(d, QTime(0, 0).addSecs(int(seconds)));
}

QString dateText(const QDateTime& dt, CellFormat::Kind kind) {
    switch (kind) {
        case CellFormat::Time:
            return dt.time().toString(QStringLiteral("HH:mm:ss"));
        case CellFormat::DateTime:
            return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        default:
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    }
}

// A number cell as the spreadsheet shows it: a date as yyyy-mm-dd, a whole
// number in a padding format with its zeros; nothing when a date format
// holds a number no calendar has.
std::optional<QString> shownNumber(const QString& value, double d, const CellFormat& f, bool date1904) {
    switch (f.kind) {
        case CellFormat::Date:
        case CellFormat::DateTime:
        case CellFormat::Time: {
            const auto dt = fromSerial(d, date1904, f.kind != CellFormat::Time);
            if (!dt) return std::nullopt;
            return dateText(*dt, f.kind);
        }
        case CellFormat::Padded:
            if (std::abs(d) < 1e15 && d == std::floor(d)) {
                const QString digits = QString::number(qint64(std::abs(d))).rightJustified(f.digits, '0');
                return d < 0 ? '-' + digits : digits;
            }
            return numberText(value);
        case CellFormat::Plain:
            break;
    }
    return numberText(value);
}

// A date cell written as ISO 8601 text (t="d").
std::optional<QString> isoDateText(const QString& v) {
    const QString s = v.trimmed();
    const QTime time = QTime::fromString(s, Qt::ISODateWithMs);
    if (time.isValid()) return time.toString(QStringLiteral("HH:mm:ss"));
    const QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid() || dt.date().year() < 1 || dt.date().year() > 9999) return std::nullopt;
    return dateText(dt, dt.time() == QTime(0, 0) ? CellFormat::Date : CellFormat::DateTime);
}

// The sizes the archive declares for its members, added up, before any is
// unpacked: a zip bomb is refused without unpacking it.
void requireSaneSize(zip_t* z) {
    const zip_int64_t n = zip_get_num_entries(z, 0);
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) != 0) continue;
        if (!(st.valid & ZIP_STAT_SIZE)) continue;
        total += std::min<zip_uint64_t>(st.size, zip_uint64_t(kMaxWorkbookBytes) + 1);
        if (total > zip_uint64_t(kMaxWorkbookBytes)) {
            throw ImportFileError(
                QStringLiteral("工作簿解压后超过 %1 MB，不能导入").arg(kMaxWorkbookBytes / (1024 * 1024)));
        }
    }
}

struct WorkbookParts {
    QString sheet = QStringLiteral("xl/worksheets/sheet1.xml");  // the first sheet
    QString styles = QStringLiteral("xl/styles.xml");
    bool date1904 = false;  // day 0 is 1904-01-01 (spreadsheets made on old Macs)
};

QString memberOf(const QString& target) {
    return target.startsWith('/') ? target.mid(1) : QStringLiteral("xl/") + target;
}

WorkbookParts workbookParts(zip_t* z) {
    WorkbookParts parts;
    QString rid;  // the first <sheet>'s relation
    {
        QXmlStreamReader x(zipMember(z, "xl/workbook.xml"));
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement()) continue;
            if (x.name() == QLatin1String("workbookPr")) {
                const auto v = x.attributes().value("date1904");
                parts.date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (x.name() == QLatin1String("sheet") && rid.isEmpty()) {
                for (const QXmlStreamAttribute& a : x.attributes()) {
                    if (a.name() == QLatin1String("id")) rid = a.value().toString();
                }
            }
        }
    }
    QXmlStreamReader x(zipMember(z, "xl/_rels/workbook.xml.rels"));
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement() || x.name() != QLatin1String("Relationship")) continue;
        const QString target = x.attributes().value("Target").toString();
        if (!rid.isEmpty() && x.attributes().value("Id") == rid) parts.sheet = memberOf(target);
        if (x.attributes().value("Type").endsWith(QLatin1String("/styles"))) parts.styles = memberOf(target);
    }
    return parts;
}

}  // namespace

ImportTable readXlsx(const QString& path, const QStringList& required) {
    int err = 0;
    ZipPtr z(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err));
    if (!z) throw ImportFileError(QStringLiteral("无法打开工作簿 %1").arg(path));
    requireSaneSize(z.get());

    QStringList shared;
    {
        QXmlStreamReader x(zipMember(z.get(), "xl/sharedStrings.xml"));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) shared << readRichText(x);
        }
    }
    const WorkbookParts parts = workbookParts(z.get());
    const QList<CellFormat> formats = cellFormats(zipMember(z.get(), parts.styles));
    const QByteArray xml = zipMember(z.get(), parts.sheet);
    if (xml.isEmpty()) throw ImportFileError(QStringLiteral("工作簿中没有工作表"));

    ImportTable t;
    TableBuilder table(t, required);
    QXmlStreamReader x(xml);
    QStringList row;
    int rowNumber = 0;
    TableBuilder::Faults faults;  // what could not be read in the current row
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("row")) {
            row.clear();
            faults.clear();
            const int previous = rowNumber;
            rowNumber = x.attributes().value("r").toInt();
            // A row without its number follows the one before (never past the largest number).
            if (rowNumber <= 0)
                rowNumber = previous < std::numeric_limits<int>::max() ? previous + 1 : previous;
        } else if (x.isStartElement() && x.name() == QLatin1String("c")) {
            const QString type = x.attributes().value("t").toString();
            const CellFormat format = formats.value(x.attributes().value("s").toInt());
            int col = int(row.size());
            int r = 0;
            cellRef(x.attributes().value("r").toString(), col, r);
            QString value;
            bool hasValue = false;
            bool formula = false;
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == QLatin1String("v")) {
                    value = x.readElementText();
                    hasValue = true;
                } else if (x.isStartElement() && x.name() == QLatin1String("is")) {
                    value = readRichText(x);
                    hasValue = true;
                } else if (x.isStartElement() && x.name() == QLatin1String("f")) {
                    formula = true;
                    x.skipCurrentElement();
                } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
                    break;
                }
            }
            const QString cell = cellName(col, rowNumber);
            auto fault = [&](const QString& why) {
                faults.append({col, QStringLiteral("单元格 %1：%2").arg(cell, why)});
            };
            // A formula the writing program never calculated (openpyxl and
            // other libraries store none) has no value to take; an empty
            // text result is a value.
            if (formula && (!hasValue || (value.isEmpty() && type != QLatin1String("str")))) {
                fault(QStringLiteral("公式没有计算结果：请在表格程序中保存后再导入"));
                value.clear();
            } else if (type == QLatin1String("s")) {
                bool ok = false;
                const int index = value.trimmed().toInt(&ok);
                if (!ok || index < 0 || index >= shared.size()) {
                    fault(QStringLiteral("共享字符串“%1”不存在").arg(value));
                    value.clear();
                } else {
                    value = shared.at(index);
                }
            } else if (type == QLatin1String("b")) {
                if (value != QLatin1String("0") && value != QLatin1String("1"))
                    fault(QStringLiteral("不是逻辑值：%1").arg(value));
                value = value == QLatin1String("1") ? QStringLiteral("是") : QStringLiteral("否");
            } else if (type.isEmpty() || type == QLatin1String("n")) {
                bool ok = value.isEmpty();
                double d = 0;
                if (!ok) d = value.toDouble(&ok);
                if (!ok) {
                    fault(QStringLiteral("不是数字：%1").arg(value));
                } else if (!value.isEmpty()) {
                    const auto shown = shownNumber(value, d, format, parts.date1904);
                    if (!shown) fault(QStringLiteral("不是有效的日期：%1").arg(value));
                    value = shown.value_or(QString());
                }
            } else if (type == QLatin1String("d")) {
                const auto shown = isoDateText(value);
                if (!shown) fault(QStringLiteral("不是有效的日期：%1").arg(value));
                value = shown.value_or(QString());
            } else if (type == QLatin1String("e")) {
                fault(QStringLiteral("是错误值 %1").arg(value));
                value.clear();
            } else if (type != QLatin1String("str") && type != QLatin1String("inlineStr")) {
                fault(QStringLiteral("未知的单元格类型“%1”").arg(type));
            }
            while (row.size() < col) row << QString();
            if (row.size() == col) {
                row << value;
            } else {
                row[col] = value;
            }
        } else if (x.isEndElement() && x.name() == QLatin1String("row")) {
            table.add(rowNumber, row, faults);
        }
    }
    if (x.hasError()) throw ImportFileError(QStringLiteral("工作表格式错误：%1").arg(x.errorString()));
    table.finish();
    t.encoding = QStringLiteral("xlsx");
    return t;
}

ImportTable readImportFile(const QString& path, TextEncoding encoding, const QStringList& required) {
    if (QFileInfo(path).suffix().compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) == 0)
        return readXlsx(path, required);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw ImportFileError(QStringLiteral("无法打开文件 %1").arg(path));
    return parseCsv(f.readAll(), encoding, required);
}

}  // namespace lanyi
