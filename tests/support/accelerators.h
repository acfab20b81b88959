/*
 * Lists every accelerator letter claimed by more than one visible button, or buddied label, of a
 * window, each clash given as the texts joined by " / ".
 */
#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QMap>
#include <QStringList>
#include <QWidget>

namespace lanyi::test {

// The accelerator letters that more than one control of a window uses.
inline QStringList clashingAccelerators(QWidget* window) {
    QMap<QChar, QStringList> users;
    // Only the first real accelerator of a text counts; "&&" is an escaped ampersand and is
    // skipped, so "Save && &Close" records C, and a trailing lone "&" records nothing.
    auto take = [&](const QString& text) {
        for (int i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != '&') continue;
            if (text[i + 1] == '&') {
                ++i;
                continue;
            }
            // Upper-cased so "&a" and "&A" clash.
            users[text[i + 1].toUpper()] << text;
            return;
        }
    };
    for (auto* b : window->findChildren<QAbstractButton*>()) {
        if (b->isVisibleTo(window)) take(b->text());
    }
    for (auto* l : window->findChildren<QLabel*>()) {
        // A label without a buddy has no control to move to, so its ampersand is not counted.
        if (l->isVisibleTo(window) && l->buddy()) take(l->text());
    }
    QStringList out;
    for (auto it = users.cbegin(); it != users.cend(); ++it) {
        if (it->size() > 1) out << it->join(" / ");
    }
    return out;
}

}  // namespace lanyi::test
