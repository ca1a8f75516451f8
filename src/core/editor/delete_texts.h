#pragma once
// The delete question's titles. Every front end asks with these same words.

#include <fmt/format.h>

#include <cstddef>
#include <string>

namespace deletion {

// One part chosen alone: the question's own title.
inline constexpr const char *PartTitle = "删除元件";

// The title for deleting `parts` parts and `chosenWires` chosen wires, when
// `wiresGoing` wires go in all (the chosen ones and those on the parts' pins).
inline std::string questionTitle(std::size_t parts, std::size_t chosenWires, int wiresGoing) {
    if (parts == 1 && chosenWires == 0) return PartTitle;
    if (parts == 0) return fmt::format("删除{}条连线", wiresGoing);
    if (wiresGoing == 0) return fmt::format("删除{}个元件", parts);
    return fmt::format("删除{}个元件和{}条连线", parts, wiresGoing);
}

} // namespace deletion
