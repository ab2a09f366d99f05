/*
 * Reports names in a chapter table that find no fitting asset. NovelAssets first lists the
 * addresses of the novel and of common, and reads the faces from the prefab files.
 * LintChapterAssets then walks the pages and hands their names to one ChapterAssetChecker, which
 * expands each through the aliases, looks up the candidates and gathers findings until they are
 * taken at the end. The checker holds the assets by reference, so they have to outlive it.
 */
#include "tools/lint/asset_lint.h"

#include <fstream>
#include <optional>

#include "core/json.h"
#include "loading/figure_parts.h"
#include "story/table_error.h"
#include "tools/lint/alias_values.h"

namespace folio::tools {
namespace {

using GameServer::AssetKind;
using Loading::PartsSpec;
using Reader::Narrative;

// Walks the whole object tree, since an emotion part may sit on a child at any depth. The keys of
// its `emotions` object are the face names; the values are ignored, and members of an unexpected
// shape are skipped.
void CollectEmotions(const Json& node, std::set<std::string>& out) {
    if (const Json* components = FindMember(node, "components"); components && components->is_array()) {
        for (const Json& component : *components) {
            const Json* emotions = FindMember(component, "emotions");
            if (ReadString(component, "type") == "EmotionPart" && emotions &&
                emotions->is_object()) {
                for (const auto& [emotion, _] : emotions->items()) {
                    out.insert(emotion);
                }
            }
        }
    }
    if (const Json* children = FindMember(node, "children"); children && children->is_array()) {
        for (const Json& child : *children) {
            CollectEmotions(child, out);
        }
    }
}

std::set<std::string> EmotionsOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // The third argument turns parse exceptions off, so a missing or malformed file gives an empty
    // set instead of ending the run.
    const Json root = Json::parse(in, nullptr, false);
    std::set<std::string> emotions;
    if (!root.is_discarded()) {
        CollectEmotions(root, emotions);
    }
    return emotions;
}

enum class Want { Background, Sound, Effect, Figure, Option };

struct WantInfo {
    std::string_view what;    // in messages
    std::string_view target;  // alias target
    AssetKind kind;
};

// Option is returned after the switch, which also gives the function a value on every path. It
// differs from Figure in the message word alone.
WantInfo Info(Want want) {
    switch (want) {
    case Want::Background:
        return {"Background", "back", AssetKind::Sprite};
    case Want::Sound:
        return {"Sound", "sound", AssetKind::Audio};
    case Want::Effect:
        return {"Effect", "effect", AssetKind::Prefab};
    case Want::Figure:
        return {"Figure", "img", AssetKind::Prefab};
    case Want::Option:
        break;
    }
    return {"Option", "img", AssetKind::Prefab};
}

class ChapterAssetChecker {
public:
    ChapterAssetChecker(const Narrative& narrative, std::string_view aliases,
                        const NovelAssets& assets)
        : aliases_(aliases, narrative), assets_(assets) {}

    // Every candidate has to pass, not just one: a name whose alias depends on variables is
    // checked as itself and as each value that can be built, and each failure is a finding of its
    // own.
    void Check(int32_t line, Want want, Reader::OptionalText name,
               Reader::OptionalText emotion = std::nullopt) {
        // "silence" stops the music and "none" removes the effect: no asset is asked for.
        if (!name || *name == "silence" || *name == "none") {
            return;
        }
        const WantInfo info = Info(want);
        for (const NameCandidate& candidate :
             aliases_.Resolve(info.target, *name)) {
            // An alias may itself lead to `none`, which the test above cannot see because it looks
            // at the name as written.
            if (candidate.name == "none") {
                continue;
            }
            const std::string shown = "`" + candidate.name + "`" +
                                      (candidate.alias ? " (alias of `" + std::string(*name) + "`)"
                                                       : std::string());
            std::optional<std::set<std::string>> emotions;
            // CheckFigure replaces this for a figure made of parts, so that the face message names
            // the figure rather than the whole key.
            std::string who = shown;
            if (want == Want::Figure || want == Want::Option) {
                emotions = CheckFigure(line, info, candidate.name, shown, who);
            } else if (!Has(candidate.name, info.kind)) {
                Add(line, std::string(info.what) + " " + shown + " is not among the assets of " +
                              assets_.description());
            }
            // Without a set, the figure is incomplete and already reported, or the asset is not a
            // figure at all; a missing face is reported only for a complete figure.
            if (emotion && emotions && !emotions->contains(std::string(*emotion))) {
                Add(line, std::string(info.what) + " " + who + " has no face for the emotion `" +
                              std::string(*emotion) + "`");
            }
        }
    }

    // Moves the findings out, so it belongs after the last Check.
    std::vector<LintFinding> TakeFindings() { return std::move(findings_); }

private:
    // Only the first matching address is considered: if it is of another kind, the result is
    // nullptr and later addresses are not tried.
    const NovelAssets::Location* Has(std::string_view key, AssetKind kind) const {
        const NovelAssets::Location* location = assets_.Find(key);
        return location && location->kind == kind ? location : nullptr;
    }

