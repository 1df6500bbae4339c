#include "components/PanelEx.h"

#include <QEvent>
#include <QGroupBox>
#include <QStackedWidget>
#include <QTabWidget>

namespace koyomaru {

namespace {

// Widgets that hold other controls.  Edits, buttons and the like keep their
// own inner widgets (a spin box's line edit) out of reach.
bool IsContainer(const QWidget* w) {
  const QMetaObject* type = w->metaObject();
  return type == &QWidget::staticMetaObject || type == &QFrame::staticMetaObject ||
         qobject_cast<const QGroupBox*>(w) || qobject_cast<const TPanelEx*>(w) ||
         qobject_cast<const QStackedWidget*>(w) || qobject_cast<const QTabWidget*>(w);
}

void SetOneEnabled(QWidget* w, bool enabled) {
  w->setEnabled(enabled);
  // A group box draws its caption greyed; make sure it is redrawn.
  if (qobject_cast<QGroupBox*>(w)) w->update();
}

}  // namespace

void SetChildrenEnabled(QWidget* container, bool enabled) {
  const auto children = container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (QWidget* child : children) {
    if (child->isWindow()) continue;
    SetOneEnabled(child, enabled);
    if (IsContainer(child)) SetChildrenEnabled(child, enabled);
  }
}

TPanelEx::TPanelEx(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
}

void TPanelEx::SetEnabled(bool enabled) {
  setEnabled(enabled);
  if (ownEnabled_ != enabled) Apply(enabled);
}

void TPanelEx::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  if (event->type() != QEvent::EnabledChange) return;
  // Qt also reports changes inherited from an ancestor; only the panel's
  // own state is spread, or re-enabling the ancestor would leave the
  // parent disabled for good.
  const bool own = !testAttribute(Qt::WA_ForceDisabled);
  if (own != ownEnabled_) Apply(own);
}

void TPanelEx::Apply(bool enabled) {
  ownEnabled_ = enabled;
  if (updateParent_ && parentWidget() && !isWindow()) SetOneEnabled(parentWidget(), enabled);
  SetChildrenEnabled(this, enabled);
}

}  // namespace koyomaru
