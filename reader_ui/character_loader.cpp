/*
 * Turns a key into a scene object: a plain key is passed on to the resource container, a parts key
 * is assembled here. Assembly resolves all part names first, creates an empty figure, builds the
 * parts one after another, then sorts, places and scales them and hands the figure to the
 * callback. Building can be suspended between parts, and the loader or the figure may go away
 * meanwhile, so each resumption checks both before going on. Three maps keyed by address carry the
 * ownership: what is assembled, whether it still exists, and what was already released.
 */
#include "reader_ui/character_loader.h"

#include <algorithm>
#include <utility>

#include "engine/scene.h"
#include "engine/scene_object.h"
#include "loading/figure_parts.h"
#include "loading/resources_container.h"
#include "reader_ui/emotion_part.h"
#include "reader_ui/part_info.h"
#include "story/table_error.h"
#include "ui/layout_components.h"

namespace folio::Reader::UI {

namespace {

// Places a part under the figure where it was in the full picture, bottom centre as origin.
void PlacePart(Engine::SceneObject& figure, Engine::SceneObject& part, const PartInfo& info) {
    // The part's rectangle counts y from the top of the picture, the anchored position from the
    // bottom. In a 400 x 800 picture, a part at (100, 50) sized 200 x 300 gets x = 100 + 100 - 200
    // = 0 and y = 800 - 350 = 450, the height of its lower edge.
    part.SetParent(&figure);
    Engine::RectTransform& rect = part.rectTransform();
    rect.SetLocalScale({1, 1, 1});
    rect.SetLocalRotation(0);
    rect.SetAnchors({0.5f, 0}, {0.5f, 0});
    rect.SetPivot({0.5f, 0});
    const Engine::Rect& r = info.partRect;
    rect.SetSizeDelta({r.size.x, r.size.y});
    rect.SetAnchoredPosition({r.min.x + r.size.x / 2 - info.imageSize.x / 2, info.imageSize.y - (r.min.y + r.size.y)});
}

}  // namespace

bool CharacterLoader::Contains(std::string_view pattern) const {
    if (resources == nullptr) {
        return false;
    }
    const auto parsed = Loading::TryParseParts(pattern);
    if (!parsed) {
        return resources->Contains(pattern);
    }
    return std::all_of(parsed->parts.begin(), parsed->parts.end(), [&](const std::string& part) {
        const auto names = Loading::PartResourceNamesOf(parsed->name, part);
        return resources->Contains(names.specific) || resources->Contains(names.shared);
    });
}

// The character's own resource wins over the shared one. Instantiate resolves every name before
// the figure is created, so a missing part raises with nothing to release.
std::vector<std::string> CharacterLoader::ResolveParts(std::string_view pattern, std::string_view name,
                                                       const std::vector<std::string>& parts) const {
    std::vector<std::string> resolved;
    resolved.reserve(parts.size());
    for (const std::string& part : parts) {
        auto names = Loading::PartResourceNamesOf(name, part);
        if (resources->Contains(names.specific)) {
            resolved.push_back(std::move(names.specific));
        } else if (resources->Contains(names.shared)) {
            resolved.push_back(std::move(names.shared));
        } else {
            throw TableError("Part '" + names.shared + "' for '" + std::string(pattern) + "' is not found");
        }
    }
    return resolved;
}

Engine::Routine CharacterLoader::Instantiate(std::string pattern, Callback callback) {
    if (resources == nullptr) {
        throw std::logic_error("CharacterLoader has no resource container");
    }
    const auto parsed = Loading::TryParseParts(pattern);
    if (!parsed) {
        // Named first: GCC 12 destroys temporaries of a co_await expression once too often.
        Callback adopt = [this, token = LivenessToken(), &callback](Engine::SceneObject& built) {
            if (!token.expired()) {
                // The new object may sit at the address of a figure released earlier; with the old
                // entry left in place, Unload would ignore it.
                released_.erase(&built);
                Adopt(built);
            }
            callback(built);
        };
        Engine::Routine plain = resources->Instantiate(std::move(pattern), std::move(adopt));
        co_await std::move(plain);
        co_return;
    }
    Engine::Routine figure = BuildFigure(pattern, ResolveParts(pattern, parsed->name, parsed->parts), std::move(callback));
    co_await std::move(figure);
}

Engine::Routine CharacterLoader::BuildFigure(std::string pattern, std::vector<std::string> parts, Callback callback) {
    Engine::SceneObject& figure = sceneObject().scene().CreateObject(pattern);
    released_.erase(&figure);
    held_[&figure] = figure.LivenessToken();
    ObjectInfo& info = generated_[&figure];
    info.figure = &figure;
    info.parts = std::move(parts);

    // Until the figure is handed over, a failure or a stopped routine releases what was built.
    struct Guard {
        CharacterLoader* loader;
        std::weak_ptr<const void> token;
        Engine::SceneObject* figure;
        bool handed = false;
        ~Guard() {
            if (!handed && !token.expired()) {
                loader->Unload(figure);
            }
        }
    } guard{this, LivenessToken(), &figure};

    // A copy, because a release during the wait erases the map entry that `info` refers to. For
    // the same reason the entry is looked up again after the loop.
    const std::vector<std::string> names = info.parts;
    for (const std::string& name : names) {
        // Only a missing resource is tolerated; another error leaves the routine, and the guard
        // releases the figure with the parts collected so far.
        try {
            Callback collect = [this, token = guard.token, &figure](Engine::SceneObject& part) {
                if (token.expired()) {
                    return;
                }
                released_.erase(&part);
                auto it = generated_.find(&figure);
                if (it != generated_.end()) {
                    held_[&part] = part.LivenessToken();
                    it->second.objects.push_back(&part);
                } else {
                    // The figure was released while this part was being built, so no entry is left
                    // to own the part and it goes straight back.
                    resources->Unload(&part);
                }
            };
            Engine::Routine build = resources->Instantiate(name, std::move(collect));
            co_await std::move(build);
        } catch (const Loading::ResourceNotFound&) {
            // Left out, as a part whose build failed.
        }
        // The loader went away, or the figure was released while it was being built.
        if (guard.token.expired() || generated_.count(&figure) == 0) {
            // Nothing remains for the guard to release, and the callback is not called.
            guard.handed = true;
            co_return;
        }
    }

    ObjectInfo& built = generated_.at(&figure);
    std::vector<std::pair<Engine::SceneObject*, const PartInfo*>> placed;
    placed.reserve(built.objects.size());
    for (Engine::SceneObject* part : built.objects) {
        const auto* partInfo = part->GetComponent<PartInfo>();
        if (partInfo == nullptr) {
            // Copied before Unload, which releases the part that holds the name.
            const std::string partName = part->name();
            guard.handed = true;
            Unload(&figure);
            throw TableError("Part `" + partName + "` has no PartInfo component");
        }
        placed.emplace_back(part, partInfo);
    }
    // Parts are attached in this order: offsets 2, 0, 1 go in as 0, 1, 2. Equal offsets keep their
    // build order, which is the order in the key.
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
        return a.second->transformOffset < b.second->transformOffset;
    });
    // The largest picture on each axis: 400 x 800 and 420 x 780 give a figure of 420 x 800.
    Engine::Vec2 size{};
    for (const auto& [part, partInfo] : placed) {
        PlacePart(figure, *part, *partInfo);
        size.x = std::max(size.x, partInfo->imageSize.x);
        size.y = std::max(size.y, partInfo->imageSize.y);
    }
    figure.rectTransform().SetSizeDelta(size);
    auto& scaler = figure.AddComponent<folio::UI::RectScaler>();
    scaler.SetScaleWidth(false);
    scaler.SetScaleHeight(true);
    // Measured again against the parent the figure is put under.
    scaler.prevParentSize = {};
    Adopt(figure);
    // Set before the callback, because from there on the receiver owns the figure and gives it
    // back through Unload, even if the callback raises.
    guard.handed = true;
    callback(figure);
}

