/*
 * Shows a made-up advert as a card built from scene objects and times it in real seconds. A
 * rewarded video opens at once, while an interstitial first waits out a delay counted down in
 * EndFrame. Both go through Open, which builds the card, and Refresh, which brings its text and
 * close button up to date with the time left. Close removes the card and reports to the callback,
 * if there is one.
 */
#include "platform/host/adverts_card.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_text.h"

namespace engine {
namespace {

// Advertiser and slogan are paired by index, and the 3 used in Open and Close has to match the
// length of both lists.
const char* const kAdvertisers[] = {"Pixel Pantry", "Moonrock Cola", "Nimbus Bikes"};
const char* const kSlogans[] = {"Snacks for long sieges.", "Fizz that fights back.", "Outride the horde."};

RectTransform& Place(SceneObject& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 position, Vec2 size) {
    auto& rt = o.Add<RectTransform>();
    rt.anchorMin = anchorMin;
    rt.anchorMax = anchorMax;
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
    return rt;
}

Text& Label(Scene& scene, SceneObject& parent, const char* name, const std::string& text, float y, float size,
            Color color, bool bold) {
    SceneObject& o = scene.Create(name, &parent);
    Place(o, {0, 0.5f}, {1, 0.5f}, {0, y}, {-120, size * 1.6f});
    auto& label = o.Add<Text>();
    label.text = text;
    label.fontSize = size;
    label.color = color;
    label.bold = bold;
    label.alignment = TextAnchor::MiddleCenter;
    // Text does not take presses, so the words on the close button leave them to the button.
    label.raycastTarget = false;
    return label;
}

}  // namespace

void StandInAdverts::ShowInterstitial() {
    ++interstitials_;
    // The request is still counted, but the delay already running is not restarted.
    if (pending_) return;  // one is on its way already
    pending_ = true;
    pendingLeft_ = kInterstitialDelaySeconds;
}

void StandInAdverts::ShowRewardedVideo(RewardCallback done) {
    ++rewarded_;
    Open(true, std::move(done));
}

void StandInAdverts::Open(bool rewarded, RewardCallback done) {
    // Has to come before done_ and shown_ change: the old callback is told "not completed", with
    // the name of its own advertiser.
    if (card_) Close(false);  // one advert at a time: a new one replaces the old
    isRewarded_ = rewarded;
    done_ = std::move(done);
    remaining_ = rewarded ? kRewardedSeconds : kInterstitialSeconds;
    const int pick = shown_++ % 3;

    SceneObject& root = scene_.Create("AdvertCard");
    root.Add<Canvas>().sortOrder = 1000;  // above every screen of the game
    SceneObject& shade = scene_.Create("Shade", &root);
    Place(shade, {0, 0}, {1, 1}, {}, {}).Stretch();
    shade.Add<Image>().color = {0.05f, 0.06f, 0.09f, 0.94f};  // takes every press behind it

    SceneObject& panel = scene_.Create("Panel", &root);
    Place(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {880, 1100});
    panel.Add<Image>().color = {0.96f, 0.94f, 0.88f, 1.0f};
    Label(scene_, panel, "Kind", rewarded ? "REWARDED VIDEO" : "ADVERTISEMENT", 460, 34,
          {0.45f, 0.45f, 0.5f, 1}, true);
    Label(scene_, panel, "Advertiser", kAdvertisers[pick], 180, 84, {0.85f, 0.3f, 0.15f, 1}, true);
    Label(scene_, panel, "Slogan", kSlogans[pick], 40, 48, {0.15f, 0.15f, 0.2f, 1}, false);
    // Left empty here, as Refresh fills it in before Open returns.
    countdownLabel_ = &Label(scene_, panel, "Countdown", "", -200, 44, {0.3f, 0.3f, 0.35f, 1}, false).Owner();

    SceneObject& close = scene_.Create("Close", &panel);
    Place(close, {0.5f, 0}, {0.5f, 0}, {0, 140}, {420, 130});
    auto& face = close.Add<Image>();
    face.color = {0.2f, 0.55f, 0.3f, 1};
    auto& button = close.Add<Button>();
    // Judged at the moment of the press: a rewarded video closed with time left reports false, and
    // true once the countdown has run out.
    button.AddListener([this] { Close(!isRewarded_ || remaining_ <= 0.0f); });
    Label(scene_, close, "Label", rewarded ? "SKIP" : "CLOSE", 0, 46, Color::White(), true);
    close.SetActive(rewarded);  // an interstitial's close button waits for the countdown
    closeButton_ = &close;
    card_ = &root;
    Refresh();
    Log::Debug(std::string("Advert shown: ") + (rewarded ? "rewarded video by " : "interstitial by ") +
               kAdvertisers[pick]);
}

void StandInAdverts::EndFrame(Scene& scene) {
    const float elapsed = scene.Time().unscaledDelta;  // real time: an advert does not wait for the game
    if (card_) {
        remaining_ -= elapsed;
        Refresh();
    }
    // The delay keeps running while another card is open. If that card is a rewarded video when
    // the delay ends, the interstitial is dropped, not postponed.
    if (!pending_) return;
    pendingLeft_ -= elapsed;
    if (pendingLeft_ > 0.0f) return;
    pending_ = false;
    // a video the player chose is not cut short by an interstitial
    if (!(card_ && isRewarded_)) Open(false, nullptr);
}

void StandInAdverts::Refresh() {
    const bool over = remaining_ <= 0.0f;
    if (SceneObject* label = countdownLabel_.Get()) {
        // Rounded up, so 4.1 seconds left reads 5 and the last fraction of a second still reads 1,
        // not 0.
        const int seconds = static_cast<int>(std::ceil(std::max(remaining_, 0.0f)));
        label->Get<Text>()->SetText(over ? (isRewarded_ ? "Reward earned" : "")
                                         : (isRewarded_ ? "Reward in " : "Close in ") +
                                               std::to_string(seconds));
    }
    if (SceneObject* close = closeButton_.Get()) {
        // A rewarded video can be skipped at any time, so its button stays active throughout.
        close->SetActive(isRewarded_ || over);
        if (over && isRewarded_) close->FindChild("Label")->Get<Text>()->SetText("CLOSE");
    }
}

void StandInAdverts::Close(bool completed) {
    // Destroy leaves the object in place until the end of the frame, so the button whose listener
    // led here still exists while this runs.
    if (card_) scene_.Destroy(card_.Get());
    card_ = nullptr;
    // Emptied before the call, so a callback may open another advert without its new state being
    // wiped here.
    RewardCallback done = std::move(done_);
    done_ = nullptr;
    // Open has already advanced shown_, so this steps back by one, modulo 3: after the first
    // advert shown_ is 1, and (1 + 2) % 3 gives index 0 again.
    if (done) done(completed, kAdvertisers[(shown_ + 2) % 3]);
}

}  // namespace engine
