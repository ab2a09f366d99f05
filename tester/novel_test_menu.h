#pragma once
// The testers' overlay in the reader: the current page's identifier, a button that saves the
// reading progress to the server now, and one that copies the chapters' visited pages to the
// clipboard. Every page shown is added to the novel's page record. The chapter controller
// shows it for testers and disables it for everyone else.

#include <cstdint>
#include <optional>
#include <string>

#include "core/event.h"
#include "engine/component.h"
#include "story/controller/controller_seams.h"
#include "story/reader.h"

namespace folio::Engine {
class Button;
class Label;
class SceneObject;
}  // namespace folio::Engine
namespace folio::Platform {
class IClipboard;
}
namespace folio::Reader {
class ReaderHandler;
}
namespace folio::UI {
class Skin;
class Toast;
}  // namespace folio::UI

namespace folio::Tests {
class TesterStorage;
}

namespace folio::Tests::UI {

class NovelTestMenu : public Engine::Component, public Reader::ITesterMenu {
public:
    NovelTestMenu() : Component(Engine::Tick::None) {}
    ~NovelTestMenu() override;

    // Set in the scene.
    Reader::Reader* reader = nullptr;
    Reader::ReaderHandler* readerHandler = nullptr;
    Engine::Button* saveBtn = nullptr;
    Engine::Button* pathBtn = nullptr;
    Engine::Label* pageText = nullptr;
    TesterStorage* storage = nullptr;
    Platform::IClipboard* clipboard = nullptr;
    // Tells the tester the path was copied; may be absent.
    folio::UI::Toast* toast = nullptr;

    std::optional<std::string> novel;
    int32_t chapter = 0;

    // Connects the buttons (the builder calls it once the fields are set).
    void Init();
    void Show(const std::optional<std::string>& novelKey, int32_t chapterNumber) override;
    void Disable() override;
    void CopyPath();

protected:
    void OnDisable() override;

private:
    void OnPageChange(const Reader::Page& page);
    void Unsubscribe();
    std::string NovelKey() const { return novel.value_or(""); }

    Reader::Reader* subscribed_ = nullptr;
    EventHandle pageHandle_{};
};

// Builds the overlay (hidden) in the top-left corner of `parent`.
NovelTestMenu& BuildNovelTestMenu(Engine::SceneObject& parent, const folio::UI::Skin& skin);

}  // namespace folio::Tests::UI
