/*
 * Makes an object named after the template, under a parent or in a scene, and runs the build
 * function on it when one was given.
 */
#include "engine/object_template.h"

#include "engine/scene.h"
#include "engine/scene_object.h"

namespace folio::Engine {

SceneObject& ObjectTemplate::Instantiate(SceneObject& parent) const {
    SceneObject& made = parent.CreateChild(name_);
    if (build_) {
        build_(made);
    }
    return made;
}

SceneObject& ObjectTemplate::Instantiate(Scene& scene) const {
    SceneObject& made = scene.CreateObject(name_);
    if (build_) {
        build_(made);
    }
    return made;
}

}  // namespace folio::Engine
