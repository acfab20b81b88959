#include "mainwindow/frmabout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lanyi {

TfrmAbout::TfrmAbout(QWidget* parent) : TfrmBase(parent) {
    setWindowTitle(QStringLiteral("关于"));
    auto* layout = new QVBoxLayout(this);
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
    title->setContentsMargins(40, 28, 40, 28);
    layout->addWidget(title);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(ok);
    row->addSpacing(12);
    layout->addLayout(row);
}

}  // namespace lanyi
