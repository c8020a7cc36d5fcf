#pragma once

// Marks what the library exports. Everything else in libapp_fbd.so is hidden.
#define APP_FBD_EXPORT __attribute__((visibility("default")))
