#pragma once
// The designer's model: a template being edited, every change undoable.
// The designer window only shows it and turns mouse and keyboard into these calls.

#include <QList>
#include <QPointF>

#include "printing/printtemplate.h"

namespace lanyi {

class TemplateEditor {
public:
    explicit TemplateEditor(PrintTemplate tpl = {});
    const PrintTemplate& tpl() const { return m_tpl; }

    // A new object in the band (added when missing) at the position; its id.
    int addObject(BandType band, ObjectKind kind, QPointF pos, const QString& text = {});
    // Moves within its band (never above or left of the band's corner).
    bool moveObject(int id, double x, double y);
    // Moves several objects by the same offset as one change.
    bool moveObjects(const QList<int>& ids, double dx, double dy);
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
