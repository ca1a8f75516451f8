#pragma once
// A list of listeners to one piece of news (the buttons changed, the history
// moved, a file was read). Each party adds its own listener and keeps the
// Subscription it gets back; when the subscription goes, so does the listener,
// so no party chains or overwrites another's. A listener may add or remove
// listeners, its own included, while the news is being told: one removed is
// not called again, one added hears the next news, not this one.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace observers_detail {
class ListBase {
public:
    virtual ~ListBase() = default;
    virtual void remove(std::uint64_t id) = 0;
};
} // namespace observers_detail

// Removes its listener when it goes or is reset. Outliving the list is fine.
class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<observers_detail::ListBase> list, std::uint64_t id)
        : m_list(std::move(list)), m_id(id) {}
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    Subscription(Subscription &&other) noexcept
        : m_list(std::move(other.m_list)), m_id(std::exchange(other.m_id, 0)) {}
    Subscription &operator=(Subscription &&other) noexcept {
        if (this != &other) {
            reset();
            m_list = std::move(other.m_list);
            m_id = std::exchange(other.m_id, 0);
        }
        return *this;
    }
    ~Subscription() { reset(); }

    void reset() {
        if (auto list = m_list.lock()) list->remove(m_id);
        m_list.reset();
        m_id = 0;
    }
    bool active() const { return m_id != 0 && !m_list.expired(); }

private:
    std::weak_ptr<observers_detail::ListBase> m_list;
    std::uint64_t m_id = 0;
};

template <class... Args> class Observers {
public:
    using Listener = std::function<void(Args...)>;

    Observers() : m_list(std::make_shared<List>()) {}
    Observers(const Observers &) = delete;
    Observers &operator=(const Observers &) = delete;

    [[nodiscard]] Subscription add(Listener listener) {
        const std::uint64_t id = ++m_list->lastId;
        m_list->entries.push_back({id, std::make_shared<Listener>(std::move(listener))});
        return Subscription(m_list, id);
    }

    void notify(Args... args) const {
        // Held for the round: a listener may drop the last other reference.
        const std::shared_ptr<List> list = m_list;
        struct Round {
            List &list;
            explicit Round(List &l) : list(l) { ++list.depth; }
            ~Round() {
                if (--list.depth == 0) list.compact();
            }
        } round(*list);
        const std::size_t count = list->entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            // A copy of the handle: the list may grow (and move) during the call.
            const std::shared_ptr<Listener> listener = list->entries[i].listener;
            if (listener) (*listener)(args...);
        }
    }

    bool empty() const {
        for (const Entry &e : m_list->entries)
            if (e.listener) return false;
        return true;
    }

private:
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<Listener> listener; // empty once removed during a round
    };
    struct List : observers_detail::ListBase {
        std::vector<Entry> entries;
        std::uint64_t lastId = 0;
        int depth = 0; // rounds of notify under way
        void remove(std::uint64_t id) override {
            for (Entry &e : entries)
                if (e.id == id) e.listener.reset();
            if (depth == 0) compact();
        }
        void compact() {
            std::erase_if(entries, [](const Entry &e) { return !e.listener; });
        }
    };
    std::shared_ptr<List> m_list;
};
