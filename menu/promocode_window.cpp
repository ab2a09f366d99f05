/*
 * Builds and runs a window where a player types a promo code or follows promotional task links.
 * Sending a code locks the window and puts both resource icons in preview. The server's answer
 * unlocks it, and a gift with gems or keys normally locks it again until a particle lands and the
 * message shows. The task table redraws its rows from the shared promo code data when it is
 * enabled and on each change notice. The server and particle callbacks hold a liveness token,
 * since they can arrive after the component is gone. The builder fills in the pointers first and
 * then calls Init, which attaches the click handlers.
 */
#include "menu/promocode_window.h"

#include "core/format.h"
#include "core/text.h"
#include "engine/button.h"
#include "engine/image.h"
#include "engine/input_field.h"
#include "engine/label.h"
#include "engine/scene_object.h"
#include "menu/guarded_click.h"
#include "menu/screen_wait.h"
#include "platform/sdl/services.h"
#include "ui/build.h"
#include "ui/dialogue_window.h"
#include "ui/resource_counters.h"
#include "user/local.h"
#include "user/promocodes.h"

namespace folio::Menu::UI {

namespace Theme = folio::UI::Theme;
using namespace folio::UI::Build;
using Activation = Server::PromocodeRequest::ActivationInfo;

void PromocodeInput::Init() {
    OnClick(btn, *this, [this] { Send(); });
}

// Hands the code to the server and clears the field at once, without waiting for the answer, so a
// refused code has to be typed again.
void PromocodeInput::Send() {
    if (input == nullptr || requests == nullptr) {
        return;
    }
    const std::string code(text::Trim(input->text()));
    // A blank code reaches no server.
    if (code.empty()) {
        return;
    }
    // Locked until OnActivationResult unlocks it, so a second code can't be sent while the first
    // is pending.
    if (window != nullptr) {
        window->SetInteractable(false);
    }
    // Every branch of OnActivationResult ends the preview through Unfreeze, either at once or when
    // the particle lands.
    if (resources != nullptr) {
        resources->gemsIcon().SetPreview(true);
        resources->keysIcon().SetPreview(true);
    }
    // The bool is ignored: success or failure is read from info.result alone. The token is tested
    // before anything of this object is touched.
    Server::PromocodeRequest::RequestActivation(*requests, code,
                                                [this, alive = LivenessToken()](bool, const Activation& info) {
                                                    if (!alive.expired()) {
                                                        OnActivationResult(info);
                                                    }
                                                });
    input->SetText("");
}

// Undoes only the icon preview set in Send. The window lock is separate, and callers release it
// themselves.
void PromocodeInput::Unfreeze() {
    if (resources != nullptr) {
        resources->gemsIcon().SetPreview(false);
        resources->keysIcon().SetPreview(false);
    }
}

void PromocodeInput::Message(const std::string& text, const std::string& button) {
    if (infoWindow != nullptr) {
        infoWindow->Show(text, button, nullptr);
    }
}

// Ends in one of three ways: an error message, a success message shown at once, or a success
// message held back until a particle reaches its icon. The window is unlocked first, so the two
// immediate endings need no unlocking of their own.
void PromocodeInput::OnActivationResult(const Activation& info) {
    if (window != nullptr) {
        window->SetInteractable(true);
    }
    using Result = Activation::ResultType;
    if (info.result != Result::Success) {
        // Two refusals have their own text; every other result that isn't a success reads as an
        // invalid code.
        const char* key = info.result == Result::Activated       ? "This promo code is already activated"
                          : info.result == Result::TypeActivated ? "This type of promo code is already activated"
                                                                 : "Invalid promocode";
        Unfreeze();
        Message(Lang::Local::Tr(key), Lang::Local::Tr("Ok"));
        return;
    }
    std::string text = Lang::Local::Tr("You received for activating a promo code") + "\n";
    int64_t gems = 0;
    int64_t keys = 0;
    // Set when a gems or keys entry is found, whatever its amount, so a gift of 0 gems still
    // counts as granted.
    bool granted = false;
    // Items are read for gifts only. Any other type leaves granted false and gets the plain
    // activation text below.
    if (info.type == "gift") {
        for (const auto& [key, value] : info.items) {
            // An amount such as "50" in quotes or 1.5 is passed over, not converted, and adds no
            // line to the message.
            if (!value.is_number_integer()) {
                continue;
            }
            const int64_t amount = value.get<int64_t>();
            if (key == "gems") {
                // With the default format, 50 gems add the line "<sprite=1> 50".
                text += Format(gemsFormat, {amount}) + "\n";
                gems += amount;
                granted = true;
            } else if (key == "keys") {
                text += Format(keysFormat, {amount}) + "\n";
                keys += amount;
                granted = true;
            }
        }
    }
    // A flight needs a reward, a panel to fly to and the button to start from. If one is missing,
    // the message shows straight away; a granted reward is still listed when only the panel or the
    // button is absent.
    if (!granted || resources == nullptr || btn == nullptr) {
        // Every success says so, with the list when there is one.
        if (!granted) {
            text += Lang::Local::Tr("Promo code activated");
        }
        Unfreeze();
        Message(text, Lang::Local::Tr("Promo reward btn"));
        return;
    }
    // Locks the window again for the flight; landed is what unlocks it.
    if (window != nullptr) {
        window->SetInteractable(false);
    }
    // The text is captured by value because the flight outlasts this call.
    auto landed = [this, alive = LivenessToken(), text] {
        if (alive.expired()) {
            return;
        }
        if (window != nullptr) {
            window->SetInteractable(true);
        }
        Message(text, Lang::Local::Tr("Promo reward btn"));
        Unfreeze();
    };
    const Engine::RectTransform& from = btn->rectTransform();
    // landed goes to exactly one particle, so the message shows once. Gems 50 and keys 2 fly both,
    // with gems carrying the callback; gems 0 and keys 3 fly keys alone. With both at 0 the gems
    // icon still gets a particle, because otherwise nothing would call landed and the window would
    // stay locked.
    if (gems > 0 || keys <= 0) {
        resources->gemsIcon().CreateFlyParticle(from, false, FLY_TIME, landed);
        if (keys > 0) {
            resources->keysIcon().CreateFlyParticle(from, false, FLY_TIME, nullptr);
        }
    } else {
        resources->keysIcon().CreateFlyParticle(from, false, FLY_TIME, landed);
    }
}

// Runs again on the same row at every update, so it sets the link, text, colour and caption afresh
// each time. A missing link becomes an empty string, which OpenLink ignores.
void PromoTaskRow::Init(const Server::TaskPromoInfo& info) {
    link = info.link.value_or("");
    if (text != nullptr) {
        std::string line = Lang::Local::Tr(info.name);
        // A task without a reward shows its name only.
        if (!info.items.empty()) {
            // Only the first reward is shown, even if the task lists more.
            const auto& [key, amount] = info.items.front();
            // The translation key is built from the item's key: an activated "gems" task looks up
            // "Promo task gems reward {0} activated". The amount goes in after translation, so
            // each language can place {0} where it likes.
            const std::string reward = "Promo task " + key + " reward {0}" + (info.activated ? " activated" : "");
            line += "\n" + Format(Lang::Local::Tr(reward), {static_cast<int64_t>(amount)});
        }
        text->SetText(line);
        text->color = info.activated ? activatedColor : normalColor;
    }
    if (btnText != nullptr) {
        // Only the caption and colour tell an activated task apart; its button still opens the
        // link.
        btnText->SetText(Lang::Local::Tr(info.activated ? "Promo task link go" : "Promo task link activate"));
    }
}

void PromoTaskRow::OpenLink() {
    // Only web links open; anything else does nothing (the opener refuses them too).
    const bool web = link.starts_with("https://") || link.starts_with("http://");
    if (urls != nullptr && web) {
        urls->OpenUrl(link);
    }
}

// A handle of 0 means not subscribed, and the test keeps a repeated enable from subscribing twice.
// The update that follows picks up changes made while the table was disabled and not listening.
void PromoTasksTable::OnEnable() {
    if (promocodes == nullptr) {
        return;
    }
    if (handle_ == 0) {
        // This callback holds a bare this with no liveness token, so it must be removed before the
        // table goes away; OnDisable and OnDestroy do that.
        handle_ = promocodes->onInfoChanged.Add([this] { UpdateInfo(); });
    }
    UpdateInfo();
}

void PromoTasksTable::OnDisable() {
    if (promocodes != nullptr && handle_ != 0) {
        promocodes->onInfoChanged.Remove(handle_);
    }
    handle_ = 0;
}

// Harmless after an earlier OnDisable, which has already set the handle back to 0.
void PromoTasksTable::OnDestroy() { OnDisable(); }

// Rows are kept and reused, never removed. Going from 3 tasks to 2 hides the third row, and a
// later third task fills it again. BuildTaskRow relies on this, as it places a row by counting the
// existing ones.
void PromoTasksTable::UpdateInfo() {
    if (promocodes == nullptr) {
        return;
    }
    const auto& tasks = promocodes->tasks();
    // The rows follow the task count: new tasks add rows, rows left over hide.
    while (rows_.size() < tasks.size() && rowTemplate && rowsAnchor != nullptr) {
        // The list holds plain pointers; the rows themselves belong to the scene under rowsAnchor.
        rows_.push_back(&rowTemplate(*rowsAnchor));
    }
    for (size_t i = 0; i < rows_.size(); ++i) {
        const bool used = i < tasks.size();
        rows_[i]->sceneObject().SetActive(used);
        if (used) {
            rows_[i]->Init(tasks[i]);
        }
    }
}

void PromocodeWindow::Init() {
    OnClick(closeBtn, *this, [this] {
        if (isActive()) {
            Hide(false);
        }
    });
}

// The early return keeps SetStateAll here paired with the single PopStateAll in Hide; a second
// Show on an open window would otherwise set a state that nobody pops.
void PromocodeWindow::Show() {
    if (isActive()) {
        return;
    }
    if (resources != nullptr) {
        resources->SetStateAll(true);
    }
    BaseShow();
    PostScreenWait(waits, this, SCREEN_NAME, closeBtn != nullptr ? &closeBtn->rectTransform() : nullptr);
}

// Withdraws the wait that Show posted under the same this pointer.
void PromocodeWindow::OnHide() {
    WithdrawScreenWait(waits, this);
    InteractableWindowBase::OnHide();
}

void PromocodeWindow::Hide(bool forceHide) {
    // Tested before the base call, while the window still counts as open. Hiding a window that
    // isn't open must not pop a state it never set.
    if (isActive() && resources != nullptr) {
        resources->PopStateAll();
    }
    InteractableWindowBase::Hide(forceHide);
}

namespace {

constexpr float ROW_HEIGHT = 112;
constexpr float ROW_GAP = 12;
constexpr float ROW_BUTTON = 168;

PromoTaskRow& BuildTaskRow(Engine::SceneObject& anchor, const folio::UI::Skin& skin, float width,
                           Platform::IUrlOpener* urls) {
    // Counted before Place adds the new child, so a row doesn't count itself: with two rows
    // present, the third goes to 2 * (112 + 12) = 248.
    const float y = static_cast<float>(anchor.childCount()) * (ROW_HEIGHT + ROW_GAP);
    Engine::SceneObject& o = Place(anchor, "Task", 0, y, width, ROW_HEIGHT);
    SlicedPanel(o, skin, folio::UI::SkinSprites::CARD, Theme::PLATE).color = Theme::PLATE;
    auto& row = o.AddComponent<PromoTaskRow>();
    row.urls = urls;
    row.normalColor = Theme::TEXT;
    row.activatedColor = Theme::TEXT_MUTED;
    // The width leaves SPACING - 4 units between the end of the text and the button. The text
    // stays empty until Init fills it.
    row.text = &Write(Place(o, "Text", Theme::SPACING + 4, 8, width - ROW_BUTTON - 3 * Theme::SPACING, ROW_HEIGHT - 16),
                      "", Theme::FONT_SMALL, Engine::TextAnchor::MiddleLeft);
    row.text->SetAutoSize(true, Theme::FONT_MIN, Theme::FONT_SMALL);
    ButtonParts button = Button(Place(o, "Go", width - ROW_BUTTON - Theme::SPACING, (ROW_HEIGHT - 72) / 2, ROW_BUTTON,
                                      72),
                                skin, "");
    row.btn = button.button;
    row.btnText = button.label;
    button.button->onClick.Add([&row, alive = row.LivenessToken()] {
        if (!alive.expired()) {
            row.OpenLink();
        }
    });
    return row;
}

}  // namespace

// The service pointers are stored as they are and the skin is kept by reference for later rows, so
// all of them must outlive the window.
PromocodeWindow& BuildPromocodeWindow(Engine::SceneObject& parent, const folio::UI::Skin& skin,
                                      const PromocodeServices& services) {
    constexpr Vec2 SIZE{Theme::WINDOW_WIDTH + 60, 860};
    constexpr float FIELD_HEIGHT = 88;
    constexpr float ACTIVATE_WIDTH = 200;
    WindowParts w = Window(parent, "PromocodeWindow", skin, SIZE);
    auto& window = w.root->AddComponent<PromocodeWindow>();
    window.windowAO = w.animated;
    window.interactableGroup = w.group;
    window.resources = services.resources;
    window.waits = services.waits;
    const float inner = SIZE.x - 2 * Theme::PADDING;

    // Inset by an icon button's width on both sides, which keeps the title centred and clear of
    // the close button.
    Engine::Label& title = Write(Place(*w.panel, "Title", Theme::PADDING + Theme::ICON_BUTTON, Theme::PADDING,
                                       inner - 2 * Theme::ICON_BUTTON, 56),
                                 Lang::Local::Tr("Promo codes title"), Theme::FONT_TITLE,
                                 Engine::TextAnchor::MiddleCenter);
    title.SetWrapping(false);
    title.SetAutoSize(true, Theme::FONT_BODY, Theme::FONT_TITLE);
    window.closeBtn = IconButton(Place(*w.panel, "Close", SIZE.x - Theme::SPACING - Theme::ICON_BUTTON,
                                       Theme::SPACING, Theme::ICON_BUTTON, Theme::ICON_BUTTON),
                                 skin, folio::UI::SkinSprites::CLOSE)
                          .button;

    // The code field and its button, over the tasks.
    const float fieldTop = Theme::PADDING + 56 + Theme::SPACING * 2;
    Engine::SceneObject& fieldObj =
        Place(*w.panel, "Code", Theme::PADDING, fieldTop, inner - ACTIVATE_WIDTH - Theme::SPACING, FIELD_HEIGHT);
    SlicedPanel(fieldObj, skin, folio::UI::SkinSprites::INPUT_FRAME, Theme::INPUT).raycastTarget = true;
    auto& field = fieldObj.AddComponent<Engine::InputField>();
    Engine::Label& typed = Write(Stretch(fieldObj, "Text", {24, 24, 0, 0}), "", Theme::FONT_BODY,
                                 Engine::TextAnchor::MiddleLeft);
    typed.SetWrapping(false);
    Engine::Label& hint = Write(Stretch(fieldObj, "Placeholder", {24, 24, 0, 0}),
                                Lang::Local::Tr("Promo code placeholder"), Theme::FONT_BODY,
                                Engine::TextAnchor::MiddleLeft, Theme::TEXT_MUTED);
    hint.SetWrapping(false);
    hint.SetAutoSize(true, Theme::FONT_SMALL, Theme::FONT_BODY);
    field.textComponent = &typed;
    field.placeholder = &hint;
    field.characterLimit = 64;
    ButtonParts activate = Button(Place(*w.panel, "Activate", SIZE.x - Theme::PADDING - ACTIVATE_WIDTH, fieldTop,
                                        ACTIVATE_WIDTH, FIELD_HEIGHT),
                                  skin, Lang::Local::Tr("Promo activate"));

    auto& input = w.root->AddComponent<PromocodeInput>();
    input.window = &window;
    input.input = &field;
    input.btn = activate.button;
    input.requests = services.requests;
    input.resources = services.resources;
    input.infoWindow = &folio::UI::BuildDialogueWindow(*w.root, skin);
    input.Init();
    window.promocodeInput = &input;

    const float tasksTop = fieldTop + FIELD_HEIGHT + Theme::MARGIN;
    Engine::Label& heading = Write(Place(*w.panel, "TasksTitle", Theme::PADDING, tasksTop, inner, 48),
                                   Lang::Local::Tr("Promo tasks title"), Theme::FONT_BODY,
                                   Engine::TextAnchor::MiddleLeft, Theme::TEXT_MUTED);
    heading.SetWrapping(false);
    // Takes the height left under the heading, down to PADDING above the panel's bottom edge.
    Engine::SceneObject& rows = Place(*w.panel, "Tasks", Theme::PADDING, tasksTop + 48 + Theme::SPACING, inner,
                                      SIZE.y - tasksTop - 48 - Theme::SPACING - Theme::PADDING);
    auto& table = rows.AddComponent<PromoTasksTable>();
    table.promocodes = services.promocodes;
    table.rowsAnchor = &rows;
    // Called later from UpdateInfo, after this function has returned, so the local width is
    // captured by value.
    table.rowTemplate = [&skin, inner, urls = services.urls](Engine::SceneObject& anchor) -> PromoTaskRow& {
        return BuildTaskRow(anchor, skin, inner, urls);
    };
    window.tasks = &table;
    window.Init();
    return window;
}

// The button is wider than it is tall: a size of 100 gives 160 by 100. Its handler checks the
// window's token, because the button may outlive the window it opens.
Engine::Button& BuildGiftButton(Engine::SceneObject& parent, const folio::UI::Skin& skin, float x, float y,
                                float size, PromocodeWindow& window) {
    Engine::SceneObject& o = Place(parent, "GiftButton", x, y, size * 1.6f, size);
    ButtonParts button = Button(o, skin, Lang::Local::Tr("Gifts"), folio::UI::SkinSprites::BUTTON_PAID,
                                Theme::BUTTON_PAID);
    button.button->onClick.Add([&window, alive = window.LivenessToken()] {
        if (!alive.expired()) {
            window.Show();
        }
    });
    return *button.button;
}

}  // namespace folio::Menu::UI
