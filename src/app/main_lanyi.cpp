#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QMainWindow>

#include "app/gui_appsetup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    lanyi::setupApplication(app);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("岚驿库管2009"));
    auto* label = new QLabel(QStringLiteral("岚驿进销存管理系统2009"), &w);
    label->setAlignment(Qt::AlignCenter);
    w.setCentralWidget(label);
    w.resize(800, 600);
    w.show();
    return app.exec();
}
