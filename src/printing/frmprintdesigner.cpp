/*
 * A modal editor for one PrintTemplate. A TemplateEditor holds the template with its undo history;
 * every change goes through it and is followed by rebuild(), which clears the scene and draws each
 * band as a caption strip and a white area holding one ObjectItem per object, at m_k pixels per
 * millimetre. Mouse drags, grip drags, arrow keys, drops and the property panel all end as editor
 * calls in millimetres, snapped to half a millimetre. m_selection keeps object ids across
 * rebuilds, and m_loading stops the widgets' own signals from writing back while the panel is
 * filled or the scene is rebuilt. The caller supplies a previewer and a saver; saving sends the
 * template's JSON to the saver, and closing accepts the dialog when any save succeeded.
 */
#include "printing/frmprintdesigner.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "data/messages.h"
#include "framework/gui_common.h"
#include "printing/frmprintpreview.h"
#include "printing/gfx_printrender.h"
#include "printing/printsession.h"

namespace lanyi {

namespace {

// The strip above each band and the space below it; both are scene pixels that do not grow with
// the zoom.
constexpr double kCaption = 16;  // band caption strip, pixels
constexpr double kGap = 4;
// kIdRole marks an ObjectItem with its object's id; kBandRole marks the band's strips. Band
// decoration has no kIdRole, which is how updateHandles tells objects from decoration.
constexpr int kIdRole = 1;  // QGraphicsItem data keys
constexpr int kBandRole = 2;
const char* const kMime = "text/plain";

// Fields and variables drag as their expression text.
class ExprList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    // Only the first dragged item counts; its UserRole expression goes out as plain text, which
    // DesignView::dropEvent turns into a text object.
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override {
        auto* m = new QMimeData;
        if (!items.isEmpty()) m->setText(items.first()->data(Qt::UserRole).toString());
        return m;
    }
    QStringList mimeTypes() const override { return {QString::fromLatin1(kMime)}; }
};

constexpr double kHandleSize = 7;  // pixels, whatever the zoom

// Draws one object as it was at the last rebuild: a copy of the object and the scale then in
// force. Every rebuild makes new items, so the copy does not go stale.
class ObjectItem : public QGraphicsRectItem {
public:
    ObjectItem(const PrintObject& o, double k) : m_o(o), m_k(k), m_shown(displayText(o.text)) {
        // At least 2 pixels each way, so an object of zero width or height (a horizontal or
        // vertical line) stays visible and can be clicked.
        setRect(0, 0, std::max(o.w * k, 2.0), std::max(o.h * k, 2.0));
        // Movable: the scene moves it freely and DesignScene hands the final offset to the
        // designer on release.
        setFlags(ItemIsMovable | ItemIsSelectable);
        setData(kIdRole, o.id);
        setZValue(2);
    }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
        const QRectF r = rect();
        QPen pen(Qt::black);
        // Border width in millimetres times the scale, never thinner than one pixel.
        pen.setWidthF(std::max(1.0, m_o.borderWidth * m_k));
        if (!m_o.fill.isEmpty()) p->fillRect(r, QColor(m_o.fill));
        if (m_o.kind == ObjectKind::Line) {
            p->setPen(pen);
            // A line runs from the top-left to the (w, h) corner, so h = 0 gives a horizontal line
            // and w = 0 a vertical one.
            p->drawLine(QPointF(0, 0), QPointF(m_o.w * m_k, m_o.h * m_k));
        } else if (m_o.kind == ObjectKind::Rect) {
            p->setPen(pen);
            p->drawRect(r);
        } else if (m_o.kind == ObjectKind::Barcode) {
            // A code of its own is drawn as it prints, a field as a sample
            // code; the corner says where the real one comes from. The quiet
            // zones are shaded: nothing may lie in them.
            const QString sample = m_o.text.contains('[') ? QStringLiteral("6901234567892") : m_o.text;
            paintBarcode(*p, r, m_k, sample, barcodeAlignment(m_o.align), true);
            QFont f = p->font();
            f.setPointSizeF(7);
            p->setFont(f);
            // The tag fits the shown text plus 2 pixels either side and sits in the object's
            // top-left corner.
            const QRectF tag = p->fontMetrics().boundingRect(m_shown).adjusted(-2, 0, 2, 0);
            const QRectF box(r.topLeft(), tag.size());
            p->fillRect(box, QColor(255, 255, 230));
            p->setPen(QColor(0x20, 0x20, 0x60));
            p->drawText(box, Qt::AlignCenter, m_shown);
        } else if (m_o.kind == ObjectKind::Image) {
            const QImage img = QImage::fromData(m_o.image);
            // Bytes that do not decode as a picture show the word "图片" in place of the image.
            if (img.isNull())
                p->drawText(r, Qt::AlignCenter, QStringLiteral("图片"));
            else
                p->drawImage(r, img);
        } else {
            QFont f = printFont(m_o.font);
            // Converts the point size so the text looks as it prints: points to millimetres
            // (25.4/72), times m_k pixels, back to points at the screen's dpi. At 100 % (m_k 3.78)
            // and 96 dpi a 10 pt font gives 10 × 25.4 × 3.78 / 96 ≈ 10.0 pt; at 200 % about 20 pt.
            // Without a screen 96 dpi is assumed.
            const double dpi = QGuiApplication::primaryScreen()
                                   ? QGuiApplication::primaryScreen()->logicalDotsPerInchY()
                                   : 96;
            f.setPointSizeF(std::max(1.0, m_o.font.size * 25.4 * m_k / dpi));
            p->setFont(f);
            p->setPen(QColor(0x20, 0x20, 0x60));
            // Any horizontal value other than Center or Right draws left, any vertical value other
            // than Top or Bottom draws centred.
            int flags = m_o.align == HAlign::Center  ? Qt::AlignHCenter
                        : m_o.align == HAlign::Right ? Qt::AlignRight
                                                     : Qt::AlignLeft;
            flags |= m_o.valign == VAlign::Top      ? Qt::AlignTop
                     : m_o.valign == VAlign::Bottom ? Qt::AlignBottom
                                                    : Qt::AlignVCenter;
            if (m_o.wrap) flags |= Qt::TextWordWrap;
            p->save();
            // The clip keeps long text inside the object's outline; save and restore keep the clip
            // from reaching the borders drawn after it.
            p->setClipRect(r);
            p->drawText(r.adjusted(2, 0, -2, 0), flags, m_shown);
            p->restore();
        }
        if (m_o.borders.any()) {
            p->setPen(pen);
            if (m_o.borders.left) p->drawLine(r.topLeft(), r.bottomLeft());
            if (m_o.borders.top) p->drawLine(r.topLeft(), r.topRight());
            if (m_o.borders.right) p->drawLine(r.topRight(), r.bottomRight());
            if (m_o.borders.bottom) p->drawLine(r.bottomLeft(), r.bottomRight());
        }
        // A selected object gets a dashed blue outline; an unselected text without borders gets a
        // dotted grey one, so that empty or blank texts can still be found.
        if (isSelected()) {
            QPen sel(QColor(0, 120, 215));
            sel.setStyle(Qt::DashLine);
            p->setPen(sel);
            p->setBrush(Qt::NoBrush);
            // One pixel in from the right and bottom, so the 1-pixel pen stays inside the item's
            // rect.
            p->drawRect(r.adjusted(0, 0, -1, -1));
        } else if (!m_o.borders.any() && m_o.kind == ObjectKind::Text) {
            p->setPen(QPen(QColor(200, 200, 210), 1, Qt::DotLine));
            p->drawRect(r.adjusted(0, 0, -1, -1));
        }
    }

