/*
 * Builds the print window and the two entry points that open it. TfrmPrint owns a PrintSession
 * made from the caller's request. LoadStyles fills the style box from that session, and each
 * button calls Run, which selects the style named in the box, loads its template and prints,
 * previews or opens the designer on it. Printing goes to a process-wide sink when one is set, else
 * to the default printer, and every modal window opened here passes through execDialog so that a
 * hook can drive it instead of its own event loop. PrintDataSets calls LoadStyles before showing
 * the window; PrintGrid skips styles and previews a template built from the grid's columns.
 */
#include "printing/frmprint.h"

#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "data/messages.h"
#include "data/session.h"
#include "printing/frmprintdesigner.h"
#include "printing/frmprintpreview.h"
#include "printing/frmprintstyle.h"
#include "printing/gfx_printrender.h"

namespace lanyi {

namespace {

// A function-local static, built on first use and shared by every print window in the process; it
// stays empty until setPrintSink gives it a target.
PrintSink& sink() {
    static PrintSink s;
    return s;
}

// Shared the same way; while it is empty, dialogs run their own modal loop.
std::function<void(QDialog*)>& dialogHook() {
    static std::function<void(QDialog*)> h;
    return h;
}

// With a hook set, the dialog is handed to it instead of being executed, and the result is
// whatever the hook left on the dialog through accept, reject or done.
int execDialog(QDialog& d) {
    if (dialogHook()) {
        dialogHook()(&d);
        return d.result();
    }
    return d.exec();
}

}  // namespace

// Moving an empty function in makes sink() false again, so printToDefaultPrinter falls back to the
// real printer.
void setPrintSink(PrintSink s) {
    sink() = std::move(s);
}

bool printToDefaultPrinter(const PrintDocument& doc, const QString& title) {
    // A set sink takes the whole job: no printer check, no messages, and its answer is returned as
    // is.
    if (sink()) return sink()(doc, title);
    // Checked before any QPrinter is built, so a machine without printers gets a message instead
    // of a failed paint.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        ShowInfo(QStringLiteral("没有可用的打印机！"));
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pageLayoutFor(doc));
    // Full page: painting is measured from the paper's corner, not from the printable area.
    printer.setFullPage(true);
    printer.setDocName(title);
    printer.setCopyCount(1);
    printer.setCollateCopies(true);
    // Every page (the whole range), not only the first.
    printer.setPrintRange(QPrinter::AllPages);
    // A false result from paintDocument is reported here, so callers only see false and need not
    // show a message of their own.
    if (!paintDocument(printer, doc)) {
        ShowInfo(QStringLiteral("打印出现错误！"));
        return false;
    }
    return true;
}

void TfrmPrint::setDialogHook(std::function<void(QDialog*)> hook) {
    dialogHook() = std::move(hook);
}

