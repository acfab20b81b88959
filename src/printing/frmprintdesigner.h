#pragma once
// The template designer: the page's bands on a canvas, a palette of objects,
// the fields of the data and the variables to drop, a property panel, page
// set-up, undo, preview, and saving back to the style's row.

#include <QDialog>
#include <functional>
#include <optional>

#include "printing/printengine.h"
#include "printing/templateeditor.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGraphicsScene;
class QGraphicsView;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QToolBar;

namespace lanyi {

class TfrmPrintDesigner : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPrintDesigner(PrintTemplate tpl, QWidget* parent = nullptr);
    ~TfrmPrintDesigner() override;

    void setFields(const QStringList& master, const QStringList& detail);
    // Lays the template out over the data it prints: the preview, and the
    // check of its bar codes.
    void setPreviewer(std::function<PrintDocument(const PrintTemplate&)> previewer);
    // Why bar codes of the template cannot be drawn with the data it prints
    // (or, without a previewer, the codes it names itself); shown under the
    // canvas, kept current as the template changes.
    QStringList barcodeProblems() const { return m_barcodeProblems; }
    // Writes the design; false when it could not (the saver says why).
    void setSaver(std::function<bool(const QByteArray&)> saver) { m_saver = std::move(saver); }

    TemplateEditor& editor() { return m_editor; }
    bool saved() const { return m_savedOnce; }
    bool save();

    // Selection and the canvas, for the keyboard, the mouse and tests.
    QList<int> selectedObjects() const;
    void selectObject(int id);
    BandType currentBand() const { return m_band; }
    void setCurrentBand(BandType band);
    double pxPerMm() const { return m_k; }
    // Zoom in percent, one of kZoomSteps.
    int zoom() const;
    void setZoom(int percent);
    void zoomStep(int steps);
    static constexpr int kZoomSteps[] = {50, 75, 100, 125, 150, 200};
    // Scene positions of the selected object's grips, in Handle order; empty
    // unless exactly one object is selected.
    QList<QPointF> handlePositions() const;
    // Scene position of a point given in mm inside a band.
    QPointF scenePos(BandType band, QPointF mm) const;
    // The band and the position in mm under a scene point.
    bool bandAt(QPointF scenePos, BandType* band, QPointF* mm) const;
    // Adds a text object (a field, a variable or plain text) into a band.
    int dropText(BandType band, QPointF mm, const QString& text);

    // Called by the canvas when the mouse released moved objects.
    void objectsDragged(const QList<int>& ids, QPointF deltaPx);
    // Called by a grip when the mouse released it.
    void objectResized(int id, Handle handle, QPointF deltaPx);
    // Arrow keys move the selection a step; with Shift they resize it. True when taken.
    bool arrowKey(QKeyEvent* e);

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The parts of the window, in the order they are built.
    QToolBar* buildToolBar();
    QTabWidget* buildDropLists(QWidget* parent);
    void buildCanvas();
    QWidget* buildPropertyPanel(QWidget* parent);
    void connectPropertyPanel();
    void pickImage();

    void rebuild();
    void loadPanel();
    void applyPanel();
    void applyBand();
    void addObject(ObjectKind kind);
    void pageSetup();
    void preview();
    void updateActions();
    void updateHandles();
    void checkBarcodes();

    TemplateEditor m_editor;
    std::function<PrintDocument(const PrintTemplate&)> m_previewer;
    std::function<bool(const QByteArray&)> m_saver;
    QGraphicsScene* m_scene;
    QGroupBox* m_objectBox;
    QGroupBox* m_bandBox;
    QLabel* m_status;
    QLabel* m_barcodeNote;
    QStringList m_barcodeProblems;
    std::optional<PrintTemplate> m_checked;  // the template the note speaks of
    BandType m_band = BandType::MasterData;
    QList<int> m_selection;
    double m_k = 3.78;  // pixels per mm on the canvas
    bool m_loading = false;
    bool m_savedOnce = false;

    QGraphicsView* m_view;
    QListWidget* m_lstFields;
    QListWidget* m_lstVariables;

    // The toolbar and the property panel.
    QAction* m_actSave;
    QAction* m_actUndo;
    QAction* m_actRedo;
    QAction* m_actDelete;
    QAction* m_actPreview;
    QAction* m_actPage;
    QAction* m_actText;
    QAction* m_actLine;
    QAction* m_actRect;
    QAction* m_actImage;
    QAction* m_actBarcode;
    QAction* m_actExit;
    QDoubleSpinBox* m_edtX;
    QDoubleSpinBox* m_edtY;
    QDoubleSpinBox* m_edtW;
    QDoubleSpinBox* m_edtH;
    QDoubleSpinBox* m_edtSize;
    QDoubleSpinBox* m_edtBorderWidth;
    QDoubleSpinBox* m_edtBandHeight;
    QLineEdit* m_edtText;
    QLineEdit* m_edtFormat;
    QLineEdit* m_edtFill;
    QComboBox* m_cbbFamily;
    QComboBox* m_cbbAlign;
    QComboBox* m_cbbVAlign;
    QComboBox* m_cbbZoom;
    QCheckBox* m_chkBold;
    QCheckBox* m_chkItalic;
    QCheckBox* m_chkUnderline;
    QCheckBox* m_chkWrap;
    QCheckBox* m_chkLeft;
    QCheckBox* m_chkTop;
    QCheckBox* m_chkRight;
    QCheckBox* m_chkBottom;
    QCheckBox* m_chkRepeat;
    QCheckBox* m_chkGrow;
};

}  // namespace lanyi
