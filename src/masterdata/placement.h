#pragma once
// Placing a control of a master data window: its name, and its place and
// size in twips as the window's layout gives them.
#include <QString>

#include "platform/dialogs.h"
#include "platform/window.h"

namespace pv::masterdata {


// A message with an OK button only, no icon: the windows' answers and the
// text of a failing statement.
inline void tell(const QString& text, QWidget* parent)
{
    dlg::msgBox(text, dlg::Buttons::Ok, {}, dlg::Icon::None, parent);
}

} // namespace pv::masterdata
