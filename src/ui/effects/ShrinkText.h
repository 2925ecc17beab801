#pragma once
// ShrinkText: a UI text whose best fit shrinks the font size until every
// character is visible in its rectangle. At each mesh rebuild, with best
// fit on, sizes from resizeTextMaxSize down to resizeTextMinSize are tried
// one at a time (the generator's own best fit off) and the first whose
// visible character count equals the text's length in UTF-16 units is
// kept; when none fits the generator stays at the minimum size, its
// overflow cut as the generator cuts it. With best fit off the text is
// generated once at its own size.
#include "engine/ui/Text.h"

class ShrinkText : public engine::ui::Text {
public:
    ShrinkText() = default;
    ShrinkText(const ShrinkText& other) : Text(other), VisibleLines(other.VisibleLines) {}

    // Kept for callers; the component itself neither sets nor reads it.
    int VisibleLines = 0;

    void onPopulateMesh(engine::ui::MeshBuilder& mesh) override;

private:
    void _UseFitSettings();
};
