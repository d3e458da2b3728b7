#pragma once
// The macro host of the data functions (the data-list decorator, the parent
// object and the message switch) as a caller left it. A sheet saves it for
// the length of its calculation, so a nested sheet or a failing row does not
// leave the caller's macros working on another sheet's rows.
//
// An object that may be the host (every item and every decorator) leaves it
// when it is destroyed: it is taken out of the host (the objects of parent,
// edit and rec_edit included) and out of every host saved by a scope still
// running, so nothing puts back or uses a freed object.
class CDataListDecorator;
class CDataObject;

class CMacroHostScope {
 public:
  CMacroHostScope();
  // Puts the saved host back.
  ~CMacroHostScope();
  CMacroHostScope(const CMacroHostScope&) = delete;
  CMacroHostScope& operator=(const CMacroHostScope&) = delete;

  // Called by the destructor of a possible host: whichever of the two is
  // the host now, or is saved by a running scope, becomes none there (a
  // none argument leaves nothing).
  static void leave(const CDataListDecorator* decorator, const CDataObject* parent);

 private:
  CDataListDecorator* decorator_;
  CDataObject* parent_;
  bool messages_;
  CMacroHostScope* outer_;  // the scope running when this one began
};
