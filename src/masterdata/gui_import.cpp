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
    edtFile = new QLineEdit(this);
    edtFile->setObjectName(QStringLiteral("edtFile"));
    edtFile->setReadOnly(true);
    fileRow->addWidget(edtFile, 1);
    btnBrowse = new QPushButton(QStringLiteral("浏览(&B)…"), this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    fileRow->addWidget(btnBrowse);
    fileRow->addSpacing(12);
    fileRow->addWidget(new QLabel(QStringLiteral("编码："), this));
    cbbEncoding = new QComboBox(this);
    cbbEncoding->setObjectName(QStringLiteral("cbbEncoding"));
    cbbEncoding->addItem(QStringLiteral("自动识别"), int(TextEncoding::Auto));
    cbbEncoding->addItem(QStringLiteral("UTF-8"), int(TextEncoding::Utf8));
    cbbEncoding->addItem(QStringLiteral("GB18030"), int(TextEncoding::Gb18030));
    fileRow->addWidget(cbbEncoding);
    v->addLayout(fileRow);

    auto* hint = new QLabel(QStringLiteral("第一行为列名（与%1表的列名相同）；CSV 或 Excel (.xlsx) 文件。"
                                           "编号已存在的行修改原记录。")
                                .arg(decl.title),
                            this);
    hint->setWordWrap(true);
    v->addWidget(hint);

    grdPreview = new QTableWidget(this);
    grdPreview->setObjectName(QStringLiteral("grdPreview"));
    grdPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPreview->verticalHeader()->setDefaultSectionSize(22);
    v->addWidget(grdPreview, 1);

    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    v->addWidget(lblInfo);
    pbImport = new QProgressBar(this);
    pbImport->setObjectName(QStringLiteral("pbImport"));
    pbImport->setValue(0);
    v->addWidget(pbImport);
    memProblems = new QPlainTextEdit(this);
    memProblems->setObjectName(QStringLiteral("memProblems"));
    memProblems->setReadOnly(true);
    memProblems->setMaximumHeight(110);
    memProblems->setPlaceholderText(QStringLiteral("有错误的行列在这里。"));
    v->addWidget(memProblems);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnImport = new QPushButton(QStringLiteral("导入(&I)"), this);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnImport->setEnabled(false);
    btnClose = new QPushButton(QStringLiteral("关闭(&X)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (auto* b : {btnImport, btnClose}) {
        b->setMinimumSize(75, 25);
        buttons->addWidget(b);
    }
    v->addLayout(buttons);

    connect(btnBrowse, &QPushButton::clicked, this, &TfrmImport::browse);
    connect(btnImport, &QPushButton::clicked, this, [this] { runImport(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbbEncoding, &QComboBox::currentIndexChanged, this, [this] {
        if (!edtFile->text().isEmpty()) openFile(edtFile->text());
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
    if (!path.isEmpty()) openFile(path);
}

bool TfrmImport::openFile(const QString& path) {
    edtFile->setText(path);
    memProblems->clear();
    pbImport->setValue(0);
    try {
        m_table = readImportFile(path, TextEncoding(cbbEncoding->currentData().toInt()));
    } catch (const ImportFileError& e) {
        m_table.reset();
        showPreview();
        ShowInfo(e.message());
        return false;
    }
    showPreview();
    return true;
}

void TfrmImport::showPreview() {
    grdPreview->clear();
    btnImport->setEnabled(bool(m_table));
    if (!m_table) {
        grdPreview->setRowCount(0);
        grdPreview->setColumnCount(0);
        lblInfo->clear();
        return;
    }
    const ImportTable& t = *m_table;
    const int rows = std::min(int(t.rows.size()), kPreviewRows);
    grdPreview->setColumnCount(int(t.header.size()));
    grdPreview->setHorizontalHeaderLabels(t.header);
    grdPreview->setRowCount(rows);
    QStringList lineLabels;
    for (int r = 0; r < rows; ++r) {
        lineLabels << QString::number(t.lines.value(r));
        for (int c = 0; c < t.header.size(); ++c)
            grdPreview->setItem(r, c, new QTableWidgetItem(t.rows[r].value(c)));
    }
    grdPreview->setVerticalHeaderLabels(lineLabels);
    grdPreview->resizeColumnsToContents();
    lblInfo->setText(
        QStringLiteral("共 %1 行（%2），下面是前 %3 行。").arg(t.rows.size()).arg(t.encoding).arg(rows));
}

bool TfrmImport::runImport() {
    if (!m_table) return false;
    memProblems->clear();
    btnImport->setEnabled(false);
    ImportOutcome out;
    try {
        out = importMasterData(m_session, m_decl, *m_table, [this](int done, int total) {
            pbImport->setMaximum(total);
            pbImport->setValue(done);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const DbError& e) {
        btnImport->setEnabled(true);
        ShowInfo(QStringLiteral("导入失败，没有导入任何记录：%1").arg(e.message()));
        return false;
    }
    btnImport->setEnabled(true);
    if (!out.ok()) {
        QStringList lines;
        for (const ImportProblem& p : out.problems) lines << describeProblem(p);
        memProblems->setPlainText(lines.join('\n'));
        pbImport->setValue(0);
        ShowInfo(QStringLiteral("导入失败，没有导入任何记录：共有%1处错误，请改正后再导入。")
                     .arg(out.problems.size()));
        return false;
    }
    ShowInfo(QStringLiteral("导入完成：新增%1条，修改%2条。").arg(out.inserted).arg(out.updated));
    return true;
}

}  // namespace lanyi
