#include <QApplication>

#include "platform/fonts.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Plumavex"));
    pv::fonts::installSubstitutions();
    return 0;
}
