#pragma once
// The window of every document: header panel, line grid, button bar and
// the three modes (new, change an unapproved document, view with
// 审核/反审核). Everything it shows comes from the document type's
// declaration: the header fields become look-up boxes, choice lists or text
// boxes, the lines are edited in TfrmEditInvoke with the type's price mode
// and warehouse. The window holds no rules of its own: it collects input,
// calls DocumentService and shows what it answers.
//
// A new document type gets its window with its declaration alone (ShowBill);
// a type that needs more derives from TfrmBaseBill and overrides the hooks.

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <functional>
#include <optional>

class QVBoxLayout;

#include "documents/document.h"
#include "documents/documentservice.h"
#include "framework/gui_keynav.h"
#include "framework/listmodel.h"

namespace lanyi {

class Session;
class TLookupBox;
class TfrmEditInvoke;

// The lines of a document as the grid shows them: 序号 first, then the
// product, figures, memo and the type's own line columns.
class BillLineModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit BillLineModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    void setDocument(const Document* doc);
    void refresh();
    QStringList fields() const;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    // Captions from the stored column layout, by field (a field not named keeps its own).
    void setCaptions(const QHash<QString, QString>& captions);

private:
    const Document* m_doc = nullptr;
    QHash<QString, QString> m_captions;
};

// What a document's window is opened for: entering a new document, changing
// an unapproved one, or viewing one (where it is approved or un-approved).
enum class BillMode { New = 1, Edit = 2, View = 3 };

class TfrmBaseBill : public TfrmBase {
    Q_OBJECT
public:
    TfrmBaseBill(Session& session, const DocumentType& type, BillMode mode, const QString& billNo,
                 QWidget* parent = nullptr);
    ~TfrmBaseBill() override;

    // Enters the mode given at construction; the opener calls it once the
    // window (and any subclass) is built.
    void start();
    // Enters a new document the program filled in (a purchase receipt still
    // without its supplier): the clerk completes and saves it.
    void startWith(const Document& draft);

    const DocumentType& type() const { return m_type; }
    Document& document() { return *m_doc; }
    Session& session() { return m_session; }
    // Empty until start() has entered the mode given at construction.
    std::optional<BillMode> Mode;
    QString BillNo;
    QString BillTitle;
    double Total = 0;

    // The controls of the declaration's header fields, by stored column.
    TLookupBox* lookup(const QString& column) const;
    QComboBox* choiceBox(const QString& column) const;
    QLineEdit* textBox(const QString& column) const;
    QWidget* fieldControl(const QString& column) const;

    void SetMode(BillMode mode);
    // The buttons' work.
    bool SaveBill();
    void ApproveOrUnapprove();
    void DeleteBill();
    virtual void AddLine();
    virtual void EditLine(bool productChangeable = true);
    void DeleteLine();
    void PrintBill();
    void ShowHelp();
    void RecalcTotal();
    // The column chooser of the line grid, stored under the detail table's name.
    void SetupGridColumns();
    // Shows the document's lines again after the window changed them.
    void refreshLines() { showLines(); }
    // The line dialog while it is open (tests drive it), else nullptr.
    TfrmEditInvoke* lineEditor() const { return m_lineEditor; }

signals:
    // A long piece of work starts under the progress bar (its label).
    void longWorkStarted(const QString& label);

public:
    class TGridTotals* grdTotals;  // the 合计 row under the lines

protected:
    // Hooks of a concrete document window.
    // Whether the line grid may show this line field to the user at all
    // (the column set-up cannot show what this refuses).
    virtual bool mayShowLineField(const QString& field) const {
        Q_UNUSED(field);
        return true;
    }
    virtual void ClearForNew();
    virtual void LoadRecord();
    virtual void FocusFirst();
    // Checks of the window's own before the service's; true: do not save.
    virtual bool CheckData() { return false; }
    // Whether the line dialog records the book quantity (stocktaking).
    virtual bool withBookQty() const { return false; }
    // Whether loading, saving and approving show their progress whatever the
    // number of lines (a stocktaking sheet is large as a rule).
    virtual bool largeDocuments() const { return false; }
    // Puts the focus where a refusal points (a field, the date, the lines).
    virtual void focusForMessage(const QString& message);
    // Runs a piece of work that may take long on a large document with the
    // window's progress bar showing, the window painted before it starts.
    void runLong(const QString& label, const std::function<void()>& work);
    // Adds a box of the window's own to the header, in a free cell of the
    // fields' last row (or a new row below).
    void placeInHeader(const QString& label, QWidget* control);
    // A document without lines (a voucher): no grid, no line tools.
    bool headerOnly() const { return m_type.detailTable.isEmpty(); }

