#pragma once
// What the page on screen waits for from the player, as the window showing it posts it through
// the coordinator: the kind of answer, the controls to use (in the order a player uses them)
// and the text as shown. Automatic players and tests read it instead of guessing the screen.
#include <cstdint>
#include <string>
#include <vector>

namespace folio::Engine {
class InputField;
class RectTransform;
}  // namespace folio::Engine

namespace folio::Reader::UI {

struct PlayerWait {
    static constexpr const char* TAP = "tap";
    static constexpr const char* FIELD = "field";

    std::string kind;
    int32_t page = 0;
    std::string type;
    std::string view;
    std::string text;
    std::vector<const Engine::RectTransform*> controls;
    // Field pages: the field and its offered answer.
    Engine::InputField* field = nullptr;
    std::string value;
    // Changes with every post, so a reader of the wait can tell a new one from an old one.
    uint64_t serial = 0;
};

}  // namespace folio::Reader::UI
