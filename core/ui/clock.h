#pragma once
// The clock service lives in core/base, below the data and the user-interface layers; the
// forms and tests that name it here reach the same service.
#include "core/base/clock.h"
