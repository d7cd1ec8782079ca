#include "app/first_run.h"

#include <string>

#include "app/clips.h"
#include "app/widgets.h"
#include "ui/canvas_fader_script.h"
#include "ui/follow_camera_in_front.h"

namespace hs {

namespace {

using widgets::Background;
using widgets::Call;
using widgets::Label;
using widgets::MakeButton;
using widgets::Node;

// The notices are laid out in the hand menu's units and shown 2.5 times as large, as they float
// about a metre away rather than a hand's length.
constexpr float kScale = 2.5f;
constexpr Vec2 kNoticeSize{0.34f, 0.13f};
constexpr float kTitleSize = 0.017f;
constexpr float kTextSize = 0.011f;
// Characters on one line of a notice's text at that size.
constexpr size_t kLineLength = 48;
const Color kNoticeColor{0.08f, 0.09f, 0.11f, 0.92f};

// `text` broken into lines of at most `width` characters at the blanks (a longer word stands on
// a line of its own).
std::string Wrap(const std::string& text, size_t width) {
  std::string out, line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  return out + line;
}

// A panel root `distance` metres in front of the head, following it, faded by its fader from
// `alpha`; its canvas (scaled, `lift` above the centre of the view) carries what it shows.
struct NoticeBuild {
  FirstRunParts::Notice notice;
  SceneObject* canvas;
};

NoticeBuild MakeNotice(Engine& e, SceneObject* head, const std::string& name, float distance,
                       float lift, float alpha, eFadeType fade) {
  SceneObject* root = e.CreateObject(name);
  // Where the head's following puts it, so that a still head leaves it still from the start.
  const Pose& eye = e.headset().head;
  const Vec3 at = eye.position + eye.rotation * Vec3(0, 0, distance);
  root->SetPose(at, Quat::LookRotation(at - eye.position, Vec3::Up()));
  auto* follow = root->AddComponent<FollowCameraInFront>();
  follow->FirstPersonCamera = head;
  follow->distanceToHead = distance;
  auto* group = root->AddComponent<PanelGroup>();
  group->SetAlpha(alpha);
  auto* fader = root->AddComponent<CanvasFaderScript>();
  fader->_canvasGroup = group;
  fader->fadeType = fade;
  fader->fadingDuration = 2;
  SceneObject* canvas = Node(e, root, "Canvas", {0, lift});
  canvas->SetLocalScale({kScale, kScale, kScale});
  return {{root, fader, group}, canvas};
}

// A titled card: a panel (pressable only when it carries a button) with its background, a
// heading and the wrapped text.
void Card(Engine& e, SceneObject* o, const std::string& title, const std::string& text,
          bool pressable) {
  auto* panel = o->AddComponent<Panel>();
  panel->SetSize(kNoticeSize);
  panel->SetRaycastTarget(pressable);
  Background(o, kNoticeSize, kNoticeColor);
  Label(e, o, "Title", {0, 0.045f}, title, kTitleSize);
  Label(e, o, "Text", {0, -0.005f}, Wrap(text, kLineLength), kTextSize);
}

constexpr Vec2 kButton{0.09f, 0.024f};

}  // namespace

FirstRunParts BuildFirstRunPanels(Engine& e, SceneObject* head) {
  FirstRunParts p;

  // Shown at start, above the view, until the tools are released or the tour begins.
  NoticeBuild headset = MakeNotice(e, head, "HeadsetPanel", 1.3f, 0.42f, 1, eFadeType::fade_out);
  Card(e, headset.canvas, "Handspan",
       "Tapes, chains, areas and angles, measured in the room around you.", false);
  p.headset = headset.notice;

  NoticeBuild disclaimer = MakeNotice(e, head, "DisclaimerPanel", 1, 0, 0, eFadeType::fade_in);
  Card(e, disclaimer.canvas, "Before you measure",
       "Handspan measures with your headset's tracking. Every length, area and angle it shows is "
       "an estimate, not a certified measurement: check anything that matters with a real tape.",
       false);
  p.disclaimer = disclaimer.notice;

  NoticeBuild warning =
      MakeNotice(e, head, "ConnectionWarningPanel", 1, 0, 0, eFadeType::fade_in);
  Card(e, warning.canvas, "No network connection",
       "Your headset reports no network connection. Handspan measures without one, but the "
       "headset cannot fetch its updates. If tracking seems off, connect and restart.",
       false);
  p.connectionWarning = warning.notice;

  // The tutorial's instructions: one section a step, each shown alone while its step lasts.
  NoticeBuild tutorial = MakeNotice(e, head, "TutorialPanel", 1.1f, 0.06f, 1, eFadeType::fade_out);
  const std::vector<const ClipSpec*> voices = VoiceClips();
  for (size_t i = 0; i < voices.size(); ++i) {
    SceneObject* section = Node(e, tutorial.canvas, "Section" + std::to_string(i));
    const bool button = i == 2 || i == 7;
    Card(e, section, voices[i]->title, voices[i]->text, button);
    if (i == 2)
      MakeButton(e, section, "Continue", {0.11f, -0.048f}, kButton, "Continue",
                 Call("Tutorial.ContinueTutorialChosenMenuHand"));
    if (i == 7)
      MakeButton(e, section, "Done", {0.11f, -0.048f}, kButton, "Done",
                 Call("Settings.HideTutorialMenu"));
    section->SetActive(false);
    p.sections.emplace_back(section);
  }
  p.tutorial = tutorial.notice;

  // The offer of the tour, below the first section; shown and pressable once the tutorial starts.
  NoticeBuild play = MakeNotice(e, head, "PlayTutorialPanel", 1, -0.2f, 0, eFadeType::fade_in);
  play.notice.group->SetInteractable(false);
  play.notice.group->SetBlocksRaycasts(false);
  auto* panel = play.canvas->AddComponent<Panel>();
  panel->SetSize({0.22f, 0.04f});
  Background(play.canvas, {0.22f, 0.04f}, kNoticeColor);
  MakeButton(e, play.canvas, "StartTour", {-0.05f, 0}, kButton, "Start tour",
             Call("Tutorial.ContinueTutorial"));
  MakeButton(e, play.canvas, "SkipTour", {0.05f, 0}, kButton, "Skip tour",
             Call("Tutorial.QuitTutorial"));
  p.playTutorial = play.notice;
  return p;
}

}  // namespace hs
