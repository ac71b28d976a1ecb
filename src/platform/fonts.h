#pragma once
// The windows and cheque designs name fonts of another desktop (Tahoma,
// MS Sans Serif, Arial, Arial Narrow, Century Gothic, Arabic Transparent).
// They are mapped here, in one place, onto metric-compatible free fonts that
// the set-up installs, so layouts, measuring and printed pages agree on every
// machine.
#include <QFont>
#include <QString>

namespace pv::fonts {

// Registers the substitutions with the toolkit; call once at start.
void installSubstitutions();
// The installed family that stands for a design's font name.
QString mapFamily(const QString& designName);
// A font by design name and size in points.
QFont makeFont(const QString& designName, double points, bool bold = false, bool italic = false);

} // namespace pv::fonts
