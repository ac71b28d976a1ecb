#pragma once
// Pictures that belong to the cheque window and its header strip: the two
// crossing stamps printed on a cheque, the strip's decoration and the
// notification-area icon. They are drawn here rather than shipped as files.
#include <QIcon>
#include <QPixmap>

namespace pv::cheque {

// The stamps are 1935 x 375 twips, the size the designer's stamp
// placeholder has.
QPixmap accountPayeeStamp();
QPixmap nonNegotiableStamp();
// 1875 x 435 twips.
QPixmap stripDecoration();
QIcon trayIcon();

} // namespace pv::cheque
