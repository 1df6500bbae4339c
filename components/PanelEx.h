#pragma once
// A panel whose enabled state spreads to everything inside it, so that one
// call greys out a whole group of options.  Earlier states of the controls
// inside are not remembered: enabling the panel enables them all.

#include <QFrame>

namespace koyomaru {

class TPanelEx : public QFrame {
  Q_OBJECT
 public:
  explicit TPanelEx(QWidget* parent = nullptr);

  bool UpdateParent() const { return updateParent_; }
  // When true, the panel's state is carried to its parent widget as well.
  void SetUpdateParent(bool on) { updateParent_ = on; }

  // Sets the panel's own state and applies it; a plain setEnabled() is
  // applied too, but inside a disabled parent Qt reports no change for it.
  void SetEnabled(bool enabled);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void Apply(bool enabled);

  bool updateParent_ = false;
  bool ownEnabled_ = true;
};

// Sets the state of every child widget of `container`, repainting group
// boxes and descending into containers (panels, group boxes, frames).
void SetChildrenEnabled(QWidget* container, bool enabled);

}  // namespace koyomaru
