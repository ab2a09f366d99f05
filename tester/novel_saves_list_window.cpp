/*
 * Shows one novel's test saves as a scrolling list and sends the requests to list, create, load
 * and delete them. `saves` holds the data by name, `buttons` the row objects and `order_` their
 * display order; a row's click looks its save up by name. The window is locked while a request is
 * pending, and a successful answer unlocks it if it is still open for the same novel. `Hide`
 * empties the list, so the next `Show` fills it afresh from the server.
 */
#include "tester/novel_saves_list_window.h"

#include "core/format.h"
#include "core/log.h"
#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/label.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/scroll_rect.h"
#include "tester/tester_storage.h"
#include "ui/build.h"
#include "ui/dialogue_window.h"
#include "ui/localized_text.h"
#include "ui/player_waits.h"
#include "ui/screen_wait.h"
#include "user/local.h"

namespace folio::Tests::UI {
namespace {

namespace Theme = folio::UI::Theme;
constexpr float ROW_HEIGHT = 80;
constexpr float ROW_SPACING = 12;

}  // namespace

// Call it once, after the button fields are set: a button that is null here gets no handler, and a
// second call would add the handlers twice. The handlers test the liveness token before they touch
// `this`.
void NovelSavesListWindow::Init() {
    std::weak_ptr<const void> alive = Alive();
    if (closeBtn != nullptr) {
        closeBtn->onClick.Add([this, alive] {
            if (!alive.expired() && isActive()) {
                Hide(false);
            }
        });
    }
    if (createBtn != nullptr) {
        createBtn->onClick.Add([this, alive] {
            if (!alive.expired()) {
                Create();
            }
        });
    }
}

void NovelSavesListWindow::Show(const std::string& novelKey) {
    novel = novelKey;
    // Locked until the list arrives, so no save can be created before the names already taken are
    // known.
    SetInteractable(false);
    if (createBtn != nullptr) {
        const Server::NovelInfo* info = novelList ? novelList(novel) : nullptr;
        // Creating needs progress to save: a novel not started and at chapter 1 disables the
        // button, as does one with no record, while chapter 2 enables it.
        createBtn->interactable = info != nullptr && (info->isStarted || info->chapter > 1);
    }
    folio::UI::RefreshTexts(sceneObject());
    BaseShow();
    // `OnShow` posts the same wait, so `PostWait` is reached from both places.
    if (folio::UI::ShowsAtOnce(*this)) {
        PostWait();
    }
    if (requests == nullptr) {
        return;
    }
    Server::TestingRequest::SavesListRequest(
        *requests, novel, [this, alive = Alive(), asked = novel](bool success, const std::vector<SaveInfo>& list) {
            // An answer may come after the window was closed or reopened for another novel;
            // `asked` keeps the novel the request was for, so a late list isn't mixed into the
            // wrong one.
            if (!alive.expired() && success && isActive() && asked == novel) {
                OnList(list);
            }
        });
}

void NovelSavesListWindow::OnList(const std::vector<SaveInfo>& list) {
    for (const SaveInfo& save : list) {
        // A save without a key is listed under the empty name.
        const std::string name = save.key.value_or("");
        if (saves.contains(name)) {
            Log::Warning("The test save \"" + name + "\" is listed twice; the first is kept");
            continue;
        }
        saves[name] = save;
        AddButton(name);
    }
    SetInteractable(true);
}

std::string NovelSavesListWindow::NewSaveName() const {
    const std::string base = Platform::FormatShortDateMediumTime(clock->Now(), dates);
    std::string name = base;
    for (int n = 2; saves.contains(name); ++n) {
        // Built from `base` each round, so when the plain name and " (2)" are taken the result
        // ends in " (3)", not " (2) (3)".
        name = base + " (" + std::to_string(n) + ")";
    }
    return name;
}

void NovelSavesListWindow::Create() {
    // The lock also stops a second press: the first one clears the flag, and it returns only with
    // a successful answer.
    if (!isInteractable() || requests == nullptr || storage == nullptr) {
        return;
    }
    SetInteractable(false);
    Server::TestingRequest::SaveCurrentRequest(
        *requests, novel, NewSaveName(), storage->GetPathsJSON(novel),
        [this, alive = Alive(), asked = novel](bool success, const SaveInfo& save) {
            if (!alive.expired() && success && isActive() && asked == novel) {
                OnCreated(save);
            }
        });
}

// When the name already has a row, `AddButton` returns early. The row keeps its place and still
// shows the new data, because a click reads `saves` at that moment.
void NovelSavesListWindow::OnCreated(const SaveInfo& save) {
    const std::string name = save.key.value_or("");
    saves[name] = save;
    AddButton(name);
    SetInteractable(true);
}

void NovelSavesListWindow::AddButton(const std::string& name) {
    if (buttons.contains(name) || !btnPrefab || btnsAnchor == nullptr) {
        return;
    }
    Engine::Button& button = btnPrefab(*btnsAnchor, name);
    button.sceneObject().SetActive(true);
    // The handler holds its own copy of the name rather than the save, so it always finds the
    // current entry.
    button.onClick.Add([this, alive = Alive(), name] {
        if (!alive.expired()) {
            OnSaveClicked(name);
        }
    });
    // `buttons` and `order_` must hold the same names, and both must be updated before `Place`,
    // whose `buttons.at` throws for a name without a row.
    buttons[name] = &button.sceneObject();
    order_.push_back(name);
    Place();
}

// The rows in the order they were added.
void NovelSavesListWindow::Place() {
    float y = 0;
    for (const std::string& name : order_) {
        auto& rt = buttons.at(name)->rectTransform();
        // Anchored across the top edge, so a width delta of 0 fills the parent, and offsets
        // downwards are negative. With a step of 92, the third row sits at -184.
        rt.SetAnchors({0, 1}, {1, 1});
        rt.SetPivot({0.5f, 1});
        rt.SetAnchoredPosition({0, -y});
        rt.SetSizeDelta({0, ROW_HEIGHT});
        y += ROW_HEIGHT + ROW_SPACING;
    }
    if (btnsAnchor != nullptr) {
        auto& content = btnsAnchor->rectTransform();
        // The height includes the gap after the last row: three rows give 276. With no rows it
        // falls to 0.
        content.SetSizeDelta({content.sizeDelta().x, y});
    }
}

void NovelSavesListWindow::OnSaveClicked(const std::string& name) {
    auto save = saves.find(name);
    // The entry may have gone since the row was made, and a locked window ignores clicks.
    if (save == saves.end() || saveInfoWindow == nullptr || !isInteractable()) {
        return;
    }
    const SaveInfo& info = save->second;
    const std::string text = Format(Lang::Local::Tr("Save: {0}\nSeason: {1}\nChapter: {2}\nPage: {3}"),
                                    {std::string_view(name), std::to_string(info.season),
                                     std::to_string(info.chapter), std::to_string(info.page)});
    saveInfoWindow->Show(text, Lang::Local::Tr("Load save"), Lang::Local::Tr("Delete save"),
                         [this, alive = Alive(), name](folio::UI::DialogueWindow::Result result) {
                             if (alive.expired() || result == folio::UI::DialogueWindow::Result::Cancel) {
                                 return;
                             }
                             // Any result other than `Cancel` and `Yes` deletes the save, so a new
                             // kind of result would need its own branch.
                             if (result == folio::UI::DialogueWindow::Result::Yes) {
                                 Load(name);
                             } else {
                                 Remove(name);
                             }
                         });
}

void NovelSavesListWindow::Load(const std::string& name) {
    if (requests == nullptr) {
        return;
    }
    SetInteractable(false);
    Server::TestingRequest::LoadSaveRequest(*requests, novel, name,
                                            [this, alive = Alive(), asked = novel](bool success, const Json& paths) {
                                                if (alive.expired() || !success) {
                                                    return;
                                                }
                                                // Only the unlocking depends on what the window
                                                // shows now. The paths are stored under `asked` even
                                                // if the window has been closed or switched, because
                                                // the server has already restored that novel's
                                                // progress.
                                                if (isActive() && asked == novel) {
                                                    SetInteractable(true);
                                                }
                                                if (storage != nullptr) {
                                                    storage->SetPathsJSON(asked, paths);
                                                }
                                            });
}

// Takes the row away before the server answers. `name` must not refer to a key of `saves` or an
// element of `order_`, as it is still used after both are erased; the dialog callback passes its
// own copy.
void NovelSavesListWindow::Remove(const std::string& name) {
    SetInteractable(false);
    if (auto row = buttons.find(name); row != buttons.end()) {
        row->second->Destroy();
        // Erased along with the object, so `buttons` keeps no pointer to a destroyed row.
        buttons.erase(row);
        std::erase(order_, name);
        Place();
    }
    saves.erase(name);
    if (requests == nullptr) {
        return;
    }
    Server::TestingRequest::RemoveSaveRequest(*requests, novel, name,
                                              [this, alive = Alive(), asked = novel](bool success) {
                                                  if (!alive.expired() && success && isActive() && asked == novel) {
                                                      SetInteractable(true);
                                                  }
                                              });
}

void NovelSavesListWindow::Hide(bool forceHide) {
    // Done on hiding because `Show` doesn't clear: names left in `saves` would make the next list
    // look like repeats.
    ClearList();
    if (waits != nullptr) {
        waits->Withdraw(this);
    }
    InteractableWindowBase::Hide(forceHide);
}

void NovelSavesListWindow::ClearList() {
    for (auto& [name, row] : buttons) {
        row->Destroy();
    }
    buttons.clear();
    order_.clear();
    saves.clear();
    // With no rows left, this brings the content height back to 0.
    Place();
}

void NovelSavesListWindow::OnShow() {
    InteractableWindowBase::OnShow();
    PostWait();
}

void NovelSavesListWindow::PostWait() {
    // The wait lists the close button as its control, so without that button nothing is posted.
    if (waits == nullptr || closeBtn == nullptr) {
        return;
    }
    folio::UI::PlayerWait wait;
    wait.kind = folio::UI::PlayerWait::SCREEN;
    wait.screen = SCREEN;
    wait.novel = novel;
    wait.controls = {&closeBtn->rectTransform()};
    waits->Post(this, std::move(wait));
}

void NovelSavesListWindow::OnDestroy() {
    if (waits != nullptr) {
        // The wait is registered under `this` and points to the close button, so it must not
        // outlive the window.
        waits->Withdraw(this);
    }
}

// Sets only what it builds itself. `requests`, `novelList`, `saveInfoWindow`, `storage` and
// `waits` are left for the caller, and the methods that use them check for null.
NovelSavesListWindow& BuildNovelSavesListWindow(Engine::SceneObject& parent, const folio::UI::Skin& skin) {
    using namespace folio::UI::Build;
    constexpr Vec2 SIZE{Theme::WINDOW_WIDTH, 880};
    WindowParts w = Window(parent, "NovelSavesListWindow", skin, SIZE);
    auto& window = w.root->AddComponent<NovelSavesListWindow>();
    window.windowAO = w.animated;
    Engine::SceneObject& panel = *w.panel;
    const float inner = SIZE.x - 2 * Theme::PADDING;
    const TitleParts title = TitleRow(panel, skin, SIZE.x);
    folio::UI::Localize(*title.title, "Test saves");
    window.closeBtn = title.close;
    // The list and the create button are what the interactable flag governs; the close button
    // stays usable, so a window stuck after a server error can still be left.
    Engine::SceneObject& controls = Stretch(panel, "Controls");
    window.interactableGroup = &controls.AddComponent<Engine::CanvasGroup>();
    const float listTop = Theme::PADDING + TITLE_HEIGHT + Theme::SPACING;
    const float buttonsTop = SIZE.y - Theme::PADDING - Theme::BUTTON_HEIGHT;
    // The list takes the height between the title row and the create button, less one spacing
    // above the button.
    Engine::SceneObject& list =
        Place(controls, "List", Theme::PADDING, listTop, inner, buttonsTop - Theme::SPACING - listTop);
    SlicedPanel(list, skin, folio::UI::SkinSprites::PLATE, Theme::PLATE).raycastTarget = true;
    auto& scroll = list.AddComponent<Engine::ScrollRect>();
    // Starts with no height and a pivot at its top edge, so it grows downwards as `Place` sets its
    // size.
    Engine::SceneObject& content = Anchor(list, "Content", {0, 1}, {1, 1}, {0.5f, 1}, {0, -Theme::SPACING},
                                          {-2 * Theme::SPACING, 0});
    scroll.content = &content.rectTransform();
    window.btnsAnchor = &content;
    // Holds the skin by reference and runs whenever a row is added, so the skin must outlive the
    // window.
    window.btnPrefab = [&skin](Engine::SceneObject& anchor, const std::string& name) -> Engine::Button& {
        ButtonParts row = Button(anchor.CreateChild("Save"), skin, name, folio::UI::SkinSprites::BUTTON,
                                 Theme::BUTTON_SECONDARY);
        row.label->SetAutoSize(true, Theme::FONT_MIN, Theme::FONT_BODY);
        return *row.button;
    };
    const float createWidth = 360;
    ButtonParts create = Button(Place(controls, "Create", (SIZE.x - createWidth) / 2, buttonsTop, createWidth,
                                      Theme::BUTTON_HEIGHT),
                                skin, "");
    folio::UI::Localize(*create.label, "Create save");
    window.createBtn = create.button;
    // Comes last, since `Init` connects only the buttons already assigned.
    window.Init();
    return window;
}

}  // namespace folio::Tests::UI
