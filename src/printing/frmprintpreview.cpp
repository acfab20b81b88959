/*
 * Shows a laid-out PrintDocument one page at a time as an image rendered at 96 dpi times the
 * chosen zoom, and prints it or exports it to PDF. Navigation of every kind (buttons, page box,
 * keys) goes through showPage, which clamps the page, updates the page box without feeding its
 * signal back, enables the buttons and calls render. A zoom change calls render directly. Printing
 * and export hand the whole document to paintDocument or writePdf with the layout from
 * pageLayoutFor.
 */
#include "printing/frmprintpreview.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "data/messages.h"
#include "framework/gui_common.h"
#include "printing/gfx_printrender.h"

namespace lanyi {

TfrmPrintPreview::TfrmPrintPreview(PrintDocument doc, QString title, QWidget* parent)
    : QDialog(parent), m_doc(std::move(doc)), m_title(std::move(title)) {
    // The constructor builds the button row and the scroll area, then calls showPage(0) last, once
    // every widget it touches exists.
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* print = new QPushButton(QStringLiteral("打印(&P)"), this);
    auto* pdf = new QPushButton(QStringLiteral("导出PDF(&E)"), this);
    m_first = new QPushButton(QStringLiteral("首页(&F)"), this);
    m_prev = new QPushButton(QStringLiteral("上一页(&U)"), this);
    m_next = new QPushButton(QStringLiteral("下一页(&N)"), this);
    m_last = new QPushButton(QStringLiteral("末页(&L)"), this);
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("pageBox"));
    // The upper bound is at least 1, so a document with no pages still gives the spin box a valid
    // range; showPage keeps the page at 0 then.
    m_pageBox->setRange(1, std::max(1, m_doc.pageCount()));
    m_pageBox->setToolTip(QStringLiteral("输入页码后回车"));
    // Without keyboard tracking, typing "12" does not jump to page 1 on the first digit;
    // valueChanged fires on Enter or when the box loses focus.
    m_pageBox->setKeyboardTracking(false);
    m_pageLabel = new QLabel(this);
    m_zoom = new QComboBox(this);
    // render reads the zoom back from this text by dropping the trailing '%', so each item must
    // stay a number followed by '%'; index 2 is 100%.
    m_zoom->addItems({"50%", "75%", "100%", "125%", "150%", "200%"});
    m_zoom->setCurrentIndex(2);
    auto* close = new QPushButton(QStringLiteral("关闭(&X)"), this);
    bar->addWidget(print);
    bar->addWidget(pdf);
    bar->addSpacing(12);
    bar->addWidget(m_first);
    bar->addWidget(m_prev);
    bar->addWidget(new QLabel(QStringLiteral("第"), this));
    bar->addWidget(m_pageBox);
    bar->addWidget(m_pageLabel);
    bar->addWidget(m_next);
    bar->addWidget(m_last);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(QStringLiteral("缩放："), this));
    bar->addWidget(m_zoom);
    bar->addStretch();
    bar->addWidget(close);
    root->addLayout(bar);
    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // The label gets no parent here; setWidget below hands it to the scroll area.
    m_image = new QLabel;
    m_image->setObjectName(QStringLiteral("pageImage"));
    m_scroll->setWidget(m_image);
    root->addWidget(m_scroll, 1);
    // Dialog buttons are auto-default, so Enter in the page box would click one of them; turning
    // that off leaves Enter to the page box.
    for (QPushButton* b : {print, pdf, m_first, m_prev, m_next, m_last, close}) b->setAutoDefault(false);
    connect(print, &QPushButton::clicked, this, &TfrmPrintPreview::printWithDialog);
    connect(pdf, &QPushButton::clicked, this, [this] {
        QString path =
            QFileDialog::getSaveFileName(this, QStringLiteral("导出PDF"), documentsFilePath(m_title + ".pdf"),
                                         QStringLiteral("PDF 文件 (*.pdf)"));
        if (path.isEmpty()) return;
        // A name typed without the extension gets ".pdf"; the check ignores case, so "x.PDF" is
        // kept as it is.
        if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
        // exportPdf reports its own failure, so only success is announced here.
        if (exportPdf(path)) ShowInfo(QStringLiteral("已导出到：") + QDir::toNativeSeparators(path));
    });
    connect(m_first, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(m_last, &QPushButton::clicked, this, [this] { showPage(m_doc.pageCount() - 1); });
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) {
        // The box is 1-based and m_page 0-based; the check skips a render when the box already
        // names the shown page.
        if (v - 1 != m_page) showPage(v - 1);
    });
    // These may step past either end; showPage clamps the result.
    connect(m_prev, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(m_zoom, &QComboBox::currentIndexChanged, this, [this] { render(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(sizeOnScreen(this, QSize(900, 760)));
    showPage(0);
}

void TfrmPrintPreview::showPage(int page) {
    // With no pages, max(0, -1) keeps the page at 0, and paintPage then draws nothing, so the
    // preview is a blank sheet.
    m_page = std::clamp(page, 0, std::max(0, m_doc.pageCount() - 1));
    m_pageLabel->setText(QStringLiteral("页 共 %1 页").arg(m_doc.pageCount()));
    {
        // Blocked so that setting the box does not emit valueChanged and call showPage again.
        const QSignalBlocker quiet(m_pageBox);
        m_pageBox->setValue(m_page + 1);
    }
    m_first->setEnabled(m_page > 0);
    m_prev->setEnabled(m_page > 0);
    // With 3 pages and m_page 2, 3 < 3 is false, so Next and Last are disabled on the last page.
    m_next->setEnabled(m_page + 1 < m_doc.pageCount());
    m_last->setEnabled(m_page + 1 < m_doc.pageCount());
    render();
}

void TfrmPrintPreview::render() {
    // "125%" chopped to "125" gives 1.25, so the page is rendered at 120 dpi.
    const double zoom = m_zoom->currentText().chopped(1).toDouble() / 100.0;
    const QImage img = renderPageImage(m_doc, m_page, 96 * zoom);
    m_image->setPixmap(QPixmap::fromImage(img));
    // The label is sized to the image so the scroll area can scroll over the whole page.
    m_image->resize(img.size());
}

bool TfrmPrintPreview::exportPdf(const QString& path) {
    if (!writePdf(m_doc, path, m_title)) {
        ShowInfo(QStringLiteral("导出PDF出现错误！"));
        return false;
    }
    return true;
}

void TfrmPrintPreview::printWithDialog() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pageLayoutFor(m_doc));
    // Full-page mode puts the origin at the paper's corner, matching the zero margins of
    // pageLayoutFor, since the template places every item itself.
    printer.setFullPage(true);
    printer.setDocName(m_title);
    printer.setFromTo(1, m_doc.pageCount());
    QPrintDialog dlg(&printer, this);
    dlg.setMinMax(1, m_doc.pageCount());
    if (dlg.exec() != QDialog::Accepted) return;
    QList<int> pages;
    // fromPage and toPage are 0 when the user prints all pages, so the range falls back to
    // 1..pageCount; choosing 2 to 3 gives the 0-based list {1, 2}.
    const int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
    const int to = printer.toPage() > 0 ? printer.toPage() : m_doc.pageCount();
    for (int p = from; p <= to; ++p) pages << p - 1;
    if (!paintDocument(printer, m_doc, pages)) ShowInfo(QStringLiteral("打印出现错误！"));
}

void TfrmPrintPreview::keyPressEvent(QKeyEvent* e) {
    // Page Down and Page Up work with any modifier, Home and End only with Ctrl; every other key,
    // Esc included, goes on to QDialog.
    if (e->key() == Qt::Key_PageDown)
        showPage(m_page + 1);
    else if (e->key() == Qt::Key_PageUp)
        showPage(m_page - 1);
    else if (e->key() == Qt::Key_Home && e->modifiers() & Qt::ControlModifier)
        showPage(0);
    else if (e->key() == Qt::Key_End && e->modifiers() & Qt::ControlModifier)
        showPage(m_doc.pageCount() - 1);
    else
        QDialog::keyPressEvent(e);
}

}  // namespace lanyi
