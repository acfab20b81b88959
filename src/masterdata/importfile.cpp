#include "masterdata/importfile.h"

#include <zip.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace lanyi {

bool parseTextEncoding(const QString& name, TextEncoding& out) {
    const QString n = name.trimmed().toLower();
    if (n == "auto" || n.isEmpty()) {
        out = TextEncoding::Auto;
    } else if (n == "utf-8" || n == "utf8") {
        out = TextEncoding::Utf8;
    } else if (n == "gb18030" || n == "gbk" || n == "gb2312") {
        out = TextEncoding::Gb18030;  // GB18030 contains the other two
    } else {
        return false;
    }
    return true;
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

QString decodeText(const QByteArray& raw, TextEncoding encoding, QString* used) {
    QByteArray bytes = raw;
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    if (bom) bytes.remove(0, 3);
    bool ok = false;
    if (encoding == TextEncoding::Utf8 || (encoding == TextEncoding::Auto && bom)) {
        QString s = decodeUtf8(bytes, &ok);
        if (!ok) throw ImportFileError(QStringLiteral("文件不是有效的 UTF-8 文本"));
        *used = QStringLiteral("UTF-8");
        return s;
    }
    if (encoding == TextEncoding::Auto) {
        // Chinese text in GB18030 is almost never valid UTF-8, so a clean
        // UTF-8 decode decides.
        QString s = decodeUtf8(bytes, &ok);
        if (ok) {
            *used = QStringLiteral("UTF-8");
            return s;
        }
    }
    *used = QStringLiteral("GB18030");
    return decodeGb18030(bytes);
}

bool isBlank(const QStringList& row) {
    for (const QString& c : row) {
        if (!c.trimmed().isEmpty()) return false;
    }
    return true;
}

void addRow(ImportTable& t, QStringList row, int line, bool& headerSeen) {
    if (isBlank(row)) return;
    if (!headerSeen) {
        for (QString& c : row) c = c.trimmed();
        t.header = row;
        t.headerLine = line;
        headerSeen = true;
        return;
    }
    t.rows << row;
    t.lines << line;
}

}  // namespace

ImportTable parseCsv(const QByteArray& bytes, TextEncoding encoding) {
    ImportTable t;
    const QString text = decodeText(bytes, encoding, &t.encoding);
    // A header with tabs and no commas is a tab-separated file.
    const qsizetype firstEnd = text.indexOf('\n');
    const QString first = text.left(firstEnd < 0 ? text.size() : firstEnd);
    const QChar sep = first.contains('\t') && !first.contains(',') ? QChar('\t') : QChar(',');

    bool headerSeen = false;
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
            addRow(t, row, rowLine, headerSeen);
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
        addRow(t, row, rowLine, headerSeen);
    }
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

// A number cell as the user sees it: 6901234567890, not 6.90123456789E+12.
QString numberText(const QString& v) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) return v;
    if (std::abs(d) < 1e15 && d == std::floor(d)) return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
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

// "B5" for column 1 of row 5.
QString cellName(int col, int row) {
    QString letters;
    for (int c = col + 1; c > 0; c = (c - 1) / 26) letters.prepend(QChar('A' + (c - 1) % 26));
    return letters + QString::number(row);
}

QString firstSheetPath(zip_t* z) {
    // The first <sheet> of the workbook, found through the workbook's relations.
    QString rid;
    {
        QXmlStreamReader x(zipMember(z, "xl/workbook.xml"));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("sheet")) {
                for (const QXmlStreamAttribute& a : x.attributes()) {
                    if (a.name() == QLatin1String("id")) rid = a.value().toString();
                }
                break;
            }
        }
    }
    if (!rid.isEmpty()) {
        QXmlStreamReader x(zipMember(z, "xl/_rels/workbook.xml.rels"));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Relationship") &&
                x.attributes().value("Id") == rid) {
                QString target = x.attributes().value("Target").toString();
                if (target.startsWith('/')) return target.mid(1);
                return QStringLiteral("xl/") + target;
            }
        }
    }
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

}  // namespace

ImportTable readXlsx(const QString& path) {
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
    const QString sheet = firstSheetPath(z.get());
    const QByteArray xml = zipMember(z.get(), sheet);
    if (xml.isEmpty()) throw ImportFileError(QStringLiteral("工作簿中没有工作表"));

    ImportTable t;
    bool headerSeen = false;
    QXmlStreamReader x(xml);
    QStringList row;
    int rowNumber = 0;
    // What could not be read in the current row: (column, reason).
    QList<std::pair<int, QString>> faults;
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
            int col = int(row.size());
            int r = 0;
            cellRef(x.attributes().value("r").toString(), col, r);
            QString value;
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == QLatin1String("v")) {
                    value = x.readElementText();
                } else if (x.isStartElement() && x.name() == QLatin1String("is")) {
                    value = readRichText(x);
                } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
                    break;
                }
            }
            const QString cell = cellName(col, rowNumber);
            auto fault = [&](const QString& why) {
                faults.append({col, QStringLiteral("单元格 %1：%2").arg(cell, why)});
            };
            if (type == QLatin1String("s")) {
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
                if (!ok) value.toDouble(&ok);
                if (!ok) fault(QStringLiteral("不是数字：%1").arg(value));
                value = numberText(value);
            } else if (type == QLatin1String("e")) {
                fault(QStringLiteral("是错误值 %1").arg(value));
                value.clear();
            } else if (type != QLatin1String("str") && type != QLatin1String("inlineStr") &&
                       type != QLatin1String("d")) {
                fault(QStringLiteral("未知的单元格类型“%1”").arg(type));
            }
            while (row.size() < col) row << QString();
            if (row.size() == col) {
                row << value;
            } else {
                row[col] = value;
            }
        } else if (x.isEndElement() && x.name() == QLatin1String("row")) {
            if (faults.isEmpty()) {
                addRow(t, row, rowNumber, headerSeen);
                continue;
            }
            // A data row is not imported, and not lost either: the import
            // reports it. A header row still names the columns it can.
            if (!headerSeen) addRow(t, row, rowNumber, headerSeen);
            for (const auto& [col, reason] : faults) {
                const QString head = t.header.value(col);
                t.unreadable << UnreadableRow{rowNumber, head.isEmpty() ? cellName(col, rowNumber) : head,
                                              reason};
            }
        }
    }
    if (x.hasError()) throw ImportFileError(QStringLiteral("工作表格式错误：%1").arg(x.errorString()));
    t.encoding = QStringLiteral("xlsx");
    return t;
}

ImportTable readImportFile(const QString& path, TextEncoding encoding) {
    if (QFileInfo(path).suffix().compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) == 0)
        return readXlsx(path);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw ImportFileError(QStringLiteral("无法打开文件 %1").arg(path));
    return parseCsv(f.readAll(), encoding);
}

}  // namespace lanyi
