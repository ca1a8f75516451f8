/*
 * Builds the clip names that say a time of day, hour first and then minutes, and wraps such a name
 * into its resource name. An invalid time is spoken as 0:00.
 */
#include "basic/talking_clock.h"

std::vector<std::string> talkingClockClips(const ClockTime &time) {
    std::vector<std::string> clips{"XZ"};
    int h = time.isValid() ? time.hour() : 0;
    const int m = time.isValid() ? time.minute() : 0;
    if (h <= 11) {
        clips.push_back("SHANGWU");
    } else {
        // Noon stays 12; the afternoon counts from 1 again.
        if (h != 12) h -= 12;
        clips.push_back("XIAWU");
    }
    if (h >= 10) clips.push_back("SHI");
    if (h == 2)
        clips.push_back("LIANG"); // two o'clock is liang dian, not er dian
    else if (h < 10)
        clips.push_back(std::to_string(h));
    else if (h - 10 != 0)
        clips.push_back(std::to_string(h - 10));
    clips.push_back("DIAN");
    if (m == 0) {
        clips.push_back("ZHENG");
        return clips;
    }
    // 14:05 gives XZ, XIAWU, LIANG, DIAN, 0, 5, FEN. At 14:10 tens is 1, so SHI follows DIAN with
    // no digit before it.
    const int tens = m / 10;
    if (tens != 1) clips.push_back(std::to_string(tens)); // 1..9 minutes start with "ling"
    if (m >= 10) clips.push_back("SHI");
    if (m % 10 != 0) clips.push_back(std::to_string(m % 10));
    clips.push_back("FEN");
    return clips;
}

std::string timeClipResource(const std::string &name) {
    return "BS_" + name + "WAV";
}
