/*
 * A modal import dialog for one master table. The user picks a file and an encoding, the file is
 * read into an ImportTable shown as a preview, and Import hands the whole table to
 * importMasterData. m_table is the shared state: openFile sets or resets it, it decides whether
 * the preview and the Import button show anything, and it is what runImport sends. Changing the
 * encoding rereads the chosen file. When the import reports problems, each is listed and the
 * dialog reports that nothing was imported.
 */
#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "data/database.h"
#include "data/messages.h"
#include "data/refusal.h"
#include "data/session.h"
#include "masterdata/gui_masterdata.h"
#include "masterdata/masterimport.h"

namespace lanyi {

namespace {

// A replaceable chooser shared by every import dialog; while it is empty, browse opens the
// standard file dialog.
TfrmImport::FileChooser& fileChooser() {
    static TfrmImport::FileChooser c;
    return c;
}

}  // namespace

void TfrmImport::setFileChooser(FileChooser c) {
    fileChooser() = std::move(c);
}

TfrmImport::TfrmImport(Session& session, const MasterTableDecl& decl, QWidget* parent)
    : TfrmBase(parent), m_session(session), m_decl(decl) {
    setObjectName(QStringLiteral("TfrmImport"));
    setWindowTitle(QStringLiteral("导入") + decl.title);
    setModal(true);
    auto* v = new QVBoxLayout(this);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("文件："), this));
    m_edtFile = new QLineEdit(this);
    m_edtFile->setObjectName(QStringLiteral("edtFile"));
    m_edtFile->setReadOnly(true);
    fileRow->addWidget(m_edtFile, 1);
    m_btnBrowse = new QPushButton(QStringLiteral("浏览(&B)…"), this);
    m_btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    fileRow->addWidget(m_btnBrowse);
    fileRow->addSpacing(12);
    fileRow->addWidget(new QLabel(QStringLiteral("编码："), this));
    m_cbbEncoding = new QComboBox(this);
    m_cbbEncoding->setObjectName(QStringLiteral("cbbEncoding"));
    // Each item stores its TextEncoding as int data, which openFile reads back.
    m_cbbEncoding->addItem(QStringLiteral("自动识别"), int(TextEncoding::Auto));
    m_cbbEncoding->addItem(QStringLiteral("UTF-8"), int(TextEncoding::Utf8));
    m_cbbEncoding->addItem(QStringLiteral("GB18030"), int(TextEncoding::Gb18030));
    m_cbbEncoding->addItem(QStringLiteral("UTF-16LE"), int(TextEncoding::Utf16Le));
    m_cbbEncoding->addItem(QStringLiteral("UTF-16BE"), int(TextEncoding::Utf16Be));
    fileRow->addWidget(m_cbbEncoding);
    v->addLayout(fileRow);

    auto* hint = new QLabel(
        QStringLiteral("标题行为列名（与%1表的列名相同），在前10行之内；CSV 或 Excel (.xlsx) 文件。"
                       "编号已存在的行修改原记录。")
            .arg(decl.title),
        this);
    hint->setWordWrap(true);
    v->addWidget(hint);

    m_grdPreview = new QTableWidget(this);
    m_grdPreview->setObjectName(QStringLiteral("grdPreview"));
    m_grdPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grdPreview->verticalHeader()->setDefaultSectionSize(22);
    v->addWidget(m_grdPreview, 1);

    m_lblInfo = new QLabel(this);
    m_lblInfo->setObjectName(QStringLiteral("lblInfo"));
    v->addWidget(m_lblInfo);
    m_pbImport = new QProgressBar(this);
    m_pbImport->setObjectName(QStringLiteral("pbImport"));
    m_pbImport->setValue(0);
    v->addWidget(m_pbImport);
    m_memProblems = new QPlainTextEdit(this);
    m_memProblems->setObjectName(QStringLiteral("memProblems"));
    m_memProblems->setReadOnly(true);
    m_memProblems->setMaximumHeight(110);
    m_memProblems->setPlaceholderText(QStringLiteral("有错误的行列在这里。"));
    v->addWidget(m_memProblems);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_btnImport = new QPushButton(QStringLiteral("导入(&I)"), this);
    m_btnImport->setObjectName(QStringLiteral("btnImport"));
    m_btnImport->setEnabled(false);
    m_btnClose = new QPushButton(QStringLiteral("关闭(&X)"), this);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    for (auto* b : {m_btnImport, m_btnClose}) {
        b->setMinimumSize(75, 25);
        buttons->addWidget(b);
    }
    v->addLayout(buttons);

    connect(m_btnBrowse, &QPushButton::clicked, this, &TfrmImport::browse);
    // Wrapped in a lambda because runImport returns a bool.
    connect(m_btnImport, &QPushButton::clicked, this, [this] { runImport(); });
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The file is reread only when one has been chosen.
    connect(m_cbbEncoding, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_edtFile->text().isEmpty()) openFile(m_edtFile->text());
    });
    resize(760, 520);
}

