#pragma once
// How a scope window looks at its recording, apart from any widget: the points
// per page (time zoom), roll or page mode, the trigger and the two cursors.
//
// By default the window keeps the designed paging: the core flips the page
// every 100 points. Any other zoom, roll mode or an armed trigger hands the
// visible range to this class, which places it at every look of the window.

#include <cstdint>

class InstrumentTraces;

class ScopeView {
public:
    static constexpr std::int64_t DefaultWidth = 100;
    static constexpr std::int64_t SmallestWidth = 20;
    static constexpr std::int64_t Whole = 0; // a page width that shows the whole recording

    enum class Follow { Pages, Roll };
    enum class TriggerKind { Rising, Falling, CrossUp, CrossDown };
    struct Trigger {
        bool enabled = false;
        int trace = 0;
        TriggerKind kind = TriggerKind::Rising;
        double level = 0.5; // for the crossings
        bool single = false;
    };

    explicit ScopeView(InstrumentTraces &traces);

    std::int64_t pageWidth() const { return m_width; }
    // Whole or from SmallestWidth up; while stopped the range keeps its centre.
    void setPageWidth(std::int64_t width);
    Follow follow() const { return m_follow; }
    void setFollow(Follow f);
    const Trigger &trigger() const { return m_trigger; }
    // Arms the trigger from the next point on.
    void setTrigger(const Trigger &t);
    // Where the trigger last fired, -1 before it did.
    std::int64_t triggeredAt() const { return m_triggeredAt; }

    // Places the visible range while capturing; a single trigger whose page is
    // full stops the capture. Called at every look of the window.
    void update();
    // After Start: the page of the next point, at this zoom.
    void started();
    // One page forwards or back (the scroll bar's arrows after Stop), held
    // within the recording.
    void stepPage(int pages);
    // The width the visible range has now (the whole recording while it grows).
    std::int64_t currentWidth() const;

    // ---- cursors, in point positions
    bool cursorsShown() const { return m_cursorsShown; }
    void showCursors(bool on);
    std::int64_t cursor(int i) const { return m_cursor[i & 1]; }
    void setCursor(int i, std::int64_t position) { m_cursor[i & 1] = position; }

private:
    bool ownsRange() const;
    void place(std::int64_t minimum, std::int64_t width);
    std::int64_t findTrigger(std::int64_t from) const;

    InstrumentTraces &m_traces;
    std::int64_t m_width = DefaultWidth;
    Follow m_follow = Follow::Pages;
    Trigger m_trigger;
    bool m_armed = false;
    std::int64_t m_searchFrom = 0;
    std::int64_t m_triggeredAt = -1;
    bool m_cursorsShown = false;
    std::int64_t m_cursor[2] = {0, 0};
};
