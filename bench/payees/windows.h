#pragma once
#include <QtGlobal>

// The windows with a payee box opened (and the batch window's payee option
// chosen) with the process's payee list still to be read and with it
// current, in processor time, against what each read and filled at every
// opening before it took that list: its statement, its sort and its box
// filled item by item. The cheque window is open, as in use.
void benchWindowOpenings(qint64 company, int payees, int runs);
