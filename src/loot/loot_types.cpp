#include "loot/loot_types.h"

#include "loot/coins_manager.h"
#include "loot/destroy_items.h"
#include "loot/diamond.h"
#include "loot/diamond_manager_ui.h"
#include "loot/diamond_vip.h"
#include "loot/drop_dowen_effect.h"
#include "loot/manager_mecanique.h"
#include "loot/shop_manager.h"
#include "platform/scene_file.h"
#include "platform/ui_button.h"

namespace game {
namespace {

template <class T, void (T::*Method)()>
void Handler(const char* name) {
    engine::ButtonHandlers::Register(T::kTypeName, name, [](engine::Component& c) { (static_cast<T&>(c).*Method)(); });
}

}  // namespace

void RegisterLootTypes() {
    using engine::ComponentTypes;
    ComponentTypes::Register<ManagerMecanique>();
    ComponentTypes::Register<ShopManager>();
    ComponentTypes::Register<dropDowenEffect>();
    ComponentTypes::Register<DiamondManagerUI>();
    ComponentTypes::Register<CoinsManager>();
    ComponentTypes::Register<Diamond>();
    ComponentTypes::Register<DiamondVip>();
    ComponentTypes::Register<DestroyItems>();

    Handler<ManagerMecanique, &ManagerMecanique::SetStart>("SetStart");
    Handler<ShopManager, &ShopManager::Geems>("Geems");
    Handler<ShopManager, &ShopManager::WeaponDesign>("WeaponDesign");
    Handler<ShopManager, &ShopManager::BonePendant>("BonePendant");
    Handler<ShopManager, &ShopManager::BoneM>("BoneM");
    Handler<ShopManager, &ShopManager::ClothingDesign>("ClothingDesign");
    Handler<ShopManager, &ShopManager::ShoesDesign>("ShoesDesign");
}

}  // namespace game
