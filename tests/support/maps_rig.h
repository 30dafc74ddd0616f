// A map screen built in code: the carousel (a scroll view over six cards, its
// scrollbar and a row of indicator buttons), the screen's texts and icons, the
// choose button, the level buttons of every map and a stand-in play button.
// Laid out as the shipped screen is: 760-pixel cards every 800 pixels.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "maps/firs_process.h"
#include "maps/levels_manager.h"
#include "maps/manager_sound_swipe.h"
#include "maps/process_managerment.h"
#include "maps/select_map_manager.h"
#include "maps/swipe.h"
#include "platform/audio/audio.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/render/animator.h"
#include "platform/render/assets.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_events.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_scroll.h"
#include "platform/ui/ui_text.h"

namespace test {

// Builds a complete map-select scene without loading one, then lets a test step it at a fixed 60
// frames a second. The constructor registers input, UI and audio with the scene, builds the
// carousel and, for six cards, the screen, level and play objects around it, and only then ends
// construction. The managers are wired to one another by pointer: the screen, the levels manager
// and the scrolling carousel refer to the same objects, so a change made through one is seen by
// the others. Tests move time with Frame, Frames or Seconds and read the results through the
// public pointers.
struct MapsRig {
    static constexpr double kDt = 1.0 / 60.0;
    // Cards stand 40 apart (800 - 760). The padding puts the first card's centre at 160 + 380 =
    // 540, the x that Middle returns, so card one is centred with the content unscrolled.
    static constexpr float kCardWidth = 760.0f, kStep = 800.0f, kPad = 160.0f;

    engine::Scene scene;
    engine::Input input;
    // Holds on to the scene and the input, so both must stay declared above it: members are built
    // in this order and destroyed in reverse.
    engine::UiSystem ui{scene, input};
    engine::Audio audio{false};
    engine::Assets assets{HF_SOURCE_DIR "/content"};

    engine::SceneObject* canvas{};
    engine::SceneObject* offCanvas{};  // the screen's other parts: not in the pointer's way
    engine::ScrollView* view{};
    engine::Scrollbar* bar{};
    engine::SceneObject* content{};
    game::swipe* carousel{};
    // In carousel order from zero: cards[0] is "Card1", and dots[0] is the "Dot1" that belongs to
    // it.
    std::vector<engine::SceneObject*> cards;
    std::vector<engine::SceneObject*> dots;

    // From here down to `templates`, the pointers are filled by BuildScreen alone. They stay null
    // in a rig made with a card count other than six.
    game::SelectMapManager* screen{};
    game::ManagerSoundSwipe* sound{};
    engine::AudioSource* swoosh{};
    game::LevelsManager* levels{};
    game::ProcessManagerment* process{};
    engine::Button* choose{};
    engine::SceneObject* chosen{};  // ButtonsActive
    engine::Button* play{};
    int plays = 0;
    std::array<engine::Image*, 6> icons{};
    std::array<game::FirsProcess*, 6> panels{};
    std::array<engine::SceneObject*, 6> templates{};

    // Pass another count to test the carousel by itself. The screen needs exactly six, because its
    // icons, panels and level templates are wired through six named fields.
    explicit MapsRig(int cardCount = 6) {
        keptSystems.push_back(scene.AddSystem(input));
        keptSystems.push_back(scene.AddSystem(ui));
        keptSystems.push_back(scene.AddSystem(audio));
        scene.BeginConstruction();
        canvas = &scene.Create("Canvas");
        canvas->Add<engine::Canvas>();
        offCanvas = &scene.Create("Screen");
        BuildCarousel(cardCount);
        if (cardCount == 6) BuildScreen();
        // Roots are collected after all the building, so that "Levels", which BuildScreen makes
        // outside both the canvas and `offCanvas`, is handed to EndConstruction too.
        const std::vector<engine::SceneObject*> roots = scene.Roots();
        scene.EndConstruction(roots);
    }
    ~MapsRig() {
        // Objects go first, while the systems their components used are still registered; then the
        // systems leave in the reverse of the order they were added.
        scene.Clear();
        scene.RemoveSystem(audio);
        scene.RemoveSystem(ui);
        scene.RemoveSystem(input);
    }

    // Adds a RectTransform pinned to a single anchor point. With both anchors equal nothing
    // stretches with the parent, so `size` is the full size and `pos` is the offset of the pivot
    // from the anchor.
    static engine::RectTransform& Rect(engine::SceneObject& o, engine::Vec2 anchor, engine::Vec2 pivot,
                                       engine::Vec2 pos, engine::Vec2 size) {
        auto& rt = o.Add<engine::RectTransform>();
        rt.anchorMin = rt.anchorMax = anchor;
        rt.pivot = pivot;
        rt.anchoredPosition = pos;
        rt.sizeDelta = size;
        return rt;
    }

