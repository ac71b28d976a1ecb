#pragma once
// A PDF file as the toolkit's PDF writer leaves it (a classic cross-reference
// table, one flat page tree): its last page taken out of the page tree by an
// incremental update appended to the file, so nothing written before is
// rewritten. The printer's PDF group uses it for the empty page it begins to
// push the page before it into the file.
#include <QString>

namespace pv::print {

// False, with the reason, when the file is not such a file or could not be
// changed; the file is then as it was.
bool dropLastPdfPage(const QString& file, QString* error = nullptr);

} // namespace pv::print
