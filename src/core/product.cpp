#include "core/product.h"

#include <QDesktopServices>
#include <QUrl>

namespace pv {

QString productWebAddress()
{
    return QStringLiteral("www.plumavex.example");
}

void getURL(const QString& address, QWidget* owner)
{
    (void)owner;   // the desktop decides where the browser opens
    QDesktopServices::openUrl(QUrl::fromUserInput(address));
}

} // namespace pv
