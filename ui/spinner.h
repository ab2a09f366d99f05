#pragma once
// Turns its object clockwise at a steady speed while active (a waiting spinner).

#include "engine/component.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"

namespace folio::UI {

class Spinner : public Engine::Component {
public:
    // Degrees per second.
    float speed = 300;

protected:
    void Update(float dt) override {
        auto& rt = rectTransform();
        float angle = rt.localRotation() - speed * dt;
        if (angle <= -360) {
            angle += 360;
        }
        rt.SetLocalRotation(angle);
    }
};

}  // namespace folio::UI
