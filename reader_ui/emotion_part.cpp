/*
 * Shows one face of a figure at a time and fades to another when the reader's emotion parameter
 * changes. A change only sets a flag; the next OnUpdate reads the parameter and starts the fade,
 * so several changes in between cost one fade. The fade runs in an animator built on first use,
 * with a rest state followed by one state per emotion. Its state listeners call back into the
 * part, which turns the faces on and off. OnShow starts over from the default emotion, without a
 * fade.
 */
#include "reader_ui/emotion_part.h"

#include <algorithm>
#include <utility>

#include "engine/animator.h"
#include "engine/canvas_group.h"
#include "engine/scene_object.h"
#include "story/reader.h"
#include "story/table_error.h"

namespace folio::Reader::UI {

namespace {

// Holds state index 0, so the face at emotions[i] belongs to state i + 1.
constexpr std::string_view REST_STATE = "Rest";

Engine::CanvasGroup& GroupOf(Engine::SceneObject& face) {
    auto* group = face.GetComponent<Engine::CanvasGroup>();
    return group != nullptr ? *group : face.AddComponent<Engine::CanvasGroup>();
}

// Fades one face in over the state's length and holds it.
class FadeInClip final : public Engine::IStateClip {
public:
    explicit FadeInClip(Engine::CanvasGroup& group) : group_(&group) {}
    void Init(Engine::SceneObject&, float) override {}
    void Evaluate(float t) override { group_->SetAlpha(std::clamp(t, 0.0f, 1.0f)); }

private:
    Engine::CanvasGroup* group_;
};

// Keeps a position in `emotions`, so that list must keep its order and length once the animator is
// built.
class FaceState final : public Engine::IAnimatorStateListener {
public:
    FaceState(EmotionPart& part, size_t index) : part_(&part), index_(index) {}
    void OnStateEnter(Engine::Animator&, const Engine::AnimatorStateInfo& info) override {
        part_->OnFaceEntered(index_, info.normalizedTime);
    }
    void OnStateExit(Engine::Animator&, const Engine::AnimatorStateInfo&) override { part_->OnFaceLeft(index_); }

private:
    EmotionPart* part_;
    size_t index_;
};

class RestState final : public Engine::IAnimatorStateListener {
public:
    explicit RestState(EmotionPart& part) : part_(&part) {}
    void OnStateEnter(Engine::Animator&, const Engine::AnimatorStateInfo&) override { part_->OnAnimatorRestarted(); }

private:
    EmotionPart* part_;
};

}  // namespace

// Has to come before the first OnShow or OnUpdate that builds the animator, as its states are not
// rebuilt here. The map hands the emotions over sorted by key.
void EmotionPart::SetInfo(std::string defaultKey, const std::map<std::string, Engine::SceneObject*>& faces) {
    defaultEmotion = std::move(defaultKey);
    emotions.clear();
    for (const auto& [key, face] : faces) {
        emotions.push_back({key, face});
    }
}

bool EmotionPart::HasEmotion(const std::string& key) const {
    return std::any_of(emotions.begin(), emotions.end(), [&](const KeyEmotionPair& p) { return p.key == key; });
}

// Stricter than HasEmotion: a key whose face is null counts as not found and raises.
size_t EmotionPart::IndexOf(const std::string& key) const {
    for (size_t i = 0; i < emotions.size(); ++i) {
        if (emotions[i].key == key && emotions[i].emotion != nullptr) {
            return i;
        }
    }
    throw TableError("Emotion `" + key + "` is not found");
}

// Unsubscribes from the old reader before the pointer changes. An inactive part subscribes later,
// in OnEnable.
void EmotionPart::SetReader(::folio::Reader::Reader* reader) {
    StopListening();
    reader_ = reader;
    if (isActiveAndEnabled()) {
        Listen();
    }
}

void EmotionPart::OnEnable() { Listen(); }
void EmotionPart::OnDisable() { StopListening(); }

void EmotionPart::Listen() {
    // A part that listens already must not subscribe twice, since only one pair of handles is kept
    // for removal.
    if (reader_ == nullptr || listening_ != nullptr) {
        return;
    }
    listening_ = reader_;
    changed_ = reader_->onParamChange.Add([this](std::string_view key, const Value&) {
        if (key == EMOTION_PARAMETER) {
            updateEmotion_ = true;
        }
    });
    removed_ = reader_->onParamRemoved.Add([this](std::string_view key) {
        if (key == EMOTION_PARAMETER) {
            updateEmotion_ = true;
        }
    });
}

void EmotionPart::StopListening() {
    if (listening_ == nullptr) {
        return;
    }
    listening_->onParamChange.Remove(changed_);
    listening_->onParamRemoved.Remove(removed_);
    listening_ = nullptr;
}

Engine::Animator& EmotionPart::EnsureAnimator() {
    if (animator_ != nullptr) {
        return *animator_;
    }
    auto controller = std::make_shared<Engine::AnimatorController>();
    // The first state is the one an Animator enters when it starts over.
    controller->AddState(std::string(REST_STATE), 0, false).behaviours.push_back(std::make_shared<RestState>(*this));
    for (size_t i = 0; i < emotions.size(); ++i) {
        Engine::AnimatorState& state = controller->AddState(emotions[i].key, changeTime, false);
        if (emotions[i].emotion != nullptr) {
            state.clip = std::make_shared<FadeInClip>(GroupOf(*emotions[i].emotion));
            emotions[i].emotion->SetActive(false);
        }
        state.behaviours.push_back(std::make_shared<FaceState>(*this, i));
    }
    animator_ = &sceneObject().AddComponent<Engine::Animator>();
    animator_->SetController(std::move(controller));
    return *animator_;
}

// The entering face goes on top of the one it replaces, which stays visible below until its state
// is left. Alpha is set before activation, so the face does not appear with a leftover value:
// entered at 1 it shows in full, at 0 it starts transparent.
void EmotionPart::OnFaceEntered(size_t index, float normalizedTime) {
    Engine::SceneObject* face = emotions[index].emotion;
    if (face == nullptr) {
        return;
    }
    face->SetAsLastSibling();
    GroupOf(*face).SetAlpha(std::clamp(normalizedTime, 0.0f, 1.0f));
    face->SetActive(true);
}

void EmotionPart::OnFaceLeft(size_t index) {
    if (Engine::SceneObject* face = emotions[index].emotion) {
        face->SetActive(false);
    }
    // Once no fade runs, the face on screen is the current emotion's.
    const int current = animator_->controller()->FindState(curEmotion_);
    // Index 0 is the rest state, which has no face; state 3 stands for emotions[2].
    if (!animator_->IsInTransition() && current > 0) {
        curObj_ = emotions[static_cast<size_t>(current - 1)].emotion;
    }
}

// Entering the rest state means the animator lost its place. A fade cut short may have left a
// second face active, so all but the current one are hidden, and the current one is shown in full.
// Before the first OnShow or OnUpdate has chosen an emotion there is nothing to restore.
void EmotionPart::OnAnimatorRestarted() {
    if (curEmotion_.empty() || !HasEmotion(curEmotion_)) {
        return;
    }
    for (const auto& pair : emotions) {
        if (pair.emotion != nullptr && pair.key != curEmotion_) {
            pair.emotion->SetActive(false);
        }
    }
    animator_->Play(curEmotion_, 1);
    curObj_ = emotions[IndexOf(curEmotion_)].emotion;
}

void EmotionPart::OnShow() {
    // Looked up first, so a missing default raises before anything on screen changes.
    const size_t index = IndexOf(defaultEmotion);
    Engine::Animator& animator = EnsureAnimator();
    if (curObj_ != nullptr) {
        // Hidden before Play, because it may be the default's own face, which entering the state
        // turns on again.
        curObj_->SetActive(false);
    }
    curEmotion_ = defaultEmotion;
    animator.Play(defaultEmotion, 1);
    curObj_ = emotions[index].emotion;
    // Makes the next OnUpdate read the parameter even if it has not changed since the last
    // showing.
    updateEmotion_ = true;
}

void EmotionPart::OnUpdate() {
    if (!updateEmotion_) {
        return;
    }
    // Cleared before the lookup, so an unknown emotion raises once and not at every update until
    // the next change.
    updateEmotion_ = false;
    const std::string key =
        reader_ != nullptr ? reader_->GetParam<std::string>(EMOTION_PARAMETER, defaultEmotion) : defaultEmotion;
    if (key == curEmotion_) {
        return;
    }
    // Called only for its error: an unknown key raises here, while `curEmotion_` still names the
    // old face.
    IndexOf(key);
    Engine::Animator& animator = EnsureAnimator();
    curEmotion_ = key;
    // During a fade the animator's current state is still the one being left. If A is fading to B
    // and the parameter returns to A, the state is A while `curEmotion_` is B.
    if (animator.GetCurrentAnimatorStateInfo().shortNameHash == Engine::Animator::StringToHash(key)) {
        // Back to the face still on screen under a fade: the face fading in goes at once.
        animator.Play(key, 1);
        return;
    }
    animator.CrossFade(key, changeTime);
}

}  // namespace folio::Reader::UI
