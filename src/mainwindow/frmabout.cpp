/*
 * Builds the About box: a coloured header across the top, then the product title beside a centred
 * 48-pixel picture, then an OK button at the right that accepts the dialog.
 */
#include "mainwindow/frmabout.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "mainwindow/gfx_navpictures.h"

namespace lanyi {

TfrmAbout::TfrmAbout(QWidget* parent) : TfrmBase(parent) {
    setWindowTitle(QStringLiteral("关于"));
    auto* layout = new QVBoxLayout(this);
    // No side or top margin, so the header's background reaches the box edges; only the OK row
    // keeps 12 pixels below.
    layout->setContentsMargins(0, 0, 0, 12);
    auto* header = new QLabel(QStringLiteral("关于本系统"), this);
    header->setObjectName(QStringLiteral("lblHeader"));
    QFont hf = header->font();
    hf.setPointSizeF(hf.pointSizeF() * 1.3);
    hf.setBold(true);
    header->setFont(hf);
    header->setStyleSheet(QStringLiteral("QLabel { background: #7ba2ce; color: white; padding: 12px 16px; }"));
    layout->addWidget(header);
    auto* title = new QLabel(QStringLiteral("岚驿库管2009  V1.0"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont tf = title->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.2);
    title->setFont(tf);
    auto* picture = new QLabel(this);
    // Uses the navigation panel's warehouse picture, drawn at 48 by 48 pixels.
    picture->setPixmap(QIcon(navPicturePath(QStringLiteral("warehouse"))).pixmap(48, 48));
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(28, 20, 28, 20);
    middle->setSpacing(16);
    middle->addStretch();
    middle->addWidget(picture);
    middle->addWidget(title);
    middle->addStretch();
    layout->addLayout(middle);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    // Closes through QDialog::accept, so exec returns Accepted.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(ok);
    row->addSpacing(12);
    layout->addLayout(row);
    setMinimumWidth(380);
}

}  // namespace lanyi
