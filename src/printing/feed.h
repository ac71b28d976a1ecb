#pragma once
// Feed modes: where a printer of each kind takes in a cheque leaf, as the
// offset at which the cheque is drawn on the page.
#include <QPointF>
#include <QString>

namespace pv::printing {

// The feed modes in the order the mode name is matched (exactly, case
// included); any name that matches none is LandscapeCenter.
enum class FeedMode { Portrait, VistaLandscape, Landscape, ExLandscapeCenter, ExLandscape, LandscapeCenter };
FeedMode feedModeFor(const QString& orient);

// The page routines that draw the cheque field by field, one per offset.
enum class FeedRoutine {
    PrintLand,        // left edge, bottom
    PrintELand2,      // the same page as PrintLand
    PrintExLand,      // left edge, middle
    PrintExLandx,     // right edge, top
    PrintLandRight,   // right edge, 100 twips above the middle
    PrintELand,       // right edge, middle
};

// The routine each landscape mode prints through.
FeedRoutine feedRoutineFor(FeedMode mode);

// The offset in twips for a page of pageWidth × pageHeight (whole twips) and
// a cheque of formWidth × formHeight. Held in single precision as computed: half twips stay,
// and a cheque larger than the page gives a negative offset.
QPointF feedOffset(FeedRoutine routine, int pageWidth, int pageHeight, float formWidth, float formHeight);

} // namespace pv::printing
