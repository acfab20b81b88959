#pragma once

#include <functional>
// What the print window does, without the window: the styles of a category,
// the chosen template with its fixed-row setting, the variables handed to the
// template, the laid-out pages for printing, preview, PDF and text, and the
// design written back to the style's row.

#include <QStringList>
#include <optional>

#include "printing/printengine.h"
#include "printing/printstore.h"

class QWidget;

namespace lanyi {

class Session;

// Who prints, for the templates' COMPANY, USER and number formats.
struct PrintIdentity {
    QString company;
    QString user;
    int decimals = 2;
    // From the session's account set; empty (decimals 2) without one.
    static PrintIdentity of(const Session* session);
};

struct PrintRequest {
    QString category;
    const PrintDataSet* master = nullptr;
    const PrintDataSet* detail = nullptr;
    QString var1, var2, var3, var4;
    // Further named variables the caller answers (asked after the built-ins).
    PrintValueCallback values;
    PrintIdentity identity;
    // Prints the caller's grid as it stands instead of through a style
    // (lists offer it; empty: not offered).
    std::function<void(QWidget* parent)> printGrid;
};

class PrintSession {
public:
    PrintSession(Database& db, PrintRequest request);

    // Fills the style list; the last style is selected. A category without
    // styles first receives the generic system style.
    void loadStyles();
    QStringList styleNames() const;
    const QList<PrintStyle>& styles() const { return m_styles; }
    int selected() const { return m_selected; }
    void select(int index) { m_selected = index; }
    void selectByName(const QString& name);

    // Reads the selected style's template; false when there is none or it is
    // not readable ("获取报表出现错误！").
    bool loadTemplate();
    const PrintTemplate& currentTemplate() const { return m_template; }
    const PrintStyle& currentStyle() const { return m_style; }

    // Lays the loaded template out over the data: all records, or only the
    // current one ("仅打印一笔").
    PrintDocument prepare(bool onlyCurrentRecord, const TextMeasurer* measurer = nullptr) const;
    // The same for any template (the designer's preview).
    PrintDocument prepare(const PrintTemplate& tpl, bool onlyCurrentRecord,
                          const TextMeasurer* measurer = nullptr) const;

    // Writes a design into the loaded style's row; false on any error.
    bool saveTemplate(const QByteArray& design);

    // bGDHDY, iGDHS, var1…var4, COMPANY, USER, then the caller's callback.
    PrintValueCallback values() const;
    // Names the designer offers as variables.
    static QStringList variableNames();
    const PrintRequest& request() const { return m_request; }

private:
    PrintStore m_store;
    PrintRequest m_request;
    QList<PrintStyle> m_styles;
    int m_selected = -1;
    PrintStyle m_style;
    PrintTemplate m_template;
};

}  // namespace lanyi
