/*
 * Turns the orientation name from the settings into a feed mode, the mode into the page routine
 * that prints it, and the routine into the offset in twips at which the cheque is drawn on the
 * page. The three functions form one chain: name, then mode, then routine, then offset.
 */
#include "printing/feed.h"

namespace pv::printing {

FeedMode feedModeFor(const QString& orient)
{
    if (orient == QLatin1String("Portrait"))
        return FeedMode::Portrait;
    if (orient == QLatin1String("Vista Landscape"))
        return FeedMode::VistaLandscape;
    if (orient == QLatin1String("Landscape"))
        return FeedMode::Landscape;
    if (orient == QLatin1String("Ex-Landscape Center"))
        return FeedMode::ExLandscapeCenter;
    if (orient == QLatin1String("Ex-Landscape"))
        return FeedMode::ExLandscape;
    // An empty or unknown name lands here.
    return FeedMode::LandscapeCenter;
}

FeedRoutine feedRoutineFor(FeedMode mode)
{
    switch (mode) {
    case FeedMode::VistaLandscape: return FeedRoutine::PrintELand2;
    case FeedMode::Landscape: return FeedRoutine::PrintLand;
    case FeedMode::ExLandscapeCenter: return FeedRoutine::PrintExLand;
    case FeedMode::ExLandscape: return FeedRoutine::PrintExLandx;
    // Portrait maps to PrintLandRight here as well; the preview prints portrait through the print
    // form's printImage instead.
    case FeedMode::Portrait:
    case FeedMode::LandscapeCenter: break;
    }
    return FeedRoutine::PrintLandRight;
}

QPointF feedOffset(FeedRoutine routine, int pageWidth, int pageHeight, float formWidth, float formHeight)
{
    const float pw = float(pageWidth), ph = float(pageHeight);
    float x = 0, y = 0;
    switch (routine) {
    case FeedRoutine::PrintLand:
    case FeedRoutine::PrintELand2: y = ph - formHeight; break;
    case FeedRoutine::PrintExLand: y = (ph - formHeight) / 2; break;
    case FeedRoutine::PrintExLandx: x = pw - formWidth; break;
    case FeedRoutine::PrintLandRight:
        x = pw - formWidth;
        // Example: a 16838 × 11906 page and a 9135 × 3525 cheque give x = 7703 and y = 8381 / 2 −
        // 100 = 4090.5.
        y = (ph - formHeight) / 2 - 100;
        break;
    case FeedRoutine::PrintELand:
        x = pw - formWidth;
        y = (ph - formHeight) / 2;
        break;
    }
    return QPointF(x, y);
}

} // namespace pv::printing
