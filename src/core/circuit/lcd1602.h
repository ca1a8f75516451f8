#pragma once
// State of the LCD1602's HD44780-style controller. The controller's behaviour is
// added with the part behaviours; the catalog only needs the state to exist.

#include <QtGlobal>

struct Lcd1602 {};
