#pragma once
// The list window behind every list: a read-only grid over one query, the
// standard buttons, and the operations every list shares. A list runs in
// browse mode (a single-instance child of the main window) or select mode
// (a modal picker that returns an ID and a name).

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <functional>
#include <memory>

#include "framework/exportwriters.h"
#include "framework/gfx_bandpictures.h"
#include "framework/gui_gridtotals.h"
#include "framework/gui_keynav.h"
#include "framework/listcontroller.h"

class QVBoxLayout;

namespace lanyi {

class TfrmBaseEdit;
class TfrmBaseList;
class Session;

// The search bar above a list's grid: moves the current row to the next row
// whose chosen column contains the text.
class TFamSearch : public QFrame {
    Q_OBJECT
public:
    // proposed: the field chosen at first (the list's name column), so the
    // box works at once.
    TFamSearch(TfrmBaseList& list, const QStringList& fields, const QString& proposed, QWidget* parent);
    void search();

private:
    void fieldChosen();
    TfrmBaseList& m_list;

    QComboBox* m_cbbItem;
    QLineEdit* m_edtValue;
    QPushButton* m_btnSearch;
};

struct PrintColumn {
    QString field;
    QString caption;
    int width = 0;
};

// How a list is opened: a child window of the main window to browse and
// edit in, or a modal picker that is closed by choosing a row.
enum class ListMode { Browse = 1, Select = 2 };

class TfrmBaseList : public TfrmBase {
    Q_OBJECT
public:
    using EditFactory = std::function<TfrmBaseEdit*(TfrmBaseList& list, EditMode mode)>;
    // Asks for an export file: returns the path and sets the filter's 1-based
    // index, or an empty path on cancel. Tests replace the file dialog with it.
    using SaveFileChooser =
        std::function<QString(QWidget* parent, const QString& suggested, int* filterIndex)>;

    // formName names the window's remembered place ("frmListDepart"). The
    // rows, stored layout and window place come from the session's account set.
    TfrmBaseList(QWidget* parent, Session& session, const QString& tableName, const ListQuery& query,
                 ListMode mode, const QString& formName);
    // The same on a connection of the caller's (the catalog's lists, opened
    // before any account set is): rows, stored layout and window place all
    // come from that database; the log entries go to the session, if any.
    TfrmBaseList(QWidget* parent, Database& db, Session* session, const QString& tableName,
                 const ListQuery& query, ListMode mode, const QString& formName);
    ~TfrmBaseList() override;

    void SetMinWidth(int w);
    void SetMinHeight(int h);
    void SetTitle(const QString& title);
    void SetEditClass(EditFactory f) { m_editFactory = std::move(f); }
    void setHelpTopic(const QString& topic) { m_helpTopic = topic; }
    // The column copied into SelectedName by Select.
    void setNameColumn(const QString& c) { m_nameColumn = c; }

    // Printing is wired from outside; without a handler "打印" stays hidden.
    static void setPrintHandler(std::function<void(TfrmBaseList&)> handler);
    static void setSaveFileChooser(SaveFileChooser chooser);

    // What a printer needs.
    QString title() const { return m_title; }
    ListModel& model() { return m_controller->model(); }
    QList<PrintColumn> printColumns() const;

    ListMode mode() const { return m_mode; }
    // The account set's session; nullptr for a catalog list opened before any set.
    Session* session() const { return m_session; }
    ListController& controller() { return *m_controller; }
    QTableView* grid() { return m_dbgrd1; }
    int currentRow() const;
    void setCurrentRow(int row);
    const QString& tableName() const { return m_table; }

    qint64 SelectedID = 0;
    QString SelectedName;

    // Operations of the standard buttons.
    virtual void Filter();
    virtual void Delete();
    virtual void Select();
    virtual void Print();
    virtual void Exit();
    virtual void ShowHelp();
    virtual void Refresh();
    virtual void ShowEditForm(EditMode mode);
    virtual void Search(const QString& name = {});
    virtual void OpenData();
    void AddNew();
    void Edit();
    void ExportGrid();
    // Writes the visible columns; false (after telling the user) on failure.
    bool exportTo(const QString& path, ExportFormat format);
    void MoveUp();
    void MoveDown();
    void SetupColumns();
    void RefreshAndKeep();
    // Shows every row again (the 清除筛选 button and F5), keeping the current row.
    void ClearFilter();
    // F5: ClearFilter; a list with query boxes runs its query again.
    virtual void RefreshByKey() { ClearFilter(); }
    // A picker: 选择 shows; adding, changing, deleting and moving rows are hidden.
    void showAsPicker();

signals:
    void rowsChanged();

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void reject() override;
    void done(int r) override;
    // Runs a unit of work started by the user; a database error is shown,
    // the window stays open with its previous rows.
    bool guarded(const std::function<void()>& work);
    void applyColumnLayout();
    // Shows the sums of the list's figures under the grid.
    void showTotals();
    void saveLayout();
    void showFilterState();
    // Whether the add, change, delete, move and column set-up buttons may write the tables.
    virtual bool mayWrite() const { return true; }
    // The time the rows are of, written above an export's header; none by default.
    virtual QString exportRange() const { return {}; }
    // Enables those buttons as mayWrite() says (a list calls it once its right is known).
    void enableWriting();
    // Whether the window took a stored size and place (select mode).
    bool placementRestored() const { return m_placementKnown; }

    QString m_table;
    QString m_formName;
    QString m_title;
    QString m_helpTopic;
    QString m_nameColumn;
    ListMode m_mode;
    Database& m_db;
    Session* m_session;
    EditFactory m_editFactory;
    TfrmBaseEdit* m_editDialog = nullptr;

private:
    // The parts of the window, built in this order by the constructor.
    void buildTitleBand(QVBoxLayout* v);
    void buildSearchPanel(QVBoxLayout* v);
    void buildGrid(QVBoxLayout* v);
    void buildButtons(QVBoxLayout* v);
    void wireButtons();
    void doubleClicked();
    QToolButton* pictureButton(BandPicture picture, const QString& text, const QString& hint);

    std::unique_ptr<ListController> m_controller;
    bool m_shown = false;
    bool m_layoutSaved = false;
    // Widths fitted to the rows shown, not stored: a list that opened empty
    // (the document lists until 查询) fits them again once rows come.
    bool m_fittedWidths = false;
    bool m_fittedEmpty = false;
    bool m_placementKnown = false;

protected:
    // Components, named as the windows of the system name them.
    QFrame* m_pnl2;
    QLabel* m_lblTitle;
    QFrame* m_pnl1;
    QTableView* m_dbgrd1;
    // The 合计 row under the grid: shown when the list has figures.
    TGridTotals* m_grdTotals;
    QFrame* m_pnl3;
    QPushButton* m_btnAddNew;
    QPushButton* m_btnEdit;
    QPushButton* m_btnDelete;
    QPushButton* m_btnHelp;
    QPushButton* m_btnPrint;
    QPushButton* m_btnexit;
    QToolButton* m_btnSelect;
    QToolButton* m_btnFilter;
    // Shown only while a filter hides rows.
    QLabel* m_lblFiltered;
    QToolButton* m_btnClearFilter;
    QToolButton* m_btnAsSave;
    QToolButton* m_btnUP;
    QToolButton* m_btnDown;
    QToolButton* m_btnColSet;
    TFamSearch* m_searchBar = nullptr;
};

}  // namespace lanyi