    // The faces of the figure, or none when it is not all there. A figure made of parts is
    // `who` by its name.
    std::optional<std::set<std::string>> CheckFigure(int32_t line, const WantInfo& info,
                                                     const std::string& key,
                                                     const std::string& shown, std::string& who) {
        std::optional<PartsSpec> parsed;
        try {
            // There are three outcomes: an exception, whose text becomes the finding; nothing for
            // a plain name, which is looked up as one prefab; or a figure name with its parts.
            parsed = Loading::TryParseParts(key);
        } catch (const Reader::TableError& e) {
            Add(line, e.what());
            return std::nullopt;
        }
        if (!parsed) {
            const auto* location = Has(key, AssetKind::Prefab);
            if (!location) {
                Add(line, std::string(info.what) + " " + shown + " is not among the assets of " +
                              assets_.description());
                return std::nullopt;
            }
            return location->emotions;
        }
        who = "`" + parsed->name + "` (made of parts)";
        std::set<std::string> emotions;
        bool complete = true;
        for (const std::string& part : parsed->parts) {
            // The figure's own part goes before the shared one. The choice rests on whether the
            // own name finds any asset; the kind is tested afterwards.
            const auto [specific, shared] = Loading::PartResourceNamesOf(parsed->name, part);
            const auto* location =
                Has(assets_.Find(specific) ? specific : shared, AssetKind::Prefab);
            if (!location) {
                Add(line, "Part `" + specific + "` or `" + shared + "` of `" + parsed->name +
                              "` is not among the assets of " +
                              assets_.description());
                complete = false;
                // Goes on so that every missing part gets its finding in one run.
                continue;
            }
            // Faces are joined over the parts: if one part has `smile` and another has no faces,
            // the figure has `smile`.
            emotions.insert(location->emotions.begin(), location->emotions.end());
        }
        return complete ? std::optional(emotions) : std::nullopt;
    }

    // Different candidates can lead to the same message on a line, for instance when two figures
    // with the same name lack the same part; it is kept once.
    void Add(int32_t line, std::string message) {
        for (const LintFinding& finding : findings_) {
            if (finding.line == line && finding.message == message) {
                return;
            }
        }
        findings_.push_back({line, std::move(message)});
    }

    ChapterAliases aliases_;
    const NovelAssets& assets_;
    std::vector<LintFinding> findings_;
};

bool IsDialogue(std::string_view type) {
    return type == Narrative::PAGE_DIALOGUE_LEFT || type == Narrative::PAGE_DIALOGUE_RIGHT;
}

}  // namespace

NovelAssets::NovelAssets(const GameServer::Content& content, std::string_view novelKey) {
    description_ = std::string(novelKey) + " and " + std::string(GameServer::COMMON_LABEL);
    // The order matters: Find returns the first match, so the novel's asset hides one of the same
    // name in common. A label that does not exist is skipped.
    for (const std::string_view labelName : {novelKey, GameServer::COMMON_LABEL}) {
        const GameServer::AssetLabel* label = content.FindAssetLabel(labelName);
        if (!label) {
            continue;
        }
        for (const GameServer::AssetFile& file : label->files) {
            // No name is checked against the Image kind, so leaving these out keeps one from being
            // the first match for a key.
            if (file.kind == AssetKind::Image) {
                continue;
            }
            // Only prefabs are opened and parsed for faces; other kinds get an empty set.
            locations_.push_back({label->name + "/" + file.Path(), file.kind,
                                  file.kind == AssetKind::Prefab ? EmotionsOf(file.file)
                                                                 : std::set<std::string>{}});
        }
    }
}

// With key `harbor` and address `harbor-light/backgrounds/harbor`, 31 - 6 - 1 gives index 24, the
// slash before the last word. The strict size test keeps that index from going below zero, and
// means that a key equal to a whole address does not match. The result points into locations_,
// which is filled only by the constructor.
const NovelAssets::Location* NovelAssets::Find(std::string_view key) const {
    for (const Location& location : locations_) {
        const std::string_view address = location.address;
        if (address.size() > key.size() && address.ends_with(key) &&
            address[address.size() - key.size() - 1] == '/') {
            return &location;
        }
    }
    return nullptr;
}

std::vector<LintFinding> LintChapterAssets(const Narrative& narrative, std::string_view aliases,
                                           const NovelAssets& assets) {
    ChapterAssetChecker checker(narrative, aliases, assets);
    for (const Reader::Page& page : narrative.pages()) {
        checker.Check(page.line, Want::Background, page.bgImage);
        checker.Check(page.line, Want::Sound, page.bgSound);
        checker.Check(page.line, Want::Effect, page.bgEffect);
        if (IsDialogue(page.type)) {
            // On pages of other types, the image and emotion are not looked at here.
            checker.Check(page.line, Want::Figure, page.image, page.emotion);
        }
        if (page.type == Narrative::PAGE_SELECTOR && page.variants) {
            for (const Reader::Variant& variant : *page.variants) {
                // A finding for an option carries the variant's own line, not the page's.
                checker.Check(variant.line, Want::Option, variant.image);
            }
        }
    }
    return checker.TakeFindings();
}

}  // namespace folio::tools
