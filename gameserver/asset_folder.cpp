/*
 * Turns the assets folder into checked labels, each a sorted list of files. LoadAssetLabels lists
 * the top folders and hands each to a LabelReader, whose walk classifies and measures every file
 * before its scene objects are checked against the pictures found. Names are compared last, within
 * a label and then between each novel and common. Faults are thrown as ContentError through
 * Refuse, so a caller gets all labels or none. Directory listings are sorted before use, so the
 * result does not depend on the order the file system gives.
 */
#include "gameserver/asset_folder.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "gameserver/content.h"
#include "gameserver/content_path.h"
#include "reader_ui/chapter_prefabs.h"

namespace folio::GameServer {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view PREFAB_EXTENSION = ".prefab.json";

// A dot is not allowed, so "harbor.old.png" is refused: cutting ".png" leaves "harbor.old".
// Upper-case letters are refused too.
bool IsPlainName(std::string_view name) {
    return !name.empty() && name.size() <= 128 &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
           });
}

[[noreturn]] void Refuse(const std::string& shown, const std::string& fault) {
    throw ContentError(shown + ": " + fault);
}

void RequirePlainName(std::string_view name, const std::string& shown) {
    if (!IsPlainName(name)) {
        Refuse(shown, "names use only a-z, 0-9, '_' and '-' (at most 128 characters)");
    }
}

bool EndsWith(std::string_view text, std::string_view end) {
    // Strictly longer, so a bare ".png" with no name before it does not match.
    return text.size() > end.size() && text.ends_with(end);
}

// The kind a file's place and extension give it, with its name checked.
AssetKind Classify(std::string_view entry, const std::string& shown) {
    const size_t slash = entry.find('/');
    // Only the first folder decides the kind: "sounds/rain/soft.ogg" is a sound, while
    // "ui/sounds/soft.ogg" falls through to the scene object rule and is refused.
    const std::string_view top = slash == std::string_view::npos ? "" : entry.substr(0, slash);
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole entry is the file
    // name.
    const std::string_view fileName = entry.substr(entry.rfind('/') + 1);
    const auto media = [&](std::initializer_list<std::string_view> extensions, AssetKind kind) {
        for (const std::string_view extension : extensions) {
            if (EndsWith(fileName, extension)) {
                RequirePlainName(fileName.substr(0, fileName.size() - extension.size()), shown);
                return kind;
            }
        }
        Refuse(shown, "not a kind of file this folder holds (see content/README.md)");
    };
    if (top == "backgrounds") {
        return media({".png", ".jpg"}, AssetKind::Sprite);
    }
    if (top == "sounds") {
        return media({".ogg", ".mp3"}, AssetKind::Audio);
    }
    if (top == "images") {
        return media({".png", ".jpg"}, AssetKind::Image);
    }
    return media({PREFAB_EXTENSION}, AssetKind::Prefab);
}

std::string ReadFile(const fs::path& file, const std::string& shown) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Copying through rdbuf leaves the state of `in` as opening set it, so this catches a file
    // that could not be opened. An empty file passes and gives an empty string.
    if (!in.good() && !in.eof()) {
        Refuse(shown, "cannot be read");
    }
    return bytes.str();
}

// A scene object reads with the chapter's component readers and draws only pictures of
// its own label.
void CheckPrefab(const AssetFile& file, const std::string& address,
                 const std::set<std::string>& pictures, const std::string& shown) {
    const auto error = Reader::UI::ValidateChapterPrefab(
        address, ReadFile(file.file, shown),
        [&](std::string_view path) { return pictures.contains(std::string(path)); });
    if (error) {
        throw ContentError(shown + ": " + *error);
    }
}

// Reads one label and serves for a single Read: the label is moved out at the end and the running
// total is not reset.
class LabelReader {
public:
    LabelReader(const fs::path& root, std::string name) : root_(root) {
        label_.name = std::move(name);
    }

