#pragma once
// Placing a control of a master data window: its name, and its place and
// size in twips as the window's layout gives them.
#include <QString>

#include "platform/window.h"

namespace pv::masterdata {

template <class W>
W* place(W* w, const char* name, int left, int top, int width, int height)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(twipsRect(left, top, width, height));
    return w;
}

} // namespace pv::masterdata
