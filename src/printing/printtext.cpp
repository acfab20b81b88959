/*
 * Turns laid-out pages into monospaced text lines. Each page's items are bucketed into rows by
 * vertical position over the grid's line height. Each row is a Line of character cells, into which
 * texts and flat rules are written at columns taken from their x position. Rows are then emitted
 * in order, with empty lines for gaps, and pages are joined by form feeds.
 */
#include "printing/printtext.h"

#include <QMap>
#include <cmath>

namespace lanyi {

namespace {

// Code points from U+2E80 up count as two columns and the rest as one, so widthOf and alignment
// work in columns rather than characters.
int cellsOf(QChar c) { return c.unicode() >= 0x2E80 ? 2 : 1; }

int widthOf(const QString& s) {
    int w = 0;
    for (QChar c : s) w += cellsOf(c);
    return w;
}

// One output line as cells; the second half of a wide character holds a null.
struct Line {
    QList<QChar> cells;
    void put(int col, const QString& text) {
        col = std::max(col, 0);
        for (QChar c : text) {
            const int n = cellsOf(c);
            while (cells.size() < col + n) cells << QChar(' ');
            // A wide character partly overwritten leaves a space, never half a glyph.
            if (cells.at(col).isNull() && col > 0) cells[col - 1] = ' ';
            if (col + n < cells.size() && cells.at(col + n).isNull()) cells[col + n] = ' ';
            cells[col] = c;
            // The null marks the right half of a wide character; text() skips it, so the glyph
            // appears once.
            if (n == 2) cells[col + 1] = QChar();
            col += n;
        }
    }
    QString text() const {
        QString s;
        for (QChar c : cells) {
            if (!c.isNull()) s += c;
        }
        while (s.endsWith(' ')) s.chop(1);
        return s;
    }
};

}  // namespace

QString renderPlainText(const PrintDocument& doc, const TextGrid& grid) {
    QStringList pages;
    for (const LaidOutPage& page : doc.pages) {
        QMap<int, Line> lines;
        for (const PlacedItem& it : page.items) {
            const double x = it.rect.left() - doc.page.left;
            // With the default grid, an item whose centre is 11.25 mm below the top margin lands
            // on row floor(11.25 / 4.5) = 2, and an x of 20 mm maps to column 10.
            const int row = int(std::floor((it.rect.center().y() - doc.page.top) / grid.lineHeight));
            // Only nearly flat lines, under 0.5 mm tall, become dashes; rectangles, images,
            // barcodes and other lines produce no text.
            if (it.kind == ObjectKind::Line && it.rect.height() < 0.5) {
                const int a = int(std::lround(x / grid.charWidth));
                const int b = int(std::lround((x + it.rect.width()) / grid.charWidth));
                lines[row].put(a, QString(std::max(b - a, 0), '-'));
                continue;
            }
            if (it.kind != ObjectKind::Text || it.text.isEmpty()) continue;
            const QStringList parts = it.text.split('\n');
            const int span = int(std::floor(it.rect.width() / grid.charWidth));
            const int left = int(std::lround(x / grid.charWidth));
            // A multi-line text starts at the row of its top edge and takes one row per part,
            // while a single line uses the row of its centre.
            int r = parts.size() > 1 ? int(std::floor((it.rect.top() - doc.page.top) / grid.lineHeight)) : row;
            for (const QString& p : parts) {
                const int w = widthOf(p);
                int col = left;
                if (it.align == HAlign::Right) col = left + span - w;
                else if (it.align == HAlign::Center) col = left + (span - w) / 2;
                lines[r++].put(std::max(col, left - std::max(0, w - span)), p);
            }
        }
        QStringList out;
        // QMap keeps rows sorted, so negative rows print first and gaps become empty lines.
        int next = lines.isEmpty() ? 0 : std::min(0, lines.firstKey());
        for (auto i = lines.cbegin(); i != lines.cend(); ++i) {
            while (next < i.key()) {
                out << QString();
                ++next;
            }
            out << i.value().text();
            next = i.key() + 1;
        }
        // Leading blank lines are only the top margin.
        while (!out.isEmpty() && out.first().isEmpty()) out.removeFirst();
        pages << out.join('\n');
    }
    return pages.join(QStringLiteral("\n\f")) + '\n';
}

}  // namespace lanyi
