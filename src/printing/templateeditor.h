#pragma once
// The designer's model: a template being edited, every change undoable.
// The designer window only shows it and turns mouse and keyboard into these calls.

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include "printing/printtemplate.h"

namespace lanyi {

// The eight grips around a selected object, clockwise from the top left corner.
enum class Handle { TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };

// A placeholder the designer offers: the code stored in the template and the
// name the user reads.
struct Placeholder {
    QString code;     // "COMPANY"
    QString caption;  // "公司名称"
};
// Every built-in placeholder in the order the designer lists them.
QList<Placeholder> placeholderCatalogue();
// The Chinese name of a placeholder code (any case), or the code itself when unknown.
QString placeholderCaption(const QString& code);
// A template text as the designer shows it: every [CODE] by its name, fields
// and sums with Chinese set names ("[master.x]" → "[主表.x]").
QString displayText(const QString& text);
// The template text for what the designer's box shows: names become codes again
// ("[页码]" → "[PAGE]"), a code typed as such and an unknown name stay as typed.
// An expression that `before` (the stored text the box was filled from) showed
// the same way keeps what it was stored as, so the part of a text nobody touched
// never changes its meaning (a field called 日期 stays that field).
QString storedText(const QString& shown, const QString& before = {});

class TemplateEditor {
public:
    // One arrow key press moves (or, with Shift, resizes) by this many millimetres.
    static constexpr double kStep = 0.5;
    // Nothing but a line gets smaller than this.
    static constexpr double kMinSize = 1.0;

    explicit TemplateEditor(PrintTemplate tpl = {});
    const PrintTemplate& tpl() const { return m_tpl; }

    // A new object in the band (added when missing) at the position; its id.
    int addObject(BandType band, ObjectKind kind, QPointF pos, const QString& text = {});
    // A new object in the band at the first spot where it covers no other,
    // scanning from `from` down the band; the band grows when nothing is free.
    int placeObject(BandType band, ObjectKind kind, const QString& text = {}, QPointF from = {});
    // Where an object of the size would cover no other object of the band.
    QPointF freeSpot(BandType band, QSizeF size, QPointF from = {}) const;
    static QSizeF defaultSize(ObjectKind kind);

    // Moves within its band (never above or left of the band's corner, never past the right margin).
    bool moveObject(int id, double x, double y);
    // Moves several objects by the same offset as one change; the offset is cut
    // so that the group keeps its shape inside the band.
    bool moveObjects(const QList<int>& ids, double dx, double dy);
    // Drags one grip of an object by the offset; the opposite sides stay put.
    bool resizeObject(int id, Handle handle, double dx, double dy);
    // Replaces the object of the same id (the property panel).
    bool updateObject(const PrintObject& o);
    bool removeObjects(const QList<int>& ids);
    // Height, repeat and grow flags; the band's objects are kept.
    bool updateBand(BandType type, double height, bool repeat, bool canGrow);
    void addBand(BandType type);
    void removeBand(BandType type);
    void setPage(const PageSetup& page);

    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    void undo();
    void redo();
    bool modified() const { return m_tpl != m_saved; }
    void markSaved() { m_saved = m_tpl; }

private:
    void checkpoint();
    PrintTemplate m_tpl;
    PrintTemplate m_saved;
    QList<PrintTemplate> m_undo;
    QList<PrintTemplate> m_redo;
};

}  // namespace lanyi
