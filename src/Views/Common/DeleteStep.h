#pragma once

class PanoramaManager;
class QWidget;
class solvaneApp;

// What one Delete press removes, the same in every view (whose questions come
// up over it, in the program's box style): the view's selected
// measurement when it has one (the view tries that first); only without one
// the selected canal or implant, each after its question.
namespace DeleteStep {

// The first selected canal, after "Do you want to delete selected nerve?"
// (OK and Cancel, Cancel the default); its history entries go with it.
// False when no canal is selected or the answer was not OK.
bool DeleteSelectedCanal(QWidget* view, solvaneApp& app);

// Implant index, after "Do you want to delete this fixture?" (Yes and No,
// Yes the default, in a box of its own): its parts and its tooth go, and no placement step from
// before can be undone after it. False when there is no such implant or the
// answer was not Yes; nothing changes then.
bool DeleteImplant(PanoramaManager& manager, solvaneApp& app, int index);

} // namespace DeleteStep
