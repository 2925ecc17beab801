#pragma once
// MaskPass: the clipping pass of the rect clips and stencil masks, run by
// the canvas update registry between layout and graphics while any clip or
// mask is enabled (see RectClip.h and StencilMask.h for what it sets).
namespace engine::ui {

class RectClip;
class StencilMask;

class MaskPass {
public:
    static void add(RectClip* clip);
    static void remove(RectClip* clip);
    static void add(StencilMask* mask);
    static void remove(StencilMask* mask);
    // Runs the pass now (the canvas update does it on its own).
    static void run();
};

} // namespace engine::ui
