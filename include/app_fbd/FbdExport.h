#pragma once

// Marks what the library exports. Everything else in libapp_fbd.so is hidden.
#define APP_FBD_EXPORT __attribute__((visibility("default")))

// Keeps a member of an exported class internal to the library.
#define APP_FBD_HIDDEN __attribute__((visibility("hidden")))
