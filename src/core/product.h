#pragma once
// The product's own address and opening an address in the desktop's browser.
#include <QString>

class QWidget;

namespace pv {

// The product's web address, shown by the login window's link.
QString productWebAddress();

// Opens an address with the desktop's default handler (an address without a
// scheme is taken as a web address). Failures are ignored.
void getURL(const QString& address, QWidget* owner);

} // namespace pv
