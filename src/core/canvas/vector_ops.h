#pragma once
// The few list operations the canvas and editor use on std::vector, with the
// answers they always had: the first equal element, or every one.

#include <algorithm>
#include <vector>

template <typename T, typename U> bool removeOne(std::vector<T> &v, const U &x) {
    const auto it = std::find(v.begin(), v.end(), x);
    if (it == v.end()) return false;
    v.erase(it);
    return true;
}

template <typename T, typename U> void removeAll(std::vector<T> &v, const U &x) {
    std::erase(v, x);
}

template <typename T, typename U> bool containsItem(const std::vector<T> &v, const U &x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}
