#pragma once
// What a student is told when an edit is put back or not made because a wire
// would seem joined to a pin it is not joined to. Every front end shows these
// same words.

namespace refusal {

inline constexpr const char *MoveText =
    "放在这里，导线会从不相连的引脚上经过，看起来像连上了，其实没有。\n"
    "已放回原处：请换个位置，或改一改导线的走法。";
inline constexpr const char *PinOnPinText =
    "放在这里，引脚会压在另一个元件的引脚上，看起来像连上了，其实没有。\n"
    "已放回原处：请换个位置；要相连，请画一条导线。";
inline constexpr const char *WireText =
    "这样连，导线会从不相连的引脚上经过，看起来像连上了，其实没有。\n"
    "这条导线没有画出来：请先把挡在中间的元件挪开，再连一次。";

} // namespace refusal
