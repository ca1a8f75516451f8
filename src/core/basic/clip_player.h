#pragma once
// One playback channel for wave clips: a clip started while another plays cuts
// it off. Callable from any thread; synchronous play is for the talking-clock
// thread only, never for the UI thread.

#include <string>

class ClipPlayer {
public:
    virtual ~ClipPlayer() = default;
    // Resource clips by their name ("M_07WAV"); files by their path.
    virtual void playResourceAsync(const std::string &name) = 0;
    virtual void playFileAsync(const std::string &path) = 0;
    // Returns when the clip has ended or was cut by another. A clip with no
    // output to play it still takes its length; a missing clip returns at once.
    virtual void playResourceSync(const std::string &name) = 0;
    // Cuts a clip started asynchronously; a synchronous one plays on.
    virtual void cutVoice() {}
};