    void BuildCarousel(int n) {
        engine::SceneObject& area = scene.Create("Carousel", canvas);
        auto& art = area.Add<engine::RectTransform>();
        // Anchored along the whole top edge: the zero in sizeDelta keeps the area as wide as the
        // canvas, while its height is a fixed 900, starting 300 below the top. Middle depends on
        // these two numbers.
        art.anchorMin = {0, 1};
        art.anchorMax = {1, 1};
        art.pivot = {0.5f, 1};
        art.anchoredPosition = {0, -300};
        art.sizeDelta = {0, 900};
        engine::SceneObject& viewport = scene.Create("Viewport", &area);
        viewport.Add<engine::RectTransform>().Stretch();
        viewport.Add<engine::RectMask>();
        content = &scene.Create("Content", &viewport);
        // Padding at both ends, the cards, and the gaps between them. Six cards give 320 + 4560 +
        // 200 = 5080, which leaves the last centre (540 + 5 * 800 = 4540) as far from the right
        // end as the first is from the left.
        const float width = 2 * kPad + n * kCardWidth + (n - 1) * (kStep - kCardWidth);
        auto& crt = Rect(*content, {0, 0.5f}, {0, 0.5f}, {0, 0}, {width, 850});
        for (int i = 0; i < n; ++i) {
            engine::SceneObject& card = scene.Create("Card" + std::to_string(i + 1), content);
            // The pivot is the card's middle, so x is a centre: 540, 1340, 2140 and so on. Scaling
            // a card therefore leaves its centre in place.
            Rect(card, {0, 0.5f}, {0.5f, 0.5f}, {kPad + kCardWidth / 2 + i * kStep, 0}, {kCardWidth, 850});
            card.Add<engine::Image>();
            card.SetLocalScale({0.8f, 0.8f, 1});
            cards.push_back(&card);
        }
        engine::SceneObject& barObject = scene.Create("Scrollbar", &area);
        Rect(barObject, {0.5f, 0}, {0.5f, 0}, {0, 0}, {640, 10});
        engine::SceneObject& slide = scene.Create("SlidingArea", &barObject);
        slide.Add<engine::RectTransform>().Stretch();
        engine::SceneObject& handle = scene.Create("Handle", &slide);
        auto& hrt = handle.Add<engine::RectTransform>();
        bar = &barObject.Add<engine::Scrollbar>();
        bar->handleRect = &hrt;
        bar->interactable = false;
        view = &area.Add<engine::ScrollView>();
        view->content = &crt;
        view->viewport = viewport.Get<engine::RectTransform>();
        view->vertical = false;
        // Without inertia the view adds no coasting after a release, so any movement that follows
        // a drag comes from the carousel component.
        view->inertia = false;
        view->horizontalScrollbar = bar;

        engine::SceneObject& row = scene.Create("Dots", canvas);
        Rect(row, {0.5f, 1}, {0.5f, 1}, {0, -1270}, {n * 80.0f, 60});
        carousel = &content->Add<game::swipe>();
        carousel->colors = {{0.35f, 0.29f, 0.25f, 1}, {0.95f, 0.65f, 0.19f, 1}};
        // The carousel is given the objects, not the Scrollbar component or a list of dots. The
        // row is still empty here; the loop below adds the dots as its children.
        carousel->scrollbar = &barObject;
        carousel->imageContent = &row;
        for (int i = 0; i < n; ++i) {
            engine::SceneObject& dot = scene.Create("Dot" + std::to_string(i + 1), &row);
            Rect(dot, {0, 0.5f}, {0.5f, 0.5f}, {40 + i * 80.0f, 0}, {44, 44});
            dot.Add<engine::Image>();
            auto& b = dot.Add<engine::Button>();
            // Bound by method name, as a scene file would do it, so the compiler does not check
            // the string: renaming the handler means changing it here too. The argument is the
            // dot's own name, such as "Dot3", which is how one handler can tell the buttons apart.
            engine::BoundListener tap;
            tap.target = carousel;
            tap.method = "WhichBtnClicked";
            tap.argument = dot.Name();
            b.onClick.bound.push_back(tap);
            dot.SetLocalScale({0.8f, 0.8f, 1});
            dots.push_back(&dot);
        }
    }

    engine::Text& Label(const std::string& name) { return scene.Create(name, offCanvas).Add<engine::Text>(); }

