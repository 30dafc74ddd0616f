/*
 * Registers the loot, shop and counter components by type, then binds button handler names to
 * methods of two of them. A component added to this area needs its own Register line here, and a
 * method that a button calls needs a handler line as well.
 */
#include "loot/loot_types.h"

#include "loot/coins_manager.h"
#include "loot/destroy_items.h"
#include "loot/diamond.h"
#include "loot/diamond_manager_ui.h"
#include "loot/diamond_vip.h"
#include "loot/drop_dowen_effect.h"
#include "loot/manager_mecanique.h"
#include "loot/shop_manager.h"
#include "platform/core/scene_file.h"
#include "shared/button_handler.h"

namespace game {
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

    // The string is the handler's registered name and is independent of the C++ method: if a
    // method is renamed, keep its string, or buttons that use the old name lose their handler.
    RegisterHandler<ManagerMecanique, &ManagerMecanique::SetStart>("SetStart");
    RegisterHandler<ShopManager, &ShopManager::Geems>("Geems");
    RegisterHandler<ShopManager, &ShopManager::WeaponDesign>("WeaponDesign");
    RegisterHandler<ShopManager, &ShopManager::BonePendant>("BonePendant");
    RegisterHandler<ShopManager, &ShopManager::BoneM>("BoneM");
    RegisterHandler<ShopManager, &ShopManager::ClothingDesign>("ClothingDesign");
    RegisterHandler<ShopManager, &ShopManager::ShoesDesign>("ShoesDesign");
}

}  // namespace game
