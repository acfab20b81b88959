/*
 * Drives one print from a PrintRequest. loadStyles fills the category's style list through
 * PrintStore and selects the last style. loadTemplate reads the selected style's row and design.
 * prepare then hands that template, the request's data sets, the values() callback and options
 * taken from the loaded style to PrintEngine. saveTemplate writes a design back to the loaded
 * style, and re-creates the style when its row has gone; m_style and m_template are only set by
 * loadTemplate and saveTemplate.
 */
#include "printing/printsession.h"

#include "data/parameters.h"
#include "data/session.h"

namespace lanyi {

// The company name and decimals share one DbError handler: if companyName throws, decimals keep
// their default too, while a failure in parameters() keeps a company already read. The user is
// taken outside the try, so it is filled either way.
PrintIdentity PrintIdentity::of(const Session* session) {
    PrintIdentity id;
    if (!session) return id;
    try {
        id.company = companyName(session->db());
        id.decimals = session->parameters().decimals;
    } catch (const DbError&) {
        // Printing goes on without the company's name.
    }
    id.user = session->user().UserName;
    return id;
}

PrintSession::PrintSession(Database& db, PrintRequest request)
    : m_store(db), m_request(std::move(request)) {}

void PrintSession::loadStyles() {
    // A category with no styles gets one from ensureStyles; a request with a detail data set
    // counts as a document, which picks the generic bill design over the list design.
    m_store.ensureStyles(m_request.category, m_request.detail != nullptr);
    m_styles = m_store.styles(m_request.category);
    // The last index, or -1 when the list is still empty, which loadTemplate then refuses.
    m_selected = int(m_styles.size()) - 1;
}

QStringList PrintSession::styleNames() const {
    QStringList n;
    for (const PrintStyle& s : m_styles) n << s.name;
    return n;
}

void PrintSession::selectByName(const QString& name) {
    m_selected = -1;
    for (int i = 0; i < m_styles.size(); ++i) {
        if (m_styles.at(i).name == name) {
            m_selected = i;
            break;
        }
    }
}

bool PrintSession::loadTemplate() {
    if (m_selected < 0 || m_selected >= m_styles.size()) return false;
    try {
        // The row is read again by id rather than taken from m_styles, so a style deleted
        // elsewhere since loadStyles yields false; m_style and m_template are replaced only once
        // both the row and its design have been read.
        const auto style = m_store.style(m_styles.at(m_selected).id);
        if (!style) return false;
        auto tpl = PrintTemplate::fromJson(m_store.design(style->id));
        if (!tpl) return false;
        m_style = *style;
        m_template = *tpl;
        return true;
    } catch (const DbError&) {
        return false;
    }
}

PrintValueCallback PrintSession::values() const {
    // The lambda holds copies of the request and of the style loaded now, so it does not depend on
    // this session's lifetime and does not see later loads.
    const PrintRequest r = m_request;
    const PrintStyle style = m_style;
    return [r, style](const QString& name) -> std::optional<QVariant> {
        // Built-in names are matched after trimming and case-insensitively, the Chinese aliases
        // exactly; any other name goes, trimmed, to the caller's callback, or yields nullopt when
        // there is none.
        const QString n = name.trimmed();
        if (n.compare("bGDHDY", Qt::CaseInsensitive) == 0) return QVariant(style.fixedRows);
        if (n.compare("iGDHS", Qt::CaseInsensitive) == 0) return QVariant(style.fixedRowCount);
        if (n.compare("var1", Qt::CaseInsensitive) == 0) return QVariant(r.var1);
        if (n.compare("var2", Qt::CaseInsensitive) == 0) return QVariant(r.var2);
        if (n.compare("var3", Qt::CaseInsensitive) == 0) return QVariant(r.var3);
        if (n.compare("var4", Qt::CaseInsensitive) == 0) return QVariant(r.var4);
        if (n.compare("COMPANY", Qt::CaseInsensitive) == 0 || n == QStringLiteral("公司名称")) {
            return QVariant(r.identity.company);
        }
        if (n.compare("USER", Qt::CaseInsensitive) == 0 || n == QStringLiteral("打印人")) {
            return QVariant(r.identity.user);
        }
        if (r.values) return r.values(n);
        return std::nullopt;
    };
}

// TITLE, DATE, TIME, NOW, PAGE, PAGES and LINE are not answered by values().
QStringList PrintSession::variableNames() {
    return {"COMPANY", "USER", "TITLE", "DATE", "TIME", "NOW",    "PAGE", "PAGES",
            "LINE",    "var1", "var2",  "var3", "var4", "bGDHDY", "iGDHS"};
}

PrintDocument PrintSession::prepare(bool onlyCurrentRecord, const TextMeasurer* measurer) const {
    return prepare(m_template, onlyCurrentRecord, measurer);
}

PrintDocument PrintSession::prepare(const PrintTemplate& tpl, bool onlyCurrentRecord,
                                    const TextMeasurer* measurer) const {
    PrintOptions o;
    o.onlyCurrentRecord = onlyCurrentRecord;
    // The fixed-row settings come from the loaded style even when tpl is another template, such as
    // the designer's.
    o.fixedRows = m_style.fixedRows;
    o.fixedRowCount = m_style.fixedRowCount;
    o.decimals = m_request.identity.decimals;
    PrintEngine engine(tpl, m_request.master, m_request.detail, values(), o, measurer);
    return engine.run();
}

bool PrintSession::saveTemplate(const QByteArray& design) {
    // An id of 0 or less means no style has been loaded.
    if (m_style.id <= 0) return false;
    try {
        if (!m_store.saveDesign(m_style.id, design)) {
            // Deleted on another workstation while it was being designed: the
            // work is kept as a new style of the same name.
            PrintStyle again = m_style;
            // The copy is never a system style; every listed entry with the old id is replaced, so
            // the style list names the new row.
            again.system = false;
            again.id = m_store.addStyle(again, design);
            for (PrintStyle& listed : m_styles) {
                if (listed.id == m_style.id) listed = again;
            }
            m_style = again;
        }
        // m_template follows the saved design only when it parses.
        if (auto t = PrintTemplate::fromJson(design)) m_template = *t;
        return true;
    } catch (const DbError&) {
        return false;
    }
}

}  // namespace lanyi