void TfrmImport::browse() {
    QString path;
    if (fileChooser()) {
        path = fileChooser()(this);
    } else {
        path =
            QFileDialog::getOpenFileName(this, QStringLiteral("选择要导入的文件"),
                                         QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                         QStringLiteral("表格文件 (*.csv *.xlsx *.txt);;所有文件 (*)"));
    }
    // A cancelled choice gives an empty path and keeps the current file.
    if (!path.isEmpty()) openFile(path);
}

bool TfrmImport::openFile(const QString& path) {
    // The path stays shown even when reading fails, so picking another encoding retries the same
    // file.
    m_edtFile->setText(path);
    m_memProblems->clear();
    m_pbImport->setValue(0);
    try {
        m_table = readMasterImportFile(m_decl, path, TextEncoding(m_cbbEncoding->currentData().toInt()));
    } catch (const ImportFileError& e) {
        // On a read error the table is dropped, which clears the preview and disables Import
        // before the message appears.
        m_table.reset();
        showPreview();
        ShowInfo(e.message());
        return false;
    }
    showPreview();
    return true;
}

void TfrmImport::showPreview() {
    m_grdPreview->clear();
    m_btnImport->setEnabled(bool(m_table));
    if (!m_table) {
        m_grdPreview->setRowCount(0);
        m_grdPreview->setColumnCount(0);
        m_lblInfo->clear();
        return;
    }
    const ImportTable& t = *m_table;
    // Shows at most kPreviewRows rows, e.g. all 3 when only 3 were read.
    const int rows = std::min(int(t.rows.size()), kPreviewRows);
    m_grdPreview->setColumnCount(int(t.header.size()));
    m_grdPreview->setHorizontalHeaderLabels(t.header);
    m_grdPreview->setRowCount(rows);
    QStringList lineLabels;
    for (int r = 0; r < rows; ++r) {
        // The row labels are the file line numbers from t.lines, not row indexes; value(r) gives 0
        // when no line is recorded.
        lineLabels << QString::number(t.lines.value(r));
        for (int c = 0; c < t.header.size(); ++c)
            m_grdPreview->setItem(r, c, new QTableWidgetItem(t.rows[r].value(c)));
    }
    m_grdPreview->setVerticalHeaderLabels(lineLabels);
    m_grdPreview->resizeColumnsToContents();
    m_lblInfo->setText(
        QStringLiteral("共 %1 行（%2），下面是前 %3 行。").arg(t.rows.size()).arg(t.encoding).arg(rows));
}

bool TfrmImport::runImport() {
    if (!m_table) return false;
    m_memProblems->clear();
    // Import is disabled during the run, so the button cannot be pressed while processEvents runs.
    m_btnImport->setEnabled(false);
    ImportOutcome out;
    try {
        // The callback sets the maximum on every call. processEvents excludes user input, so the
        // window repaints while clicks and keys wait.
        out = importMasterData(m_session, m_decl, *m_table, [this](int done, int total) {
            m_pbImport->setMaximum(total);
            m_pbImport->setValue(done);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const DbError& e) {
        // After a database error the button is enabled again for another try, and the message says
        // nothing was imported.
        m_btnImport->setEnabled(true);
        ShowInfo(QStringLiteral("导入失败，没有导入任何记录：%1").arg(e.message()));
        return false;
    }
    m_btnImport->setEnabled(true);
    // Each problem is listed through describeProblem, and the progress bar is reset to 0.
    if (!out.ok()) {
        QStringList lines;
        for (const ImportProblem& p : out.problems) lines << describeProblem(p);
        m_memProblems->setPlainText(lines.join('\n'));
        m_pbImport->setValue(0);
        ShowInfo(QStringLiteral("导入失败，没有导入任何记录：共有%1处错误，请改正后再导入。")
                     .arg(out.problems.size()));
        return false;
    }
    // On success the counts of new and changed records are shown.
    ShowInfo(QStringLiteral("导入完成：新增%1条，修改%2条。").arg(out.inserted).arg(out.updated));
    return true;
}

}  // namespace lanyi