    AssetLabel Read() {
        Walk("");
        // The walk sorts names one folder at a time, which is not the order of whole entries: it
        // visits "ui/a" before "ui-old/a", but '-' sorts before '/', so by entry "ui-old/a" comes
        // first.
        std::sort(label_.files.begin(), label_.files.end(),
                  [](const AssetFile& a, const AssetFile& b) { return a.entry < b.entry; });
        // Gathered in a pass of its own, since a scene object may sort before the picture it
        // draws. Pictures are known by their full entry, extension included.
        std::set<std::string> pictures;
        for (const AssetFile& file : label_.files) {
            if (file.kind == AssetKind::Sprite || file.kind == AssetKind::Image) {
                pictures.insert(file.entry);
            }
        }
        for (const AssetFile& file : label_.files) {
            if (file.kind == AssetKind::Prefab) {
                CheckPrefab(file, label_.name + "/" + file.Path(), pictures, Shown(file.entry));
            }
        }
        return std::move(label_);
    }

private:
    std::string Shown(std::string_view entry) const {
        return "assets/" + label_.name + "/" + std::string(entry);
    }

    // Goes depth first. `folder` is relative to the label, and empty for the label's own folder.
    // Names are collected and sorted before the first check, so with several faults the same one
    // is reported each time.
    void Walk(const std::string& folder) {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& item : fs::directory_iterator(root_ / "assets" / label_.name / folder,
                                                       error)) {
            names.push_back(item.path().filename().string());
        }
        // A folder that cannot be opened gives a loop without items and sets `error`; without this
        // test it would pass for an empty folder.
        if (error) {
            Refuse(Shown(folder), "cannot be listed");
        }
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const std::string entry = folder.empty() ? name : folder + "/" + name;
            const std::string shown = Shown(entry);
            // Refuses hidden names and links that land outside assets/ (a link to a private
            // file of the folder would otherwise leave inside a pack).
            const auto resolved = ResolveContentPath(root_, "assets/" + label_.name + "/" + entry);
            if (!resolved || !IsInsideFolder(root_ / "assets", *resolved)) {
                Refuse(shown, "is hidden or leads out of the assets folder");
            }
            // Asked of the path as listed, because the resolved one no longer shows that it was a
            // link. Links to files are accepted, links to folders are not, so a link cannot send
            // the walk round in circles.
            const bool link = fs::is_symlink(root_ / "assets" / label_.name / entry, error);
            if (fs::is_directory(*resolved, error)) {
                if (link) {
                    Refuse(shown, "links to folders are not followed");
                }
                // Folder names are checked here, file names in Classify once the extension is cut
                // off.
                RequirePlainName(name, shown);
                Walk(entry);
            } else if (fs::is_regular_file(*resolved, error)) {
                Add(entry, *resolved, shown);
            } else {
                Refuse(shown, "not a file or folder");
            }
        }
    }

    // Classifies first, because the size limit depends on the kind. The file is counted into the
    // label's total before the label's limits are tested.
    void Add(const std::string& entry, const fs::path& file, const std::string& shown) {
        std::error_code error;
        AssetFile asset{entry, Classify(entry, shown), file, fs::file_size(file, error)};
        if (error) {
            Refuse(shown, "cannot be read");
        }
        const uint64_t limit =
            asset.kind == AssetKind::Prefab ? MAX_PREFAB_BYTES : MAX_ASSET_FILE_BYTES;
        if (asset.size > limit) {
            // The limits are whole MiB, so the shift gives the number to show: 1048576 >> 20 is 1.
            Refuse(shown, "larger than " + std::to_string(limit >> 20) + " MiB");
        }
        total_ += asset.size;
        // The total already includes this file but the list does not: with 9,999 files held the
        // 10,000th is still taken, and the next one is refused.
        if (total_ > MAX_LABEL_BYTES || label_.files.size() >= MAX_LABEL_FILES) {
            Refuse(shown, "the label holds more than " + std::to_string(MAX_LABEL_FILES) +
                              " files or " + std::to_string(MAX_LABEL_BYTES >> 20) + " MiB");
        }
        label_.files.push_back(std::move(asset));
    }

    // A reference, so the caller's path must outlive the reader.
    const fs::path& root_;
    AssetLabel label_;
    uint64_t total_ = 0;
};

// The addressed files of a label by name; two files of one name in a label are refused.
std::map<std::string, const AssetFile*> NamesOf(const AssetLabel& label) {
    // The pointers lead into label.files, so the map is good only while that label stays in place
    // and its list unchanged.
    std::map<std::string, const AssetFile*> names;
    for (const AssetFile& file : label.files) {
        if (file.kind == AssetKind::Image) {
            continue;
        }
        // Only the last path element counts: "backgrounds/harbor.png" and "sounds/harbor.ogg" are
        // both "harbor" and clash. Images are skipped above because they are not asked for by
        // name.
        const auto [it, fresh] = names.emplace(file.Name(), &file);
        if (!fresh) {
            Refuse("assets/" + label.name + "/" + file.entry,
                   "the name '" + file.Name() + "' is also used by assets/" + label.name + "/" +
                       it->second->entry);
        }
    }
    return names;
}

