// Export marker of the platform library: everything else stays hidden.
#pragma once

#ifndef PM_API
#define PM_API __attribute__((visibility("default")))
#endif
