// A bottom navigation bar built in code: five tabs with their button image,
// animated icon, label, lock and button (bound to the bar's handler), and a
// screen per tab set on the hub. Used by the battle fixture (whose hub writes
// the unlock flags) and by the menu tests.
#pragma once

#include <array>
#include <string>

#include "battle/game_manager.h"
#include "menus/manager_floating_btn.h"
#include "platform/core/scene.h"
#include "platform/render/animator.h"
#include "platform/render/assets.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

namespace test {

// Builds a five-tab navigation bar and wires it to both the bar component and the hub, keeping for
// each tab a record of the objects made. The rig's constructor prepares the two button sprites;
// Build then walks a table of member pointers, creates a tab per row and stores its parts in the
// matching fields of the bar and the hub. A click runs the bar's own handler, and Selected reads
// the outcome back from the button images. Build must come before Selected, which follows image
// pointers that are null until then.
struct NavigationTab {
    engine::SceneObject* button{};
    engine::Image* image{};
    engine::Animator* icon{};
    engine::SceneObject* label{};
    engine::SceneObject* lock{};  // null for home
    engine::Button* click{};
    engine::SceneObject* screen{};
};

class NavigationRig {
public:
    // The values index `tabs` and must keep the order of the rows in Build's table; kHome is also
    // compared with the row number there.
    enum Tab { kHome, kShop, kEquipment, kDeath, kEvolve };

    NavigationRig() {
        static const uint8_t white[4 * 4 * 4] = {255};
        assets.AddTexture("tab_white", 4, 4, white);
        // Both sprites cut the same area from one texture, so they look alike. They differ only as
        // objects, which is enough because Selected compares addresses.
        active = &assets.AddSprite("tab_active", "tab_white", {0, 0, 4, 4});
        inactive = &assets.AddSprite("tab_inactive", "tab_white", {0, 0, 4, 4});
    }

    // Builds the tabs under `parent` and binds them to `bar`; the screens go
    // under `screens` unless given (home may be an existing screen).
    void Build(engine::Scene& scene, engine::SceneObject& parent, engine::SceneObject& screens,
               game::ManagerFloatingBtn& bar, game::GameManager& hub,
               engine::SceneObject* homeScreen = nullptr) {
        using game::ManagerFloatingBtn;
        // One row per tab, naming fields by pointer to member, so a single loop can fill fields
        // whose names follow no pattern. The aliases used here are declared at the end of the
        // class, which works because member function bodies see the whole class.
        struct Spec {
            const char* name;
            ObjectField button, icon, label, lock;
            ButtonField click;
            void (ManagerFloatingBtn::*handler)();
            ScreenField screen;
        };
        const std::array<Spec, 5> specs{{
            {"Home", &ManagerFloatingBtn::CenterBtn, &ManagerFloatingBtn::LogCenter,
             &ManagerFloatingBtn::TextCenter, nullptr, &ManagerFloatingBtn::BtnCenter,
             &ManagerFloatingBtn::CheckCenter, &game::GameManager::ScreenHome},
            {"Shop", &ManagerFloatingBtn::FirstBtn, &ManagerFloatingBtn::LogFirst,
             &ManagerFloatingBtn::TextFirst, &ManagerFloatingBtn::LockShope, &ManagerFloatingBtn::shopbtn,
             &ManagerFloatingBtn::CheckFirst, &game::GameManager::ScreenShop},
            {"Equipment", &ManagerFloatingBtn::FirstMinseBtn, &ManagerFloatingBtn::LogFirstMinse,
             &ManagerFloatingBtn::TextFirstMinse, &ManagerFloatingBtn::LockEquipement,
             &ManagerFloatingBtn::equipementbtn, &ManagerFloatingBtn::CheckFirstMinse,
             &game::GameManager::ScreenEquipement},
            {"Death", &ManagerFloatingBtn::SecondBtn, &ManagerFloatingBtn::LogSecond,
             &ManagerFloatingBtn::TextSecond, &ManagerFloatingBtn::LockDeath, &ManagerFloatingBtn::deathbtn,
             &ManagerFloatingBtn::CheckSecond, &game::GameManager::ScreenDeath},
            {"Evolve", &ManagerFloatingBtn::ThirdBtn, &ManagerFloatingBtn::LogThird,
             &ManagerFloatingBtn::TextThird, &ManagerFloatingBtn::LockEvolve, &ManagerFloatingBtn::Evolvebtn,
             &ManagerFloatingBtn::CheckThird, &game::GameManager::ScreenVolve},
        }};
        bar.Manager = &hub;
        bar.Active = active;
        bar.Inactive = inactive;
        for (size_t i = 0; i < specs.size(); ++i) {
            const Spec& s = specs[i];
            NavigationTab& t = tabs[i];
            t.button = &scene.Create(s.name, &parent);
            t.image = &t.button->Add<engine::Image>();
            // All tabs start unselected, so Selected returns -1 until the bar marks one.
            t.image->SetSprite(inactive);
            t.click = &t.button->Add<engine::Button>();
            // The handler is copied into the lambda because `s` refers to the local table, which
            // is gone when Build returns. The bar is held by reference and must outlive any click.
            t.click->AddListener([&bar, h = s.handler] { (bar.*h)(); });
            engine::SceneObject& icon = scene.Create("Icon", t.button);
            icon.Add<engine::Image>();
            t.icon = &icon.Add<engine::Animator>();
            t.icon->AddState(ManagerFloatingBtn::kIdle, std::vector<engine::Ref<engine::Sprite>>{});
            t.icon->AddState(ManagerFloatingBtn::kSelected, std::vector<engine::Ref<engine::Sprite>>{});
            t.label = &scene.Create("Label", t.button);
            t.label->Add<engine::Text>();
            t.label->SetActive(false);
            // Home's row has a null member pointer here: no lock is made, and its `lock` stays
            // null in the record.
            if (s.lock) t.lock = &scene.Create("Lock", t.button);
            t.screen = i == kHome && homeScreen ? homeScreen
                                                : &scene.Create(std::string(s.name) + "Screen", &screens);
            // A home screen passed in keeps the state its owner gave it. Screens made here start
            // hidden, home's included: with no homeScreen the comparison is against null and holds
            // for all five.
            if (t.screen != homeScreen) t.screen->SetActive(false);
            bar.*s.button = t.button;
            // The bar receives the icon's object, while the record keeps the Animator on it.
            bar.*s.icon = &icon;
            bar.*s.label = t.label;
            if (s.lock) bar.*s.lock = t.lock;
            bar.*s.click = t.click;
            hub.*s.screen = t.screen;
        }
    }

    // The one tab whose button shows the selected sprite, or -1 (none or several).
    int Selected() const {
        int found = -1;
        for (int i = 0; i < 5; ++i) {
            if (tabs[i].image->Sprite() != active) continue;
            // A second match ends the search, so a bar that lights Death but leaves Shop lit gives
            // -1 and not 1.
            if (found >= 0) return -1;
            found = i;
        }
        return found;
    }

    // Owns the two sprites, so the rig has to outlive the bar and the images that show them.
    engine::Assets assets{HF_SOURCE_DIR "/content"};
    engine::Sprite* active{};
    engine::Sprite* inactive{};
    std::array<NavigationTab, 5> tabs{};

private:
    using ObjectField = game::ManagerFloatingBtn::ObjectRef game::ManagerFloatingBtn::*;
    using ButtonField = engine::Ref<engine::Button> game::ManagerFloatingBtn::*;
    using ScreenField = engine::Ref<engine::SceneObject> game::GameManager::*;
};

}  // namespace test
