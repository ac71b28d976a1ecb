#pragma once
// The road from the program's start to its main windows: path.txt, the
// shared connection, the theme name, the login window; after a successful
// login the splash, and at the splash's end the hand-over.
#include <functional>

class QWidget;

namespace pv::startup {

// Runs the road up to the login window and returns; the event loop does the rest.
void Main();

// The splash's end: unloads the splash and shows the main windows, the
// launcher bar and then the cheque window owned by it. Without a cheque
// window opener the program ends here.
void handOver();

// Shows the cheque window modeless with the given owner. The cheque window
// lies above the shell, so the program installs it; an empty opener stands
// for none.
void setChequeWindowOpener(std::function<void(QWidget* owner)> opener);

// Work started in the background once the main windows show after a login
// (what a window's first opening would otherwise wait for). The windows
// above the shell add theirs when the program installs them.
void addPreparation(std::function<void()> prepare);

// Ends the program at once: the picture and shared connections are closed
// and the event loop stops. Tests install a handler of their own.
void endProgram();
void setEndProgramHandler(std::function<void()> handler);

} // namespace pv::startup
