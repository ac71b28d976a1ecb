#pragma once
// A dialog's Cancel button: Escape pressed anywhere in the window, and not
// taken by the control that has the focus, presses it.
class QAbstractButton;
class QWidget;

namespace pv {

void setCancelButton(QWidget* window, QAbstractButton* button);

} // namespace pv
