#pragma once
// The direction in which a slider's or a scrollbar's value grows, and what
// follows from it: the axis it moves on and whether it runs against that axis.
namespace engine::ui {

enum class SlideDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// 0 for horizontal directions, 1 for vertical ones.
inline int slideAxis(SlideDirection d) {
    return (d == SlideDirection::LeftToRight || d == SlideDirection::RightToLeft) ? 0 : 1;
}
inline bool slideReversed(SlideDirection d) {
    return d == SlideDirection::RightToLeft || d == SlideDirection::TopToBottom;
}

} // namespace engine::ui