    const PrintObject& object() const { return m_o; }
    double scale() const { return m_k; }

private:
    PrintObject m_o;
    double m_k;
    QString m_shown;
};

// One of the eight grips of the selected object. Dragging it shows the new
// outline; the release hands the offset to the designer.
class HandleItem : public QGraphicsRectItem {
public:
    // A child of the object item, so it moves with it. Zoom changes m_k, not the view's transform,
    // so the grip stays 7 pixels square at every zoom.
    HandleItem(ObjectItem* parent, Handle h, TfrmPrintDesigner* owner)
        : QGraphicsRectItem(-kHandleSize / 2, -kHandleSize / 2, kHandleSize, kHandleSize, parent),
          m_handle(h),
          m_owner(owner) {
        setBrush(Qt::white);
        setPen(QPen(QColor(0, 120, 215), 1));
        setZValue(10);
        setAcceptedMouseButtons(Qt::LeftButton);
        // The cursor follows the edge: a diagonal for the corners, horizontal for the side grips,
        // vertical for the top and bottom ones.
        const bool diagonal = h == Handle::TopLeft || h == Handle::BottomRight;
        const bool anti = h == Handle::TopRight || h == Handle::BottomLeft;
        setCursor(diagonal                                    ? Qt::SizeFDiagCursor
                  : anti                                      ? Qt::SizeBDiagCursor
                  : (h == Handle::Left || h == Handle::Right) ? Qt::SizeHorCursor
                                                              : Qt::SizeVerCursor);
        place(parent->rect());
    }
    Handle handle() const { return m_handle; }
    // Where this grip sits on the outline.
    void place(const QRectF& r) {
        // Grip numbers go clockwise from the top-left: 0–2 the top row left to right, 3 the middle
        // of the right edge, 4–6 the bottom row right to left, 7 the middle of the left edge.
        const double xs[] = {r.left(), r.center().x(), r.right()};
        const double ys[] = {r.top(), r.center().y(), r.bottom()};
        static const int col[] = {0, 1, 2, 2, 2, 1, 0, 0};
        static const int row[] = {0, 0, 0, 1, 2, 2, 2, 1};
        setPos(xs[col[int(m_handle)]], ys[row[int(m_handle)]]);
    }

protected:
    // Accepting the press keeps it from reaching the object item, which would otherwise start
    // moving the object instead of resizing it.
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override {
        m_start = e->scenePos();
        e->accept();
    }
    // Starts from the object's stored size each time, so the outline is always the press position
    // plus the whole offset. Example: grip 4 dragged by (10, 5) pixels on a 40 × 20 outline gives
    // 50 × 25. The object itself is not changed until release.
    void mouseMoveEvent(QGraphicsSceneMouseEvent* e) override {
        auto* item = static_cast<ObjectItem*>(parentItem());
        const QPointF d = e->scenePos() - m_start;
        QRectF r(0, 0, std::max(item->object().w * item->scale(), 2.0),
                 std::max(item->object().h * item->scale(), 2.0));
        const int h = int(m_handle);
        // Left-edge grips (0, 6, 7) move the left edge but never past the right edge; the three
        // lines below do the same for the right, top and bottom edges.
        if (h == 0 || h == 6 || h == 7) r.setLeft(std::min(r.left() + d.x(), r.right()));
        if (h == 2 || h == 3 || h == 4) r.setRight(std::max(r.right() + d.x(), r.left()));
        if (h == 0 || h == 1 || h == 2) r.setTop(std::min(r.top() + d.y(), r.bottom()));
        if (h == 4 || h == 5 || h == 6) r.setBottom(std::max(r.bottom() + d.y(), r.top()));
        item->setRect(r);
        // The grips are the object item's only children, so each is placed again on the new
        // outline.
        for (QGraphicsItem* c : item->childItems()) static_cast<HandleItem*>(c)->place(r);
    }
    // Hands over the total offset in pixels; a click without a move changes nothing.
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override {
        const QPointF d = e->scenePos() - m_start;
        const int id = parentItem()->data(kIdRole).toInt();
        if (!d.isNull()) m_owner->objectResized(id, m_handle, d);
    }

private:
    Handle m_handle;
    TfrmPrintDesigner* m_owner;
    QPointF m_start;
};

// Turns a mouse drag of selected items into one editor move, and makes the clicked band current.
class DesignScene : public QGraphicsScene {
public:
    explicit DesignScene(TfrmPrintDesigner* owner) : QGraphicsScene(owner), m_owner(owner) {}

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* e) override {
        // The base class runs first, so the selection already includes what this click selected
        // when the start positions are recorded.
        QGraphicsScene::mousePressEvent(e);
        m_start.clear();
        for (QGraphicsItem* i : selectedItems()) m_start.insert(i->data(kIdRole).toInt(), i->pos());
        BandType b;
        QPointF mm;
        // Pressing anywhere over a band, even on empty space, makes that band current.
        if (m_owner->bandAt(e->scenePos(), &b, &mm)) m_owner->setCurrentBand(b);
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* e) override {
        // The base class ends the move first; the offsets are then read from the items' new
        // positions.
        QGraphicsScene::mouseReleaseEvent(e);
        QList<int> ids;
        QPointF delta;
        for (QGraphicsItem* i : selectedItems()) {
            const int id = i->data(kIdRole).toInt();
            // Items selected after the press (by the rubber band) have no start position and are
            // skipped.
            if (!m_start.contains(id)) continue;
            const QPointF d = i->pos() - m_start.value(id);
            if (!d.isNull()) {
                ids << id;
                // All moved items moved together, so the last non-zero offset stands for every one
                // of them.
                delta = d;
            }
        }
        m_start.clear();
        if (!ids.isEmpty()) m_owner->objectsDragged(ids, delta);
    }

private:
    TfrmPrintDesigner* m_owner;
    QHash<int, QPointF> m_start;
};

// The canvas: arrow keys go to the designer first, Ctrl+wheel zooms, and any text dragged in can
// be dropped.
class DesignView : public QGraphicsView {
public:
    DesignView(QGraphicsScene* s, TfrmPrintDesigner* owner) : QGraphicsView(s), m_owner(owner) {
        setAcceptDrops(true);
        setDragMode(QGraphicsView::RubberBandDrag);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (m_owner->arrowKey(e)) return;
        QGraphicsView::keyPressEvent(e);
    }
    void wheelEvent(QWheelEvent* e) override {
        if (e->modifiers() & Qt::ControlModifier) {
            // One zoom step per wheel event whatever the size of its delta; a purely horizontal
            // wheel event is swallowed without zooming.
            if (e->angleDelta().y() != 0) m_owner->zoomStep(e->angleDelta().y() > 0 ? 1 : -1);
            e->accept();
            return;
        }
        QGraphicsView::wheelEvent(e);
    }
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (e->mimeData()->hasText()) e->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* e) override {
        if (e->mimeData()->hasText()) e->acceptProposedAction();
    }
    void dropEvent(QDropEvent* e) override {
        BandType b;
        QPointF mm;
        // A drop below the last band lies in no band and is ignored.
        if (!m_owner->bandAt(mapToScene(e->position().toPoint()), &b, &mm)) return;
        m_owner->dropText(b, mm, e->mimeData()->text());
        e->acceptProposedAction();
    }

private:
    TfrmPrintDesigner* m_owner;
};

// Millimetre boxes: from 0 to max, one decimal, steps of half a millimetre to match snap().
QDoubleSpinBox* mmBox(QWidget* parent, double max = 1000) {
    auto* b = new QDoubleSpinBox(parent);
    b->setRange(0, max);
    b->setDecimals(1);
    b->setSingleStep(0.5);
    b->setSuffix(QStringLiteral(" mm"));
    return b;
}

