#pragma once
// What the screen waits for from the player. Every view, window and screen that waits for an
// answer posts it here (the kind, the controls to press in the order a player uses them, the
// options with their prices) and takes it back when it hides. Automatic players and tests read
// the front-most wait and press its controls through the same pointer input a person uses, so a
// control hidden behind another cannot be pressed by them either. One registry per program.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace folio::Engine {
class InputField;
class RectTransform;
}  // namespace folio::Engine

namespace folio::UI {

// One answer or option a player may press.
struct WaitOption {
    const Engine::RectTransform* control = nullptr;
    // The variant's or option's index, as a "choose" report names it.
    int32_t index = 0;
    // Selectors: the tab it belongs to; empty elsewhere.
    std::string tab;
    int32_t price = 0;
    // It costs gems or keys.
    bool paid = false;
    bool affordable = true;
};

struct PlayerWait {
    // controls[0]: tap to go on.
    static constexpr const char* TAP = "tap";
    // controls: the field, then Ok; `field` and its offered `value`.
    static constexpr const char* FIELD = "field";
    // `options`: answers or pictures to pick from.
    static constexpr const char* CHOOSE = "choose";
    // A screen or window: `screen` names it; controls[0] closes it or goes on.
    static constexpr const char* SCREEN = "screen";

    std::string kind;
    // Reading pages.
    int32_t page = 0;
    std::string type;
    std::string view;
    std::string text;
    // Screens.
    std::string screen;
    std::optional<std::string> novel;
    std::optional<int32_t> chapter;

    std::vector<const Engine::RectTransform*> controls;
    std::vector<WaitOption> options;
    Engine::InputField* field = nullptr;
    std::string value;
    // Changes with every post, so a reader of the wait can tell a new one from an old one.
    uint64_t serial = 0;
};

class PlayerWaits {
public:
    // Posts `owner`'s wait, replacing the one it posted before; gives the wait's serial.
    uint64_t Post(const void* owner, PlayerWait wait);
    // Takes back what `owner` posted; nothing when it has nothing up.
    void Withdraw(const void* owner);
    // The newest wait still up (the front-most thing waiting), or null.
    const PlayerWait* Top() const;
    const PlayerWait* Find(const void* owner) const;
    bool empty() const { return entries_.empty(); }

private:
    struct Entry {
        const void* owner = nullptr;
        PlayerWait wait;
    };
    std::vector<Entry> entries_;
    uint64_t serial_ = 0;
};

}  // namespace folio::UI