// Across a novel and common a name keeps one kind: the novel's asset of the same kind is
// found first and stands in for the common one.
void CheckKinds(const AssetLabel& novel, const std::map<std::string, const AssetFile*>& common) {
    // NamesOf also refuses double names inside the novel, so this call matters even when `common`
    // is empty.
    for (const auto& [name, file] : NamesOf(novel)) {
        const auto it = common.find(name);
        if (it != common.end() && it->second->kind != file->kind) {
            Refuse("assets/" + novel.name + "/" + file->entry,
                   "the name '" + name + "' is a " + std::string(AssetTypeName(it->second->kind)) +
                       " in assets/" + std::string(COMMON_LABEL) + "/" + it->second->entry);
        }
    }
}

}  // namespace

std::string AssetFile::Path() const {
    // The scene object extension has two dots: from "ui/shop.prefab.json" the last dot alone would
    // leave "ui/shop.prefab". Classify has already made sure that the extension is there.
    const size_t dot = kind == AssetKind::Prefab ? entry.size() - PREFAB_EXTENSION.size()
                                                 : entry.rfind('.');
    return entry.substr(0, dot);
}

std::string AssetFile::Name() const {
    const std::string path = Path();
    // For a path without a slash npos + 1 wraps to 0 and the whole path is the name.
    return path.substr(path.rfind('/') + 1);
}

std::string_view AssetTypeName(AssetKind kind) {
    switch (kind) {
    case AssetKind::Sprite:
        return "sprite";
    case AssetKind::Audio:
        return "audio";
    case AssetKind::Prefab:
        return "prefab";
    case AssetKind::Image:
        break;
    }
    return "image";
}

std::vector<AssetLabel> LoadAssetLabels(const fs::path& root,
                                        const std::vector<std::string>& novelKeys) {
    std::vector<AssetLabel> labels;
    const fs::path folder = root / "assets";
    std::error_code error;
    // symlink_status does not follow links, so a dangling link named "assets" counts as present
    // and is refused below instead of passing for a content folder without assets.
    if (!fs::exists(fs::symlink_status(folder, error))) {
        return labels;
    }
    if (fs::is_symlink(folder, error) || !fs::is_directory(folder, error)) {
        Refuse("assets", "must be a folder inside the content folder");
    }
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder, error)) {
        names.push_back(item.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    const auto known = [&](const std::string& name) {
        return name == COMMON_LABEL ||
               std::find(novelKeys.begin(), novelKeys.end(), name) != novelKeys.end();
    };
    for (const std::string& name : names) {
        const std::string shown = "assets/" + name;
        if (!known(name) || fs::is_symlink(folder / name, error) ||
            !fs::is_directory(folder / name, error)) {
            Refuse(shown, "assets/ holds only the folders common and <novel key>");
        }
        // A novel key may hold other characters as long as the novel has no folder here; with one,
        // its key has to be a plain name.
        RequirePlainName(name, shown);
    }
    // Common goes in first, since the name check below looks for it only at the front.
    if (std::find(names.begin(), names.end(), COMMON_LABEL) != names.end()) {
        labels.push_back(LabelReader(root, std::string(COMMON_LABEL)).Read());
    }
    // Novel labels follow the order of novelKeys, not the sorted folder names. A novel without a
    // folder simply gets no label.
    for (const std::string& key : novelKeys) {
        if (std::find(names.begin(), names.end(), key) != names.end()) {
            labels.push_back(LabelReader(root, key).Read());
        }
    }
    // Built only when `labels` is complete: a later push_back could move the labels that these
    // pointers lead into.
    std::map<std::string, const AssetFile*> common;
    if (!labels.empty() && labels.front().name == COMMON_LABEL) {
        common = NamesOf(labels.front());
    }
    for (const AssetLabel& label : labels) {
        if (label.name != COMMON_LABEL) {
            CheckKinds(label, common);
        }
    }
    return labels;
}

}  // namespace folio::GameServer
