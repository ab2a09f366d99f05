/*
 * Swaps the background's effect in steps that must run in order: LoadEffect builds the new object
 * hidden and turns the current one into the previous one, ShowEffect switches the new one on, and
 * UnloadPrev releases the old one. A load that fails leaves the objects and keys as they were.
 */
#include "reader_ui/novel_back_effect.h"

#include <cmath>
#include <exception>
#include <utility>

#include "core/log.h"
#include "engine/scene_object.h"
#include "loading/resources_container.h"

namespace folio::Reader::UI {

// `name` is taken by value because the routine suspends. isLoading_ stays set after a successful
// load until ShowEffect or UnloadAll; a failed load clears it here.
Engine::Routine NovelBackEffect::LoadEffect(std::string name) {
    // An effect is an object of its own, not a shared asset: even the previous one, if it is
    // still held, is built anew (and the old one released), so every object sits in its holder.
    isLoading_ = true;
    Engine::SceneObject* built = nullptr;
    // For NO_EFFECT nothing is built, and the swap below leaves the current effect null.
    if (name != NO_EFFECT && resources != nullptr) {
        try {
            auto instantiate = resources->Instantiate(name, [&built](Engine::SceneObject& obj) { built = &obj; });
            co_await std::move(instantiate);
        } catch (const std::exception& e) {
            Log::Error(e.what());
        }
        if (built == nullptr || !OnInstantiated(*built, name)) {
            if (built != nullptr) {
                resources->Unload(built);
            }
            isLoading_ = false;
            co_return;
        }
    }
    // A previous effect still held (its page never ended) goes now.
    Release(prevEffectObj_);
    prevEffectObj_ = effectObj_;
    effectObj_ = built;
    prevKey_ = std::move(key_);
    key_ = std::move(name);
}

bool NovelBackEffect::OnInstantiated(Engine::SceneObject& obj, const std::string& name) {
    if (bgRoot == nullptr) {
        return false;
    }
    const float height = obj.rectTransform().size().y;
    const float width = obj.rectTransform().size().x;
    // `!(height > 0)` also catches NaN, and a zero height would be divided by below.
    if (!(height > 0) || !(width > 0) || !std::isfinite(height) || !std::isfinite(width)) {
        Log::Error("Effect `" + name + "`: its template has no size (`size` " + std::to_string(width) + " x " +
                   std::to_string(height) + ")");
        return false;
    }
    obj.SetActive(false);
    obj.SetParent(bgRoot);
    Engine::RectTransform& rt = obj.rectTransform();
    rt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt.SetAnchoredPosition({0, 0});
    rt.SetLocalZ(0);
    Engine::RectTransform& root = bgRoot->rectTransform();
    // A holder 1000 high and an effect 800 wide and 500 high give a factor of 2 and a scaled width
    // of 1600.
    const float factor = root.size().y / height;
    rt.SetLocalScale({factor, factor, factor});
    // The holder's width becomes the effect's scaled width, whatever its anchors span.
    root.SetSizeDelta({width * factor - (root.size().x - root.sizeDelta().x), root.sizeDelta().y});
    return true;
}

void NovelBackEffect::ShowEffect() {
    isLoading_ = false;
    if (prevKey_ == key_) {
        return;
    }
    // Until now both objects sat in bgRoot; the old one moves to a holder given the same
    // rectangle.
    if (prevEffectObj_ != nullptr && prevBgRoot != nullptr && bgRoot != nullptr) {
        Engine::RectTransform& from = bgRoot->rectTransform();
        Engine::RectTransform& to = prevBgRoot->rectTransform();
        to.SetAnchors(from.anchorMin(), from.anchorMax());
        to.SetPivot(from.pivot());
        to.SetAnchoredPosition(from.anchoredPosition());
        to.SetSizeDelta(from.sizeDelta());
        prevEffectObj_->SetParent(prevBgRoot);
    }
    if (effectObj_ != nullptr) {
        effectObj_->SetActive(true);
    }
}

// Takes the pointer by reference, so the member itself ends up null and a second call does
// nothing.
void NovelBackEffect::Release(Engine::SceneObject*& obj) {
    if (obj != nullptr && resources != nullptr) {
        resources->Unload(obj);
    }
    obj = nullptr;
}

void NovelBackEffect::UnloadPrev() {
    Release(prevEffectObj_);
    prevKey_.clear();
}

void NovelBackEffect::UnloadAll() {
    Release(prevEffectObj_);
    Release(effectObj_);
    prevKey_.clear();
    key_.clear();
    isLoading_ = false;
}

}  // namespace folio::Reader::UI
