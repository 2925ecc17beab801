#pragma once
// Components that shape how pointer events reach scene objects.
//
// Empty4Raycast: a graphic that builds an empty mesh (draws nothing) and is
// still a raycast target: raycasts test its rectangle, not its mesh.
//
// Penetrat4Raycast: an Empty4Raycast that, with `penetrat` on, re-sends
// every pointer event it gets to the other objects under the pointer: it
// raycasts the event anew through the current event system and runs the
// handlers of the kind on each hit's own object (not its parents), in
// ranking order, skipping the event's current raycast target and its own
// object. Down re-sends enter then down; exit re-sends exit then up; up,
// enter and click re-send themselves.
//
// IrregularImageClick: before its first frame, sets the image of its
// object to refuse pointer hits on pixels of alpha below 0.1.
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/mesh/MeshBuilder.h"

namespace engine::ui {

class Empty4Raycast : public Graphic {
public:
    Empty4Raycast() = default;
    Empty4Raycast(const Empty4Raycast& other) : Graphic(other) {}

    void onPopulateMesh(MeshBuilder& mesh) override { mesh.clear(); }
};

class Penetrat4Raycast : public Empty4Raycast,
                         public PointerDownHandler,
                         public PointerUpHandler,
                         public PointerEnterHandler,
                         public PointerExitHandler,
                         public PointerClickHandler {
public:
    Penetrat4Raycast() = default;
    Penetrat4Raycast(const Penetrat4Raycast& other) : Empty4Raycast(other), penetrat(other.penetrat) {}

    bool penetrat = false;

    void OnPointerClick(PointerEventData& e) { PassEvent(e, PointerEventKind::PointerClick); }
    void OnPointerDown(PointerEventData& e) {
        PassEvent(e, PointerEventKind::PointerEnter);
        PassEvent(e, PointerEventKind::PointerDown);
    }
    void OnPointerEnter(PointerEventData& e) { PassEvent(e, PointerEventKind::PointerEnter); }
    void OnPointerExit(PointerEventData& e) {
        PassEvent(e, PointerEventKind::PointerExit);
        PassEvent(e, PointerEventKind::PointerUp);
    }
    void OnPointerUp(PointerEventData& e) { PassEvent(e, PointerEventKind::PointerUp); }

    void handlePointerClick(PointerEventData& e) override { OnPointerClick(e); }
    void handlePointerDown(PointerEventData& e) override { OnPointerDown(e); }
    void handlePointerEnter(PointerEventData& e) override { OnPointerEnter(e); }
    void handlePointerExit(PointerEventData& e) override { OnPointerExit(e); }
    void handlePointerUp(PointerEventData& e) override { OnPointerUp(e); }

    void PassEvent(PointerEventData& e, PointerEventKind kind);
};

} // namespace engine::ui

class IrregularImageClick : public engine::ui::UIBehaviour {
public:
    static constexpr float AlphaThreshold = 0.1f;
    void start() override;
};