void CharacterLoader::Adopt(Engine::SceneObject& built) {
    if (reader == nullptr) {
        return;
    }
    std::vector<EmotionPart*> emotions;
    built.GetComponentsInChildren(emotions, true);
    for (EmotionPart* part : emotions) {
        part->SetReader(reader);
    }
}

// The figure must be in `generated_`, since the lookup is not checked. The entry is taken out
// first, so a nested Unload of the same figure does not find it again. Parts go back to the
// container before the figure, their parent, is destroyed.
void CharacterLoader::Release(Engine::SceneObject& figure) {
    auto it = generated_.find(&figure);
    ObjectInfo info = std::move(it->second);
    generated_.erase(it);
    // Looks the object up by address alone, without touching it, as it may be freed already. The
    // record is dropped either way, so this answers once per object.
    auto exists = [this](Engine::SceneObject* object) {
        auto held = held_.find(object);
        const bool alive = held != held_.end() && !held->second.expired();
        if (held != held_.end()) {
            held_.erase(held);
        }
        return alive;
    };
    for (Engine::SceneObject* part : info.objects) {
        if (exists(part)) {
            resources->Unload(part);
        }
    }
    if (exists(&figure)) {
        // The token has to be taken while the figure still exists.
        released_[&figure] = figure.LivenessToken();
        figure.Destroy();
    }
}

void CharacterLoader::Unload(Engine::SceneObject* obj) {
    if (obj == nullptr) {
        return;
    }
    if (generated_.count(obj) != 0) {
        Release(*obj);
        return;
    }
    if (released_.count(obj) != 0) {
        return;
    }
    if (resources != nullptr) {
        resources->Unload(obj);
    }
}

void CharacterLoader::OnDestroy() {
    // Release erases the entry it is given, so the loop starts from the beginning each time and
    // ends when the map is empty.
    while (!generated_.empty()) {
        Release(*generated_.begin()->first);
    }
}

}  // namespace folio::Reader::UI
