/*
 * Gives setCliPdfOutput a callback that lays out a print session's template with a FontMeasurer
 * for sizes, then writes it with writePdf to the given path under the given title.
 */
#include "app/gfx_clipdf.h"

#include "app/clicommand.h"
#include "printing/gfx_printrender.h"
#include "printing/printsession.h"

namespace lanyi {

void installCliPdfOutput() {
    setCliPdfOutput(
        [](const PrintSession& session, const PrintTemplate& tpl, const QString& path, const QString& title) {
            const FontMeasurer measurer;
            return writePdf(session.prepare(tpl, false, &measurer), path, title);
        });
}

}  // namespace lanyi