// The session is created in the initialiser list and owns the request; the style box stays empty
// until LoadStyles is called.
TfrmPrint::TfrmPrint(Database& connection, PrintRequest request, QWidget* parent)
    : TfrmBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::WindowTitleHint),
      m_db(connection),
      m_session(std::make_unique<PrintSession>(connection, std::move(request))) {
    setWindowTitle(QStringLiteral("打印"));
    setFixedSize(185, 307);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xdd, 0xdd, 0xf0));
    setPalette(pal);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* pnl2 = new QWidget(this);
    pnl2->setObjectName(QStringLiteral("pnl2"));
    pnl2->setAutoFillBackground(true);
    QPalette tp = pnl2->palette();
    tp.setColor(QPalette::Window, QColor(0x64, 0xc6, 0xf4));
    pnl2->setPalette(tp);
    pnl2->setFixedHeight(30);
    auto* tl = new QHBoxLayout(pnl2);
    tl->setContentsMargins(10, 0, 8, 0);
    auto* title = new QLabel(QStringLiteral("打印"), pnl2);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSize(tf.pointSize() + 2);
    title->setFont(tf);
    tl->addWidget(title);
    tl->addStretch();
    root->addWidget(pnl2);
    auto* pnl1 = new QWidget(this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    auto* l = new QVBoxLayout(pnl1);
    l->setContentsMargins(8, 6, 8, 6);
    l->setSpacing(3);
    auto button = [&](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, pnl1);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(169, 33);
        l->addWidget(b);
        return b;
    };
    m_btnPrint = button(QStringLiteral("开始打印&P"), "btnPrint");
    m_btnPrintview = button(QStringLiteral("打印预览&V"), "btnPrintview");
    m_btnExport = button(QStringLiteral("编辑样式&S"), "btnExport");
    m_btnDesigen = button(QStringLiteral("设计报表&D"), "btnDesigen");
    m_btnGrid = button(QStringLiteral("按表格打印&G"), "btnGrid");
    m_btnGrid->setToolTip(QStringLiteral("按列表当前显示的列、标题和宽度打印"));
    // Shown only when the caller passed a printGrid function; the click handler checks it again
    // before calling.
    m_btnGrid->setVisible(bool(m_session->request().printGrid));
    m_btnExit = button(QStringLiteral("退出打印&E"), "btnExit");
    l->addSpacing(2);
    l->addWidget(new QLabel(QStringLiteral("切换样式："), pnl1));
    m_cbbStyle = new QComboBox(pnl1);
    m_cbbStyle->setObjectName(QStringLiteral("cbbStyle"));
    l->addWidget(m_cbbStyle);
    m_rb1 = new QRadioButton(QStringLiteral("全部打印"), pnl1);
    m_rb1->setObjectName(QStringLiteral("rb1"));
    m_rb2 = new QRadioButton(QStringLiteral("仅打印一笔"), pnl1);
    m_rb2->setObjectName(QStringLiteral("rb2"));
    // Run reads only rb2, so "全部打印" is simply the state where rb2 is not checked.
    m_rb1->setChecked(true);
    auto* radios = new QHBoxLayout;
    radios->setSpacing(4);
    radios->addWidget(m_rb1);
    radios->addWidget(m_rb2);
    l->addLayout(radios);
    l->addStretch();
    root->addWidget(pnl1, 1);
    connect(m_btnPrint, &QPushButton::clicked, this, [this] { Run(PrintRun::Print); });
    connect(m_btnPrintview, &QPushButton::clicked, this, [this] { Run(PrintRun::Preview); });
    connect(m_btnDesigen, &QPushButton::clicked, this, [this] { Run(PrintRun::Design); });
    connect(m_btnExport, &QPushButton::clicked, this, [this] { EditStyles(); });
    connect(m_btnGrid, &QPushButton::clicked, this, [this] {
        if (m_session->request().printGrid) m_session->request().printGrid(this);
    });
    connect(m_btnExit, &QPushButton::clicked, this, &QDialog::close);
    // Centres the window on the available area of its screen; without a screen the position is
    // left as it is.
    if (QWidget* w = window()) {
        const QRect screen = w->screen() ? w->screen()->availableGeometry() : QRect();
        if (screen.isValid()) move(screen.center() - rect().center());
    }
}

TfrmPrint::~TfrmPrint() = default;

// A DbError is swallowed and the box is refilled from whatever the session holds, with the
// session's selected index made current; EditStyles calls this again after the styles window
// closes.
void TfrmPrint::LoadStyles() {
    try {
        m_session->loadStyles();
    } catch (const DbError&) {
        // An unreadable table leaves the box empty; every command then says so.
    }
    m_cbbStyle->clear();
    m_cbbStyle->addItems(m_session->styleNames());
    m_cbbStyle->setCurrentIndex(m_session->selected());
}

