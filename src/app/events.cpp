/*
 * Routes each platform event to the matching TMainForm handler. Close, key, mouse and pad presses
 * run inside Guarded, so a PlatformError is reported and ends only that handler.
 */
#include "app/events.h"

#include "app/main_form.h"
#include "menus/pad_controls.h"

namespace frothwick {

void DispatchEvent(TMainForm& form, const PlatformEvent& e) {
  switch (e.kind) {
    case PlatformEvent::Kind::Close:
      form.Guarded([&] { form.FormClose(); });
      break;
    case PlatformEvent::Kind::KeyDown:
      form.Guarded([&] { form.FormKeyDown(e.key, e.shift); });
      break;
    case PlatformEvent::Kind::MouseMove:
      form.Guarded([&] { form.DXDrawMouseMove(e.x, e.y); });
      break;
    case PlatformEvent::Kind::MouseDown:
      form.Guarded([&] { form.DXDrawMouseDown(e.button, e.x, e.y); });
      break;
    case PlatformEvent::Kind::PadButtonDown:
      form.Guarded([&] { PadButtonDown(form, e.pad); });
      break;
    case PlatformEvent::Kind::FocusGained:
      form.DXTimerActivate();
      break;
    case PlatformEvent::Kind::FocusLost:
      form.DXTimerDeactivate();
      break;
    case PlatformEvent::Kind::Resized:
      form.FormResize();
      break;
    // A pad release and an empty event have no handler and are dropped.
    case PlatformEvent::Kind::PadButtonUp:
    case PlatformEvent::Kind::None:
      break;
  }
}

}  // namespace frothwick
