#include "engine_fonts.h"

#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>

namespace web {
namespace {

// The Song face's proportions (Han characters square, Latin about half as
// wide), for an engine the page has not told how its fonts measure (node).
class ModelMetrics final : public draw::TextMetrics {
public:
    static double pixels(const draw::Font &f) {
        return f.size < 0 ? -f.size : f.size * 96.0 / 72.0;
    }
    int height(const draw::Font &f) const override { return int(std::ceil(pixels(f) * 1.17)); }
    int advance(const draw::Font &f, std::string_view text) const override {
        double w = 0;
        for (unsigned char c : text) {
            if (c < 0x80)
                w += pixels(f) * 0.55;
            else if (c >= 0xC0) // a multi-byte sequence's lead byte: a wide character
                w += pixels(f);
        }
        return int(std::ceil(w));
    }
};

// The page's answers, each asked once: a chart's labels are measured on every
// repaint, and crossing into the page costs more than a lookup.
class PageMetrics final : public draw::TextMetrics {
public:
    void set(PageTextMeasure m) {
        m_measure = std::move(m);
        m_heights.clear();
        m_advances.clear();
        ++m_generation;
    }
    std::uint32_t generation() const { return m_generation; }

    int height(const draw::Font &f) const override {
        if (!usable()) return m_model.height(f);
        const std::string key = keyOf(f, {});
        auto it = m_heights.find(key);
        if (it == m_heights.end()) it = m_heights.emplace(key, m_measure.height(f)).first;
        return it->second;
    }
    int advance(const draw::Font &f, std::string_view text) const override {
        if (!usable()) return m_model.advance(f, text);
        const std::string key = keyOf(f, text);
        auto it = m_advances.find(key);
        if (it == m_advances.end()) {
            // A page showing ever new texts (a running clock's digits) would
            // otherwise grow this without end.
            if (m_advances.size() > 4096) m_advances.clear();
            it = m_advances.emplace(key, m_measure.advance(f, text)).first;
        }
        return it->second;
    }

private:
    bool usable() const { return m_measure.height && m_measure.advance; }
    static std::string keyOf(const draw::Font &f, std::string_view text) {
        std::string key = std::to_string(int(f.role)) + ',' + std::to_string(f.size) + ',' +
                          (f.bold ? '1' : '0') + ',';
        key.append(text);
        return key;
    }

    ModelMetrics m_model;
    PageTextMeasure m_measure;
    mutable std::unordered_map<std::string, int> m_heights, m_advances;
    std::uint32_t m_generation = 0;
};

PageMetrics &pageMetrics() {
    static PageMetrics m;
    return m;
}

} // namespace

void setPageTextMeasure(PageTextMeasure measure) {
    pageMetrics().set(std::move(measure));
}

std::uint32_t textMeasureGeneration() {
    return pageMetrics().generation();
}

const draw::TextMetrics &metrics() {
    return pageMetrics();
}

} // namespace web
