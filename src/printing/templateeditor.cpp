#include "printing/templateeditor.h"

#include <algorithm>

namespace lanyi {

namespace {
constexpr int kUndoDepth = 200;
}

TemplateEditor::TemplateEditor(PrintTemplate tpl) : m_tpl(std::move(tpl)), m_saved(m_tpl) {}

void TemplateEditor::checkpoint() {
    m_undo << m_tpl;
    if (m_undo.size() > kUndoDepth) m_undo.removeFirst();
    m_redo.clear();
}

int TemplateEditor::addObject(BandType band, ObjectKind kind, QPointF pos, const QString& text) {
    checkpoint();
    Band& b = m_tpl.ensureBand(band, 10);
    PrintObject o;
    o.id = m_tpl.nextObjectId();
    o.kind = kind;
    o.x = std::max(0.0, pos.x());
    o.y = std::max(0.0, pos.y());
    switch (kind) {
    case ObjectKind::Text:
        o.text = text.isEmpty() ? QStringLiteral("文本") : text;
        o.w = 30;
        o.h = 6;
        break;
    case ObjectKind::Line:
        o.w = 40;
        o.h = 0;
        break;
    case ObjectKind::Rect:
        o.w = 40;
        o.h = 10;
        break;
    case ObjectKind::Image:
        o.w = 20;
        o.h = 20;
        break;
    }
    o.x = std::min(o.x, std::max(0.0, m_tpl.contentWidth() - o.w));
    if (o.y + o.h > b.height) b.height = o.y + o.h;
    b.objects << o;
    return o.id;
}

bool TemplateEditor::moveObject(int id, double x, double y) {
    const PrintObject* o = m_tpl.object(id);
    if (!o) return false;
    return moveObjects({id}, x - o->x, y - o->y);
}

bool TemplateEditor::moveObjects(const QList<int>& ids, double dx, double dy) {
    if (ids.isEmpty() || (dx == 0 && dy == 0)) return false;
    for (int id : ids) {
        if (!m_tpl.object(id)) return false;
    }
    checkpoint();
    for (int id : ids) {
        PrintObject* o = m_tpl.object(id);
        Band* b = m_tpl.bandOf(id);
        o->x = std::max(0.0, o->x + dx);
        o->y = std::max(0.0, o->y + dy);
        if (o->y + o->h > b->height) b->height = o->y + o->h;
    }
    return true;
}

bool TemplateEditor::updateObject(const PrintObject& o) {
    PrintObject* cur = m_tpl.object(o.id);
    if (!cur || *cur == o) return false;
    checkpoint();
    cur = m_tpl.object(o.id);
    *cur = o;
    cur->w = std::max(0.0, cur->w);
    cur->h = std::max(0.0, cur->h);
    Band* b = m_tpl.bandOf(o.id);
    if (cur->y + cur->h > b->height) b->height = cur->y + cur->h;
    return true;
}

bool TemplateEditor::removeObjects(const QList<int>& ids) {
    bool any = false;
    for (int id : ids) any |= m_tpl.object(id) != nullptr;
    if (!any) return false;
    checkpoint();
    for (Band& b : m_tpl.bands) {
        b.objects.erase(std::remove_if(b.objects.begin(), b.objects.end(),
                                       [&](const PrintObject& o) { return ids.contains(o.id); }),
                        b.objects.end());
    }
    return true;
}

bool TemplateEditor::updateBand(BandType type, double height, bool repeat, bool canGrow) {
    Band* b = m_tpl.band(type);
    if (!b) return false;
    if (b->height == height && b->repeat == repeat && b->canGrow == canGrow) return false;
    checkpoint();
    b = m_tpl.band(type);
    b->height = std::max(0.0, height);
    b->repeat = repeat;
    b->canGrow = canGrow;
    return true;
}

void TemplateEditor::addBand(BandType type) {
    if (m_tpl.band(type)) return;
    checkpoint();
    m_tpl.ensureBand(type, 10);
}

void TemplateEditor::removeBand(BandType type) {
    if (!m_tpl.band(type)) return;
    checkpoint();
    m_tpl.removeBand(type);
}

void TemplateEditor::setPage(const PageSetup& page) {
    if (page == m_tpl.page) return;
    checkpoint();
    m_tpl.page = page;
}

void TemplateEditor::undo() {
    if (m_undo.isEmpty()) return;
    m_redo << m_tpl;
    m_tpl = m_undo.takeLast();
}

void TemplateEditor::redo() {
    if (m_redo.isEmpty()) return;
    m_undo << m_tpl;
    m_tpl = m_redo.takeLast();
}

}  // namespace lanyi