// Pixels per millimetre at 100 %: about 96 pixels per inch divided by 25.4.
constexpr double kMmToPx = 3.78;  // at 100%

// Rounds to the nearest half millimetre: 12.3 gives round(24.6) / 2 = 12.5, 12.2 gives round(24.4)
// / 2 = 12.0.
double snap(double mm) {
    return std::round(mm * 2) / 2;
}

}  // namespace

// The widgets must all exist before rebuild(), because rebuild fills the property panel and the
// status line.
TfrmPrintDesigner::TfrmPrintDesigner(PrintTemplate tpl, QWidget* parent)
    : QDialog(parent), m_editor(std::move(tpl)) {
    setWindowTitle(QStringLiteral("设计报表 - %1").arg(m_editor.tpl().title));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->addWidget(buildToolBar());

    auto* split = new QSplitter(this);
    QWidget* tabs = buildDropLists(split);
    // Creates m_view, which the splitter needs next; the splitter then holds the lists, the canvas
    // and the panel in that order.
    buildCanvas();
    QWidget* props = buildPropertyPanel(split);
    split->addWidget(tabs);
    split->addWidget(m_view);
    split->addWidget(props);
    split->setStretchFactor(1, 1);
    split->setSizes({180, 800, 260});  // the canvas takes what the side panels leave
    root->addWidget(split, 1);
    m_barcodeNote = new QLabel(this);
    m_barcodeNote->setObjectName(QStringLiteral("lblBarcodeProblems"));
    m_barcodeNote->setWordWrap(true);
    m_barcodeNote->setStyleSheet(QStringLiteral("color: #c02020"));
    m_barcodeNote->hide();
    root->addWidget(m_barcodeNote);
    m_status = new QLabel(this);
    root->addWidget(m_status);

    connectPropertyPanel();
    // Set before maximising so that restoring the window has a size to return to.
    resize(1100, 720);  // the size it returns to from maximised
    setWindowState(windowState() | Qt::WindowMaximized);
    // A current band the template lacks falls back to the first band; a template without bands
    // keeps it, and the band box stays disabled.
    if (!m_editor.tpl().band(m_band) && !m_editor.tpl().bands.isEmpty())
        m_band = m_editor.tpl().bands.first().type;
    rebuild();
}

