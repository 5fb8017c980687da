/*
 * Maps the engine, the convert-first choice, the fade kind and the mandatory-only flag to a burn
 * mode together with its log line. NextLowerSpeed picks the next slower entry from a writer's list
 * of speed numbers.
 */
#include "songsmith/burn/burn_strategy.h"

#include <algorithm>

#include "songsmith/base/burner_tables.h"

namespace {

// The fade settings' kind in which consecutive tracks overlap.
constexpr int kTransitionOverlap = 2;
// A speed row the writer cannot use, and the stored "fastest".
constexpr int kFastest = 255;

}  // namespace

TBurnStrategy ChooseBurnStrategy(bool zentEngine, bool convertFirst, int transitionMode, bool mandatoryOnly) {
    const bool overlap = transitionMode == kTransitionOverlap;
    // With the Zent engine, mandatoryOnly is ignored, and overlapping only changes the log text.
    if (zentEngine) {
        if (convertFirst)
            return {kBurnModeRenderSession,
                    overlap ? "Mixing tracks, converting all tracks to wav first. (ZENT)"
                            : "Gap or no silence between tracks. Converting all tracks to wav first. (ZENT)"};
        return {kBurnModeOnTheFly, overlap ? "Mixing tracks, burning on the fly! (ZENT)"
                                           : "Gap or no silence between tracks. burning on the fly! (ZENT)"};
    }
    if (convertFirst) {
        // With the other engine, overlapping tracks are rendered as a whole session when
        // converting first.
        if (overlap) return {kBurnModeRenderSession, "Mixing tracks, converting all tracks to wav first."};
        return {kBurnModeConvertFirst,
                "Gap or no silence between tracks. Converting compressed mp3s or wav files that need to be trimmed "
                "or normalized into CD quality wavs..."};
    }
    // mandatoryOnly matters only for the other engine when nothing is converted first.
    if (mandatoryOnly) return {kBurnModeConvertMandatory, "Only converting files that do not decode to CD quality first"};
    return {kBurnModeConvertAsNeeded, "Gap or no silence between tracks. Converting some tracks to CD quality wavs."};
}

int NextLowerSpeed(int current, const std::vector<int>& speeds) {
    // Speed numbers start at 0 (1X), so -1 marks "none".
    int fastest = -1;
    for (const int speed : speeds)
        if (speed != kFastest) fastest = std::max(fastest, speed);
    // 255 starts from the highest real speed. With speeds {0,2,5,255}: 255 gives 2, 5 gives 2, and
    // 0 finds nothing lower.
    const int from = current == kFastest ? fastest : current;
    int next = -1;
    for (const int speed : speeds)
        if (speed != kFastest && speed < from) next = std::max(next, speed);
    // When there is no lower speed, the current one is returned unchanged.
    return next >= 0 ? next : current;
}