    void reject() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The parts of the window, built in this order by the constructor.
    void buildTitleStrip(QVBoxLayout* v);
    void buildHeader();
    void buildGrid(QVBoxLayout* v);
    void buildButtonBar(QVBoxLayout* v);
    void wireButtons();
    void setEntryOrder(QVBoxLayout* v);
    void showHeader();
    // Takes the boxes into the document; false when a typed name finds nothing.
    bool readHeader();
    void showLines();
    void dateChanged();
    void runLineEditor(EditMode mode, int row, bool productChangeable);
    void saveGridWidths();
    // What the clerk has typed and chosen, as one text; the new document as
    // it was proposed is remembered, so that leaving it untouched asks nothing.
    QString entryText() const;
    void markUntouched();
    // Captions and hidden columns of the line grid; reload: read the stored layout again.
    void applyColumnLayout(bool reload = false);

    Session& m_session;
    const DocumentType& m_type;
    DocumentService m_service;
    std::optional<Document> m_doc;
    BillLineModel* m_lines;
    QList<QPair<const HeaderField*, QWidget*>> m_fieldControls;
    QList<int> m_freeSlots;
    TfrmEditInvoke* m_lineEditor = nullptr;
    BillMode m_startMode;
    bool m_closing = false;
    bool m_longRunning = false;
    bool m_widthsSaved = false;
    std::optional<QList<ListColumn>> m_columnLayout;
    QString m_untouchedText;

protected:
    // Button bar.
    QFrame* m_Panel1;
    QPushButton* m_btnSave;
    QPushButton* m_btnSH;
    QPushButton* m_btnDelete;
    QPushButton* m_btnPrint;
    QPushButton* m_btnHelp;
    QPushButton* m_btnCancel;
    QLabel* m_LBLSH;
    // What a long piece of work is doing, and its bar (shown only meanwhile).
    QLabel* m_lblLong;
    QProgressBar* m_pbLong;
    // Title strip and line tools.
    QFrame* m_Panel2;
    QLabel* m_lblTitle;
    QToolButton* m_BtnaddItem;
    QToolButton* m_BtneditItem;
    QToolButton* m_BtndelItem;
    QToolButton* m_SpeedButton4;  // column set-up of the line grid
    // Header.
    QFrame* m_Panel3;
    QLineEdit* m_edtNO;
    QDateEdit* m_pDate;
    QLineEdit* m_edtOper;
    QLineEdit* m_edtChecker;
    QLineEdit* m_edtZJE;
    QLineEdit* m_mMemo;
    QTableView* m_dbgrd1;
};

// The registered type of a window (a missing registration is a programming error).
const DocumentType& billType(const QString& typeName);

// Makes a document's window; a type registers one when it needs more than
// the declaration (extra controls, its own checks).
using BillWindowFactory = std::function<TfrmBaseBill*(Session& session, const DocumentType& type,
                                                      BillMode mode, const QString& billNo, QWidget* parent)>;
void setBillWindow(const QString& typeName, BillWindowFactory factory);
// The usual factory: a window class constructed as W(session, mode, billNo, parent).
template <class W>
void setBillWindowClass(const QString& typeName) {
    setBillWindow(typeName,
                  [](Session& s, const DocumentType&, BillMode mode, const QString& no, QWidget* parent) {
                      return static_cast<TfrmBaseBill*>(new W(s, mode, no, parent));
                  });
}

// Every registered type's action opens a new document of it.
void registerBillActions();

// Opens a document modally: new (billNo empty), to change, or to view.
// Entry and change are refused without the type's right, change also for an
// approved document; the refusal is shown. Returns the number the window
// ended on (empty when it did not open).
QString ShowBill(Session& session, const QString& typeName, BillMode mode, const QString& billNo = {},
                 QWidget* parent = nullptr);
// The document of a number, by its prefix (reports and lists open journal rows with it).
// Opens a filled-in new document for entry (the type's right checked as for
// a new one); returns the number it was saved under, or empty.
QString ShowDraftBill(Session& session, const Document& draft, QWidget* parent = nullptr);
QString ShowBillByNumber(Session& session, BillMode mode, const QString& billNo, QWidget* parent = nullptr);

}  // namespace lanyi