    void BuildScreen() {
        engine::SceneObject& screenObject = scene.Create("MapSelect", offCanvas);
        screen = &screenObject.Add<game::SelectMapManager>();
        screen->ManagerValue = carousel;
        engine::SceneObject& header = scene.Create("Header", offCanvas);
        auto& animator = header.Add<engine::Animator>();
        // Both states have no sprites. A test can see which state the header is in, but no picture
        // changes.
        animator.AddState("Idle", {});
        animator.AddState("Header", {}, 10.0f, false);
        animator.initialState = "Idle";
        screen->Header = &animator;
        engine::SceneObject& first = scene.Create("IconFirst", offCanvas);
        screen->IconFirst = &first.Add<engine::Image>();
        screen->IconFirst->SetSprite(assets.GetSprite("map_icon_1"));
        screen->HeaderTitile = &Label("HeaderTitile");
        screen->HeaderTitle = &Label("HeaderTitle");
        screen->Description = &Label("Description");
        screen->Title = &Label("Title");
        screen->Black = {0.3f, 0.27f, 0.25f, 1};
        screen->Normal = engine::Color::White();
        // Addresses of the six named fields, so the loop can fill them by index: p[0] sets P1 with
        // "map_icon_1", p[5] sets P6 with "map_icon_6".
        engine::Ref<engine::Image>* p[6] = {&screen->P1, &screen->P2, &screen->P3,
                                            &screen->P4, &screen->P5, &screen->P6};
        for (int i = 0; i < 6; ++i) {
            engine::SceneObject& icon = scene.Create("P" + std::to_string(i + 1), offCanvas);
            icons[static_cast<size_t>(i)] = &icon.Add<engine::Image>();
            icons[static_cast<size_t>(i)]->SetSprite(assets.GetSprite("map_icon_" + std::to_string(i + 1)));
            *p[i] = icons[static_cast<size_t>(i)];
        }
        swoosh = &screenObject.Add<engine::AudioSource>();
        swoosh->clip = assets.GetClip("swoosh");
        sound = &screenObject.Add<game::ManagerSoundSwipe>();
        sound->Swiping = swoosh;
        sound->Manager = screen;

        engine::SceneObject& levelsObject = scene.Create("Levels");
        levels = &levelsObject.Add<game::LevelsManager>();
        const char* names[6] = {"Arena", "Jungle", "Highway", "Desert", "Streets", "Docks"};
        for (int i = 0; i < 6; ++i) {
            templates[static_cast<size_t>(i)] = &scene.CreateTemplate(names[i]);
            levels->Levels.push_back(templates[static_cast<size_t>(i)]);
        }
        // The first template is given twice, as Levels[0] and as Level1; both must stay the same
        // object.
        levels->Level1 = templates[0];
        levels->ManagerS = carousel;
        levels->Map = screen;
        // The screen and the levels manager share this one image, so a sprite set by either shows
        // in both.
        levels->IconLevels = screen->IconFirst;
        engine::SceneObject& swip = scene.Create("Swip", offCanvas);
        choose = &swip.Add<engine::Button>();
        levels->Swip = choose;
        chosen = &scene.Create("ButtonsActive", offCanvas);
        levels->ButtonsActive = chosen;

        engine::SceneObject& playObject = scene.Create("Play", offCanvas);
        play = &playObject.Add<engine::Button>();
        // Counts the clicks that get through to the play button, so a test can tell a press that
        // worked from one that was refused.
        play->AddListener([this] { ++plays; });
        process = &levelsObject.Add<game::ProcessManagerment>();
        process->Btn = play;
        process->Manager = levels;
        engine::Ref<game::FirsProcess>* m[6] = {&process->M1, &process->M2, &process->M3,
                                                &process->M4, &process->M5, &process->M6};
        for (int i = 0; i < 6; ++i) {
            panels[static_cast<size_t>(i)] = &BuildPanel(i);
            *m[i] = panels[static_cast<size_t>(i)];
        }
    }

    // Level buttons as the shipped scene has them: level 1 open, 2 and 3 locked.
    game::FirsProcess& BuildPanel(int map) {
        // The pointer arrays map the level index to the panel's numbered fields, as in
        // BuildScreen. The children of the three rows share the names "Done" and "Lock", so reach
        // them through the panel's fields and not by a search for the name.
        engine::SceneObject& row = scene.Create("Progress" + std::to_string(map + 1), offCanvas);
        auto& panel = row.Add<game::FirsProcess>();
        engine::Ref<engine::SceneObject>* done[3] = {&panel.Done1, &panel.Done2, &panel.Done3};
        engine::Ref<engine::SceneObject>* lock[3] = {&panel.NotDone1, &panel.NotDone2, &panel.NotDone3};
        engine::Ref<engine::Button>* btn[3] = {&panel.Btn1, &panel.Btn2, &panel.Btn3};
        for (int l = 0; l < 3; ++l) {
            engine::SceneObject& b = scene.Create("Level" + std::to_string(l + 1), &row);
            auto& button = b.Add<engine::Button>();
            button.SetInteractable(l == 0);
            *btn[l] = &button;
            engine::SceneObject& d = scene.Create("Done", &b);
            d.SetActive(false);
            *done[l] = &d;
            *lock[l] = &scene.Create("Lock", &b);
        }
        return panel;
    }

    void Frame() { scene.RunFrame(kDt); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Seconds(double s) {
        // The slack absorbs rounding in the summed steps: sixty additions of 1/60 may end a hair
        // under 1.0 and would otherwise run a 61st frame. Part frames round up, so 0.02 seconds
        // runs two frames, and zero runs none.
        for (double t = 0; t < s - 1e-9; t += kDt) Frame();
    }
    // The centre of a card's resting place on the canvas.
    engine::Vec2 Middle() const { return {540, 300 + 450}; }
    std::vector<engine::SystemHandle> keptSystems;  // last, so the systems leave first
};

}  // namespace test
