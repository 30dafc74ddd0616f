#include "menus/save_notice.h"

#include "platform/core/scene.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui_text.h"

namespace game {

void SaveNotice::Show(bool always) {
    // The notice changes when a full disk starts or stops refusing saves.
    std::string notice = GetScene().Store().Notice();
    if (!always && notice == shown_) return;
    shown_ = std::move(notice);
    if (Label) Label->SetText(shown_);
    if (Panel) Panel->SetActive(!shown_.empty());
}

}  // namespace game
