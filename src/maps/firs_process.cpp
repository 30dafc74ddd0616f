/*
 * Derives the panel from the three done flags on every frame, with later blocks overruling earlier
 * ones.
 */
#include "maps/firs_process.h"

namespace game {

void FirsProcess::Fields(engine::FieldVisitor& f) {
    f("Done1", Done1);
    f("Done2", Done2);
    f("Done3", Done3);
    f("NotDone1", NotDone1);
    f("NotDone2", NotDone2);
    f("NotDone3", NotDone3);
    f("Btn1", Btn1);
    f("Btn2", Btn2);
    f("Btn3", Btn3);
}

// The first level is always open.
void FirsProcess::OnFirstFrame() {
    NotDone1->SetActive(false);
}

void FirsProcess::OnFrame() {
    if (LevOneDone) {
        Done1->SetActive(true);
        NotDone1->SetActive(false);
        Btn1->SetInteractable(true);
    }
    // Has to follow the block above: with only level 1 done, Btn1 is enabled there and disabled
    // here, leaving Btn2 as the one to press. Once level 2 is done this block is skipped and Btn1
    // stays enabled.
    if (LevOneDone && !LevTwoDone) {
        NotDone2->SetActive(false);
        Btn2->SetInteractable(true);
        Btn1->SetInteractable(false);
    }
    if (LevTwoDone) {
        Done2->SetActive(true);
        NotDone2->SetActive(false);
        Btn2->SetInteractable(true);
    }
    if (LevTwoDone && !LevThreeDone) {
        NotDone3->SetActive(false);
        Btn3->SetInteractable(true);
        Btn2->SetInteractable(false);
    }
    if (LevThreeDone) {
        Done3->SetActive(true);
        NotDone3->SetActive(false);
        Btn3->SetInteractable(true);
    }
}

}  // namespace game
