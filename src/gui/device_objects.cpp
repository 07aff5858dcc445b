/*
 * Holds the program's single set of device objects, created on the first call.
 */
#include "gui/device_objects.h"

#include "platform/font.h"
#include "platform/graphics.h"

namespace vh {

sDeviceObjects::sDeviceObjects() = default;
sDeviceObjects::~sDeviceObjects() = default;

sDeviceObjects& deviceObjects() {
  static sDeviceObjects objects;
  return objects;
}

}  // namespace vh
