#pragma once
// A template is a factory: a name and the code that dresses a new object (components,
// children). Instantiating it makes a fresh object each time, under a parent or as a root.

#include <functional>
#include <string>

namespace folio::Engine {

class Scene;
class SceneObject;

class ObjectTemplate {
public:
    using Build = std::function<void(SceneObject&)>;
    ObjectTemplate(std::string name, Build build) : name_(std::move(name)), build_(std::move(build)) {}

    const std::string& name() const { return name_; }
    SceneObject& Instantiate(SceneObject& parent) const;
    SceneObject& Instantiate(Scene& scene) const;

private:
    std::string name_;
    Build build_;
};

}  // namespace folio::Engine
