#pragma once
// The forms-and-controls model in one include: windows and their control
// tables, sheets and wizards, menus, the backend seam and its services.
#include "platform/ui/backend.h"
#include "platform/ui/browser.h"
#include "platform/ui/constants.h"
#include "platform/ui/control.h"
#include "platform/ui/geometry.h"
#include "platform/ui/listview.h"
#include "platform/ui/menu.h"
#include "platform/ui/sheet.h"
#include "platform/ui/window.h"