bool TfrmPrint::Run(PrintRun kind) {
    // The style is taken from the box's text at the moment of the command, so choosing another
    // style in the box has no effect until the next button press.
    m_session->selectByName(m_cbbStyle->currentText());
    if (!m_session->loadTemplate()) {
        ShowInfo(QStringLiteral("获取报表出现错误！"));
        return false;
    }
    const bool onlyOne = m_rb2->isChecked();
    FontMeasurer fonts;
    // A template without a title prints under the request's category.
    const QString title = m_session->currentTemplate().title.isEmpty() ? m_session->request().category
                                                                       : m_session->currentTemplate().title;
    // Print and Preview each prepare a fresh document with its own FontMeasurer, living only for
    // this call.
    if (kind == PrintRun::Print) return printToDefaultPrinter(m_session->prepare(onlyOne, &fonts), title);
    if (kind == PrintRun::Preview) {
        TfrmPrintPreview preview(m_session->prepare(onlyOne, &fonts), title, this);
        execDialog(preview);
        return true;
    }
    // Design gives the designer a copy of the current template; the previewer below prepares from
    // the template being edited, not from the stored one.
    TfrmPrintDesigner designer(m_session->currentTemplate(), this);
    designer.setFields(
        m_session->request().master ? m_session->request().master->fieldNames() : QStringList(),
        m_session->request().detail ? m_session->request().detail->fieldNames() : QStringList());
    // Captures this and onlyOne by value; the designer runs modally within this call, so the
    // session it reaches is still alive.
    designer.setPreviewer([this, onlyOne](const PrintTemplate& t) {
        FontMeasurer f;
        return m_session->prepare(t, onlyOne, &f);
    });
    // The saver writes the designer's JSON through the session and reports failure itself, so the
    // designer only needs the true or false.
    designer.setSaver([this](const QByteArray& design) {
        if (!m_session->saveTemplate(design)) {
            ShowInfo(QStringLiteral("保存报表出现错误！"));
            return false;
        }
        return true;
    });
    execDialog(designer);
    return true;
}

void TfrmPrint::EditStyles() {
    // After the styles window closes, the box is reloaded so that styles added, renamed or removed
    // there show up.
    TfrmPrintStyle styles(m_db, m_session->request().category, this);
    execDialog(styles);
    LoadStyles();
}

// The window lives on the stack for the modal call; the request keeps the master's address, which
// holds because the call returns only after the window closes.
void PrintDataSets(Session& session, const QString& category, const PrintDataSet& master,
                   const PrintDataSet* detail, const QString& var1, const QString& var2, const QString& var3,
                   const QString& var4, PrintValueCallback values, QWidget* parent,
                   std::function<void(QWidget*)> printGrid) {
    // Data sets are only read here; the grids showing them keep their state.
    TfrmPrint frm(session.db(),
                  PrintRequest{category, &master, detail, var1, var2, var3, var4, std::move(values),
                               PrintIdentity::of(&session), std::move(printGrid)},
                  parent);
    frm.LoadStyles();
    execDialog(frm);
}

void PrintGrid(const PrintIdentity& who, const QString& title, const QList<GridColumn>& columns,
               const PrintDataSet& rows, QWidget* parent) {
    // No style table is involved: the template is built from the columns, and only COMPANY and
    // USER are answered as variables; any other name gets nullopt.
    const PrintTemplate t = buildGridTemplate(title, columns, &rows);
    PrintOptions o;
    o.decimals = who.decimals;
    // The lambda copies who, so the callback carries its own company, user and decimals.
    const auto values = [who](const QString& n) -> std::optional<QVariant> {
        if (n == QLatin1String("COMPANY")) return QVariant(who.company);
        if (n == QLatin1String("USER")) return QVariant(who.user);
        return std::nullopt;
    };
    FontMeasurer fonts;
    // The engine runs straight on the rows without a PrintSession, so there is no one-row choice:
    // every row prints.
    TfrmPrintPreview preview(PrintEngine(t, &rows, nullptr, values, o, &fonts).run(), title, parent);
    execDialog(preview);
}

void PrintGrid(const PrintIdentity& who, const QString& title, const QList<GridColumn>& columns,
               const QAbstractItemModel* model, QWidget* parent) {
    // Fields by the query's column names (a QSqlQueryModel), else by the header texts.
    const ModelDataSet rows(model);
    PrintGrid(who, title, columns, rows, parent);
}

}  // namespace lanyi