// Save, undo, the objects to add, the bands, page set-up, preview, zoom and exit.
QToolBar* TfrmPrintDesigner::buildToolBar() {
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A tool bar shows the captions without their Alt keys working: each
    // action takes its Alt key as a shortcut besides its own.
    auto altKey = [](QAction* a, const QKeySequence& key = {}) {
        QList<QKeySequence> keys;
        if (!key.isEmpty()) keys << key;
        if (const QKeySequence alt = QKeySequence::mnemonic(a->text()); !alt.isEmpty()) keys << alt;
        a->setShortcuts(keys);
    };
    auto action = [&](const QString& text, const QKeySequence& key, auto slot) {
        QAction* a = bar->addAction(text);
        altKey(a, key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    m_actSave = action(QStringLiteral("保存(&S)"), QKeySequence::Save, [this] { save(); });
    m_actSave->setObjectName(QStringLiteral("actSave"));
    m_actUndo = action(QStringLiteral("撤销(&Z)"), QKeySequence::Undo, [this] {
        m_editor.undo();
        rebuild();
    });
    m_actUndo->setObjectName(QStringLiteral("actUndo"));
    m_actRedo = action(QStringLiteral("重做(&Y)"), QKeySequence(Qt::CTRL | Qt::Key_Y), [this] {
        m_editor.redo();
        rebuild();
    });
    m_actRedo->setObjectName(QStringLiteral("actRedo"));
    m_actDelete = action(QStringLiteral("删除(&D)"), QKeySequence::Delete, [this] {
        // removeObjects reports whether anything went; only then is the selection cleared and the
        // scene rebuilt.
        if (m_editor.removeObjects(m_selection)) {
            m_selection.clear();
            rebuild();
        }
    });
    m_actDelete->setObjectName(QStringLiteral("actDelete"));
    bar->addSeparator();
    m_actText = action(QStringLiteral("文本(&T)"), {}, [this] { addObject(ObjectKind::Text); });
    m_actText->setObjectName(QStringLiteral("actText"));
    m_actLine = action(QStringLiteral("线条(&L)"), {}, [this] { addObject(ObjectKind::Line); });
    m_actLine->setObjectName(QStringLiteral("actLine"));
    m_actRect = action(QStringLiteral("矩形(&R)"), {}, [this] { addObject(ObjectKind::Rect); });
    m_actRect->setObjectName(QStringLiteral("actRect"));
    m_actImage = action(QStringLiteral("图片(&I)"), {}, [this] { addObject(ObjectKind::Image); });
    m_actImage->setObjectName(QStringLiteral("actImage"));
    m_actBarcode = action(QStringLiteral("条码(&C)"), {}, [this] { addObject(ObjectKind::Barcode); });
    m_actBarcode->setObjectName(QStringLiteral("actBarcode"));
    bar->addSeparator();
    auto* bands = new QMenu(this);
    // Each band type toggles: a band the template has is removed after a yes, one it lacks is
    // added and made current.
    for (BandType t : allBandTypes()) {
        QAction* a = bands->addAction(bandTypeCaption(t));
        connect(a, &QAction::triggered, this, [this, t] {
            if (m_editor.tpl().band(t)) {
                if (AskYesNo(QStringLiteral("确定要删除“%1”区域吗？").arg(bandTypeCaption(t))))
                    m_editor.removeBand(t);
            } else {
                m_editor.addBand(t);
                m_band = t;
            }
            rebuild();
        });
    }
    QAction* bandAction = bar->addAction(QStringLiteral("区域(&B)"));
    bandAction->setObjectName(QStringLiteral("actBands"));
    altKey(bandAction);
    bandAction->setMenu(bands);
    // Clicking the action itself pops the menu up just below its button on the tool bar.
    connect(bandAction, &QAction::triggered, this, [bands, bar, bandAction] {
        bands->popup(bar->mapToGlobal(bar->actionGeometry(bandAction).bottomLeft()));
    });
    m_actPage = action(QStringLiteral("页面设置(&G)"), {}, [this] { pageSetup(); });
    m_actPage->setObjectName(QStringLiteral("actPage"));
    m_actPreview = action(QStringLiteral("预览(&V)"), {}, [this] { preview(); });
    m_actPreview->setObjectName(QStringLiteral("actPreview"));
    bar->addSeparator();
    auto* zoomLabel = new QLabel(QStringLiteral("缩放(&M)"), bar);
    m_cbbZoom = new QComboBox(bar);
    m_cbbZoom->setObjectName(QStringLiteral("zoom"));
    // Each entry carries its percentage as data; the box starts on the 100 % entry.
    for (int z : kZoomSteps) m_cbbZoom->addItem(QStringLiteral("%1%").arg(z), z);
    m_cbbZoom->setCurrentIndex(
        int(std::find(std::begin(kZoomSteps), std::end(kZoomSteps), 100) - std::begin(kZoomSteps)));
    m_cbbZoom->setToolTip(QStringLiteral("Ctrl+滚轮也可缩放"));
    zoomLabel->setBuddy(m_cbbZoom);
    bar->addWidget(zoomLabel);
    bar->addWidget(m_cbbZoom);
    // The box is where the zoom is held: setZoom is reached through this signal, and zoom() reads
    // its data back.
    connect(m_cbbZoom, &QComboBox::currentIndexChanged, this,
            [this] { setZoom(m_cbbZoom->currentData().toInt()); });
    bar->addSeparator();
    m_actExit = action(QStringLiteral("退出(&X)"), {}, [this] { reject(); });
    m_actExit->setObjectName(QStringLiteral("actExit"));
    return bar;
}

// The data's fields and the variables, to drop on the canvas.
QTabWidget* TfrmPrintDesigner::buildDropLists(QWidget* parent) {
    auto* tabs = new QTabWidget(parent);
    m_lstFields = new ExprList(tabs);
    m_lstVariables = new ExprList(tabs);
    m_lstFields->setObjectName(QStringLiteral("lstFields"));
    m_lstVariables->setObjectName(QStringLiteral("lstVariables"));
    for (QListWidget* l : {m_lstFields, m_lstVariables}) {
        l->setDragEnabled(true);
        l->setDragDropMode(QAbstractItemView::DragOnly);
        connect(l, &QListWidget::itemActivated, this, [this](QListWidgetItem* i) {
            // Double-click or Enter on a field or variable places it at (0, 0) of the current
            // band; the canvas then takes the focus so the arrow keys move the new object.
            dropText(m_band, QPointF(0, 0), i->data(Qt::UserRole).toString());
            m_view->setFocus();
        });
    }
    tabs->addTab(m_lstFields, QStringLiteral("字段"));
    tabs->addTab(m_lstVariables, QStringLiteral("变量"));
    // The list shows the names; the template keeps the codes the printing reads.
    for (const Placeholder& p : placeholderCatalogue()) {
        auto* it = new QListWidgetItem(p.caption, m_lstVariables);
        // The tooltip shows the code in brackets that the object will store.
        it->setData(Qt::UserRole, QStringLiteral("[%1]").arg(p.code));
        it->setToolTip(QStringLiteral("[%1]").arg(p.code));
    }
    auto* pageNo = new QListWidgetItem(QStringLiteral("第 [页码] 页 共 [总页数] 页"), m_lstVariables);
    // Shown with the names of the page variables, stored with the PAGE and PAGES codes.
    pageNo->setData(Qt::UserRole, QStringLiteral("第 [PAGE] 页 共 [PAGES] 页"));
    tabs->setMinimumWidth(170);
    return tabs;
}

void TfrmPrintDesigner::buildCanvas() {
    m_scene = new DesignScene(this);
    m_view = new DesignView(m_scene, this);
    m_view->setObjectName(QStringLiteral("canvas"));
    m_view->setBackgroundBrush(QColor(0xe8, 0xe8, 0xee));
    m_view->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Ignored while m_loading: rebuild clears and reselects items, and that must not overwrite
    // m_selection. With exactly one object selected, its band becomes current.
    connect(m_scene, &QGraphicsScene::selectionChanged, this, [this] {
        if (m_loading) return;
        m_selection.clear();
        for (QGraphicsItem* i : m_scene->selectedItems()) m_selection << i->data(kIdRole).toInt();
        if (m_selection.size() == 1) {
            if (const Band* b = m_editor.tpl().bandOf(m_selection.first())) m_band = b->type;
        }
        loadPanel();
        updateActions();
        updateHandles();
    });
}

// The selected object's properties above those of the current band.
QWidget* TfrmPrintDesigner::buildPropertyPanel(QWidget* parent) {
    auto* props = new QWidget(parent);
    auto* pl = new QVBoxLayout(props);
    pl->setContentsMargins(2, 2, 2, 2);
    m_objectBox = new QGroupBox(QStringLiteral("对象"), props);
    auto* f = new QFormLayout(m_objectBox);
    m_edtText = new QLineEdit(m_objectBox);
    m_edtText->setObjectName(QStringLiteral("edtText"));
    m_edtX = mmBox(m_objectBox);
    m_edtX->setObjectName(QStringLiteral("edtX"));
    m_edtY = mmBox(m_objectBox);
    m_edtY->setObjectName(QStringLiteral("edtY"));
    m_edtW = mmBox(m_objectBox);
    m_edtW->setObjectName(QStringLiteral("edtW"));
    m_edtH = mmBox(m_objectBox);
    m_edtH->setObjectName(QStringLiteral("edtH"));
    m_cbbFamily = new QComboBox(m_objectBox);
    m_cbbFamily->setObjectName(QStringLiteral("cbbFamily"));
    m_cbbFamily->setEditable(true);
    m_cbbFamily->addItems({"WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "WenQuanYi Micro Hei Mono"});
    m_edtSize = new QDoubleSpinBox(m_objectBox);
    m_edtSize->setObjectName(QStringLiteral("edtSize"));
    m_edtSize->setRange(4, 72);
    m_edtSize->setDecimals(1);
    m_chkBold = new QCheckBox(QStringLiteral("粗体"), m_objectBox);
    m_chkBold->setObjectName(QStringLiteral("chkBold"));
    m_chkItalic = new QCheckBox(QStringLiteral("斜体"), m_objectBox);
    m_chkItalic->setObjectName(QStringLiteral("chkItalic"));
    m_chkUnderline = new QCheckBox(QStringLiteral("下划线"), m_objectBox);
    m_chkUnderline->setObjectName(QStringLiteral("chkUnderline"));
    auto* style = new QHBoxLayout;
    style->addWidget(m_chkBold);
    style->addWidget(m_chkItalic);
    style->addWidget(m_chkUnderline);
    m_cbbAlign = new QComboBox(m_objectBox);
    m_cbbAlign->setObjectName(QStringLiteral("cbbAlign"));
    m_cbbAlign->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    m_cbbVAlign = new QComboBox(m_objectBox);
    m_cbbVAlign->setObjectName(QStringLiteral("cbbVAlign"));
    m_cbbVAlign->addItems({QStringLiteral("顶端"), QStringLiteral("居中"), QStringLiteral("底端")});
    m_chkWrap = new QCheckBox(QStringLiteral("自动换行"), m_objectBox);
    m_chkWrap->setObjectName(QStringLiteral("chkWrap"));
    m_chkLeft = new QCheckBox(QStringLiteral("左"), m_objectBox);
    m_chkLeft->setObjectName(QStringLiteral("chkLeft"));
    m_chkTop = new QCheckBox(QStringLiteral("上"), m_objectBox);
    m_chkTop->setObjectName(QStringLiteral("chkTop"));
    m_chkRight = new QCheckBox(QStringLiteral("右"), m_objectBox);
    m_chkRight->setObjectName(QStringLiteral("chkRight"));
    m_chkBottom = new QCheckBox(QStringLiteral("下"), m_objectBox);
    m_chkBottom->setObjectName(QStringLiteral("chkBottom"));
    auto* borders = new QHBoxLayout;
    for (QCheckBox* c : {m_chkLeft, m_chkTop, m_chkRight, m_chkBottom}) borders->addWidget(c);
    m_edtBorderWidth = mmBox(m_objectBox, 5);
    m_edtBorderWidth->setObjectName(QStringLiteral("edtBorderWidth"));
    m_edtBorderWidth->setDecimals(2);
    m_edtBorderWidth->setSingleStep(0.1);
    m_edtFormat = new QLineEdit(m_objectBox);
    m_edtFormat->setObjectName(QStringLiteral("edtFormat"));
    m_edtFormat->setPlaceholderText(QStringLiteral("0.00 / #,##0.00 / n / yyyy-MM-dd"));
    m_edtFill = new QLineEdit(m_objectBox);
    m_edtFill->setObjectName(QStringLiteral("edtFill"));
    m_edtFill->setPlaceholderText(QStringLiteral("#eeeeee"));
    auto* imageButton = new QPushButton(QStringLiteral("选择图片…"), m_objectBox);
    // Enter in the text boxes or the lists must never open the picture chooser.
    imageButton->setAutoDefault(false);
    f->addRow(QStringLiteral("内容"), m_edtText);
    f->addRow(QStringLiteral("左"), m_edtX);
    f->addRow(QStringLiteral("上"), m_edtY);
    f->addRow(QStringLiteral("宽"), m_edtW);
    f->addRow(QStringLiteral("高"), m_edtH);
    f->addRow(QStringLiteral("字体"), m_cbbFamily);
    f->addRow(QStringLiteral("字号"), m_edtSize);
    f->addRow(QString(), style);
    f->addRow(QStringLiteral("水平"), m_cbbAlign);
    f->addRow(QStringLiteral("垂直"), m_cbbVAlign);
    f->addRow(QString(), m_chkWrap);
    f->addRow(QStringLiteral("边框"), borders);
    f->addRow(QStringLiteral("线宽"), m_edtBorderWidth);
    f->addRow(QStringLiteral("格式"), m_edtFormat);
    f->addRow(QStringLiteral("底色"), m_edtFill);
    f->addRow(QStringLiteral("图片"), imageButton);
    pl->addWidget(m_objectBox);
    m_bandBox = new QGroupBox(QStringLiteral("区域"), props);
    auto* bf = new QFormLayout(m_bandBox);
    m_edtBandHeight = mmBox(m_bandBox);
    m_edtBandHeight->setObjectName(QStringLiteral("edtBandHeight"));
    m_chkRepeat = new QCheckBox(QStringLiteral("每页重复"), m_bandBox);
    m_chkRepeat->setObjectName(QStringLiteral("chkRepeat"));
    m_chkGrow = new QCheckBox(QStringLiteral("随内容增高"), m_bandBox);
    m_chkGrow->setObjectName(QStringLiteral("chkGrow"));
    bf->addRow(QStringLiteral("高度"), m_edtBandHeight);
    bf->addRow(QString(), m_chkRepeat);
    bf->addRow(QString(), m_chkGrow);
    pl->addWidget(m_bandBox);
    pl->addStretch();
    props->setMinimumWidth(250);
    connect(imageButton, &QPushButton::clicked, this, &TfrmPrintDesigner::pickImage);
    return props;
}

void TfrmPrintDesigner::connectPropertyPanel() {
    // Texts apply when editing finishes, not on each keystroke; spin boxes and check boxes apply
    // on every change.
    for (QLineEdit* e : {m_edtText, m_edtFormat, m_edtFill})
        connect(e, &QLineEdit::editingFinished, this, &TfrmPrintDesigner::applyPanel);
    for (QDoubleSpinBox* b : {m_edtX, m_edtY, m_edtW, m_edtH, m_edtSize, m_edtBorderWidth}) {
        connect(b, &QDoubleSpinBox::valueChanged, this, &TfrmPrintDesigner::applyPanel);
    }
    for (QCheckBox* c :
         {m_chkBold, m_chkItalic, m_chkUnderline, m_chkWrap, m_chkLeft, m_chkTop, m_chkRight, m_chkBottom}) {
        connect(c, &QCheckBox::toggled, this, &TfrmPrintDesigner::applyPanel);
    }
    // activated fires only on the user's choice, not when loadPanel sets the index.
    for (QComboBox* c : {m_cbbAlign, m_cbbVAlign})
        connect(c, &QComboBox::activated, this, &TfrmPrintDesigner::applyPanel);
    // The family box is editable, so every change of its text applies; applyPanel ignores the
    // calls made while m_loading is set.
    connect(m_cbbFamily, &QComboBox::currentTextChanged, this, &TfrmPrintDesigner::applyPanel);
    connect(m_edtBandHeight, &QDoubleSpinBox::valueChanged, this, &TfrmPrintDesigner::applyBand);
    connect(m_chkRepeat, &QCheckBox::toggled, this, &TfrmPrintDesigner::applyBand);
    connect(m_chkGrow, &QCheckBox::toggled, this, &TfrmPrintDesigner::applyBand);
}

// "选择图片…": the picture of the one selected object, kept as PNG.
void TfrmPrintDesigner::pickImage() {
    // Needs exactly one selected object; a cancelled chooser (empty path) or a file that does not
    // load changes nothing.
    if (m_selection.size() != 1) return;
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("选择图片"), documentsFilePath(QString()),
                                     QStringLiteral("图片 (*.png *.jpg *.bmp)"));
    QImage img(path);
    if (path.isEmpty() || img.isNull()) return;
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    // Whatever the file's format, the object keeps PNG bytes. Any kind of object takes the
    // picture, but only Image objects draw it.
    img.save(&buf, "PNG");
    PrintObject o = *m_editor.tpl().object(m_selection.first());
    o.image = png;
    if (m_editor.updateObject(o)) rebuild();
}

TfrmPrintDesigner::~TfrmPrintDesigner() {
    // The scene clears its selection while it is destroyed; the panel is gone by then.
    disconnect(m_scene, nullptr, this, nullptr);
    // With m_loading set, any panel handler still reached returns at once.
    m_loading = true;
}

// Calling it again replaces the list. Master fields drag as [master.field], detail fields as
// [detail.field], and each detail field also as its sum [SUM(detail.field)].
void TfrmPrintDesigner::setFields(const QStringList& master, const QStringList& detail) {
    m_lstFields->clear();
    auto add = [this](const QString& set, const QString& caption, const QString& field) {
        auto* it = new QListWidgetItem(QStringLiteral("%1.%2").arg(caption, field), m_lstFields);
        it->setData(Qt::UserRole, QStringLiteral("[%1.%2]").arg(set, field));
    };
    for (const QString& f : master) add("master", QStringLiteral("主表"), f);
    for (const QString& f : detail) add("detail", QStringLiteral("明细"), f);
    for (const QString& f : detail) {
        auto* it = new QListWidgetItem(QStringLiteral("合计.%1").arg(f), m_lstFields);
        it->setData(Qt::UserRole, QStringLiteral("[SUM(detail.%1)]").arg(f));
    }
}

// Walks the bands top to bottom as rebuild lays them out: caption strip, band area, gap. Example
// at 100 % with a first band 20 mm high: the second band's origin is at y = 16 + 75.6 + 4 + 16 =
// 111.6. A band the template lacks gives (0, 0).
QPointF TfrmPrintDesigner::scenePos(BandType band, QPointF mm) const {
    double y = 0;
    for (const Band& b : m_editor.tpl().bands) {
        y += kCaption;
        if (b.type == band) return {mm.x() * m_k, y + mm.y() * m_k};
        y += b.height * m_k + kGap;
    }
    return {};
}

// Each band claims from the top of its caption strip to the bottom of its area plus the gap below
// it. The position is snapped, x kept at 0 or more and y clamped into the band, so a point on the
// caption gives y 0 and one in the gap gives the band's height.
bool TfrmPrintDesigner::bandAt(QPointF p, BandType* band, QPointF* mm) const {
    double y = 0;
    for (const Band& b : m_editor.tpl().bands) {
        const double top = y + kCaption;
        const double bottom = top + std::max(b.height * m_k, 4.0);
        if (p.y() >= y && p.y() < bottom + kGap) {
            *band = b.type;
            *mm = QPointF(snap(std::max(0.0, p.x() / m_k)),
                          snap(std::clamp((p.y() - top) / m_k, 0.0, b.height)));
            return true;
        }
        y = bottom + kGap;
    }
    return false;
}

void TfrmPrintDesigner::rebuild() {
    // The scene's selection changes while it is cleared and refilled; m_loading keeps that from
    // reaching m_selection.
    m_loading = true;
    m_scene->clear();
    const PrintTemplate& t = m_editor.tpl();
    // Bands span the page's content width; every object is placed at its millimetres times m_k
    // below its band's caption.
    const double W = t.contentWidth() * m_k;
    double y = 0;
    QFont capFont = font();
    capFont.setPointSizeF(8);
    for (const Band& b : t.bands) {
        auto* cap = m_scene->addRect(0, y, W, kCaption, Qt::NoPen,
                                     b.type == m_band ? QColor(0x64, 0xc6, 0xf4) : QColor(0xc8, 0xd4, 0xe4));
        cap->setData(kBandRole, int(b.type));
        QString caption = bandTypeCaption(b.type);
        if (b.repeat) caption += QStringLiteral("（每页重复）");
        // On a label sheet the master band is one label, which its caption says together with the
        // labels per row.
        const bool label = t.page.labels() && b.type == BandType::MasterData;
        if (label) caption += QStringLiteral("（一张标签，每行 %1 张）").arg(t.page.labelColumns);
        auto* text = m_scene->addSimpleText(caption, capFont);
        text->setPos(4, y + 1);
        y += kCaption;
        const double h = std::max(b.height * m_k, 4.0);
        auto* area = m_scene->addRect(0, y, W, h, QPen(QColor(0x90, 0x90, 0xa0)), Qt::white);
        area->setData(kBandRole, int(b.type));
        if (b.autoColumns.enabled) {
            auto* hint = m_scene->addSimpleText(QStringLiteral("（按数据自动生成列）"), capFont);
            hint->setPos(6, y + 2);
        }
        if (label) {
            // The label's right edge: what lies beyond it prints on the next label.
            const PageSetup& pg = t.page;
            // A label width of 0 means an equal share of the content width: 190 mm with 3 columns
            // and 5 mm gaps gives (190 − 10) / 3 = 60 mm.
            const double lw = pg.labelWidth > 0 ? pg.labelWidth
                                                : (t.contentWidth() - pg.labelGapX * (pg.labelColumns - 1)) /
                                                      pg.labelColumns;
            auto* edge = m_scene->addRect(0, y, lw * m_k, h, QPen(QColor(0xd0, 0x40, 0x40), 1, Qt::DashLine));
            edge->setData(kBandRole, int(b.type));
        }
        for (const PrintObject& o : b.objects) {
            auto* item = new ObjectItem(o, m_k);
            item->setPos(o.x * m_k, y + o.y * m_k);
            m_scene->addItem(item);
            if (m_selection.contains(o.id)) item->setSelected(true);
        }
        y += h + kGap;
    }
    // Ten pixels of margin around the bands so the outer grips can still be reached.
    m_scene->setSceneRect(-10, -10, W + 20, y + 20);
    updateHandles();
    // After undo, redo or removal, ids whose objects no longer exist leave the selection before
    // the panel reads it.
    m_selection.erase(std::remove_if(m_selection.begin(), m_selection.end(),
                                     [&](int id) { return !m_editor.tpl().object(id); }),
                      m_selection.end());
    m_loading = false;
    loadPanel();
    updateActions();
    checkBarcodes();
}

void TfrmPrintDesigner::setPreviewer(std::function<PrintDocument(const PrintTemplate&)> previewer) {
    // Clearing the cached template makes checkBarcodes run again, now with data.
    m_previewer = std::move(previewer);
    m_checked.reset();
    checkBarcodes();
}

void TfrmPrintDesigner::checkBarcodes() {
    const PrintTemplate& t = m_editor.tpl();
    // The check is skipped while the template equals the one checked last, so rebuilds that change
    // nothing do not prepare it again.
    if (m_checked && *m_checked == t) return;
    m_checked = t;
    m_barcodeProblems.clear();
    if (m_previewer && hasBarcodes(t)) {
        // With a previewer the codes are checked on the prepared pages; a template without bar
        // codes leaves the list empty without preparing anything.
        m_barcodeProblems = lanyi::barcodeProblems(m_previewer(t));
    } else if (!m_previewer) {
        // No data: the codes the template names itself.
        for (const Band& b : t.bands) {
            for (const PrintObject& o : b.objects) {
                // Codes naming a field or variable, and empty ones, cannot be checked without data
                // and are left out.
                if (o.kind != ObjectKind::Barcode || o.text.contains('[') || o.text.trimmed().isEmpty())
                    continue;
                const BarcodePlacement p =
                    placeBarcode(drawBarcode(o.text), o.rect(), barcodeAlignment(o.align));
                // Each error text is listed once, however many codes share it.
                if (!p.ok() && !m_barcodeProblems.contains(p.error)) m_barcodeProblems << p.error;
            }
        }
    }
    m_barcodeNote->setText(QStringLiteral("以下条码无法打印，将印成文字：") +
                           m_barcodeProblems.join(QStringLiteral("；")));
    m_barcodeNote->setVisible(!m_barcodeProblems.isEmpty());
}

void TfrmPrintDesigner::updateActions() {
    m_actUndo->setEnabled(m_editor.canUndo());
    m_actRedo->setEnabled(m_editor.canRedo());
    m_actDelete->setEnabled(!m_selection.isEmpty());
    const PageSetup& p = m_editor.tpl().page;
    // Paper name, page width × height ("连续" for endless paper), orientation, the current band and
    // whether the template is modified.
    m_status->setText(QStringLiteral("%1  %2 × %3 mm  %4    当前区域：%5%6")
                          .arg(p.paper)
                          .arg(p.pageWidth())
                          .arg(p.endless() ? QStringLiteral("连续") : QString::number(p.pageHeight()))
                          .arg(p.landscape ? QStringLiteral("横向") : QStringLiteral("纵向"))
                          .arg(bandTypeCaption(m_band))
                          .arg(m_editor.modified() ? QStringLiteral("    （已修改）") : QString()));
}

QList<int> TfrmPrintDesigner::selectedObjects() const {
    return m_selection;
}

// The object's band becomes current too, and the rebuild draws the selection and its grips.
void TfrmPrintDesigner::selectObject(int id) {
    m_selection = {id};
    if (const Band* b = m_editor.tpl().bandOf(id)) m_band = b->type;
    rebuild();
}

void TfrmPrintDesigner::setCurrentBand(BandType band) {
    if (m_band == band) return;
    m_band = band;
    // Only the caption colours change; the scene is rebuilt after the mouse is released.
    loadPanel();
    updateActions();
}

void TfrmPrintDesigner::loadPanel() {
    // m_loading stays set while the widgets are filled, so their signals do not call applyPanel or
    // applyBand back with half-filled values.
    m_loading = true;
    const PrintObject* o = m_selection.size() == 1 ? m_editor.tpl().object(m_selection.first()) : nullptr;
    // With no single object the box is disabled but keeps the last values shown.
    m_objectBox->setEnabled(o != nullptr);
    if (o) {
        // The box speaks the canvas's language: names, not the stored codes.
        m_edtText->setText(displayText(o->text));
        m_edtText->setCursorPosition(0);  // a long text shows its start
        // Only texts and bar codes have content to edit.
        m_edtText->setEnabled(o->kind == ObjectKind::Text || o->kind == ObjectKind::Barcode);
        m_edtX->setValue(o->x);
        m_edtY->setValue(o->y);
        m_edtW->setValue(o->w);
        m_edtH->setValue(o->h);
        m_cbbFamily->setCurrentText(o->font.family);
        m_edtSize->setValue(o->font.size);
        m_chkBold->setChecked(o->font.bold);
        m_chkItalic->setChecked(o->font.italic);
        m_chkUnderline->setChecked(o->font.underline);
        // The combo index and the enum value are used interchangeably, here and in applyPanel.
        m_cbbAlign->setCurrentIndex(int(o->align));
        m_cbbVAlign->setCurrentIndex(int(o->valign));
        m_chkWrap->setChecked(o->wrap);
        m_chkLeft->setChecked(o->borders.left);
        m_chkTop->setChecked(o->borders.top);
        m_chkRight->setChecked(o->borders.right);
        m_chkBottom->setChecked(o->borders.bottom);
        m_edtBorderWidth->setValue(o->borderWidth);
        m_edtFormat->setText(o->format);
        m_edtFill->setText(o->fill);
    }
    const Band* b = m_editor.tpl().band(m_band);
    // The band box follows m_band, not the selection, and is disabled when the template lacks that
    // band.
    m_bandBox->setEnabled(b != nullptr);
    m_bandBox->setTitle(QStringLiteral("区域：%1").arg(bandTypeCaption(m_band)));
    if (b) {
        m_edtBandHeight->setValue(b->height);
        m_chkRepeat->setChecked(b->repeat);
        m_chkGrow->setChecked(b->canGrow);
    }
    m_loading = false;
}

void TfrmPrintDesigner::applyPanel() {
    // Builds the object anew from every widget, so any one change writes all of its fields.
    if (m_loading || m_selection.size() != 1) return;
    const PrintObject* cur = m_editor.tpl().object(m_selection.first());
    if (!cur) return;
    PrintObject o = *cur;
    if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode)
        o.text = storedText(m_edtText->text(), cur->text);
    o.x = m_edtX->value();
    o.y = m_edtY->value();
    o.w = m_edtW->value();
    o.h = m_edtH->value();
    // An empty family falls back to FontStyle's default family.
    o.font.family = m_cbbFamily->currentText().trimmed().isEmpty() ? FontStyle().family
                                                                   : m_cbbFamily->currentText().trimmed();
    o.font.size = m_edtSize->value();
    o.font.bold = m_chkBold->isChecked();
    o.font.italic = m_chkItalic->isChecked();
    o.font.underline = m_chkUnderline->isChecked();
    o.align = HAlign(m_cbbAlign->currentIndex());
    o.valign = VAlign(m_cbbVAlign->currentIndex());
    o.wrap = m_chkWrap->isChecked();
    o.borders = {m_chkLeft->isChecked(), m_chkTop->isChecked(), m_chkRight->isChecked(),
                 m_chkBottom->isChecked()};
    o.borderWidth = m_edtBorderWidth->value();
    o.format = m_edtFormat->text().trimmed();
    const QString fill = m_edtFill->text().trimmed();
    // A colour name that does not parse keeps the old fill; an empty box clears it.
    o.fill = fill.isEmpty() || QColor::isValidColorName(fill) ? fill : cur->fill;
    // updateObject reports whether anything changed; only then is the scene rebuilt.
    if (m_editor.updateObject(o)) rebuild();
}

void TfrmPrintDesigner::applyBand() {
    if (m_loading) return;
    // Writes the band box into the current band; the editor reports whether anything changed.
    if (m_editor.updateBand(m_band, m_edtBandHeight->value(), m_chkRepeat->isChecked(),
                            m_chkGrow->isChecked()))
        rebuild();
}

void TfrmPrintDesigner::objectsDragged(const QList<int>& ids, QPointF deltaPx) {
    // Pixels to millimetres, snapped: a 20-pixel drag at 100 % is 20 / 3.78 ≈ 5.29 mm, which snaps
    // to 5.5 mm.
    const double dx = snap(deltaPx.x() / m_k), dy = snap(deltaPx.y() / m_k);
    m_editor.moveObjects(ids, dx, dy);
    m_selection = ids;
    // Deferred: the scene is still delivering the mouse event that moved the items.
    QMetaObject::invokeMethod(
        this, [this] { rebuild(); }, Qt::QueuedConnection);
}

int TfrmPrintDesigner::dropText(BandType band, QPointF mm, const QString& text) {
    // Places a text object holding the dropped expression, selects it and makes its band current.
    const int id = m_editor.placeObject(band, ObjectKind::Text, text, mm);
    m_selection = {id};
    m_band = band;
    rebuild();
    return id;
}

void TfrmPrintDesigner::addObject(ObjectKind kind) {
    // The new object goes into the current band; texts and bar codes take the focus to the content
    // box so typing fills it.
    const int id = m_editor.placeObject(m_band, kind);
    m_selection = {id};
    rebuild();
    if (kind == ObjectKind::Text || kind == ObjectKind::Barcode) m_edtText->setFocus();
}

void TfrmPrintDesigner::pageSetup() {
    // Edits a copy of the page set-up; nothing reaches the template unless the dialog is accepted
    // and both checks below pass.
    QDialog d(this);
    d.setWindowTitle(QStringLiteral("页面设置"));
    auto* f = new QFormLayout(&d);
    auto* paper = new QComboBox(&d);
    paper->addItems(PageSetup::paperNames());
    PageSetup p = m_editor.tpl().page;
    paper->setCurrentText(p.paper);
    auto* w = mmBox(&d, 2000);
    auto* h = mmBox(&d, 5000);
    w->setValue(p.width);
    h->setValue(p.height);
    // A height of 0, the box's minimum, shows as "连续纸".
    h->setSpecialValueText(QStringLiteral("连续纸"));
    auto* portrait = new QRadioButton(QStringLiteral("纵向"), &d);
    auto* landscape = new QRadioButton(QStringLiteral("横向"), &d);
    (p.landscape ? landscape : portrait)->setChecked(true);
    auto* orient = new QHBoxLayout;
    orient->addWidget(portrait);
    orient->addWidget(landscape);
    QDoubleSpinBox* margins[4];
    const double values[4] = {p.left, p.top, p.right, p.bottom};
    for (int i = 0; i < 4; ++i) {
        margins[i] = mmBox(&d, 100);
        margins[i]->setValue(values[i]);
    }
    // A named paper fills width and height from its size; "Custom" leaves the boxes as they are.
    connect(paper, &QComboBox::currentTextChanged, &d, [=](const QString& name) {
        PageSetup s;
        s.setPaper(name);
        if (name != QLatin1String("Custom")) {
            w->setValue(s.width);
            h->setValue(s.height);
        }
    });
    f->addRow(QStringLiteral("纸张"), paper);
    f->addRow(QStringLiteral("宽度"), w);
    f->addRow(QStringLiteral("高度"), h);
    f->addRow(QStringLiteral("方向"), orient);
    f->addRow(QStringLiteral("左边距"), margins[0]);
    f->addRow(QStringLiteral("上边距"), margins[1]);
    f->addRow(QStringLiteral("右边距"), margins[2]);
    f->addRow(QStringLiteral("下边距"), margins[3]);
    // A label sheet: the master band is one label, as high as that band.
    auto* columns = new QSpinBox(&d);
    columns->setRange(0, 50);
    // 0 labels per row means the page is not a label sheet; a label width of 0 shares the page
    // width equally.
    columns->setSpecialValueText(QStringLiteral("不是标签"));
    columns->setValue(p.labelColumns);
    auto* labelWidth = mmBox(&d, 1000);
    labelWidth->setSpecialValueText(QStringLiteral("平分页宽"));
    labelWidth->setValue(p.labelWidth);
    auto* gapX = mmBox(&d, 100);
    gapX->setValue(p.labelGapX);
    auto* gapY = mmBox(&d, 100);
    gapY->setValue(p.labelGapY);
    auto* copies = new QSpinBox(&d);
    copies->setRange(1, 999);
    copies->setValue(p.labelCopies);
    f->addRow(QStringLiteral("每行标签数"), columns);
    f->addRow(QStringLiteral("标签宽度"), labelWidth);
    f->addRow(QStringLiteral("标签横向间距"), gapX);
    f->addRow(QStringLiteral("标签纵向间距"), gapY);
    f->addRow(QStringLiteral("每条记录份数"), copies);
    f->addRow(new QLabel(QStringLiteral("标签高度即“主数据”区域的高度。"), &d));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    f->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    if (d.exec() != QDialog::Accepted) return;
    p.paper = paper->currentText();
    p.width = w->value();
    p.height = h->value();
    p.landscape = landscape->isChecked();
    p.left = margins[0]->value();
    p.top = margins[1]->value();
    p.right = margins[2]->value();
    p.bottom = margins[3]->value();
    p.labelColumns = columns->value();
    p.labelWidth = labelWidth->value();
    p.labelGapX = gapX->value();
    p.labelGapY = gapY->value();
    p.labelCopies = copies->value();
    // The content width must exceed 10 mm; otherwise the whole edit is dropped with a message.
    if (p.pageWidth() - p.left - p.right <= 10) {
        ShowInfo(QStringLiteral("页边距过大，页面放不下内容！"));
        return;
    }
    // A fixed label width must fit with its gaps, to within 0.01 mm: 3 labels of 60 mm with 5 mm
    // gaps need 190 mm, which fits a 210 mm page with 10 mm margins.
    if (p.labels() && p.labelWidth > 0 &&
        p.labelColumns * p.labelWidth + (p.labelColumns - 1) * p.labelGapX >
            p.pageWidth() - p.left - p.right + 0.01) {
        ShowInfo(QStringLiteral("一行标签的宽度超过了页面宽度！"));
        return;
    }
    m_editor.setPage(p);
    rebuild();
}

void TfrmPrintDesigner::preview() {
    // Without a previewer the button does nothing; with one it previews the template as edited,
    // saved or not.
    if (!m_previewer) return;
    TfrmPrintPreview pv(m_previewer(m_editor.tpl()), m_editor.tpl().title, this);
    pv.exec();
}

bool TfrmPrintDesigner::save() {
    // False without a saver or when the saver fails; the template then stays modified.
    if (!m_saver || !m_saver(m_editor.tpl().toJson())) return false;
    m_editor.markSaved();
    // Remembered so that closing can tell the print window that a save happened.
    m_savedOnce = true;
    updateActions();
    m_status->setText(m_status->text() + QStringLiteral("    已保存"));
    return true;
}

void TfrmPrintDesigner::reject() {
    // Also reached by Esc and the window's close button. Yes with a failed save keeps the window
    // open; no closes it and discards the changes.
    if (m_editor.modified() && AskYesNo(QStringLiteral("报表已修改，要保存吗？")) && !save()) return;
    // Accepted tells the print window that the template was saved.
    if (m_savedOnce)
        QDialog::accept();
    else
        QDialog::reject();
}

// Keys other than the four arrows return false and go on as usual; arrows with nothing selected do
// too, so the view can scroll.
bool TfrmPrintDesigner::arrowKey(QKeyEvent* e) {
    double dx = 0, dy = 0;
    switch (e->key()) {
        case Qt::Key_Left:
            dx = -TemplateEditor::kStep;
            break;
        case Qt::Key_Right:
            dx = TemplateEditor::kStep;
            break;
        case Qt::Key_Up:
            dy = -TemplateEditor::kStep;
            break;
        case Qt::Key_Down:
            dy = TemplateEditor::kStep;
            break;
        default:
            return false;
    }
    if (m_selection.isEmpty()) return false;
    bool changed = false;
    if (e->modifiers() & Qt::ShiftModifier) {
        // Shift: the right or bottom edge follows the arrow.
        for (int id : m_selection)
            changed |= m_editor.resizeObject(id, dx != 0 ? Handle::Right : Handle::Bottom, dx, dy);
    } else {
        changed = m_editor.moveObjects(m_selection, dx, dy);
    }
    if (changed) rebuild();
    return true;  // at the edge the key does nothing, and does not scroll either
}

void TfrmPrintDesigner::keyPressEvent(QKeyEvent* e) {
    // Arrows count only while the canvas has the focus, so spin boxes and lists keep their own
    // arrow keys.
    if (m_view->hasFocus() && arrowKey(e)) return;
    QDialog::keyPressEvent(e);
}

void TfrmPrintDesigner::objectResized(int id, Handle handle, QPointF deltaPx) {
    // The offset is snapped like a move; the selection is set to the resized object so its grips
    // come back after the rebuild.
    m_editor.resizeObject(id, handle, snap(deltaPx.x() / m_k), snap(deltaPx.y() / m_k));
    m_selection = {id};
    // Deferred like a move: the grip that reported this is still handling its mouse event.
    QMetaObject::invokeMethod(
        this, [this] { rebuild(); }, Qt::QueuedConnection);
}

int TfrmPrintDesigner::zoom() const {
    return m_cbbZoom->currentData().toInt();
}

// Clamped to the first and last steps. A step other than the current one only moves the box, whose
// signal calls back here with the same value. A value that is no step is applied without moving
// the box. Example: 150 % gives m_k = 3.78 × 1.5 = 5.67.
void TfrmPrintDesigner::setZoom(int percent) {
    percent = std::clamp(percent, kZoomSteps[0], kZoomSteps[std::size(kZoomSteps) - 1]);
    const int index = m_cbbZoom->findData(percent);
    if (index >= 0 && index != m_cbbZoom->currentIndex()) {
        m_cbbZoom->setCurrentIndex(index);  // comes back here through the box's signal
        return;
    }
    const double k = kMmToPx * percent / 100.0;
    // An unchanged scale skips the rebuild.
    if (k == m_k) return;
    m_k = k;
    rebuild();
}

void TfrmPrintDesigner::zoomStep(int steps) {
    // Moves through the box's entries, stopping at either end.
    m_cbbZoom->setCurrentIndex(std::clamp(m_cbbZoom->currentIndex() + steps, 0, m_cbbZoom->count() - 1));
}

// Removes the grips of every object item, then gives the single selected object its eight; with no
// selection or several, none are shown.
void TfrmPrintDesigner::updateHandles() {
    for (QGraphicsItem* i : m_scene->items()) {
        if (i->data(kIdRole).isValid() && !i->parentItem()) {
            for (QGraphicsItem* c : i->childItems()) delete c;
        }
    }
    if (m_selection.size() != 1) return;
    for (QGraphicsItem* i : m_scene->items()) {
        // Decoration has no kIdRole and its toInt() is 0, so isValid keeps it from matching an
        // object whose id is 0.
        if (!i->parentItem() && i->data(kIdRole).toInt() == m_selection.first() &&
            i->data(kIdRole).isValid()) {
            auto* item = static_cast<ObjectItem*>(i);
            for (int h = 0; h < 8; ++h) new HandleItem(item, Handle(h), this);
        }
    }
}

// Scene positions indexed by grip number; empty when no grips are shown.
QList<QPointF> TfrmPrintDesigner::handlePositions() const {
    QList<QPointF> out;
    for (QGraphicsItem* i : m_scene->items()) {
        if (auto* h = dynamic_cast<HandleItem*>(i)) {
            while (out.size() <= int(h->handle())) out << QPointF();
            out[int(h->handle())] = h->scenePos();
        }
    }
    return out;
}

}  // namespace lanyi
